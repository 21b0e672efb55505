# Runs an exercise's self-check (examples/exercises/check_exercise.cmake) and checks its verdict:
# its exit status, its exact message and that it prints nothing else.
#   cmake -DCHECK=<check_exercise.cmake> -DEXERCISE=<number> -DPROGRAM=<program>
#         -DEXPECTED=<expected output> -DPASSED=<what a pass means> -DVERDICT=pass|fail
#         [-DGOT=<what the program prints>] [-DCROSSCOMPILING=ON] [-DEMULATOR=<runner, a list>]
#         -P check_exercise_check.cmake
#   cmake -DBUILD=<build tree> -DCONFIG=<configuration> -DTARGET=<check target>
#         -DEXERCISE=... -DEXPECTED=... -DPASSED=... -DVERDICT=... -P check_exercise_check.cmake
# The second form runs the check as the student does, as a target of the build, whose own
# lines stand around the verdict.
# VERDICT=fail is for a wrong answer: "exercise N: expected "<expected output>", got "<GOT's
# text>"", exit status 1. Without GOT the program prints nothing, as the starter does.

cmake_minimum_required(VERSION 3.21)

foreach(var EXERCISE EXPECTED PASSED VERDICT)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "check_exercise_check.cmake needs -D${var}=...")
    endif()
endforeach()

file(READ ${EXPECTED} expected)
string(REPLACE "\n" "\\n" expected "${expected}")
set(got "")
if(DEFINED GOT)
    file(READ ${GOT} got)
    string(REPLACE "\n" "\\n" got "${got}")
endif()
if(VERDICT STREQUAL "pass")
    set(message "exercise ${EXERCISE}: ${PASSED}")
    set(expected_status 0)
elseif(VERDICT STREQUAL "fail")
    set(message "exercise ${EXERCISE}: expected \"${expected}\", got \"${got}\"")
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
    string(REPLACE "\r\n" "\n" lines "\n${output}\n")
    string(REGEX REPLACE "\n[ \t]+" "\n" lines "${lines}")
    string(FIND "${lines}" "\n${message}\n" at)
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
execute_process(COMMAND ${CMAKE_COMMAND} -DEXERCISE=${EXERCISE} -DPROGRAM=${PROGRAM}
                        -DEXPECTED=${EXPECTED} "-DPASSED=${PASSED}"
                        "-DCROSSCOMPILING=${CROSSCOMPILING}" "-DEMULATOR=${EMULATOR}" -P ${CHECK}
                OUTPUT_VARIABLE output ERROR_VARIABLE error RESULT_VARIABLE status)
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
if(NOT first STREQUAL message)
    message(FATAL_ERROR "the check's verdict differs\n--- expected\n${message}\n--- actual\n"
                        "${first}\n--- its whole standard error\n${error}")
endif()
if(VERDICT STREQUAL "pass" AND NOT rest STREQUAL "")
    message(FATAL_ERROR "the check printed more than its verdict:\n${error}")
elseif(VERDICT STREQUAL "fail" AND NOT rest MATCHES "^CMake Error at [^\n]*check_exercise\\.cmake")
    message(FATAL_ERROR "the check's verdict is not followed by its failure:\n${error}")
endif()
