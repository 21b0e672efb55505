# lesson.makers: unit tests of tools/lesson.py's makers and tools/draw_trace.py's pictures, on
# tiny inputs against output written down by hand (lesson/test_makers.py). The documents' check
# makes each block with the same code that wrote it, so only these can see a maker's slip. They
# need pytest; without it, the test says SKIPPED. lesson.reading: how lesson.py reads the
# documents with markdown-it-py (lesson/test_reading.py), which it needs too. Included from
# tests/maintainers.cmake.
if(NOT person_documents_checked_here)
    person_not_applicable("lesson.makers, lesson.reading"
                          "the documents' makers and reader are checked in native Linux trees")
    return()
endif()
set(makers_missing "${python_missing}")
if(NOT makers_missing)
    execute_process(COMMAND ${Python3_EXECUTABLE} -c "import pytest" RESULT_VARIABLE no_pytest
                    OUTPUT_QUIET ERROR_QUIET)
    if(no_pytest)
        set(makers_missing "pytest was not found (Debian: apt-get install python3-pytest)")
    endif()
endif()
# No caches in the source tree: no .pytest_cache (-p no:cacheprovider), no __pycache__.
person_test(NAME lesson.makers MISSING "${makers_missing}"
            COMMAND ${Python3_EXECUTABLE} -m pytest -q -p no:cacheprovider
                    ${CMAKE_CURRENT_LIST_DIR}/test_makers.py)
set_tests_properties(lesson.makers PROPERTIES ENVIRONMENT PYTHONDONTWRITEBYTECODE=1)

set(reading_missing "${makers_missing}")
if(NOT reading_missing)
    foreach(module markdown_it:python3-markdown-it mdit_py_plugins:python3-mdit-py-plugins)
        string(REPLACE ":" ";" module ${module})
        list(GET module 0 name)
        list(GET module 1 package)
        execute_process(COMMAND ${Python3_EXECUTABLE} -c "import ${name}" RESULT_VARIABLE no_module
                        OUTPUT_QUIET ERROR_QUIET)
        if(no_module AND NOT reading_missing)
            set(reading_missing "${name} was not found (Debian: apt-get install ${package})")
        endif()
    endforeach()
endif()
person_test(NAME lesson.reading MISSING "${reading_missing}"
            COMMAND ${Python3_EXECUTABLE} -m pytest -q -p no:cacheprovider
                    ${CMAKE_CURRENT_LIST_DIR}/test_reading.py)
set_tests_properties(lesson.reading PROPERTIES ENVIRONMENT PYTHONDONTWRITEBYTECODE=1)
