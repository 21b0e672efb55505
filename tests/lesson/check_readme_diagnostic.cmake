# Compiles one of the README's exercises, which the compiler must refuse or warn about, and
# checks that it says what the README quotes for it. The README marks the quotes:
#   <!-- diagnostics: FILE -->
#   - GCC: `error: ...`
#   - Clang 14 and 19: `warning: ...`
# A label that names versions holds for those only; for another version the test is skipped,
# but fails where PERSON_REQUIRE_ALL_TESTS is set. A compiler may have several quotes, a note
# after its error for instance; each must be in what it says. A quoted error means that the
# compile must fail, a quoted warning that it must succeed apart from the warning.
#   cmake -DCOMPILER=<compiler command, a list> -DFAMILY=GCC|Clang -DVERSION=<major version>
#         -DSOURCE=<FILE> -DROOT=<project root> -P check_readme_diagnostic.cmake

cmake_minimum_required(VERSION 3.21)
include(${CMAKE_CURRENT_LIST_DIR}/readme_checks.cmake)

foreach(var COMPILER FAMILY VERSION SOURCE ROOT)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "check_readme_diagnostic.cmake needs -D${var}=...")
    endif()
endforeach()

file(STRINGS ${ROOT}/README.md lines)
set(quotes "")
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
    if(NOT line MATCHES "^ *- ((GCC|Clang)[^:`]*): `([^`]+)`$")
        break()
    endif()
    set(label "${CMAKE_MATCH_1}")
    set(text "${CMAKE_MATCH_3}")
    string(APPEND labels " ${label}")
    person_label_holds("${label}" holds)
    if(holds)
        string(REPLACE ";" "<semicolon>" text "${text}")
        list(APPEND quotes "${text}")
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

# In the C locale, so that GCC quotes names with ' rather than typographic quotes.
set(ENV{LC_ALL} C)
execute_process(COMMAND ${COMPILER} -std=c++17 -fsyntax-only -I${ROOT}/src ${ROOT}/${SOURCE}
                OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE status)
list(GET quotes 0 first)
if(first MATCHES "^error: " AND status STREQUAL "0")
    message(FATAL_ERROR "${SOURCE} compiles, but the README says it does not:\n${output}")
elseif(NOT first MATCHES "^error: " AND NOT status STREQUAL "0")
    message(FATAL_ERROR "${SOURCE} does not compile (status ${status}):\n${output}")
endif()
foreach(quote IN LISTS quotes)
    string(REPLACE "<semicolon>" ";" quote "${quote}")
    string(FIND "${output}" "${quote}" at)
    if(at LESS 0)
        message(FATAL_ERROR "${FAMILY} ${VERSION} does not say what the README quotes for "
                            "${SOURCE}\nREADME: ${quote}\ncompiler:\n${output}")
    endif()
endforeach()
