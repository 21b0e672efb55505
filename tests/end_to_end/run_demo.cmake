# Runs a demonstration program once and checks its standard output, standard error and exit
# status, each exactly.
#   cmake -DPROGRAM=<program> -DNAME=<the name its messages give> -DEXPECTED=<expected output>
#         -DMODE=<mode> -DFILES=<path prefix of the files it writes> [-DLINE_ENDS=LF|CRLF]
#         [-DEMULATOR=<runner of a cross-built program, a list>] [-DREASON=<text>]
#         [-DSTDBUF=<stdbuf>] [-DPIPE_RUNNER=<run_into_closed_pipe>] -P run_demo.cmake
# EXPECTED has LF line ends; with LINE_ENDS=CRLF (Windows text mode) the program must write CRLF.
# Modes, named after their setup:
#   no_input                no arguments, empty standard input: EXPECTED, status 0
#   ignored_input           arguments, environment and standard input to ignore: the same
#   stdout_full             standard output on /dev/full: "NAME: cannot write standard
#                           output: REASON" on standard error, status 1
#   stdout_full_unbuffered  the same with standard output unbuffered (STDBUF -o0)
#   stdout_closed_pipe      standard output on a pipe already closed (PIPE_RUNNER): ended by
#                           SIGPIPE, with nothing on standard error
#   stdout_closed_pipe_ignored  the same with SIGPIPE ignored: "NAME: cannot write standard
#                           output: Broken pipe", status 1

cmake_minimum_required(VERSION 3.21)

foreach(var PROGRAM NAME EXPECTED MODE FILES)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "run_demo.cmake needs -D${var}=...")
    endif()
endforeach()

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

# Each mode: what the program is given, where its output goes, and what must come back.
set(runner ${EMULATOR})
set(args)
set(input ${null_device})
set(output_file ${FILES}-${MODE}.out)
set(error_file ${FILES}-${MODE}.err)
if(NOT EXISTS ${EXPECTED})
    message(FATAL_ERROR "${PROGRAM}: its expected output ${EXPECTED} does not exist: write "
                        "there what the program must print")
endif()
file(READ ${EXPECTED} expected_output)
string(REPLACE "\n" "${line_end}" expected_output "${expected_output}")
set(expected_error "")
set(expected_status 0)
if(MODE STREQUAL "no_input")
    # the defaults above
elseif(MODE STREQUAL "ignored_input")
    set(args --help -v "two words" - 99 Mallory)
    # Input of its own, unlike the expected output, so that echoing it cannot pass.
    set(input ${FILES}-${MODE}.in)
    string(REPEAT "x" 5000 long_line)
    string(ASCII 1 7 27 127 128 200 255 not_text)
    file(WRITE ${input} "7 -5 99\nMallory\n${long_line}\n${not_text}")
    set(ENV{NO} 99)
    set(ENV{NAME} Mallory)
    # A locale is one more variable the program must ignore. A UTF-8 one, so that wine can still
    # open a program whose path holds letters beyond ASCII.
    set(ENV{LC_ALL} C.UTF-8)
elseif(MODE MATCHES "^stdout_full(_unbuffered)?$")
    if(NOT DEFINED REASON)
        message(FATAL_ERROR "run_demo.cmake: MODE ${MODE} needs -DREASON=...")
    endif()
    if(MODE STREQUAL "stdout_full_unbuffered")
        if(NOT DEFINED STDBUF)
            message(FATAL_ERROR "run_demo.cmake: MODE ${MODE} needs -DSTDBUF=...")
        endif()
        set(runner ${STDBUF} -o0 ${runner})
    endif()
    # What reaches /dev/full is gone: there is no standard output to read back.
    set(output_file /dev/full)
    unset(expected_output)
    set(expected_error "${NAME}: cannot write standard output: ${REASON}${line_end}")
    set(expected_status 1)
elseif(MODE MATCHES "^stdout_closed_pipe(_ignored)?$")
    if(NOT DEFINED PIPE_RUNNER)
        message(FATAL_ERROR "run_demo.cmake: MODE ${MODE} needs -DPIPE_RUNNER=...")
    endif()
    # The runner reports on its own standard output how the program ended (SIGPIPE is 13).
    if(MODE STREQUAL "stdout_closed_pipe")
        set(runner ${PIPE_RUNNER} default)
        set(expected_output "signal 13\n")
    else()
        set(runner ${PIPE_RUNNER} ignore)
        set(expected_output "status 1\n")
        set(expected_error "${NAME}: cannot write standard output: Broken pipe\n")
    endif()
else()
    message(FATAL_ERROR "run_demo.cmake: unknown MODE '${MODE}'")
endif()

# Both outputs go to files: OUTPUT_VARIABLE and ERROR_VARIABLE would alter CRs before the check.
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

# The exit status first: a program that never started (wine's 53 for a missing DLL) printed
# nothing, and its standard error says why.
if(NOT status STREQUAL "${expected_status}")
    file(READ ${error_file} actual_error)
    message(FATAL_ERROR "exit status ${status}, expected ${expected_status}\n"
                        "--- standard error\n${actual_error}")
endif()
if(DEFINED expected_output)
    expect_file_holds(${output_file} "${expected_output}" "standard output")
endif()
expect_file_holds(${error_file} "${expected_error}" "standard error")
