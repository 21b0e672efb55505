# The maintainers' checks, included by tests/CMakeLists.txt where PERSON_DEVELOPER_MODE is on
# (the dev preset; CI): every generated block of the documents against its source, what the
# documents say of compilers and debuggers, the exercises' targets and self-check, the traces,
# pictures and step-through pages, the worksheet, and the planted faults that show each check can
# fail. They use person_test and person_not_applicable of tests/CMakeLists.txt.

# Adds lesson.planted.<fault> (tests/lesson/planted_faults.py, kind "command"): the checker's
# command, run on a copy of the project with the fault planted, must fail with the fault's
# message; and lesson.planted.<fault>_control: on the unchanged copy it must pass. Each @ROOT@
# in the command is the copy's folder. RUNS_PROGRAMS as for person_test.
#   person_add_planted_command(<fault> [RUNS_PROGRAMS] [CONFIGURATIONS <config>...]
#                              COMMAND <checker>...)
function(person_add_planted_command fault)
    cmake_parse_arguments(PARSE_ARGV 1 arg "RUNS_PROGRAMS" "" "COMMAND;CONFIGURATIONS")
    set(runs "")
    if(arg_RUNS_PROGRAMS)
        set(runs RUNS_PROGRAMS)
    endif()
    if(arg_CONFIGURATIONS)
        list(APPEND runs CONFIGURATIONS ${arg_CONFIGURATIONS})
    endif()
    set_property(GLOBAL APPEND PROPERTY person_planted_commands ${fault})
    foreach(name ${fault} control)
        set(test lesson.planted.${fault})
        if(name STREQUAL "control")
            set(test lesson.planted.${fault}_control)
        endif()
        person_test(NAME ${test} ${runs} MISSING "${python_missing}"
                    COMMAND ${lesson} plant ${name} -- ${arg_COMMAND})
    endforeach()
endfunction()

# The system's Python first where it has one: Debian's packages (python3-selenium for the page
# tests) are installed for it, and a Python manager's shim earlier on PATH would hide them.
if(NOT DEFINED Python3_EXECUTABLE AND EXISTS /usr/bin/python3)
    set(Python3_EXECUTABLE /usr/bin/python3)
endif()
find_package(Python3 COMPONENTS Interpreter)
set(python_missing "")
if(NOT Python3_Interpreter_FOUND)
    set(python_missing "Python 3 was not found (Debian: apt-get install python3, Windows and "
                       "macOS: python.org's installer)")
    string(JOIN "" python_missing ${python_missing})
endif()
set(lesson ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tools/lesson --root ${PROJECT_SOURCE_DIR})

# Sets out to the lines that a script of tests/ prints with --list (a planted fault each, named
# first), so that the tests follow the scripts' own tables, however they are written. Empty
# without Python, where the tests stand in.
function(person_list_faults script out)
    set(lines "")
    if(NOT python_missing)
        set(path ${CMAKE_CURRENT_SOURCE_DIR}/${script})
        execute_process(COMMAND ${Python3_EXECUTABLE} ${path} --list RESULT_VARIABLE failed
                        OUTPUT_VARIABLE listed ERROR_VARIABLE errors)
        if(failed OR listed STREQUAL "")
            message(FATAL_ERROR "${script} --list listed no faults (${failed}):\n${errors}")
        endif()
        string(STRIP "${listed}" listed)
        string(REPLACE "\n" ";" lines "${listed}")
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${path})
    endif()
    set(${out} "${lines}" PARENT_SCOPE)
endfunction()

# The README's markers decide which of the checks below apply: a teacher who takes a part out of
# the lesson (the lldb section, an exercise) takes its checks and their planted faults with it,
# and configure lists each as not applicable, with why. person_readme_has(REGEX out) sets out to
# whether a marker matching REGEX stands in the README. A changed document configures again.
file(READ ${PROJECT_SOURCE_DIR}/README.md person_readme)
foreach(document README.md BUILDING.md HACKING.md TEACHING.md)
    if(EXISTS ${PROJECT_SOURCE_DIR}/${document})
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
                     ${PROJECT_SOURCE_DIR}/${document})
    endif()
endforeach()
function(person_readme_has regex out)
    set(found FALSE)
    if(person_readme MATCHES "<!-- ${regex} -->")
        set(found TRUE)
    endif()
    set(${out} ${found} PARENT_SCOPE)
endfunction()

# Sets out to the README's one-line compiles, "PROGRAM DRIVER" each: every program that a marker
# "<!-- compile: PROGRAM... -->" names and whose fenced block after it holds a line
# "DRIVER ... -o PROGRAM ...", as check_readme_compile.cmake finds it.
function(person_readme_compiles out)
    string(REPLACE "\r" "" readme "${person_readme}")
    string(REGEX MATCHALL "\n *<!-- compile: [^\n]*-->\n *```\n[^`]*```" blocks "${readme}")
    set(found)
    foreach(block IN LISTS blocks)
        string(REGEX MATCH "<!-- compile: ([^\n]*) -->" _ "${block}")
        string(REPLACE " " ";" named "${CMAKE_MATCH_1}")
        foreach(program IN LISTS named)
            if(block MATCHES "\n *([^ \n]+) [^\n]* -o ${program} ")
                list(APPEND found "${program} ${CMAKE_MATCH_1}")
            endif()
        endforeach()
    endforeach()
    set(${out} "${found}" PARENT_SCOPE)
endfunction()

# The documents are the same on every host, so the checks that need Debian's packages beyond
# Python's standard library (pytest, markdown-it-py, cmark-gfm) run in native Linux trees only;
# the documents' blocks, read with markdown-it-py, on Linux hosts (cross trees too, for the
# target's facts and programs). And they need to run once, not in every tree: a tree with
# PERSON_DOCUMENT_CHECKS off (CI's trees but the dev preset's) checks what depends on its own
# build (the record's facts on its target, its compiler's words, its debuggers, its traces) and
# leaves the documents, the pages and the worksheet, with their planted faults, to the tree
# that has it on. person_documents_elsewhere says where they are checked instead.
person_option_from_environment(PERSON_DOCUMENT_CHECKS
                               "Check the documents, pages and worksheet in this tree" ON)
set(person_documents_checked_here FALSE)
set(person_documents_elsewhere "they are checked in native Linux trees")
if(NOT PERSON_DOCUMENT_CHECKS)
    set(person_documents_elsewhere "they are checked once, in a tree with PERSON_DOCUMENT_CHECKS "
                                   "on (the dev preset)")
    string(JOIN "" person_documents_elsewhere ${person_documents_elsewhere})
elseif(NOT CMAKE_CROSSCOMPILING AND CMAKE_HOST_SYSTEM_NAME STREQUAL "Linux")
    set(person_documents_checked_here TRUE)
endif()
set(person_blocks_checked_here FALSE)
if(PERSON_DOCUMENT_CHECKS AND CMAKE_HOST_SYSTEM_NAME STREQUAL "Linux")
    set(person_blocks_checked_here TRUE)
endif()

# The skip rule reads PERSON_REQUIRE_ALL_TESTS alike in CMake (skip.cmake) and in Python
# (tools/lesson), value by value.
set(check_skip_rule ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/check_skip_rule.py)
person_test(NAME checks.skip_rule_reads_the_switch_alike MISSING "${python_missing}"
            COMMAND ${check_skip_rule} ${CMAKE_COMMAND} ${PROJECT_SOURCE_DIR})
person_test(NAME checks.planted.old_python_reading MISSING "${python_missing}"
            COMMAND ${check_skip_rule} --plant old_python_reading ${CMAKE_COMMAND}
                    ${PROJECT_SOURCE_DIR})
set_tests_properties(checks.planted.old_python_reading PROPERTIES PASS_REGULAR_EXPRESSION
                     "saw the planted fault old_python_reading: ")

