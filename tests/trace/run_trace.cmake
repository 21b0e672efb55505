# Traces a run of a Debug program under gdb (trace_program.py) into a JSON file.
#   cmake -DGDB=<gdb, or empty where not found> -DPROGRAM=<Debug program>
#         -DFUNCTIONS=<functions to stop in, comma-separated> -DROOT=<project root>
#         -DOUTPUT=<trace.json> -P run_trace.cmake
# Where gdb is missing, has no Python or may not start programs, it says "SKIPPED: ...", unless
# PERSON_REQUIRE_ALL_TESTS is set; the tests that read the trace then find none and skip too.

cmake_minimum_required(VERSION 3.21)
include(${CMAKE_CURRENT_LIST_DIR}/../readme_checks.cmake)

foreach(var GDB PROGRAM FUNCTIONS ROOT OUTPUT)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "run_trace.cmake needs -D${var}=...")
    endif()
endforeach()

file(REMOVE ${OUTPUT})
get_filename_component(output_dir ${OUTPUT} DIRECTORY)
file(MAKE_DIRECTORY ${output_dir})
if(NOT GDB)
    person_skip("gdb was not found")
    return()
endif()
execute_process(COMMAND ${GDB} -nx -batch -ex "python print('gdb has Python')"
                OUTPUT_VARIABLE probe ERROR_VARIABLE probe)
if(NOT probe MATCHES "gdb has Python")
    person_skip("${GDB} has no Python:\n${probe}")
    return()
endif()

set(ENV{TRACE_ROOT} ${ROOT})
set(ENV{TRACE_OUTPUT} ${OUTPUT})
set(ENV{TRACE_FUNCTIONS} ${FUNCTIONS})
execute_process(COMMAND ${GDB} -nx -batch -x ${CMAKE_CURRENT_LIST_DIR}/trace_program.py ${PROGRAM}
                OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE status)
if(output MATCHES "(Operation not permitted|Could not trace the inferior process)")
    person_skip("gdb cannot start a program here (no ptrace):\n${output}")
    return()
endif()
if(NOT status STREQUAL "0" OR NOT EXISTS ${OUTPUT})
    message(FATAL_ERROR "tracing ${PROGRAM} failed (${status}):\n${output}")
endif()
