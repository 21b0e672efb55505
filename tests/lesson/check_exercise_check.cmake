# Runs an exercise's self-check (examples/exercises/check_exercise.cmake) and checks its verdict:
# its exit status, its exact message and that it prints nothing else.
#   cmake -DCHECK=<check_exercise.cmake> -DEXERCISE=<number> -DPROGRAM=<program>
#         -DEXPECTED=<expected output> -DPASSED=<what a pass means> -DVERDICT=pass|fail
#         [-DMADE_UP=ON -DSEED=<number>] [-DGOT=<what the program prints> | -DGOT_EACH=<a line
#         it prints for each record> | -DGOT_ANY=ON] [-DCROSSCOMPILING=ON]
#         [-DEMULATOR=<runner, a list>] -P check_exercise_check.cmake
#   cmake -DBUILD=<build tree> -DCONFIG=<configuration> -DTARGET=<check target>
#         -DEXERCISE=... -DEXPECTED=... -DPASSED=... -DVERDICT=... -P check_exercise_check.cmake
# The second form runs the check as the student does, as a target of the build, whose own
# lines stand around the verdict. With records made up by the program (MADE_UP), EXPECTED is
# what the program wrote, read after the check.
# VERDICT=fail is for a wrong answer: "exercise N: expected "<expected output>", got "<GOT's
# text>"", exit status 1: GOT_EACH's line once for each line expected; GOT_ANY, whatever the
# program printed. Without any, the program prints nothing, as the starter does.

cmake_minimum_required(VERSION 3.21)

foreach(var EXERCISE EXPECTED PASSED VERDICT)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "check_exercise_check.cmake needs -D${var}=...")
    endif()
endforeach()

# The verdict the check must give, from what it expected (read once the check has run, since a
# program that makes up its records writes it): message, the line itself, or, with GOT_ANY,
# its start up to what the program printed (message_start) and its end.
function(verdict_of out_message out_start)
    file(READ ${EXPECTED} expected)
    string(REGEX MATCHALL "\n" expected_lines "${expected}")
    list(LENGTH expected_lines records)
    string(REPLACE "\n" "\\n" expected "${expected}")
    set(got "")
    if(DEFINED GOT)
        file(READ ${GOT} got)
    elseif(DEFINED GOT_EACH)
        file(READ ${GOT_EACH} line)
        string(REPEAT "${line}" ${records} got)
    endif()
    string(REPLACE "\n" "\\n" got "${got}")
    set(${out_start} "" PARENT_SCOPE)
    if(VERDICT STREQUAL "pass")
        set(${out_message} "exercise ${EXERCISE}: ${PASSED}" PARENT_SCOPE)
    else()
        set(${out_message} "exercise ${EXERCISE}: expected \"${expected}\", got \"${got}\""
            PARENT_SCOPE)
        if(GOT_ANY)
            set(${out_start} "exercise ${EXERCISE}: expected \"${expected}\", got \""
                PARENT_SCOPE)
        endif()
    endif()
endfunction()

# Whether a line is the verdict: the whole message, or with GOT_ANY its start, then what the
# program printed (anything but the expected), and a closing quote.
function(is_verdict out line message start)
    set(found FALSE)
    if(start)
        string(LENGTH "${start}" length)
        string(SUBSTRING "${line}" 0 ${length} head)
        if(head STREQUAL start AND line MATCHES "\"$" AND NOT line STREQUAL message)
            set(found TRUE)
        endif()
    elseif(line STREQUAL message)
        set(found TRUE)
    endif()
    set(${out} ${found} PARENT_SCOPE)
endfunction()

if(VERDICT STREQUAL "pass")
    set(expected_status 0)
elseif(VERDICT STREQUAL "fail")
    set(expected_status 1)
else()
    message(FATAL_ERROR "check_exercise_check.cmake: unknown VERDICT '${VERDICT}'")
endif()

if(DEFINED BUILD)
    execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD} --config ${CONFIG}
                            --target ${TARGET}
                    OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE status)
    # The build tool's own status for a failed step varies (make gives 2), and its lines vary
    # (some tools indent them); the verdict must be one of them, whole.
    verdict_of(message start)
    string(REPLACE "\r\n" "\n" lines "${output}")
    string(REGEX REPLACE "(^|\n)[ \t]+" "\\1" lines "${lines}")
    string(REPLACE ";" "\\;" lines "${lines}")
    string(REPLACE "\n" ";" lines "${lines}")
    set(at -1)
    foreach(line IN LISTS lines)
        is_verdict(found "${line}" "${message}" "${start}")
        if(found)
            set(at 0)
        endif()
    endforeach()
    if(at EQUAL -1)
        message(FATAL_ERROR "the build of ${TARGET} printed no line \"${message}\"; it printed:\n"
                            "${output}")
    endif()
    if(VERDICT STREQUAL "pass" AND NOT status STREQUAL "0")
        message(FATAL_ERROR "the build of ${TARGET} failed (${status}):\n${output}")
    elseif(VERDICT STREQUAL "fail" AND status STREQUAL "0")
        message(FATAL_ERROR "the build of ${TARGET} succeeded, but the check must fail it:\n"
                            "${output}")
    endif()
    return()
endif()

foreach(var CHECK PROGRAM)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "check_exercise_check.cmake needs -D${var}=...")
    endif()
endforeach()
set(made_up)
if(MADE_UP)
    set(made_up -DMADE_UP=ON -DSEED=${SEED})
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -DEXERCISE=${EXERCISE} -DPROGRAM=${PROGRAM}
                        -DEXPECTED=${EXPECTED} "-DPASSED=${PASSED}" ${made_up}
                        "-DCROSSCOMPILING=${CROSSCOMPILING}" "-DEMULATOR=${EMULATOR}" -P ${CHECK}
                OUTPUT_VARIABLE output ERROR_VARIABLE error RESULT_VARIABLE status)
verdict_of(message start)
if(NOT status STREQUAL "${expected_status}")
    message(FATAL_ERROR "the check ended with status ${status}, expected ${expected_status}; "
                        "standard error:\n${error}")
endif()
if(NOT output STREQUAL "")
    message(FATAL_ERROR "the check printed on standard output, where nothing belongs:\n${output}")
endif()
# Its verdict is the first line of standard error; a failed check goes on with CMake's own
# "CMake Error at ..." lines for its failure, which name the check's file and line.
string(FIND "${error}" "\n" end)
if(end EQUAL -1)
    set(first "${error}")
    set(rest "")
else()
    string(SUBSTRING "${error}" 0 ${end} first)
    math(EXPR end "${end} + 1")
    string(SUBSTRING "${error}" ${end} -1 rest)
endif()
is_verdict(found "${first}" "${message}" "${start}")
if(NOT found)
    message(FATAL_ERROR "the check's verdict differs\n--- expected\n${message}\n--- actual\n"
                        "${first}\n--- its whole standard error\n${error}")
endif()
if(VERDICT STREQUAL "pass" AND NOT rest STREQUAL "")
    message(FATAL_ERROR "the check printed more than its verdict:\n${error}")
elseif(VERDICT STREQUAL "fail" AND NOT rest MATCHES "^CMake Error at [^\n]*check_exercise\\.cmake")
    message(FATAL_ERROR "the check's verdict is not followed by its failure:\n${error}")
endif()
