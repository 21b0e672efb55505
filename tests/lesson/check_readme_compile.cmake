# Runs the README's one-line compile of a program, "DRIVER ... -o PROGRAM ... && ./PROGRAM", found
# in the fenced block after a marker "<!-- compile: PROGRAM... -->" that names it, as written but
# with DRIVER (g++, or gcc for C) replaced by the compiler under test, in a scratch copy of the
# sources. The compile must succeed without a word; the program's run is a test of its own. A
# failure names the README's line, and the exercise whose item holds it.
#   cmake -DCOMPILER=<compiler command, a list> [-DDRIVER=g++|gcc] -DPROGRAM=<name after -o>
#         -DROOT=<project root> -DWORK=<scratch folder>
#         [-DSTARTER=<exercise's file> -DANSWER=<its answer>] -P check_readme_compile.cmake
# With STARTER and ANSWER (paths from the root), the answer is written over the starter in the
# scratch copy first, as the student has it who has done the exercise.

cmake_minimum_required(VERSION 3.21)

foreach(var COMPILER PROGRAM ROOT WORK)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "check_readme_compile.cmake needs -D${var}=...")
    endif()
endforeach()

if(NOT DRIVER)
    set(DRIVER g++)
endif()
set(README ${ROOT}/README.md)
file(READ ${README} readme)
string(REPLACE "\r" "" readme "${readme}") # a Windows checkout may have CRLF
# The fenced blocks after each "<!-- compile: PROGRAM... -->" that names the program.
string(REGEX MATCHALL "\n *<!-- compile: [^\n]*-->\n *```\n[^`]*```" blocks "${readme}")
set(command "")
foreach(block IN LISTS blocks)
    string(REGEX MATCH "<!-- compile: ([^\n]*) -->" _ "${block}")
    string(REPLACE " " ";" named "${CMAKE_MATCH_1}")
    if(NOT PROGRAM IN_LIST named)
        continue()
    endif()
    string(REGEX MATCHALL "\n[^\n]* -o ${PROGRAM} [^\n]*" lines "${block}")
    foreach(line IN LISTS lines)
        string(STRIP "${line}" command)
        string(FIND "${readme}" "${block}" block_at)
        string(FIND "${block}" "${line}" line_at)
        math(EXPR line_at "${block_at} + ${line_at} + 1")
    endforeach()
endforeach()
if(NOT command)
    message(FATAL_ERROR "${README} gives no line \"... -o ${PROGRAM} ...\" in a block after "
                        "\"<!-- compile: ${PROGRAM} -->\"")
endif()
# Where the line stands: README.md:LINE, and in the section of exercises (the heading that the
# line <!-- section: exercises --> follows) the number of the item that holds it.
string(SUBSTRING "${readme}" 0 ${line_at} before)
string(REGEX REPLACE "[^\n]" "" breaks "${before}")
string(LENGTH "${breaks}" line_number)
math(EXPR line_number "${line_number} + 1")
set(where "README.md:${line_number}")
string(FIND "${before}" "\n## " heading_at REVERSE)
set(section "")
if(heading_at GREATER_EQUAL 0)
    string(SUBSTRING "${before}" ${heading_at} -1 section)
endif()
if(section MATCHES "^\n## [^\n]*\n<!-- section: exercises -->\n")
    string(REGEX MATCHALL "\n[0-9]+\\. " items "${section}")
    list(POP_BACK items item)
    string(REGEX REPLACE "[^0-9]" "" item "${item}")
    set(where "${where}, exercise ${item}")
endif()

string(FIND "${command}" "${DRIVER} " driver_at)
if(NOT driver_at EQUAL 0)
    message(FATAL_ERROR "${where}: \"${command}\" does not start with ${DRIVER}")
endif()
string(FIND "${command}" " && " at)
string(SUBSTRING "${command}" 0 ${at} compile)
math(EXPR at "${at} + 4")
string(SUBSTRING "${command}" ${at} -1 run)
if(NOT run STREQUAL "./${PROGRAM}")
    message(FATAL_ERROR "${where}: the line \"${command}\" does not end by running "
                        "./${PROGRAM}")
endif()

# A scratch copy of the sources, where the command's wildcards are expanded as a shell would.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(COPY ${ROOT}/src ${ROOT}/examples DESTINATION ${WORK})
if(DEFINED STARTER)
    file(COPY_FILE ${ROOT}/${ANSWER} ${WORK}/${STARTER})
endif()
separate_arguments(words UNIX_COMMAND "${compile}")
list(POP_FRONT words)
set(args)
foreach(word IN LISTS words)
    if(word MATCHES "[*?]")
        file(GLOB matched RELATIVE ${WORK} ${WORK}/${word})
        if(NOT matched)
            message(FATAL_ERROR "${where}: ${word} in \"${compile}\" matches no file")
        endif()
        list(SORT matched)
        list(APPEND args ${matched})
    else()
        list(APPEND args "${word}")
    endif()
endforeach()

execute_process(COMMAND ${COMPILER} ${args} WORKING_DIRECTORY ${WORK}
                OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE status)
if(NOT status STREQUAL "0" OR NOT output STREQUAL "")
    string(REPLACE ";" " " shown "${COMPILER};${args}")
    message(FATAL_ERROR "${where}: the one-line compile \"${compile}\", run as \"${shown}\", "
                        "did not compile cleanly (status ${status}); the compiler said:\n"
                        "${output}")
endif()
