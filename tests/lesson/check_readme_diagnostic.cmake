# Compiles one of the README's exercises, which the compiler must refuse or warn about, with the
# README's own command for it (person_readme_commands), and checks that it says what the README
# quotes for it. The README marks the quotes:
#   <!-- diagnostics: FILE -->
#   - GCC: `error: ...`
#   - Clang 14 and 19: `warning: ...`
#   - GCC at -O2: `warning: ...`        (what the README's command with -O2 says)
#   - Clang: says nothing               (no warning, no error)
# A label that names versions holds for those only; for another version the test is skipped,
# but fails where PERSON_REQUIRE_ALL_TESTS is set. A compiler may have several quotes, a note
# after its error for instance; each must be in what it says. A quoted error means that the
# compile must fail, a quoted warning that it must succeed apart from the warning.
#   cmake -DCOMPILER=<compiler command, a list> -DFAMILY=GCC|Clang -DVERSION=<major version>
#         -DSOURCE=<FILE> -DROOT=<project root> [-DWORK=<scratch folder>]
#         -P check_readme_diagnostic.cmake

cmake_minimum_required(VERSION 3.21)
include(${CMAKE_CURRENT_LIST_DIR}/readme_checks.cmake)

foreach(var COMPILER FAMILY VERSION SOURCE ROOT)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "check_readme_diagnostic.cmake needs -D${var}=...")
    endif()
endforeach()

file(STRINGS ${ROOT}/README.md lines)
set(quotes "")  # each "LEVEL|QUOTE", QUOTE <nothing> where the compiler says nothing
set(labels "")
set(in_list FALSE)
foreach(line IN LISTS lines)
    if(line MATCHES "^ *<!-- diagnostics: ${SOURCE} -->$")
        set(in_list TRUE)
        continue()
    endif()
    if(NOT in_list)
        continue()
    endif()
    if(NOT line MATCHES "^ *- ((GCC|Clang)[^:`]*): (`([^`]+)`|says nothing)$")
        break()
    endif()
    set(label "${CMAKE_MATCH_1}")
    set(text "${CMAKE_MATCH_4}")
    if(text STREQUAL "")
        set(text "<nothing>")
    endif()
    string(APPEND labels " ${label}")
    # "GCC at -O2": the quote is what that level's command says.
    set(level "<first>")  # the first command's
    if(label MATCHES "^(.*) at (-O[0-3s])$")
        set(label "${CMAKE_MATCH_1}")
        set(level "${CMAKE_MATCH_2}")
    endif()
    person_label_holds("${label}" holds)
    if(holds)
        string(REPLACE ";" "<semicolon>" text "${text}")
        list(APPEND quotes "${level}|${text}")
    endif()
endforeach()
if(NOT in_list)
    message(FATAL_ERROR "README.md has no \"<!-- diagnostics: ${SOURCE} -->\" list")
endif()
if(NOT quotes)
    set(why "the README quotes${labels} for ${SOURCE}, not ${FAMILY} ${VERSION}")
    person_skip("${why}")
    return()
endif()

# The README's own command for each level named (the first one where none is), run from the
# project's folder with the compiler under test: in the C locale, where GCC quotes names with '
# as the README does, and in a UTF-8 one, where GCC prints typographic quotes instead, as the
# README says.
person_readme_commands(${ROOT} ${SOURCE} commands)
get_filename_component(name ${SOURCE} NAME_WE)
set(work ${CMAKE_CURRENT_BINARY_DIR}/diagnostic_${name})
if(WORK)
    set(work ${WORK})
endif()
set(levels "")
foreach(entry IN LISTS quotes)
    string(REGEX REPLACE "\\|.*" "" level "${entry}")
    list(APPEND levels "${level}")
endforeach()
list(REMOVE_DUPLICATES levels)
foreach(level IN LISTS levels)
    list(GET commands 0 command)
    if(NOT level STREQUAL "<first>")
        set(command "")
        foreach(candidate IN LISTS commands)
            if(candidate MATCHES " ${level} ")
                set(command "${candidate}")
            endif()
        endforeach()
        if(NOT command)
            message(FATAL_ERROR "README.md names ${level} for ${SOURCE}, but gives no command "
                                "with it (found: ${commands})")
        endif()
    endif()
    string(REGEX REPLACE " && .*" "" command "${command}") # the compile, not the run after it
    separate_arguments(args UNIX_COMMAND "${command}")
    set(said "")
    foreach(entry IN LISTS quotes)
        if(entry MATCHES "^${level}\\|(.*)$")
            list(APPEND said "${CMAKE_MATCH_1}")
        endif()
    endforeach()
    # In a scratch copy of the sources, since a command may write a program.
    file(REMOVE_RECURSE ${work})
    file(MAKE_DIRECTORY ${work})
    file(COPY ${ROOT}/src ${ROOT}/examples DESTINATION ${work})
    list(GET said 0 first)
    foreach(locale C C.UTF-8)
        set(ENV{LC_ALL} ${locale})
        execute_process(COMMAND ${COMPILER} ${args} WORKING_DIRECTORY ${work}
                        OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE status)
        if(first MATCHES "^error: " AND status STREQUAL "0")
            message(FATAL_ERROR "${SOURCE} compiles, but the README says it does not:\n${output}")
        elseif(NOT first MATCHES "^error: " AND NOT status STREQUAL "0")
            message(FATAL_ERROR "${SOURCE} does not compile (status ${status}):\n${output}")
        endif()
        foreach(quote IN LISTS said)
            if(quote STREQUAL "<nothing>")
                if(output MATCHES "(warning|error): ")
                    message(FATAL_ERROR "${FAMILY} ${VERSION} says something about ${SOURCE} "
                                        "at ${command}, but the README says it says nothing:\n"
                                        "${output}")
                endif()
                continue()
            endif()
            string(REPLACE "<semicolon>" ";" quote "${quote}")
            if(locale STREQUAL "C.UTF-8" AND FAMILY STREQUAL "GCC")
                # Each pair of ' becomes an opening and a closing typographic quote.
                string(REGEX REPLACE "'([^']*)'" "‘\\1’" quote "${quote}")
            endif()
            string(FIND "${output}" "${quote}" at)
            if(at LESS 0)
                message(FATAL_ERROR "${FAMILY} ${VERSION} does not say what the README quotes "
                                    "for ${SOURCE} (LC_ALL=${locale})\nREADME: ${quote}\n"
                                    "compiler:\n${output}")
            endif()
        endforeach()
    endforeach()
endforeach()
