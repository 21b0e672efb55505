# Compiles a source that the README says draws a warning, and checks that the compiler gives the
# warning that the README quotes for it, on a line "- <LABEL>: `<warning>`". Apart from the
# warning, the source must compile.
#   cmake -DCOMPILER=<c++ compiler command, a list> -DLABEL=GCC|Clang -DSOURCE=<file> -DINCLUDE=<dir>
#         -DREADME=<README.md> -P check_compiler_warning.cmake

cmake_minimum_required(VERSION 3.21)

foreach(var COMPILER LABEL SOURCE INCLUDE README)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "check_compiler_warning.cmake needs -D${var}=...")
    endif()
endforeach()

file(READ ${README} readme)
string(REPLACE "\r" "" readme "${readme}")
string(REGEX MATCH "\n *- ${LABEL}: `(warning: [^`\n]+)`" _ "${readme}")
set(warning "${CMAKE_MATCH_1}")
if(NOT warning)
    message(FATAL_ERROR "the README quotes no warning for ${LABEL}")
endif()

# In the C locale, so that GCC quotes names with ' rather than typographic quotes.
set(ENV{LC_ALL} C)
execute_process(COMMAND ${COMPILER} -std=c++17 -fsyntax-only -I${INCLUDE} ${SOURCE}
                OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE status)
if(NOT status STREQUAL "0")
    message(FATAL_ERROR "${SOURCE} does not compile (status ${status}):\n${output}")
endif()
string(FIND "${output}" "${warning}" at)
if(at LESS 0)
    message(FATAL_ERROR "${COMPILER} does not give the README's warning\n"
                        "README: ${warning}\ncompiler:\n${output}")
endif()
