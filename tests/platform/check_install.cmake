# Installs a build tree into a scratch prefix and checks that exactly the program arrives, in bin.
#   cmake -DBUILD=<build tree> -DCONFIG=<configuration> -DPREFIX=<scratch prefix>
#         -DPROGRAM=<program file name> -P check_install.cmake

cmake_minimum_required(VERSION 3.21)

foreach(var BUILD CONFIG PREFIX PROGRAM)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "check_install.cmake needs -D${var}=...")
    endif()
endforeach()

file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --config ${CONFIG} --prefix ${PREFIX}
                OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE status)
if(NOT status STREQUAL "0")
    message(FATAL_ERROR "cmake --install failed (${status}):\n${output}")
endif()
file(GLOB_RECURSE installed RELATIVE ${PREFIX} ${PREFIX}/*)
if(NOT installed STREQUAL "bin/${PROGRAM}")
    message(FATAL_ERROR "the install put \"${installed}\" into the prefix, not bin/${PROGRAM} "
                        "alone")
endif()
file(REMOVE_RECURSE ${PREFIX})
