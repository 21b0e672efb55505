# A planted fault is seen only as its test would see it: its check, run as its test runs it
# (the words after this script's path), must fail, and say WORDS (a regular expression). A
# check whose failing exit is gone lets the fault through, where ctest's PASS_REGULAR_EXPRESSION
# alone would take the words for a pass whatever the exit.
#   cmake -DNAME=<fault> -DWORDS=<regex> -P verdict.cmake <check>...
set(command)
set(after_script FALSE)
math(EXPR last "${CMAKE_ARGC} - 1")
foreach(index RANGE 1 ${last})
    if(after_script)
        # One argument each, its own semicolons kept (an emulator's list in a -D argument).
        string(REPLACE ";" "\\;" argument "${CMAKE_ARGV${index}}")
        list(APPEND command "${argument}")
    elseif(CMAKE_ARGV${index} STREQUAL CMAKE_SCRIPT_MODE_FILE
           OR CMAKE_ARGV${index} MATCHES "verdict\\.cmake$")
        set(after_script TRUE)
    endif()
endforeach()
execute_process(COMMAND ${command} RESULT_VARIABLE status OUTPUT_VARIABLE out
                ERROR_VARIABLE out)
if(status EQUAL 0)
    message(FATAL_ERROR "the planted fault ${NAME} went unseen: its check passed; it said:\n${out}")
endif()
if(NOT out MATCHES "${WORDS}")
    message(FATAL_ERROR "the planted fault ${NAME} went unseen: its check failed (${status}) "
                        "without saying /${WORDS}/; it said:\n${out}")
endif()
message("saw the planted fault ${NAME}: ${CMAKE_MATCH_0}")
