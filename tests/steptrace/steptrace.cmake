# steptrace's tests (test_steptrace.py): the tool run on a table of small programs, each trace
# validated against its schema and checked against a second source, and its planted faults
# (kind "command" of planted_faults.py, named steptrace_*), slips in a copy of tools/steptrace
# that these tests must see. Its answers depend on gdb and the compilers, not on the tree's
# build: they run once, in the tree that checks the documents. Included from
# tests/maintainers.cmake.
set(steptrace_tests steptrace.programs)
foreach(fault IN LISTS faults_command)
    if(fault MATCHES "^steptrace_")
        list(APPEND steptrace_tests lesson.planted.${fault} lesson.planted.${fault}_control)
    endif()
endforeach()
if(NOT person_documents_checked_here)
    string(JOIN ", " not_here ${steptrace_tests})
    person_not_applicable("${not_here}" "steptrace is checked once, where the documents are: "
                          "${person_documents_elsewhere}")
    return()
endif()
set(steptrace_missing "${python_missing}")
find_program(PERSON_GDB gdb)
find_program(PERSON_CC cc)
find_program(PERSON_CXX c++)
find_program(PERSON_CLANGXX clang++)
if(NOT steptrace_missing)
    execute_process(COMMAND ${Python3_EXECUTABLE} -c "import pytest, jsonschema"
                    RESULT_VARIABLE no_modules OUTPUT_QUIET ERROR_QUIET)
    if(no_modules)
        set(steptrace_missing "pytest or jsonschema was not found (Debian: apt-get install "
                              "python3-pytest python3-jsonschema)")
    elseif(NOT PERSON_GDB)
        set(steptrace_missing "gdb was not found (Debian: apt-get install gdb)")
    elseif(NOT PERSON_CC OR NOT PERSON_CXX OR NOT PERSON_CLANGXX)
        set(steptrace_missing "cc, c++ or clang++ was not found (Debian: apt-get install gcc g++ "
                              "clang)")
    endif()
    string(JOIN "" steptrace_missing ${steptrace_missing})
endif()
set(steptrace_pytest ${Python3_EXECUTABLE} -m pytest -q -p no:cacheprovider)
person_test(NAME steptrace.programs MISSING "${steptrace_missing}"
            COMMAND ${steptrace_pytest} ${CMAKE_CURRENT_LIST_DIR}/test_steptrace.py)
foreach(fault IN LISTS faults_command)
    if(NOT fault MATCHES "^steptrace_")
        continue()
    endif()
    if(steptrace_missing)
        foreach(test lesson.planted.${fault} lesson.planted.${fault}_control)
            person_test(NAME ${test} MISSING "${steptrace_missing}" COMMAND steptrace)
        endforeach()
    else()
        person_add_planted_command(${fault} COMMAND ${steptrace_pytest}
                                   @ROOT@/tests/steptrace/test_steptrace.py)
    endif()
endforeach()
