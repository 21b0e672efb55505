# The documents' commands name what exists (check_commands.py): their presets in
# CMakePresets.json, their targets, build trees and programs in this build. Included from
# tests/maintainers.cmake, after person_test and Python are set up.
if(NOT person_documents_checked_here)
    person_not_applicable("lesson.document_commands_name_what_exists, its lesson.planted.*"
                          "the documents' commands are checked where the documents are: "
                          "${person_documents_elsewhere}")
    return()
endif()

set(command_check ${CMAKE_CURRENT_LIST_DIR}/check_commands.py)
set(build_targets ${CMAKE_CURRENT_BINARY_DIR}/build_targets.txt)

# Appends to list_var the targets of dir and of every directory below it, one "NAME TYPE
# FOLDER" each; FOLDER is where an executable lands, relative to the build tree.
function(person_collect_targets dir list_var)
    set(found ${${list_var}})
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        set(folder "-")
        if(type STREQUAL "EXECUTABLE")
            get_target_property(folder ${target} RUNTIME_OUTPUT_DIRECTORY)
            if(NOT folder)
                get_target_property(folder ${target} BINARY_DIR)
            endif()
            file(RELATIVE_PATH folder ${PROJECT_BINARY_DIR} ${folder})
            if(folder STREQUAL "")
                set(folder ".")
            endif()
        endif()
        list(APPEND found "${target} ${type} ${folder}")
    endforeach()
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(subdir IN LISTS subdirs)
        person_collect_targets(${subdir} found)
    endforeach()
    set(${list_var} ${found} PARENT_SCOPE)
endfunction()

# Writes the list of this build's targets, with the targets every generator makes; called at
# the end of the top directory, when all of them exist.
function(person_write_targets file)
    set(lines "all BUILTIN -" "clean BUILTIN -" "install BUILTIN -" "test BUILTIN -")
    person_collect_targets(${PROJECT_SOURCE_DIR} lines)
    list(SORT lines)
    list(JOIN lines "\n" text)
    file(WRITE ${file} "${text}\n")
endfunction()
# (A deferred call reads its arguments' variables when it runs, in the top directory: the path
# goes in as text.)
cmake_language(EVAL CODE "cmake_language(DEFER DIRECTORY [[${PROJECT_SOURCE_DIR}]] CALL
                                         person_write_targets [[${build_targets}]])")

set(check_commands ${Python3_EXECUTABLE} ${command_check} --root ${PROJECT_SOURCE_DIR}
                   --targets ${build_targets})
person_test(NAME lesson.document_commands_name_what_exists MISSING "${python_missing}"
            COMMAND ${check_commands})

# Each planted fault of the script's PLANTS must make the check fail with its message, and the
# unchanged copy (the control) must pass. The names are the script's own (--list).
person_list_faults(lesson/check_commands.py command_fault_lines)
foreach(line IN LISTS command_fault_lines)
    string(REGEX REPLACE " .*" "" fault "${line}")
    person_test(NAME lesson.planted.${fault} MISSING "${python_missing}"
                COMMAND ${check_commands} --plant ${fault})
endforeach()
person_test(NAME lesson.planted.commands_control MISSING "${python_missing}"
            COMMAND ${check_commands} --plant control)
