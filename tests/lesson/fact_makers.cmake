# lesson.fact_makers: the unit tests of tools/lesson.py's fact makers (test_fact_makers.py), run
# by pytest. Included from tests/CMakeLists.txt, after person_test and Python are set up.
set(fact_makers_missing "${python_missing}")
if(NOT fact_makers_missing)
    execute_process(COMMAND ${Python3_EXECUTABLE} -c "import pytest"
                    RESULT_VARIABLE pytest_status OUTPUT_QUIET ERROR_QUIET)
    if(NOT pytest_status EQUAL 0)
        set(fact_makers_missing
            "pytest was not found (Debian: apt-get install python3-pytest)")
    endif()
endif()
person_test(NAME lesson.fact_makers MISSING "${fact_makers_missing}"
            COMMAND ${Python3_EXECUTABLE} -m pytest -q -p no:cacheprovider
                    ${CMAKE_CURRENT_LIST_DIR}/test_fact_makers.py)