# The project's warning options are on: a file with an unused variable, built with them, must be
# reported (as an error where warnings are errors). It is a copy in the build tree, touched and
# built again each time the test runs.
configure_file(planted_warning.cpp planted_warning.cpp COPYONLY)
add_executable(planted_warning EXCLUDE_FROM_ALL ${CMAKE_CURRENT_BINARY_DIR}/planted_warning.cpp)
person_enable_warnings(planted_warning)
# The compiler's options are under test, not the lint preset's analysers, which would stop first.
set_target_properties(planted_warning PROPERTIES CXX_CLANG_TIDY "" CXX_CPPCHECK "")
add_test(NAME checks.planted.warnings_are_on
         COMMAND ${CMAKE_COMMAND} -DFILE=${CMAKE_CURRENT_BINARY_DIR}/planted_warning.cpp
                 -DBUILD=${PROJECT_BINARY_DIR} -DCONFIG=$<CONFIG> -DTARGET=planted_warning
                 -P ${CMAKE_CURRENT_SOURCE_DIR}/build_again.cmake)
set_tests_properties(checks.planted.warnings_are_on PROPERTIES RESOURCE_LOCK build_tree
                     PASS_REGULAR_EXPRESSION "planted_warning\\.cpp[^\n]*(warning|error)")

# The record's facts, measured on the target by tools/record_facts.cpp, from the starting record
# that src/main.cpp gives its record, boy (read here, so that it is written once).
file(READ ${PROJECT_SOURCE_DIR}/src/main.cpp main_source)
if(NOT main_source MATCHES "person [A-Za-z_][A-Za-z0-9_]* = ({[^\n]*})")
    message(FATAL_ERROR "src/main.cpp has no line person NAME = {...};")
