# Checks the facts that README.md and BUILDING.md state, against the target, the sources and the
# build files, so that none can drift:
#   <!-- facts: KEY [KEY...] -->  the block after it (a fenced block, or a paragraph) shows each
#                                 KEY's value as FACTS_PROGRAM measures it on the target, in that
#                                 order: as text in a fenced block, as a code span in a paragraph
#   `CODE`, line N of `FILE`      line N of FILE is CODE
#   BUILDING.md's GoogleTest URL and SHA-256 are the defaults that cmake/ProvideGTest.cmake sets
#   cmake -DFACTS_PROGRAM=<record_facts> [-DEMULATOR=<list>] -DROOT=<project root>
#         -P check_readme_facts.cmake

cmake_minimum_required(VERSION 3.21)
include(${CMAKE_CURRENT_LIST_DIR}/readme_checks.cmake)

foreach(var FACTS_PROGRAM ROOT)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "check_readme_facts.cmake needs -D${var}=...")
    endif()
endforeach()

execute_process(COMMAND ${EMULATOR} ${FACTS_PROGRAM} OUTPUT_VARIABLE output
                ERROR_VARIABLE error RESULT_VARIABLE status)
if(NOT status STREQUAL "0")
    message(FATAL_ERROR "${FACTS_PROGRAM} failed (${status}):\n${error}")
endif()
string(REPLACE "\r" "" output "${output}")
string(REGEX MATCHALL "(^|\n)fact [a-z_]+=[^\n]*" fact_lines "${output}")
set(fact_keys)
foreach(line IN LISTS fact_lines)
    string(REGEX MATCH "fact ([a-z_]+)=(.*)" _ "${line}")
    set(fact_${CMAKE_MATCH_1} "${CMAKE_MATCH_2}")
    list(APPEND fact_keys ${CMAKE_MATCH_1})
endforeach()

function(read_text file out)
    file(READ ${file} text)
    person_listable("${text}" text)
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

foreach(document README.md BUILDING.md)
    read_text(${ROOT}/${document} text)

    # Every "`CODE`, line N of `FILE`": the source line it names.
    # (A reference may break across lines.)
    set(gap "[ \n]+")
    string(REGEX MATCHALL "`[^`\n]+`,${gap}line${gap}[0-9]+${gap}of${gap}`[^`\n]+`" references
           "${text}")
    foreach(reference IN LISTS references)
        string(REGEX MATCH "^`([^`]+)`,${gap}line${gap}([0-9]+)${gap}of${gap}`([^`]+)`$" _
               "${reference}")
        set(code "${CMAKE_MATCH_1}")
        set(number ${CMAKE_MATCH_2})
        set(source ${CMAKE_MATCH_3})
        if(NOT EXISTS ${ROOT}/${source})
            message(FATAL_ERROR "${document} quotes line ${number} of ${source}, which does not "
                                "exist")
        endif()
        read_text(${ROOT}/${source} source_text)
        string(REPLACE "\n" ";" source_lines "${source_text}")
        math(EXPR at "${number} - 1")
        list(LENGTH source_lines source_count)
        set(found "(there is no such line)")
        if(at LESS source_count)
            list(GET source_lines ${at} found)
            string(STRIP "${found}" found)
        endif()
        if(NOT found STREQUAL code)
            person_shown("${code}" code)
            person_shown("${found}" found)
            message(FATAL_ERROR "${document} says that line ${number} of ${source} is\n"
                                "  ${code}\nbut it is\n  ${found}")
        endif()
    endforeach()

    # Every facts marker: its block shows the measured values, in order.
    string(REPLACE "\n" ";" lines "${text}")
    list(LENGTH lines count)
    set(index 0)
    while(index LESS count)
        list(GET lines ${index} line)
        math(EXPR index "${index} + 1")
        if(NOT line MATCHES "^ *<!-- facts: ([a-z_ ]+) -->$")
            continue()
        endif()
        set(marker_line ${index})
        string(REPLACE " " ";" keys "${CMAKE_MATCH_1}")
        list(GET lines ${index} first)
        set(fenced FALSE)
        if(first MATCHES "^ *```")
            set(fenced TRUE)
            math(EXPR index "${index} + 1")
        endif()
        set(block "")
        while(index LESS count)
            list(GET lines ${index} block_line)
            math(EXPR index "${index} + 1")
            if((fenced AND block_line MATCHES "^ *```") OR
               (NOT fenced AND block_line MATCHES "^ *$"))
                break()
            endif()
            string(APPEND block " ${block_line}")
        endwhile()
        string(REGEX REPLACE "[ \t]+" " " block "${block}")
        foreach(key IN LISTS keys)
            if(NOT key IN_LIST fact_keys)
                message(FATAL_ERROR "${document}:${marker_line}: no fact \"${key}\" is measured "
                                    "(known: ${fact_keys})")
            endif()
            set(value "${fact_${key}}")
            if(NOT fenced)
                set(value "`${value}`")
            endif()
            string(FIND "${block}" "${value}" at)
            if(at LESS 0)
                person_shown("${block}" block)
                message(FATAL_ERROR "${document}:${marker_line}: the block should show ${key}, "
                                    "measured on this target as\n  ${value}\n"
                                    "(in the order of the marker), but reads\n  ${block}")
            endif()
            math(EXPR at "${at} + 1")
            string(SUBSTRING "${block}" ${at} -1 block)
        endforeach()
    endwhile()
endforeach()

# BUILDING.md's table of the GoogleTest download: the build files' defaults.
file(READ ${ROOT}/cmake/ProvideGTest.cmake module)
file(READ ${ROOT}/BUILDING.md building)
foreach(variable PERSON_GTEST_URL PERSON_GTEST_SHA256)
    string(REGEX MATCH "set\\(${variable} \"([^\"]+)\"" _ "${module}")
    set(default "${CMAKE_MATCH_1}")
    string(REGEX MATCH "\n\\| `${variable}` \\| `([^`]*)` \\|" _ "${building}")
    if(NOT CMAKE_MATCH_1 STREQUAL default)
        message(FATAL_ERROR "BUILDING.md gives ${variable} as \"${CMAKE_MATCH_1}\", but "
                            "cmake/ProvideGTest.cmake sets \"${default}\"")
    endif()
endforeach()
