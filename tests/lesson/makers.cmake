# lesson.makers: unit tests of tools/lesson.py's makers and tools/draw_trace.py's pictures, on
# tiny inputs against output written down by hand (lesson/test_makers.py). The documents' check
# makes each block with the same code that wrote it, so only these can see a maker's slip. They
# need pytest; without it, the test says SKIPPED. Included from tests/maintainers.cmake.
if(NOT person_documents_checked_here)
    person_not_applicable(lesson.makers "the documents' makers are checked in native Linux trees")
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
# No caches in the source tree: no .pytest_cache (-p no:cacheprovider); person_test keeps
# __pycache__ out.
person_test(NAME lesson.makers MISSING "${makers_missing}"
            COMMAND ${Python3_EXECUTABLE} -m pytest -q -p no:cacheprovider
                    ${CMAKE_CURRENT_LIST_DIR}/test_makers.py)
# Its planted faults (kind "command" of planted_faults.py whose names start with maker_): a
# slip planted in a maker of a copy of tools/lesson.py, which these tests must see.
foreach(fault IN LISTS faults_command)
    if(NOT fault MATCHES "^maker_")
        continue()
    endif()
    if(makers_missing)
        foreach(test lesson.planted.${fault} lesson.planted.${fault}_control)
            person_test(NAME ${test} MISSING "${makers_missing}" COMMAND pytest)
        endforeach()
    else()
        person_add_planted_command(${fault} COMMAND ${Python3_EXECUTABLE} -m pytest -q
                                   -p no:cacheprovider @ROOT@/tests/lesson/test_makers.py)
    endif()
endforeach()