endif()
set(starting_record "${CMAKE_MATCH_1}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/main.cpp)
file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/generated/starting_record.h
     CONTENT "// From src/main.cpp's person NAME = ...;
#define PERSON_STARTING_RECORD ${starting_record}\n")
# Its members, from struct person in src/person.h: record_facts measures the record and the
# layout exercise's variants of it from them (cmake/RecordMembers.cmake).
include(RecordMembers)
person_record_members(${PROJECT_SOURCE_DIR}/src/person.h
                      ${CMAKE_CURRENT_BINARY_DIR}/generated/record_members.h "${starting_record}")
add_executable(record_facts ${PROJECT_SOURCE_DIR}/tools/record_facts.cpp)
target_include_directories(record_facts PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/generated)
target_link_libraries(record_facts PRIVATE person)
person_enable_warnings(record_facts)
person_link_runtime_statically(record_facts)

# Every generated block of the documents against its source (tools/lesson check): excerpts,
# output tables, the record's bytes and facts, line numbers, and every path the documents name.
# The memory pictures need a trace, and are checked below. Each planted fault of
# lesson/planted_faults.py must make the same check fail with its message, and the unchanged
# copy (the control) must pass. The check reads the documents with Debian's markdown-it-py, so
# it runs on Linux hosts; elsewhere only the record's facts and bytes, measured by this target's
# compiler, are checked, which tools/lesson reads without a Markdown parser.
string(JOIN "," built_programs ${built_programs})
set(lesson_inputs --facts-program $<TARGET_FILE:record_facts> "--emulator=${person_emulator}"
                  --programs=${built_programs}
                  --program-dir $<TARGET_FILE_DIR:person_demo> --suffix=${CMAKE_EXECUTABLE_SUFFIX})
if(person_blocks_checked_here)
    person_test(NAME lesson.blocks_match_their_sources RUNS_PROGRAMS MISSING "${python_missing}"
                COMMAND ${lesson} check ${lesson_inputs})
else()
    set(why "the documents are read with Debian's markdown-it-py, on Linux hosts")
    if(NOT PERSON_DOCUMENT_CHECKS)
        set(why "${person_documents_elsewhere}")
    endif()
    person_not_applicable("lesson.blocks_match_their_sources, lesson.planted.* of its faults"
                          "${why} (here lesson.record_facts_match_the_documents checks the "
                          "record's facts)")
    person_test(NAME lesson.record_facts_match_the_documents RUNS_PROGRAMS
                MISSING "${python_missing}"
                COMMAND ${lesson} check --only fact,bytes ${lesson_inputs})
endif()
# The faults by kind (faults_text, faults_picture, faults_transcript, faults_command), as a
# script lists them: "NAME KIND" lines. Without Python one test stands in for them all.
person_list_faults(lesson/planted_faults.py fault_lines)
foreach(line IN LISTS fault_lines)
    string(REPLACE " " ";" line "${line}")
    list(GET line 0 name)
    list(GET line 1 kind)
    list(APPEND faults_${kind} ${name})
endforeach()
if(python_missing)
    person_test(NAME lesson.planted MISSING "${python_missing}" COMMAND planted)
else()
    # The faults whose block is no longer in its document (a part of the lesson taken out).
    execute_process(COMMAND ${Python3_EXECUTABLE}
                            ${CMAKE_CURRENT_SOURCE_DIR}/lesson/planted_faults.py --retired
                    RESULT_VARIABLE failed OUTPUT_VARIABLE retired ERROR_VARIABLE errors)
    if(failed)
        message(FATAL_ERROR "lesson/planted_faults.py --retired failed (${failed}):\n${errors}")
    endif()
    string(REGEX MATCHALL "[^\n]+" retired "${retired}")
    foreach(line IN LISTS retired)
        string(REGEX MATCH "^([^ ]+) (.*)$" _ "${line}")
        person_not_applicable(lesson.planted.${CMAKE_MATCH_1} "${CMAKE_MATCH_2}")
    endforeach()
endif()
if(person_blocks_checked_here)
    foreach(fault IN LISTS faults_text ITEMS control)
        person_test(NAME lesson.planted.${fault} RUNS_PROGRAMS MISSING "${python_missing}"
                    COMMAND ${lesson} plant ${fault} ${lesson_inputs})
    endforeach()
else()
    # The facts-only check's own fault and control, which need no parser either.
    foreach(fault bytes_character control)
        person_test(NAME lesson.planted.facts_only_${fault} RUNS_PROGRAMS
                    MISSING "${python_missing}"
                    COMMAND ${lesson} plant ${fault} --only fact,bytes ${lesson_inputs})
    endforeach()
endif()
# A slip planted in a maker of a copy's tools/lesson, followed by the update, must still fail
# the copy's check, where a second source disagrees (kind "command", named regenerated_*).
foreach(fault IN LISTS faults_command)
    if(fault MATCHES "^regenerated_" AND person_blocks_checked_here)
        person_add_planted_command(${fault} RUNS_PROGRAMS COMMAND ${Python3_EXECUTABLE}
                                   @ROOT@/tools/lesson --root @ROOT@ check --update-first
                                   ${lesson_inputs})
    endif()
endforeach()

# The checks of the makers, of the documents' commands and of their rendering, each with its
# planted faults.
include(${CMAKE_CURRENT_SOURCE_DIR}/lesson/makers.cmake)
include(${CMAKE_CURRENT_SOURCE_DIR}/lesson/commands.cmake)
include(${CMAKE_CURRENT_SOURCE_DIR}/lesson/rendering.cmake)
include(${CMAKE_CURRENT_SOURCE_DIR}/steptrace/steptrace.cmake)

# The teachers' printable worksheet, docs/worksheet.html, made from the README's exercises by
# tools/lesson/worksheet.py: it must be what the README gives now, and, printed to PDF by headless
# Chromium and read back with poppler-utils, show the answers on pages of their own, after every
# question, with no code line clipped, no command on paper, no text under 8 pt, and above the
# questions the README's blocks that they refer to. It is rendered with markdown-it-py and printed with
# Debian's Chromium: native Linux trees.
set(test docs.worksheet_prints_with_its_answers_apart)
if(NOT person_documents_checked_here)
    person_not_applicable("docs.worksheet_*, lesson.planted.worksheet_*"
                          "the worksheet is made and printed where the documents are checked: "
                          "${person_documents_elsewhere}")
else()
    person_test(NAME docs.worksheet_is_drawn_from_the_readme MISSING "${python_missing}"
                COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tools/lesson/worksheet.py check
                        ${PROJECT_SOURCE_DIR})
    foreach(fault worksheet_stale answer_without_its_exercise)
        person_add_planted_command(${fault} COMMAND ${Python3_EXECUTABLE}
                                   ${PROJECT_SOURCE_DIR}/tools/lesson/worksheet.py check @ROOT@)
    endforeach()
    person_test(NAME ${test} MISSING "${python_missing}"
                COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/pages/check_worksheet.py
                        ${PROJECT_SOURCE_DIR}/docs/worksheet.html ${PROJECT_SOURCE_DIR}/README.md)
    # The README as a page, docs/lesson.html (tools/lesson/readme_page.py), for a student
    # without a Markdown viewer: it must be what the README gives now.
    person_test(NAME docs.lesson_page_is_drawn_from_the_readme MISSING "${python_missing}"
                COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tools/lesson/readme_page.py
                        check ${PROJECT_SOURCE_DIR})
    person_add_planted_command(lesson_page_stale COMMAND ${Python3_EXECUTABLE}
                               ${PROJECT_SOURCE_DIR}/tools/lesson/readme_page.py check @ROOT@)
    # Read on a phone both ways and on a desktop, in Chromium and WebKit: no wider than the
    # window, the answers folded, code that scrolls reachable by keyboard, links that lead to
    # files; and its planted faults.
    set(check_lesson_page ${Python3_EXECUTABLE}
        ${CMAKE_CURRENT_SOURCE_DIR}/pages/check_lesson_page.py)
    person_test(NAME docs.lesson_page_reads_in_chromium MISSING "${python_missing}"
                COMMAND ${check_lesson_page} ${PROJECT_SOURCE_DIR}/docs/lesson.html)
    person_test(NAME docs.lesson_page_reads_in_webkit MISSING "${python_missing}"
                COMMAND ${check_lesson_page} --webkit ${PROJECT_SOURCE_DIR}/docs/lesson.html)
    person_list_faults(pages/check_lesson_page.py lesson_page_faults)
    foreach(fault IN LISTS lesson_page_faults)
        person_test(NAME docs.planted.lesson_page_${fault} MISSING "${python_missing}"
                    COMMAND ${check_lesson_page} --plant ${fault}
                            ${PROJECT_SOURCE_DIR}/docs/lesson.html)
    endforeach()
    foreach(fault worksheet_style_not_allowed worksheet_command_on_paper worksheet_small_print
                  worksheet_answer_line_clipped worksheet_without_reference
                  worksheet_name_not_on_the_sheet)
        person_add_planted_command(${fault} COMMAND ${Python3_EXECUTABLE}
                                   ${CMAKE_CURRENT_SOURCE_DIR}/pages/check_worksheet.py
                                   @ROOT@/docs/worksheet.html @ROOT@/README.md)
    endforeach()
endif()

# The step-through pages against axe-core's WCAG 2.2 A and AA rules in headless Chromium, at the
# first, a middle and the last step, wide and at 320 px. axe-core is pinned by
# pages/package-lock.json and installed with npm ci --prefix tests/pages; the check refuses an
# axe.min.js that is not the one the lock pins. What axe leaves to review is listed, and fails
# where the page could remove its reason. Three planted faults show it can fail: a Back button
# without a name must give button-name where the page as it stands gives none, the arrows' SVG
# spread over the frames must leave their text to review as overlapped (bgOverlap), and a
# changed axe.min.js must be refused. Chromium is Debian's: native trees on Linux.
set(test docs.pages_have_no_accessibility_violations)
if(NOT person_documents_checked_here)
    person_not_applicable("${test}, docs.planted.accessibility_*"
                          "the pages are checked with Debian's Chromium where the documents are "
                          "checked: ${person_documents_elsewhere}")
else()
    set(check_accessibility ${Python3_EXECUTABLE}
        ${CMAKE_CURRENT_SOURCE_DIR}/pages/check_accessibility.py
        --axe ${CMAKE_CURRENT_SOURCE_DIR}/pages/node_modules/axe-core/axe.min.js)
    set(stepped_pages ${PROJECT_SOURCE_DIR}/docs/person_demo.html
                      ${PROJECT_SOURCE_DIR}/docs/by_value_demo.html)
    person_test(NAME ${test} MISSING "${python_missing}"
                COMMAND ${check_accessibility} --optional ${PROJECT_SOURCE_DIR}/docs/index.html
                        --optional ${PROJECT_SOURCE_DIR}/docs/lesson.html ${stepped_pages})
    foreach(fault unnamed_button tampered_axe overlay_over_frames)
        person_test(NAME docs.planted.accessibility_${fault} MISSING "${python_missing}"
                    COMMAND ${check_accessibility} --plant ${fault} ${stepped_pages})
        set_tests_properties(docs.planted.accessibility_${fault} PROPERTIES
                             PASS_REGULAR_EXPRESSION "saw the planted fault ${fault}: ")
    endforeach()
    set_tests_properties(docs.planted.accessibility_unnamed_button PROPERTIES
                         PASS_REGULAR_EXPRESSION
                         "saw the planted fault unnamed_button: [^\n]*: button-name \\(")
    set_tests_properties(docs.planted.accessibility_overlay_over_frames PROPERTIES
                         PASS_REGULAR_EXPRESSION
                         "saw the planted fault overlay_over_frames: [^\n]*\\(bgOverlap\\)")
endif()

# update_docs rewrites every generated block (and, in a GCC Debug tree with gdb, the pictures
# and pages from fresh traces, below). The blocks that its later commands make are left to them
# (@LATER@, filled in at the end).
if(person_can_run_programs AND NOT CMAKE_CROSSCOMPILING AND Python3_Interpreter_FOUND)
    set(update_docs_commands COMMAND ${lesson} update ${lesson_inputs} @LATER@)
endif()

# The compiler that a one-line compile's DRIVER stands for: the C compiler for a C driver, the
# C++ one otherwise. Where this build has none that takes GCC's options, out is empty and TEST's
# tests are listed as not applicable.
function(person_one_line_compiler out driver test)
    if(driver MATCHES "^(gcc|clang|cc)$")
        set(command ${person_gcc_style_c_compiler})
    else()
        set(command ${person_gcc_style_compiler})
    endif()
    if(NOT command)
        person_not_applicable(${test}_* "this build has no compiler that takes ${driver}'s "
                              "options")
    endif()
    string(REPLACE ";" "$<SEMICOLON>" command "${command}")
    set(${out} "${command}" PARENT_SCOPE)
endfunction()
# TEST_prints_its_expected_output: the program that TEST_builds (its fixture) made in WORK prints
# EXPECTED, its messages naming it NAME.
function(person_one_line_compile_runs test work program name expected)
    person_run_demo_command(run ${work}/${program}${CMAKE_EXECUTABLE_SUFFIX} ${name} ${expected}
                            ${work}/run)
    person_test(NAME ${test}_prints_its_expected_output RUNS_PROGRAMS
                COMMAND ${run} -DMODE=no_input -P ${run_demo})
    set_tests_properties(${test}_prints_its_expected_output PROPERTIES FIXTURES_REQUIRED ${test})
    if(person_wine_path)
        set_property(TEST ${test}_prints_its_expected_output
                     APPEND PROPERTY ENVIRONMENT "WINEPATH=${person_wine_path}")
    endif()
endfunction()

# The compiler commands and the compilers' words that the README quotes, for compilers that take
# GCC's options: each one-line compile builds its program as written, in a scratch copy of the
# sources, and the program prints its lines; each exercise that the compiler must refuse or warn
# about gets the words the README quotes, for GCC or Clang and their version; and the exercise
# whose behaviour is undefined does what the README says of this compiler.
set(exercises examples/exercises)
set(exercise_sources passes_the_record dot_on_a_pointer print_person_writes
                     returns_address_of_copy)
if(person_gcc_style_compiler)
    string(REPLACE ";" "$<SEMICOLON>" compiler "${person_gcc_style_compiler}")
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        set(family GCC)
    else()
        set(family Clang)
    endif()
    string(REGEX MATCH "^[0-9]+" version "${CMAKE_CXX_COMPILER_VERSION}")
    # The README's one-line compiles, "PROGRAM DRIVER" each; a program of tests/CMakeLists.txt's
    # list whose driver there is "-" takes the README's.
    person_readme_compiles(readme_compiles)
    foreach(entry IN LISTS one_line_compiles)
        separate_arguments(entry)
        list(GET entry 0 program)
        list(GET entry 1 driver)
        list(GET entry 2 name)
        list(GET entry 3 expected)
        set(test lesson.one_line_compile_of_${program})
        list(APPEND listed_compiles ${program})
        set(given_driver ${readme_compiles})
        list(FILTER given_driver INCLUDE REGEX "^${program} ")
        if(driver STREQUAL "-" AND given_driver)
            list(GET given_driver 0 given_driver)
            string(REGEX REPLACE "^[^ ]+ " "" driver "${given_driver}")
        endif()
        person_readme_has("compile:([^>]* )?${program}( [^>]*)?" given)
        if(driver STREQUAL "-" OR NOT given)
            person_not_applicable(${test}_* "the README gives no one-line compile of it")
            continue()
        endif()
        person_one_line_compiler(command ${driver} ${test})
        if(NOT command)
            continue()
        endif()
        set(work ${CMAKE_CURRENT_BINARY_DIR}/one_line_${program})
        set(check_compile ${CMAKE_COMMAND} "-DCOMPILER=${command}" -DDRIVER=${driver}
                          -DPROGRAM=${program})
        set(script -P ${CMAKE_CURRENT_SOURCE_DIR}/lesson/check_readme_compile.cmake)
        person_test(NAME ${test}_builds
                    COMMAND ${check_compile} -DROOT=${PROJECT_SOURCE_DIR} -DWORK=${work} ${script})
        if(program STREQUAL "person_demo")
            person_add_planted_command(compile_command COMMAND ${check_compile} -DROOT=@ROOT@
                                       -DWORK=@ROOT@/work ${script})
        elseif(program STREQUAL "by_value_demo")
            person_add_planted_command(exercise_compile_broken COMMAND ${check_compile}
                                       -DROOT=@ROOT@ -DWORK=@ROOT@/work ${script})
        endif()
        set_tests_properties(${test}_builds PROPERTIES FIXTURES_SETUP ${test})
        person_one_line_compile_runs(${test} ${work} ${program} ${name}
                                     ${PROJECT_SOURCE_DIR}/${expected})
    endforeach()
    # Exercise 3's one-line compile builds the student's file: as it stands, the starter, which
    # must compile without a word; with the answer written in, and then it prints boy's line.
    set(test lesson.one_line_compile_of_print_person)
    person_readme_has("compile:([^>]* )?print_person( [^>]*)?" given)
    if(NOT given)
        person_not_applicable(${test}_* "the README gives no one-line compile of it")
    else()
        set(work ${CMAKE_CURRENT_BINARY_DIR}/one_line_print_person)
        set(check_compile ${CMAKE_COMMAND} "-DCOMPILER=${compiler}" -DPROGRAM=print_person
                          -DROOT=${PROJECT_SOURCE_DIR})
        set(script -P ${CMAKE_CURRENT_SOURCE_DIR}/lesson/check_readme_compile.cmake)
        person_test(NAME ${test}_builds_the_starter
                    COMMAND ${check_compile} -DWORK=${work}_starter ${script})
        person_test(NAME ${test}_builds_the_answer
                    COMMAND ${check_compile} -DWORK=${work}
                            -DSTARTER=${exercises}/print_person.cpp
                            -DANSWER=${exercises}/answers/print_person.cpp ${script})
        set_tests_properties(${test}_builds_the_answer PROPERTIES FIXTURES_SETUP ${test})
        person_one_line_compile_runs(${test} ${work} print_person print_person
                                     ${PROJECT_SOURCE_DIR}/${exercises}/print_person_output.txt)
    endif()

    # Every other one-line compile that the README gives (an exercise of a teacher's own, its
    # program in examples/exercises/): found by its marker alone, it builds as written, and its
    # program prints examples/exercises/PROGRAM_output.txt.
    # The programs of the list, those this build does not make among them (the C translation
    # where no C compiler is known), are not a teacher's.
    set(listed_programs ${programs})
    list(TRANSFORM listed_programs REPLACE " .*" "")
    foreach(entry IN LISTS readme_compiles)
        separate_arguments(entry)
        list(GET entry 0 program)
        list(GET entry 1 driver)
        if(program IN_LIST listed_compiles OR program IN_LIST listed_programs
           OR program STREQUAL "print_person")
            continue()
        endif()
        set(test lesson.one_line_compile_of_${program})
        person_one_line_compiler(command ${driver} ${test})
        if(NOT command)
            continue()
        endif()
        set(work ${CMAKE_CURRENT_BINARY_DIR}/one_line_${program})
        person_test(NAME ${test}_builds
                    COMMAND ${CMAKE_COMMAND} "-DCOMPILER=${command}" -DDRIVER=${driver}
                            -DPROGRAM=${program} -DROOT=${PROJECT_SOURCE_DIR} -DWORK=${work}
                            -P ${CMAKE_CURRENT_SOURCE_DIR}/lesson/check_readme_compile.cmake)
        set_tests_properties(${test}_builds PROPERTIES FIXTURES_SETUP ${test})
        person_one_line_compile_runs(${test} ${work} ${program} ${program}
                                     ${PROJECT_SOURCE_DIR}/${exercises}/${program}_output.txt)
    endforeach()

    # The compilers' words, for each exercise whose list the README gives; the planted fault
    # changes the first list (planted_faults.py's diagnostic_quote), so it runs on that one.
    set(first_diagnostics "")
    string(REGEX MATCH "<!-- diagnostics: ([^ ]+) -->" found "${person_readme}")
    if(found)
        set(first_diagnostics "${CMAKE_MATCH_1}")
    endif()
    # (The exercises' own, and those of any other list the README marks.)
    list(TRANSFORM exercise_sources REPLACE "(.+)" "${exercises}/\\1.cpp"
         OUTPUT_VARIABLE diagnostic_sources)
    string(REGEX MATCHALL "<!-- diagnostics: [^ ]+ -->" markers "${person_readme}")
    list(TRANSFORM markers REPLACE "<!-- diagnostics: ([^ ]+) -->" "\\1")
    list(APPEND diagnostic_sources ${markers})
    list(REMOVE_DUPLICATES diagnostic_sources)
    foreach(source IN LISTS diagnostic_sources)
        get_filename_component(exercise ${source} NAME_WE)
        set(test lesson.exercise_${exercise}_diagnostic)
        string(FIND "${person_readme}" "<!-- diagnostics: ${source} -->" given)
        if(given LESS 0)
            person_not_applicable(${test} "README.md gives no compilers' words for ${source}")
            continue()
        endif()
        set(check_diagnostic ${CMAKE_COMMAND} "-DCOMPILER=${compiler}" -DFAMILY=${family}
                             -DVERSION=${version} -DSOURCE=${source})
        set(script -P ${CMAKE_CURRENT_SOURCE_DIR}/lesson/check_readme_diagnostic.cmake)
        person_test(NAME ${test} COMMAND ${check_diagnostic} -DROOT=${PROJECT_SOURCE_DIR} ${script})
        if(first_diagnostics STREQUAL "${source}")
            person_add_planted_command(diagnostic_quote COMMAND ${check_diagnostic} -DROOT=@ROOT@
                                       -DWORK=@ROOT@/work ${script})
        endif()
    endforeach()
    # Every command of the exercises is run by one of the tests above, or by another that
    # names it (check_exercise_commands.py, which lists them); its planted faults are a command
    # without its marker, a program its marker does not name, a target no test builds.
    if(person_documents_checked_here)
        set(check_exercise_commands ${Python3_EXECUTABLE}
            ${CMAKE_CURRENT_SOURCE_DIR}/lesson/check_exercise_commands.py
            --root ${PROJECT_SOURCE_DIR} --ctest ${CMAKE_CTEST_COMMAND}
            --build ${PROJECT_BINARY_DIR} --config $<CONFIG>)
        person_test(NAME lesson.exercise_commands_are_run_by_tests MISSING "${python_missing}"
                    COMMAND ${check_exercise_commands})
        person_list_faults(lesson/check_exercise_commands.py exercise_command_faults)
        foreach(line IN LISTS exercise_command_faults ITEMS "exercise_commands_control -")
            string(REGEX REPLACE " .*" "" fault "${line}")
            string(REGEX REPLACE "^exercise_commands_" "" plant "${fault}")
            person_test(NAME lesson.planted.${fault} MISSING "${python_missing}"
                        COMMAND ${check_exercise_commands} --plant ${plant})
        endforeach()
    else()
        person_not_applicable("lesson.exercise_commands_are_run_by_tests, its lesson.planted.*"
                              "the exercises' commands are read with Debian's markdown-it-py "
                              "where the documents are checked: ${person_documents_elsewhere}")
    endif()
    person_readme_has("behaviour: ${exercises}/returns_address_of_copy\\.cpp" given)
    if(NOT given)
        person_not_applicable(lesson.exercise_returns_address_of_copy_behaviour
                              "README.md has no behaviour table of the exercise")
    else()
        set(check_behaviour ${CMAKE_COMMAND} "-DCOMPILER=${compiler}" -DFAMILY=${family}
                            -DVERSION=${version} -DSOURCE=${exercises}/returns_address_of_copy.cpp
                            "-DEMULATOR=${person_emulator}" -DSUFFIX=${CMAKE_EXECUTABLE_SUFFIX})
        set(script -P ${CMAKE_CURRENT_SOURCE_DIR}/lesson/check_readme_behaviour.cmake)
        person_test(NAME lesson.exercise_returns_address_of_copy_behaviour RUNS_PROGRAMS
                    COMMAND ${check_behaviour} -DROOT=${PROJECT_SOURCE_DIR}
                            -DWORK=${CMAKE_CURRENT_BINARY_DIR}/behaviour ${script})
        person_add_planted_command(behaviour_cells RUNS_PROGRAMS COMMAND ${check_behaviour}
                                   -DROOT=@ROOT@ -DWORK=@ROOT@/work ${script})
    endif()
else()
    set(why "the README's compile commands and compiler messages are GCC's and Clang's")
    person_not_applicable("lesson.one_line_compile_of_*" "${why}")
    person_not_applicable("lesson.exercise_*" "${why}")
    person_not_applicable("lesson.planted.* of check_exercise_commands.py" "${why}")
endif()

# The exercises' targets, for a student in an IDE: each that the README says is refused fails
# to build, with a compiler error in its file; the one that is only warned about builds. They
# build in this tree, one at a time.
foreach(exercise IN LISTS exercise_sources)
    set(test lesson.exercise_${exercise}_target)
    add_test(NAME ${test} COMMAND ${CMAKE_COMMAND} --build ${PROJECT_BINARY_DIR} --config $<CONFIG>
                                  --target ${exercise})
    set_tests_properties(${test} PROPERTIES RESOURCE_LOCK build_tree)
    if(NOT exercise STREQUAL "returns_address_of_copy")
        set_tests_properties(${test} PROPERTIES
                             PASS_REGULAR_EXPRESSION "${exercise}\\.cpp[^\n]*error")
    endif()
endforeach()
# Planted: the same check on a target that compiles (exercise 3's answer) must not pass.
set(test lesson.planted.exercise_target_that_compiles)
add_test(NAME ${test} COMMAND ${CMAKE_COMMAND} --build ${PROJECT_BINARY_DIR} --config $<CONFIG>
                              --target print_person)
set_tests_properties(${test} PROPERTIES RESOURCE_LOCK build_tree WILL_FAIL TRUE
                     PASS_REGULAR_EXPRESSION "print_person\\.cpp[^\n]*error")

# The answer to the exercise that asks for print_person (exercise 3), in answers/, run on boy.
set(print_person_output ${PROJECT_SOURCE_DIR}/${exercises}/print_person_output.txt)
person_run_demo_command(run $<TARGET_FILE:print_person> print_person ${print_person_output}
                        ${CMAKE_CURRENT_BINARY_DIR}/print_person)
person_test(NAME lesson.exercise_print_person_prints_the_record RUNS_PROGRAMS
            COMMAND ${run} -DMODE=no_input -P ${run_demo})

# Exercise 3's self-check, which the student runs as cmake --build build --target
# check_exercise_3: its driver runs print_person on records it makes up from a seed, new at each
# check (here a fixed one). It passes the answer; it fails the starter as it stands, which prints
# nothing, and three planted answers that print the right lines for records known beforehand:
# boy's line whatever it is given, the check's old two records in turn by counting the calls,
# and the name cut to six characters; each with its verdict and exit status, and the starter
# once more as the student runs it. The starter is left out of the normal build, so a fixture
# builds it, warnings and all.
# (Target and source as two list items each, not split at spaces: the project's folder may hold
# one.)
foreach(answer "exercise_3_answer|${PROJECT_SOURCE_DIR}/${exercises}/answers/print_person.cpp"
               "exercise_3_hard_coded|${CMAKE_CURRENT_SOURCE_DIR}/lesson/print_person_hard_coded.cpp"
               "exercise_3_counting|${CMAKE_CURRENT_SOURCE_DIR}/lesson/print_person_counting.cpp"
               "exercise_3_cut|${CMAKE_CURRENT_SOURCE_DIR}/lesson/print_person_cut.cpp")
    string(REPLACE "|" ";" answer "${answer}")
    list(GET answer 0 target)
    list(GET answer 1 source)
    add_executable(${target} ${PROJECT_SOURCE_DIR}/${exercises}/check_print_person.cpp
                             ${source})
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/${exercises})
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY
                                               ${CMAKE_CURRENT_BINARY_DIR}/exercise_3)
    target_link_libraries(${target} PRIVATE person)
    person_enable_warnings(${target})
    person_link_runtime_statically(${target})
