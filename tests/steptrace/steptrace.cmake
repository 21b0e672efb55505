# steptrace's tests (test_steptrace.py): the tool run on a table of small programs, each trace
# validated against its schema and checked against a second source, and its planted faults
# (kind "command" of planted_faults.py, named steptrace_*), slips in a copy of tools/steptrace
# that these tests must see. Its answers depend on gdb and the compilers, not on the tree's
# build: they run once, in the tree that checks the documents. Included from
# tests/maintainers.cmake.
set(steptrace_tests steptrace.programs steptrace.views.chromium steptrace.views.webkit
    steptrace.views.pages_drawn steptrace.views.accessibility steptrace.views.content.swap
    steptrace.views.content.heap_list steptrace.views.content.globals_union)
foreach(fault IN LISTS faults_command)
    if(fault MATCHES "^steptrace_")
        list(APPEND steptrace_tests lesson.planted.${fault} lesson.planted.${fault}_control)
    endif()
endforeach()
person_list_faults(steptrace/check_views.py view_faults)
foreach(fault IN LISTS view_faults)
    list(APPEND steptrace_tests steptrace.views.planted.${fault})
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

# Its pages in every view (check_views.py), in Chromium and in WebKit, on programs of the table
# that show two frames, the heap, globals, recursion, a reference, a crash and exercise 4, and on
# the lesson's two committed pages, which steptrace drew; with the faults planted in a page's
# script that the walk must see. Their names start with
# steptrace.views., which gets the browsers' time limit.
set(view_programs)
foreach(program swap.c heap_list.c globals_union.c recursion.c reference.cpp new_delete.cpp
                null_crash.c)
    list(APPEND view_programs ${CMAKE_CURRENT_LIST_DIR}/programs/${program})
endforeach()
list(APPEND view_programs ${PROJECT_SOURCE_DIR}/examples/exercises/returns_address_of_copy.cpp
     ${PROJECT_SOURCE_DIR}/docs/person_demo.html ${PROJECT_SOURCE_DIR}/docs/by_value_demo.html)
set(check_views ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/check_views.py)
person_test(NAME steptrace.views.chromium MISSING "${steptrace_missing}"
            COMMAND ${check_views} ${view_programs})
person_test(NAME steptrace.views.webkit MISSING "${steptrace_missing}"
            COMMAND ${check_views} --webkit ${view_programs})
foreach(fault IN LISTS view_faults)
    person_test(NAME steptrace.views.planted.${fault} MISSING "${steptrace_missing}"
                COMMAND ${check_views} --plant ${fault} ${CMAKE_CURRENT_LIST_DIR}/programs/swap.c)
endforeach()

# axe-core's rules on three of its pages (tests/pages/check_accessibility.py, as for the lesson's
# pages), drawn first by a test of their own.
set(steptrace_pages ${CMAKE_CURRENT_BINARY_DIR}/steptrace_pages)
person_test(NAME steptrace.views.pages_drawn MISSING "${steptrace_missing}"
            COMMAND ${check_views} --draw-into ${steptrace_pages}
                    ${CMAKE_CURRENT_LIST_DIR}/programs/swap.c
                    ${CMAKE_CURRENT_LIST_DIR}/programs/heap_list.c
                    ${CMAKE_CURRENT_LIST_DIR}/programs/globals_union.c)
set_tests_properties(steptrace.views.pages_drawn PROPERTIES FIXTURES_SETUP steptrace_pages)
person_test(NAME steptrace.views.accessibility MISSING "${steptrace_missing}"
            COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/../pages/check_accessibility.py
                    --axe ${CMAKE_CURRENT_LIST_DIR}/../pages/node_modules/axe-core/axe.min.js
                    ${steptrace_pages}/swap.html ${steptrace_pages}/heap_list.html
                    ${steptrace_pages}/globals_union.html)
set_tests_properties(steptrace.views.accessibility PROPERTIES FIXTURES_REQUIRED steptrace_pages)
# Each of those pages, step by step, against its own trace (tests/pages/check_page.py, as for
# the lesson's pages): what every step shows, the keys, the text version, print, contrast.
foreach(page swap heap_list globals_union)
    person_test(NAME steptrace.views.content.${page} MISSING "${steptrace_missing}"
                COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/../pages/check_page.py
                        ${steptrace_pages}/${page}.html ${steptrace_pages}/${page}.json)
    set_tests_properties(steptrace.views.content.${page} PROPERTIES
                         FIXTURES_REQUIRED steptrace_pages)
endforeach()

