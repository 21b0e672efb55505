# The documents as GitHub renders them (cmark-gfm): each must render as written, its markers
# unseen, with no raw Markdown in its text and no comment right under a line of prose
# (lesson/check_rendering.py). Each planted fault, in a copy of a document, must make the check
# fail with its message: a marker at the start of a paragraph's line, a note of the values above
# right under its paragraph, and an answer's text inside its <details> line's HTML block.
if(NOT person_documents_checked_here)
    person_not_applicable("lesson.documents_render_as_written, its lesson.planted.*"
                          "the documents' rendering is checked where the documents are: "
                          "${person_documents_elsewhere}")
    return()
endif()
find_program(CMARK_GFM_EXECUTABLE cmark-gfm)
set(rendering_missing "${python_missing}")
if(NOT rendering_missing AND NOT CMARK_GFM_EXECUTABLE)
    set(rendering_missing "cmark-gfm was not found (Debian: apt-get install cmark-gfm)")
endif()
set(check_rendering ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/check_rendering.py
                    --cmark-gfm ${CMARK_GFM_EXECUTABLE})
set(documents ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/BUILDING.md
              ${PROJECT_SOURCE_DIR}/HACKING.md ${PROJECT_SOURCE_DIR}/TEACHING.md)
person_test(NAME lesson.documents_render_as_written MISSING "${rendering_missing}"
            COMMAND ${check_rendering} ${documents})
person_list_faults(lesson/check_rendering.py rendering_fault_lines)
list(TRANSFORM rendering_fault_lines REPLACE " .*" "")
foreach(fault IN LISTS rendering_fault_lines)
    person_test(NAME lesson.planted.${fault} MISSING "${rendering_missing}"
                COMMAND ${check_rendering} --plant ${fault} ${documents})
    set_tests_properties(lesson.planted.${fault} PROPERTIES
                         PASS_REGULAR_EXPRESSION "saw the planted fault ${fault}: ")
endforeach()