endforeach()
set(exercise_3_work ${CMAKE_CURRENT_BINARY_DIR}/exercise_3)
set(check_exercise ${CMAKE_COMMAND} -DCHECK=${PROJECT_SOURCE_DIR}/${exercises}/check_exercise.cmake
                   -DEXERCISE=3 -DMADE_UP=ON -DSEED=20270102
                   "-DPASSED=your print_person prints the record line of each record"
                   -DCROSSCOMPILING=${CMAKE_CROSSCOMPILING} "-DEMULATOR=${person_emulator}")
set(script -P ${CMAKE_CURRENT_SOURCE_DIR}/lesson/check_exercise_check.cmake)
# Each run writes what its records should print beside it: ANSWER's program, the VERDICT it
# must get, and how to read what it printed (GOT...).
function(person_exercise_3_check test answer verdict)
    person_test(NAME lesson.exercise_3_${test} RUNS_PROGRAMS
                COMMAND ${check_exercise} -DPROGRAM=$<TARGET_FILE:${answer}>
                        -DEXPECTED=${exercise_3_work}/${answer}_expected.txt
                        -DVERDICT=${verdict} ${ARGN} ${script})
endfunction()
person_exercise_3_check(self_check_passes_on_the_answer exercise_3_answer pass)
set(boy_line ${CMAKE_CURRENT_SOURCE_DIR}/lesson/print_person_hard_coded_output.txt)
person_exercise_3_check(self_check_fails_on_a_hard_coded_answer exercise_3_hard_coded fail
                        -DGOT_EACH=${boy_line})
