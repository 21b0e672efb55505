# Runs a student's program for an exercise and says whether it prints what it should.
#   cmake -DEXERCISE=<number> -DPROGRAM=<program> -DEXPECTED=<expected output>
#         -DPASSED=<what a pass means> [-DMADE_UP=ON [-DSEED=<number>]]
#         [-DCROSSCOMPILING=ON] [-DEMULATOR=<runner, a list>] -P check_exercise.cmake
# On a pass it prints "exercise N: " and PASSED; otherwise "exercise N: expected ..., got ..."
# and it fails, so the build step that runs it fails too. The program gets no input. With
# MADE_UP, the program makes up its own records from a seed, new each time unless SEED is
# given, and writes what they should print to EXPECTED: it is run as PROGRAM SEED EXPECTED.

cmake_minimum_required(VERSION 3.21)

foreach(var EXERCISE PROGRAM EXPECTED PASSED)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "check_exercise.cmake needs -D${var}=...")
    endif()
endforeach()

# Prints why the exercise is not done, exactly as written (a FATAL_ERROR's text would be
# rewrapped), then fails.
function(not_done text)
    message(NOTICE "exercise ${EXERCISE}: ${text}")
    message(FATAL_ERROR "exercise ${EXERCISE} is not done yet: see the line above")
endfunction()

# Shows an output as one line, as a C string literal, so that a missing or extra newline or
# space can be seen.
function(quoted out text)
    string(REPLACE "\\" "\\\\" text "${text}")
    string(REPLACE "\"" "\\\"" text "${text}")
    string(REPLACE "\n" "\\n" text "${text}")
    string(REPLACE "\r" "\\r" text "${text}")
    string(REPLACE "\t" "\\t" text "${text}")
    set(${out} "\"${text}\"" PARENT_SCOPE)
endfunction()

if(CROSSCOMPILING AND NOT EMULATOR)
    not_done("this build makes programs for another machine and knows no way to run them "
             "here (CMAKE_CROSSCOMPILING_EMULATOR); check it in a native build")
endif()

# Empty input, so that a program cannot pass by echoing what it reads.
if(CMAKE_HOST_WIN32)
    set(null_device NUL)
else()
    set(null_device /dev/null)
endif()
set(arguments)
if(MADE_UP)
    if(NOT DEFINED SEED)
        string(RANDOM LENGTH 9 ALPHABET 0123456789 SEED)
    endif()
    set(arguments ${SEED} ${EXPECTED})
    file(REMOVE ${EXPECTED})
endif()
execute_process(COMMAND ${EMULATOR} ${PROGRAM} ${arguments} INPUT_FILE ${null_device}
                OUTPUT_VARIABLE output ERROR_VARIABLE error RESULT_VARIABLE status)
if(NOT EXISTS ${EXPECTED})
    not_done("the check wrote no expected output (${EXPECTED}); it ended with status ${status}")
endif()
file(READ ${EXPECTED} expected)
# Windows' C runtime ends each printed line with CRLF: the line is the same.
string(REPLACE "\r\n" "\n" output "${output}")
quoted(expected_text "${expected}")
quoted(output_text "${output}")
if(NOT status STREQUAL "0")
    set(why "expected ${expected_text} and exit status 0, got ${output_text} and exit status ")
    string(APPEND why "${status}")
    if(error)
        quoted(error_text "${error}")
        string(APPEND why " with ${error_text} on standard error")
    endif()
    not_done("${why}")
endif()
if(NOT output STREQUAL expected)
    not_done("expected ${expected_text}, got ${output_text}")
endif()
message(NOTICE "exercise ${EXERCISE}: ${PASSED}")
