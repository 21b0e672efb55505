# Helpers shared by the check scripts, included with include(${CMAKE_CURRENT_LIST_DIR}/...).

include(${CMAKE_CURRENT_LIST_DIR}/../skip.cmake) # person_skip

# A text with stand-ins for the characters that CMake's lists treat specially, so that it can be
# split into a list of lines and every line survives as it is; person_shown puts them back, for
# messages.
function(person_listable text out)
    string(REPLACE "\r" "" text "${text}") # a Windows checkout may have CRLF
    string(REPLACE ";" "<semicolon>" text "${text}")
    string(REPLACE "[" "<open>" text "${text}")
    string(REPLACE "]" "<close>" text "${text}")
    string(REPLACE "\\" "<backslash>" text "${text}")
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

function(person_shown text out)
    string(REPLACE "<semicolon>" ";" text "${text}")
    string(REPLACE "<open>" "[" text "${text}")
    string(REPLACE "<close>" "]" text "${text}")
    string(REPLACE "<backslash>" "\\" text "${text}")
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Sets out to whether a compiler label of the README ("GCC", "Clang 14 and 19") holds for the
# compiler under test, which the script is given as -DFAMILY=GCC|Clang -DVERSION=<major>: the
# same family, and its version among those named, or any version where the label names none.
function(person_label_holds label out)
    string(REGEX MATCH "^[A-Za-z]+" family "${label}")
    string(REGEX MATCHALL "[0-9]+" versions "${label}")
    if(family STREQUAL FAMILY AND (NOT versions OR VERSION IN_LIST versions))
        set(${out} TRUE PARENT_SCOPE)
    else()
        set(${out} FALSE PARENT_SCOPE)
    endif()
endfunction()

# Sets out to the README's commands (a list) that mention source: each line holding it in a
# fenced block after a marker "<!-- compile: NAME... -->" that names the source's base name,
# with the compiler driver that starts it (g++) left out, so that the caller puts the compiler
# under test in its place.
function(person_readme_commands root source out)
    file(READ ${root}/README.md readme)
    string(REPLACE "\r" "" readme "${readme}") # a Windows checkout may have CRLF
    get_filename_component(name ${source} NAME_WE)
    string(REGEX MATCHALL "\n *<!-- compile: [^\n]*-->\n *```\n[^`]*```" blocks "${readme}")
    set(commands)
    foreach(block IN LISTS blocks)
        string(REGEX MATCH "<!-- compile: ([^\n]*) -->" _ "${block}")
        string(REPLACE " " ";" named "${CMAKE_MATCH_1}")
        list(FILTER named INCLUDE REGEX "^${name}(_|$)")
        if(NOT named)
            continue()
        endif()
        string(REGEX MATCHALL "\n *g\\+\\+ [^\n]*" lines "${block}")
        foreach(line IN LISTS lines)
            string(STRIP "${line}" line)
            string(FIND "${line}" "${source}" at)
            if(at GREATER_EQUAL 0)
                string(REGEX REPLACE "^g\\+\\+ " "" line "${line}")
                list(APPEND commands "${line}")
            endif()
        endforeach()
    endforeach()
    if(NOT commands)
        message(FATAL_ERROR "README.md gives no command for ${source} in a block after "
                            "\"<!-- compile: ${name} -->\"")
    endif()
    set(${out} "${commands}" PARENT_SCOPE)
endfunction()