person_exercise_3_check(self_check_fails_on_an_answer_that_counts_its_calls exercise_3_counting
                        fail -DGOT_ANY=ON)
person_exercise_3_check(self_check_fails_on_an_answer_that_cuts_the_name exercise_3_cut fail
                        -DGOT_ANY=ON)
person_test(NAME lesson.exercise_3_starter_builds
            COMMAND ${CMAKE_COMMAND} --build ${PROJECT_BINARY_DIR} --config $<CONFIG>
                    --target exercise_3)
person_exercise_3_check(self_check_fails_on_the_starter exercise_3 fail)
person_test(NAME lesson.exercise_3_check_target_fails_on_the_starter RUNS_PROGRAMS
            COMMAND ${check_exercise} -DBUILD=${PROJECT_BINARY_DIR} -DCONFIG=$<CONFIG>
                    -DTARGET=check_exercise_3
                    -DEXPECTED=${PROJECT_BINARY_DIR}/examples/exercises/exercise_3_expected.txt
                    -DVERDICT=fail ${script})
set_tests_properties(lesson.exercise_3_starter_builds PROPERTIES FIXTURES_SETUP exercise_3
                     RESOURCE_LOCK build_tree)
# The starter as it stands and the hard-coded answer are wrong answers, planted: the checks that
# fail them are their faults.
set_tests_properties(lesson.exercise_3_self_check_fails_on_the_starter
                     lesson.exercise_3_check_target_fails_on_the_starter
                     lesson.exercise_3_self_check_fails_on_a_hard_coded_answer
                     lesson.exercise_3_self_check_fails_on_an_answer_that_counts_its_calls
                     lesson.exercise_3_self_check_fails_on_an_answer_that_cuts_the_name
                     PROPERTIES LABELS planted)
