# Runs person_demo once and checks its standard output, standard error and exit status.
#   cmake -DPROGRAM=<person_demo> -DEXPECTED=<expected_output.txt> -DMODE=<mode>
#         [-DLINE_ENDS=LF|CRLF] [-DEMULATOR=<runner of a cross-built program>]
#         [-DREASON=<text>] [-DSTDBUF=<stdbuf>] -P run_demo.cmake
# EXPECTED has LF line ends; with LINE_ENDS=CRLF (Windows text mode) the program must write CRLF.
# Modes:
#   plain         no arguments, empty standard input: exactly the expected output, status 0
#   noisy         arguments, environment and standard input it must ignore: the same
#   lost_output   standard output on /dev/full: a failing status, and REASON on standard error
#   lost_unbuffered_output
#                 the same with standard output unbuffered (STDBUF -o0)

foreach(var PROGRAM EXPECTED MODE)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "run_demo.cmake needs -D${var}=...")
    endif()
endforeach()
if(MODE MATCHES "^lost_" AND NOT DEFINED REASON)
    message(FATAL_ERROR "run_demo.cmake: MODE ${MODE} needs -DREASON=...")
endif()

if(CMAKE_HOST_WIN32)
    set(null_device NUL)
else()
    set(null_device /dev/null)
endif()

set(runner ${EMULATOR})
set(args)
set(input ${null_device})
if(MODE STREQUAL "noisy")
    set(args --help -v "two words" - 99 Mallory)
    # Input of its own, unlike the expected output, so that echoing it cannot pass.
    set(input ${CMAKE_CURRENT_BINARY_DIR}/demo-noisy.in)
    string(REPEAT "x" 5000 long_line)
    string(ASCII 1 7 27 127 128 200 255 not_text)
    file(WRITE ${input} "7 -5 99\nMallory\n${long_line}\n${not_text}")
    set(ENV{NO} 99)
    set(ENV{NAME} Mallory)
    set(ENV{LC_ALL} C)
elseif(MODE STREQUAL "lost_unbuffered_output")
    if(NOT DEFINED STDBUF)
        message(FATAL_ERROR "run_demo.cmake: MODE ${MODE} needs -DSTDBUF=...")
    endif()
    set(runner ${STDBUF} -o0 ${runner})
elseif(NOT MODE MATCHES "^(plain|lost_output)$")
    message(FATAL_ERROR "run_demo.cmake: unknown MODE '${MODE}'")
endif()

# Standard output goes to a file: OUTPUT_VARIABLE would turn CRLF into LF before the check.
set(output_file ${CMAKE_CURRENT_BINARY_DIR}/demo-${MODE}.out)
if(MODE MATCHES "^lost_")
    set(output_file /dev/full)
endif()
execute_process(
    COMMAND ${runner} ${PROGRAM} ${args}
    INPUT_FILE ${input}
    OUTPUT_FILE ${output_file}
    ERROR_VARIABLE err
    RESULT_VARIABLE status)

if(MODE MATCHES "^lost_")
    if(status STREQUAL "0")
        message(FATAL_ERROR "output was lost, yet the exit status is 0")
    endif()
    if(NOT status MATCHES "^[0-9]+$")
        message(FATAL_ERROR "the program did not exit normally: ${status}")
    endif()
    # Windows writes the line end as CRLF.
    if(NOT err MATCHES "^person_demo: cannot write standard output: ${REASON}\r?\n$")
        message(FATAL_ERROR "standard error does not say why the output was lost:\n[${err}]")
    endif()
    return()
endif()

file(READ ${EXPECTED} expected)
if(LINE_ENDS STREQUAL "CRLF")
    string(REPLACE "\n" "\r\n" expected "${expected}")
elseif(DEFINED LINE_ENDS AND NOT LINE_ENDS STREQUAL "LF")
    message(FATAL_ERROR "run_demo.cmake: unknown LINE_ENDS '${LINE_ENDS}'")
endif()
# Compared as bytes, so that a stray CR or NUL counts.
string(HEX "${expected}" expected_bytes)
file(READ ${output_file} actual_bytes HEX)
if(NOT actual_bytes STREQUAL expected_bytes)
    file(READ ${output_file} actual)
    foreach(text actual expected)
        string(REPLACE "\r" "\\r" ${text} "${${text}}")
    endforeach()
    message(FATAL_ERROR "standard output differs (${output_file})\n"
                        "--- expected\n${expected}--- actual\n${actual}---")
endif()
if(NOT err STREQUAL "")
    message(FATAL_ERROR "unexpected standard error:\n${err}")
endif()
if(NOT status STREQUAL "0")
    message(FATAL_ERROR "exit status ${status}, expected 0")
endif()
