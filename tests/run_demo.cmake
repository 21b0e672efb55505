# Runs person_demo once and checks its standard output, standard error and exit status.
#   cmake -DPROGRAM=<person_demo> -DEXPECTED=<expected_output.txt> -DMODE=<mode>
#         [-DLINE_ENDS=LF|CRLF] [-DEMULATOR=<runner of a cross-built program>]
#         [-DREASON=<text>] [-DSTDBUF=<stdbuf>] -P run_demo.cmake
# EXPECTED has LF line ends; with LINE_ENDS=CRLF (Windows text mode) the program must write CRLF.
# Modes:
#   plain         no arguments, empty standard input: exactly the expected output, status 0
#   noisy         arguments, environment and standard input it must ignore: the same
#   lost_output   standard output on /dev/full: REASON on standard error, status 1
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

if(LINE_ENDS STREQUAL "CRLF")
    set(line_end "\r\n")
elseif(NOT DEFINED LINE_ENDS OR LINE_ENDS STREQUAL "LF")
    set(line_end "\n")
else()
    message(FATAL_ERROR "run_demo.cmake: unknown LINE_ENDS '${LINE_ENDS}'")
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

# Both outputs go to files: OUTPUT_VARIABLE and ERROR_VARIABLE would alter CRs before the check.
set(output_file ${CMAKE_CURRENT_BINARY_DIR}/demo-${MODE}.out)
set(error_file ${CMAKE_CURRENT_BINARY_DIR}/demo-${MODE}.err)
if(MODE MATCHES "^lost_")
    set(output_file /dev/full)
endif()
execute_process(
    COMMAND ${runner} ${PROGRAM} ${args}
    INPUT_FILE ${input}
    OUTPUT_FILE ${output_file}
    ERROR_FILE ${error_file}
    RESULT_VARIABLE status)

# Fails unless the file holds exactly the text. Compared as bytes, so that a stray CR or NUL
# counts: read as text, the file would lose its CRs.
function(expect_file_holds file text what)
    string(HEX "${text}" expected_bytes)
    file(READ ${file} actual_bytes HEX)
    if(NOT actual_bytes STREQUAL expected_bytes)
        file(READ ${file} actual)
        message(FATAL_ERROR "${what} differs (${file})\n--- expected\n${text}--- actual\n"
                            "${actual}--- expected bytes\n${expected_bytes}\n--- actual bytes\n"
                            "${actual_bytes}")
    endif()
endfunction()

if(MODE MATCHES "^lost_")
    expect_file_holds(${error_file}
                      "person_demo: cannot write standard output: ${REASON}${line_end}"
                      "standard error (why the output was lost)")
    if(NOT status STREQUAL "1")
        message(FATAL_ERROR "output was lost, yet the exit status is ${status}, not 1")
    endif()
    return()
endif()

file(READ ${EXPECTED} expected)
string(REPLACE "\n" "${line_end}" expected "${expected}")
expect_file_holds(${output_file} "${expected}" "standard output")
expect_file_holds(${error_file} "" "standard error")
if(NOT status STREQUAL "0")
    message(FATAL_ERROR "exit status ${status}, expected 0")
endif()