set_tests_properties(lesson.exercise_3_self_check_fails_on_the_starter
                     lesson.exercise_3_check_target_fails_on_the_starter
                     PROPERTIES FIXTURES_REQUIRED exercise_3 RESOURCE_LOCK build_tree)

# The tests below run in native Debug builds. A multi-config tree runs them for its Debug
# configuration (ctest -C Debug); a single-config Debug tree whatever ctest is told, since it
# holds only Debug programs.
get_property(multi_config GLOBAL PROPERTY GENERATOR_IS_MULTI_CONFIG)
set(only_debug "")
if(multi_config)
    set(only_debug CONFIGURATIONS Debug)
endif()
set(native_debug FALSE)
if(NOT CMAKE_CROSSCOMPILING AND NOT PERSON_SANITIZE
   AND (multi_config OR CMAKE_BUILD_TYPE STREQUAL "Debug"))
    set(native_debug TRUE)
endif()
find_program(GDB_EXECUTABLE gdb)

# The README's debugger recipes, each run on a plain native Debug build, the kind they are
# written for: gdb and lldb cannot read MSVC's debug information, and a sanitizer build's leak
# check cannot run under a debugger. Where a debugger is missing or may not start programs, the
# test says SKIPPED.
foreach(debugger gdb lldb)
    set(test lesson.${debugger}_recipe_shows_one_record)
    person_readme_has("recipe: ${debugger}" given)
    if(NOT given)
        person_not_applicable(${test} "README.md has no ${debugger} recipe")
        continue()
    endif()
    if(NOT native_debug OR MSVC)
        person_not_applicable(${test} "the recipes are for native GCC or Clang Debug builds")
        continue()
    endif()
    string(TOUPPER ${debugger} upper)
    find_program(${upper}_EXECUTABLE ${debugger})
    set(check_recipe ${CMAKE_COMMAND} -DDEBUGGER=${debugger}
                     -DDEBUGGER_PATH=${${upper}_EXECUTABLE} -DPROGRAM=$<TARGET_FILE:person_demo>)
    set(script -P ${CMAKE_CURRENT_SOURCE_DIR}/lesson/check_debugger_recipe.cmake)
    add_test(NAME ${test} ${only_debug}
             COMMAND ${check_recipe} -DREADME=${PROJECT_SOURCE_DIR}/README.md ${script})
    set_tests_properties(${test} PROPERTIES SKIP_REGULAR_EXPRESSION "${skipped}")
    if(debugger STREQUAL "gdb")
        person_add_planted_command(recipe_byte COMMAND ${check_recipe} -DREADME=@ROOT@/README.md
                                   ${script})
    endif()
endforeach()

# The README's debugger transcripts against real runs at a terminal, addresses aside. They are
# made with the debug preset's GCC build and the debugger versions the README states (a version
# block); with another version, the recipe check above still runs. update_docs remakes them.
# Declares a debugger's transcript test and its planted faults (transcript_tests) not
# applicable, each by its name, with why.
macro(person_transcript_does_not_apply)
    string(JOIN "" why ${ARGN})
    foreach(name IN LISTS transcript_tests)
        person_not_applicable(${name} "${why}")
    endforeach()
