# Builds a target again from its file, touched first, and shows what the build said, so that a
# test can read the compiler's messages however often it runs:
#   cmake -DFILE=<source in the build tree> -DBUILD=<tree> -DCONFIG=<config> -DTARGET=<target>
#         -P build_again.cmake
file(TOUCH ${FILE})
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD} --config ${CONFIG} --target ${TARGET}
                OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE status)
message("${output}")
if(NOT status STREQUAL "0")
    message(FATAL_ERROR "building ${TARGET} failed (${status})")
endif()
