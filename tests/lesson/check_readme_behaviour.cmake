# Builds and runs one of the README's exercises whose behaviour is undefined, at each
# optimisation level the README names, with the README's own commands for it (in a block after
# "<!-- compile: NAME... -->"), and checks what the README says it does with the
# compiler in use. The README marks the table:
#   <!-- behaviour: FILE -->
#   | compiler | `-O0` | `-O2` |
#   |---|---|---|
#   | GCC 12 and 14 | crashes | crashes |
#   | Clang 14 and 19 | prints `no=10, name=tilvane` as output line 7 | ... |
# A run that ends with another status than 0 "crashes"; one that ends with 0 "prints" its
# output line 7, or, where the README says it "prints whatever ...", any line 7. A label that names versions holds for those only. For a compiler the table does
# not name, the test is skipped, but fails where PERSON_REQUIRE_ALL_TESTS is set.
#   cmake -DCOMPILER=<compiler command, a list> -DFAMILY=GCC|Clang -DVERSION=<major version>
#         -DSOURCE=<FILE> -DROOT=<project root> -DWORK=<scratch folder>
#         [-DEMULATOR=<list>] [-DSUFFIX=.exe] -P check_readme_behaviour.cmake

cmake_minimum_required(VERSION 3.21)
include(${CMAKE_CURRENT_LIST_DIR}/readme_checks.cmake)

foreach(var COMPILER FAMILY VERSION SOURCE ROOT WORK)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "check_readme_behaviour.cmake needs -D${var}=...")
    endif()
endforeach()

file(STRINGS ${ROOT}/README.md lines)
set(levels "")
set(row "")
set(in_table FALSE)
foreach(line IN LISTS lines)
    if(line MATCHES "^ *<!-- behaviour: ${SOURCE} -->$")
        set(in_table TRUE)
        continue()
    endif()
    if(NOT in_table)
        continue()
    endif()
    if(NOT line MATCHES "^ *\\|")
        break()
    endif()
    if(NOT levels)
        string(REGEX MATCHALL "`-O[0-3s]`" levels "${line}")
        string(REPLACE "`" "" levels "${levels}")
    elseif(line MATCHES "^ *\\| ((GCC|Clang)[^|]*)\\|")
        person_label_holds("${CMAKE_MATCH_1}" holds)
        if(holds)
            set(row "${line}")
        endif()
    endif()
endforeach()
if(NOT levels)
    message(FATAL_ERROR "README.md has no \"<!-- behaviour: ${SOURCE} -->\" table")
endif()
if(NOT row)
    set(why "the README's table for ${SOURCE} does not name ${FAMILY} ${VERSION}: not checked")
    person_skip("${why}")
    return()
endif()
string(REGEX REPLACE "^ *\\|[^|]*\\|" "" cells "${row}")
string(REGEX REPLACE "\\| *$" "" cells "${cells}")
string(REPLACE "|" ";" cells "${cells}")

# The README's commands for the source, one per level, run as written in a scratch copy of the
# sources, with the compiler under test.
person_readme_commands(${ROOT} ${SOURCE} commands)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(COPY ${ROOT}/src ${ROOT}/examples DESTINATION ${WORK})
set(column 0)
foreach(level IN LISTS levels)
    list(GET cells ${column} cell)
    math(EXPR column "${column} + 1")
    set(command "")
    foreach(candidate IN LISTS commands)
        if(candidate MATCHES " ${level} ")
            set(command "${candidate}")
        endif()
    endforeach()
    if(NOT command MATCHES "^(.*) -o ([A-Za-z0-9_]+) (.*) && \\./([A-Za-z0-9_]+)$"
       OR NOT CMAKE_MATCH_2 STREQUAL CMAKE_MATCH_4)
        message(FATAL_ERROR "README.md gives no command \"g++ ... ${level} ... -o NAME ... && "
                            "./NAME\" for ${SOURCE} (found: ${commands})")
    endif()
    set(program ${WORK}/${CMAKE_MATCH_2}${SUFFIX})
    string(FIND "${command}" " && " at)
    string(SUBSTRING "${command}" 0 ${at} compile)
    separate_arguments(args UNIX_COMMAND "${compile}")
    execute_process(COMMAND ${COMPILER} ${args} WORKING_DIRECTORY ${WORK}
                    OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE status)
    if(NOT status STREQUAL "0")
        message(FATAL_ERROR "${SOURCE} did not build at ${level}:\n${output}")
    endif()
    execute_process(COMMAND ${EMULATOR} ${program} OUTPUT_VARIABLE output ERROR_QUIET
                    RESULT_VARIABLE status)
    if(status STREQUAL "0")
        string(REPLACE "\r" "" output "${output}")
        string(REPLACE "\n" ";" output_lines "${output}")
        list(LENGTH output_lines count)
        set(line_7 "")
        if(count GREATER 6)
            list(GET output_lines 6 line_7)
        endif()
        set(did "prints `${line_7}`")
        # Whatever a dead frame's bytes hold is not the README's to say: any line 7 will do.
        if(count GREATER 6 AND cell MATCHES "prints whatever ")
            string(REGEX MATCH "prints whatever [^|]*" did "${cell}")
        endif()
    else()
        set(did "crashes")
    endif()
    string(FIND "${cell}" "${did}" at)
    if(at LESS 0)
        string(STRIP "${cell}" cell)
        message(FATAL_ERROR "Built with ${FAMILY} ${VERSION} at ${level}, ${SOURCE} ${did} "
                            "(status ${status}), but the README says: ${cell}")
    endif()
endforeach()