endmacro()
foreach(debugger gdb lldb)
    set(test lesson.${debugger}_transcript_matches_a_real_run)
    # Where the transcript does not apply, neither do its planted faults, each said by name.
    set(transcript_tests ${test} lesson.planted.${debugger}_transcript_control)
    foreach(fault IN LISTS faults_transcript)
        if(fault MATCHES "^${debugger}_")
            list(APPEND transcript_tests lesson.planted.${fault})
        endif()
    endforeach()
    if(NOT native_debug OR MSVC OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        person_transcript_does_not_apply("the transcripts are made with native GCC Debug builds")
        continue()
    endif()
    string(TOUPPER ${debugger} upper)
    person_readme_has("gen transcript ${debugger}" given)
    if(given AND NOT ${upper}_EXECUTABLE)
        set(why "${debugger} was not found (Debian: apt-get install ${debugger})")
        person_test(NAME ${test} MISSING "${why}" COMMAND ${upper}_EXECUTABLE)
        continue()
    endif()
    # The update gets the debugger without the README's transcript too, for the version blocks
    # of the other documents.
    if(${upper}_EXECUTABLE)
        list(APPEND update_docs_debuggers --${debugger}=${${upper}_EXECUTABLE})
    endif()
    if(NOT given)
        person_transcript_does_not_apply("README.md has no ${debugger} transcript")
        continue()
    endif()
    execute_process(COMMAND ${${upper}_EXECUTABLE} --version OUTPUT_VARIABLE version_text
                    ERROR_QUIET)
    string(REGEX MATCH "(GNU gdb [^\n]* |lldb version )([0-9]+)\\." _ "${version_text}")
    set(version ${CMAKE_MATCH_2})
    # The version as a marker in its line, or as an entry of a note of the values above.
    string(REGEX MATCH "(<!-- gen version ${debugger} -->|\n[ ]*version ${debugger} = )([0-9]+)"
           _ "${person_readme}")
    if(NOT version STREQUAL CMAKE_MATCH_2)
        person_transcript_does_not_apply("README.md shows ${debugger} ${CMAKE_MATCH_2}, this "
                                         "is ${debugger} ${version}")
        continue()
    endif()
    set(transcript_inputs --debug-program=$<TARGET_FILE:person_demo>
                          --${debugger}=${${upper}_EXECUTABLE})
    person_test(NAME ${test} MISSING "${python_missing}"
                COMMAND ${lesson} check "--only=transcript ${debugger}" ${transcript_inputs})
    # Its planted faults, and their control: the unchanged copy's transcript matches.
    foreach(fault IN LISTS faults_transcript ITEMS ${debugger}_transcript_control)
        set(name ${fault})
        if(fault STREQUAL "${debugger}_transcript_control")
            set(name control)
        endif()
        if(fault MATCHES "^${debugger}_")
            person_test(NAME lesson.planted.${fault} MISSING "${python_missing}"
                        COMMAND ${lesson} plant ${name} "--only=transcript ${debugger}"
                                ${transcript_inputs})
        endif()
    endforeach()
endforeach()
if(update_docs_commands AND update_docs_debuggers)
    list(APPEND update_docs_commands COMMAND ${lesson} update --only transcript,version
         --debug-program=$<TARGET_FILE:person_demo> ${update_docs_debuggers})
endif()

# The memory pictures of the README and the step-through pages in docs/, each drawn from a trace
# of a real run of the Debug program under gdb, made once per program by a fixture. The tests
# check that the README's pictures show real moments, that the committed pages are not stale
# (addresses aside), and, in headless Chromium, that each page's steps show what the trace saw.
# They are made in GCC Debug trees, whose line tables the committed pages follow.
set(traces)
set(steptrace_traces)
set(trace_fixtures)
# The trace's faults (check_trace.py), planted in each program's trace; the facts' faults
# (check_facts_against_trace.py), planted in record_facts' output.
person_list_faults(pages/check_trace.py trace_faults)
list(TRANSFORM trace_faults REPLACE " .*" "")
person_list_faults(pages/check_facts_against_trace.py facts_faults)
list(TRANSFORM facts_faults REPLACE " .*" "")
set(facts_faults_planted FALSE)
# The page faults by program and by the browser they are seen in: page_faults_person_demo,
# page_faults_by_value_demo (Chromium), webkit_page_faults_person_demo, ...
person_list_faults(pages/check_page.py page_fault_lines)
foreach(line IN LISTS page_fault_lines)
    string(REPLACE " " ";" line "${line}")
    list(GET line 0 name)
    list(GET line 1 program)
    list(GET line 2 browser)
    if(browser STREQUAL "webkit")
        list(APPEND webkit_page_faults_${program} ${name})
    else()
        list(APPEND page_faults_${program} ${name})
    endif()
endforeach()
# The tests of a program's step-through page against its trace: in headless Chromium, every
# step at every size, and the page's planted faults; and in WebKit, the same walk and what WebKitGTK
# tells assistive technology.
function(person_add_page_tests program trace)
    person_test(NAME docs.${program}_page_steps_match_a_real_run ${only_debug}
                MISSING "${python_missing}"
                COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/pages/check_page.py
                        ${PROJECT_SOURCE_DIR}/docs/${program}.html ${trace})
    set_tests_properties(docs.${program}_page_steps_match_a_real_run PROPERTIES
                         FIXTURES_REQUIRED trace_${program} SKIP_REGULAR_EXPRESSION "${skipped}")
    # The same in WebKit, Safari's engine (Debian's MiniBrowser, under Xvfb): every step at the
    # sizes its window reaches, the keys, the address, a resize, the text with the script
    # refused; and the faults that only WebKit shows.
    set(check_in_webkit ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/pages/check_page.py
        --webkit)
    person_test(NAME docs.${program}_page_steps_in_webkit ${only_debug} MISSING "${python_missing}"
                COMMAND ${check_in_webkit} ${PROJECT_SOURCE_DIR}/docs/${program}.html ${trace})
    set_tests_properties(docs.${program}_page_steps_in_webkit PROPERTIES
                         FIXTURES_REQUIRED trace_${program} SKIP_REGULAR_EXPRESSION "${skipped}")
    # What WebKitGTK tells assistive technology over AT-SPI as Next is pressed: one new object
    # in the live region per step, holding that step's announcement; and the announcement set
    # as the region's text, which WebKitGTK tells no one, planted; and what its tree holds of
    # the step shown: "Step N of M" (planted: in a span, which the tree leaves out) and the bytes.
    set(check_announcements ${Python3_EXECUTABLE}
        ${CMAKE_CURRENT_SOURCE_DIR}/pages/check_announcements.py)
    person_test(NAME docs.${program}_page_announces_in_webkit ${only_debug}
                MISSING "${python_missing}"
                COMMAND ${check_announcements} ${PROJECT_SOURCE_DIR}/docs/${program}.html ${trace})
    person_test(NAME docs.planted.${program}_announcement_as_text ${only_debug}
                MISSING "${python_missing}"
                COMMAND ${check_announcements} --plant text_replaced
                        ${PROJECT_SOURCE_DIR}/docs/${program}.html ${trace})
    set_tests_properties(docs.${program}_page_announces_in_webkit
                         docs.planted.${program}_announcement_as_text PROPERTIES
                         FIXTURES_REQUIRED trace_${program} SKIP_REGULAR_EXPRESSION "${skipped}")
    set_tests_properties(docs.planted.${program}_announcement_as_text PROPERTIES
                         PASS_REGULAR_EXPRESSION
                         "saw the planted fault text_replaced: [^\n]* 0 new announcements")
    person_test(NAME docs.planted.${program}_position_in_a_span ${only_debug}
                MISSING "${python_missing}"
                COMMAND ${check_announcements} --plant position_in_a_span
                        ${PROJECT_SOURCE_DIR}/docs/${program}.html ${trace})
    set_tests_properties(docs.planted.${program}_position_in_a_span PROPERTIES
                         FIXTURES_REQUIRED trace_${program} SKIP_REGULAR_EXPRESSION "${skipped}"
                         PASS_REGULAR_EXPRESSION
                         "saw the planted fault position_in_a_span: [^\n]* the position reads None")
    foreach(fault IN LISTS webkit_page_faults_${program})
        person_test(NAME docs.planted.${fault} ${only_debug} MISSING "${python_missing}"
                    COMMAND ${check_in_webkit} --plant ${fault}
                            ${PROJECT_SOURCE_DIR}/docs/${program}.html ${trace})
        set_tests_properties(docs.planted.${fault} PROPERTIES
                             FIXTURES_REQUIRED trace_${program} SKIP_REGULAR_EXPRESSION "${skipped}"
                             PASS_REGULAR_EXPRESSION "saw the planted fault ${fault}: ")
    endforeach()
    # The planted faults of this program's page (check_page.py's PLANTS): on a copy of the page
    # with the fault planted, the check must fail with the fault's message. The page as it
    # stands, the test above, is their control. Without Python one test stands in for them.
    if(python_missing)
        person_test(NAME docs.planted.${program} MISSING "${python_missing}" COMMAND planted)
    endif()
    foreach(fault IN LISTS page_faults_${program})
        person_test(NAME docs.planted.${fault} ${only_debug} MISSING "${python_missing}"
                    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/pages/check_page.py
                            --plant ${fault} ${PROJECT_SOURCE_DIR}/docs/${program}.html ${trace})
        set_tests_properties(docs.planted.${fault} PROPERTIES
                             FIXTURES_REQUIRED trace_${program} SKIP_REGULAR_EXPRESSION "${skipped}"
                             PASS_REGULAR_EXPRESSION "saw the planted fault ${fault}: ")
    endforeach()
endfunction()
foreach(entry IN LISTS traced_programs)
    separate_arguments(entry)
    list(GET entry 0 program)
    list(GET entry 1 functions)
    if(NOT native_debug OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        string(CONCAT tests "trace.${program}, docs.${program}_*, its page's docs.planted.*, "
                            "lesson.pictures*")
        person_not_applicable("${tests}" "traces are made in native GCC Debug builds")
        continue()
    endif()
    set(trace ${CMAKE_CURRENT_BINARY_DIR}/trace/${program}.json)
    set(steps ${CMAKE_CURRENT_BINARY_DIR}/trace/${program}.steptrace.json)
    set(run_trace ${lesson} trace --gdb=${GDB_EXECUTABLE} --program=$<TARGET_FILE:${program}>
                  --functions=${functions} --output=${trace} --steptrace-output=${steps})
    person_test(NAME trace.${program} ${only_debug} MISSING "${python_missing}"
                COMMAND ${run_trace})
    set_tests_properties(trace.${program} PROPERTIES FIXTURES_SETUP trace_${program}
                         SKIP_REGULAR_EXPRESSION "${skipped}")
    list(APPEND update_docs_commands COMMAND ${run_trace})
    list(APPEND traces ${trace})
    list(APPEND steptrace_traces ${steps})
    list(APPEND trace_fixtures trace_${program})

    # The page in the browsers, where the documents are checked.
    if(person_documents_checked_here)
        person_add_page_tests(${program} ${steps})
    else()
        person_not_applicable("docs.${program}_*, its page's docs.planted.*"
                              "the pages are walked in the browsers where the documents are "
                              "checked: ${person_documents_elsewhere}")
    endif()
    # The trace's own facts against the program's source, without the drawing code.
    person_test(NAME trace.${program}_facts_hold ${only_debug} MISSING "${python_missing}"
                COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/pages/check_trace.py
                        ${PROJECT_SOURCE_DIR} ${trace})
    set_tests_properties(trace.${program}_facts_hold PROPERTIES
                         FIXTURES_REQUIRED trace_${program} SKIP_REGULAR_EXPRESSION "${skipped}")
    # The record's facts as record_facts measures them, against gdb's reading of the same
    # record in the run: a second source for each, sharing no code with the first. Its planted
    # faults, each a fact changed in a copy of record_facts' output, run on the first program.
    set(check_facts ${Python3_EXECUTABLE}
        ${CMAKE_CURRENT_SOURCE_DIR}/pages/check_facts_against_trace.py
        --facts-program $<TARGET_FILE:record_facts>)
    person_test(NAME trace.${program}_matches_the_record_facts ${only_debug}
                MISSING "${python_missing}" COMMAND ${check_facts} ${trace})
    set_tests_properties(trace.${program}_matches_the_record_facts PROPERTIES
                         FIXTURES_REQUIRED trace_${program} SKIP_REGULAR_EXPRESSION "${skipped}")
    if(NOT facts_faults_planted)
        set(facts_faults_planted TRUE)
        foreach(fault IN LISTS facts_faults)
            set(test trace.planted.facts_${fault})
            person_test(NAME ${test} ${only_debug} MISSING "${python_missing}"
                        COMMAND ${check_facts} --plant ${fault} ${trace})
            set_tests_properties(${test} PROPERTIES FIXTURES_REQUIRED trace_${program}
                                 SKIP_REGULAR_EXPRESSION "${skipped}"
                                 PASS_REGULAR_EXPRESSION "saw the planted fault ${fault}: ")
        endforeach()
    endif()
    # Its planted faults, each a change to the trace that the check must see.
    foreach(fault IN LISTS trace_faults)
        set(test trace.planted.${program}_${fault})
        person_test(NAME ${test} ${only_debug} MISSING "${python_missing}"
                    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/pages/check_trace.py
                            --plant ${fault} ${PROJECT_SOURCE_DIR} ${trace})
        set_tests_properties(${test} PROPERTIES FIXTURES_REQUIRED trace_${program}
                             PASS_REGULAR_EXPRESSION "saw the planted fault ${fault}: ")
    endforeach()
endforeach()
if(traces)
    list(TRANSFORM traces PREPEND "--trace=" OUTPUT_VARIABLE trace_options)
    person_test(NAME lesson.pictures_show_a_real_run ${only_debug} MISSING "${python_missing}"
                COMMAND ${lesson} check --only picture,stepping ${trace_options})
    person_test(NAME docs.pages_are_drawn_from_a_real_run ${only_debug} MISSING "${python_missing}"
                COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tools/lesson/pages.py check
                        ${PROJECT_SOURCE_DIR} ${steptrace_traces})
    set(picture_tests lesson.pictures_show_a_real_run docs.pages_are_drawn_from_a_real_run)
    # Planted: a page changed by hand is stale, and so is one that shows a pointer's value at
    # another address than its target's.
    foreach(fault page_changed_by_hand page_pointer_elsewhere)
        person_add_planted_command(${fault} ${only_debug} COMMAND ${Python3_EXECUTABLE}
                                   ${PROJECT_SOURCE_DIR}/tools/lesson/pages.py check @ROOT@
                                   ${steptrace_traces})
    endforeach()
    list(APPEND picture_tests lesson.planted.page_changed_by_hand
                lesson.planted.page_changed_by_hand_control lesson.planted.page_pointer_elsewhere
                lesson.planted.page_pointer_elsewhere_control)
    foreach(fault IN LISTS faults_picture ITEMS control)
        person_test(NAME lesson.planted.picture_${fault} ${only_debug} MISSING "${python_missing}"
                    COMMAND ${lesson} plant ${fault} --only picture,stepping
                            ${trace_options})
        list(APPEND picture_tests lesson.planted.picture_${fault})
    endforeach()
    set_tests_properties(${picture_tests} PROPERTIES FIXTURES_REQUIRED "${trace_fixtures}"
                         SKIP_REGULAR_EXPRESSION "${skipped}")
    list(APPEND update_docs_commands
         COMMAND ${lesson} update --only picture,stepping ${trace_options}
         COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tools/lesson/pages.py write
                 ${PROJECT_SOURCE_DIR} ${steptrace_traces})
endif()

set(later "")
if(update_docs_debuggers)
    list(APPEND later transcript version)
endif()
if(traces)
    list(APPEND later picture stepping)
endif()
string(JOIN "," later ${later})
list(TRANSFORM update_docs_commands REPLACE "^@LATER@$" "--later=${later}")

# The worksheet and the lesson's page last, from the README as the commands above leave it.
if(update_docs_commands AND Python3_Interpreter_FOUND)
    list(APPEND update_docs_commands COMMAND ${Python3_EXECUTABLE}
         ${PROJECT_SOURCE_DIR}/tools/lesson/worksheet.py write ${PROJECT_SOURCE_DIR}
         COMMAND ${Python3_EXECUTABLE}
         ${PROJECT_SOURCE_DIR}/tools/lesson/readme_page.py write ${PROJECT_SOURCE_DIR})
endif()

# cmake --build <tree> --target update_docs rewrites every generated block of the documents, and
# where this tree traces, the pictures and pages; then the worksheet.
if(update_docs_commands)
    add_custom_target(update_docs ${update_docs_commands}
                      DEPENDS person_demo by_value_demo record_facts
                      COMMENT "Rewriting the documents' generated blocks" VERBATIM)
else()
    add_custom_target(update_docs COMMAND ${CMAKE_COMMAND} -E echo
                      "update_docs runs in a native tree with Python 3: here it does nothing"
                      VERBATIM)
endif()


# Every fault of kind "command" runs where its checker runs; where its checker does not run in
# this configuration, the fault is listed as not applicable, so none vanishes unsaid.
get_property(planted_commands GLOBAL PROPERTY person_planted_commands)
foreach(fault IN LISTS faults_command)
    if(NOT fault IN_LIST planted_commands)
        person_not_applicable(lesson.planted.${fault} "its checker does not run in this "
                                                      "configuration")
    endif()
endforeach()

# Every checker has planted faults among this build's tests, and every fault that a checker's
# table lists runs here or does not apply (check_fault_coverage.py), with two planted faults of
# its own.
set(check_coverage ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/check_fault_coverage.py)
set(coverage_inputs ${CMAKE_CTEST_COMMAND} ${PROJECT_BINARY_DIR} $<CONFIG> ${PROJECT_SOURCE_DIR}
                    ${Python3_EXECUTABLE})
person_test(NAME checks.every_checker_has_planted_faults MISSING "${python_missing}"
            COMMAND ${check_coverage} ${coverage_inputs})
foreach(fault unlisted_fault unlisted_fault_in_last_table checker_without_faults)
    person_test(NAME checks.planted.${fault} MISSING "${python_missing}"
                COMMAND ${check_coverage} --plant ${fault} ${coverage_inputs})
    set_tests_properties(checks.planted.${fault} PROPERTIES PASS_REGULAR_EXPRESSION
                         "saw the planted fault ${fault}: ")
endforeach()

