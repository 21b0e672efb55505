# The makers' unit tests, on tiny inputs against output written down by hand: lesson.makers
# (test_makers.py: tools/lesson's makers of excerpts, tables, lines and code, and its
# pictures) and lesson.fact_makers (test_fact_makers.py: the makers of the record's facts, on
# small fixed records); lesson.reading (test_reading.py: how tools/lesson reads the documents
# with markdown-it-py); and lesson.values (test_values.py: tools/lesson/values.py,
# which rewrites the record's values in the sources). The documents' check makes each block with
# the same code that wrote it, so only these can see a maker's slip. They need pytest; without
# it, they say SKIPPED. Included from tests/maintainers.cmake.
if(NOT person_documents_checked_here)
    string(JOIN ", " not_here lesson.makers lesson.fact_makers lesson.reading lesson.values
           lesson.planted.maker_* lesson.planted.fact_maker_* lesson.planted.reading_*
           lesson.planted.values_*)
    person_not_applicable("${not_here}"
                          "the documents' makers and reader are checked where the documents are: "
                          "${person_documents_elsewhere}")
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
set(pytest ${Python3_EXECUTABLE} -m pytest -q -p no:cacheprovider)
foreach(entry "makers test_makers.py maker_" "fact_makers test_fact_makers.py fact_maker_"
              "reading test_reading.py reading_" "values test_values.py values_")
    separate_arguments(entry)
    list(GET entry 0 name)
    list(GET entry 1 file)
    list(GET entry 2 prefix)
    person_test(NAME lesson.${name} MISSING "${makers_missing}"
                COMMAND ${pytest} ${CMAKE_CURRENT_LIST_DIR}/${file})
    # Its planted faults (kind "command" of planted_faults.py, named PREFIX*): a slip planted in
    # a maker of a copy of tools/lesson, which these tests must see.
    foreach(fault IN LISTS faults_command)
        if(NOT fault MATCHES "^${prefix}")
            continue()
        endif()
        if(makers_missing)
            foreach(test lesson.planted.${fault} lesson.planted.${fault}_control)
                person_test(NAME ${test} MISSING "${makers_missing}" COMMAND pytest)
            endforeach()
        else()
            person_add_planted_command(${fault} COMMAND ${pytest} @ROOT@/tests/lesson/${file})
        endif()
    endforeach()
endforeach()
