# Runs one of the README's debugger recipes on the built program and checks what the README says
# it shows: every pointer printed (p, the address update_person returns, result, &boy) is one
# address, every comparison printed comes out as shown, the record's bytes before and after the
# update (as many as the recipe reads) are the ones shown, the source lines and line numbers
# shown are the ones the debugger stops at, and the program ends normally. It holds for every
# version of the debugger, where the transcript itself is compared whole only for the version
# the README states. The
# README declares what this reads with markers:
#   <!-- recipe: build -->     before the block whose "cmake --preset NAME" builds the Debug
#                              program; the recipe's program must be in that preset's tree
#   <!-- recipe: DEBUGGER -->  before the block of the debugger's command; the fenced blocks from
#                              there to the next heading are what the README shows it printing
#   cmake -DDEBUGGER=<gdb or lldb> -DDEBUGGER_PATH=<its path, or empty where not found>
#         -DPROGRAM=<Debug person_demo> -DREADME=<README.md> -P check_debugger_recipe.cmake
# Where the debugger is missing or may not start programs (no ptrace, as in some containers) it
# prints a line starting "SKIPPED:", which the test takes as skipped; but where the environment
# sets PERSON_REQUIRE_ALL_TESTS (CI does), it fails instead.

cmake_minimum_required(VERSION 3.21)
include(${CMAKE_CURRENT_LIST_DIR}/readme_checks.cmake)

foreach(var DEBUGGER DEBUGGER_PATH PROGRAM README)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "check_debugger_recipe.cmake needs -D${var}=...")
    endif()
endforeach()

if(NOT DEBUGGER_PATH)
    person_skip("${DEBUGGER} was not found")
    return()
endif()

# The recipe's section: from its marker to the next heading.
file(READ ${README} readme)
string(REPLACE "\r" "" readme "${readme}") # a Windows checkout may have CRLF
set(HEADING "<!-- recipe: ${DEBUGGER} -->")
string(FIND "${readme}" "\n${HEADING}\n" start)
if(start LESS 0)
    message(FATAL_ERROR "${README} has no marker \"${HEADING}\"")
endif()
math(EXPR start "${start} + 1")
string(SUBSTRING "${readme}" ${start} -1 section)
string(FIND "${section}" "\n#" end)
if(end GREATER 0)
    string(SUBSTRING "${section}" 0 ${end} section)
endif()

# The command, with its continued lines joined, run on the program under test.
set(debugger_name ${DEBUGGER})
# The command is the line that starts with the debugger and an option.
string(REGEX MATCH "\n${debugger_name} -([^\n]*\\\\\n)*[^\n]*" command "${section}")
if(NOT command)
    message(FATAL_ERROR "no \"${debugger_name}\" command after \"${HEADING}\"")
endif()
string(REGEX REPLACE "\\\\\n *" "" command "${command}")
string(STRIP "${command}" command)
# How many bytes each of its two memory reads shows (x/Nxb, -cN): tools/lesson checks that
# this is where the record's fields end.
string(REGEX MATCHALL "(x/|-c)[0-9]+" reads "${command}")
list(TRANSFORM reads REPLACE "^(x/|-c)" "")
list(REMOVE_DUPLICATES reads)
list(LENGTH reads read_counts)
if(NOT read_counts EQUAL 1)
    message(FATAL_ERROR "the recipe after \"${HEADING}\" reads no single count of bytes "
                        "(${reads}): ${command}")
endif()
separate_arguments(args UNIX_COMMAND "${command}")
list(POP_FRONT args)
list(POP_BACK args readme_program)
string(FIND "${readme}" "\n<!-- recipe: build -->\n" at)
if(at LESS 0)
    message(FATAL_ERROR "${README} has no marker \"<!-- recipe: build -->\"")
endif()
string(SUBSTRING "${readme}" ${at} -1 chapter)
string(REGEX MATCH "\ncmake --preset ([a-z0-9-]+)" _ "${chapter}")
set(preset "${CMAKE_MATCH_1}")
get_filename_component(root ${README} DIRECTORY)
file(READ ${root}/CMakePresets.json presets)
string(JSON count LENGTH "${presets}" configurePresets)
math(EXPR last "${count} - 1")
set(build_type "")
foreach(i RANGE ${last})
    string(JSON name GET "${presets}" configurePresets ${i} name)
    if(name STREQUAL preset)
        string(JSON build_type ERROR_VARIABLE no_type GET "${presets}" configurePresets ${i}
               cacheVariables CMAKE_BUILD_TYPE)
    endif()
endforeach()
if(NOT build_type STREQUAL "Debug" OR NOT readme_program STREQUAL "build-${preset}/person_demo")
    message(FATAL_ERROR "the README's recipe runs ${readme_program}, but the Debug program is "
                        "build-${preset}/person_demo, from the preset \"${preset}\" that the "
                        "README builds (CMAKE_BUILD_TYPE: \"${build_type}\")")
endif()
execute_process(COMMAND ${DEBUGGER_PATH} ${args} ${PROGRAM}
                OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE status)

# gdb and lldb word a refused ptrace in several ways.
if(NOT output MATCHES "(Breakpoint 1, update_person|stop reason = breakpoint 1)"
   AND output MATCHES "(Operation not permitted|process launch failed)")
    person_skip("${debugger_name} cannot start a program here (no ptrace):\n${output}")
    return()
endif()
if(NOT status STREQUAL "0" OR NOT output MATCHES "(exited normally|exited with status = 0)")
    message(FATAL_ERROR "${debugger_name} or the program did not end normally (${status}):\n"
                        "${output}")
endif()

# The bytes of the memory rows ("0x...:" then the bytes), in the order printed.
function(dumped_bytes text out)
    string(REGEX MATCHALL "(^|\n)0x[0-9a-f]+:[^\n]*" rows "${text}")
    set(bytes)
    foreach(row IN LISTS rows)
        string(REGEX REPLACE "^\n?0x[0-9a-f]+:" "" row "${row}")
        string(REGEX MATCHALL "0x[0-9a-f][0-9a-f]" row_bytes "${row}")
        list(APPEND bytes ${row_bytes})
    endforeach()
    set(${out} "${bytes}" PARENT_SCOPE)
endfunction()

# Each pointer printed as a "(person *)" value, without leading zeros (lldb pads them).
function(printed_pointers text out)
    string(REGEX MATCHALL "\\(person \\*\\)[^\n]*0x[0-9a-f]+" lines "${text}")
    set(pointers)
    foreach(line IN LISTS lines)
        string(REGEX MATCH "0x0*([0-9a-f]+)$" _ "${line}")
        list(APPEND pointers "0x${CMAKE_MATCH_1}")
    endforeach()
    set(${out} "${pointers}" PARENT_SCOPE)
endfunction()

# Each comparison's value, "= true" or "= false" at the end of a line.
function(printed_truths text out)
    string(REGEX MATCHALL "= (true|false)\n" truths "${text}\n")
    set(${out} "${truths}" PARENT_SCOPE)
endfunction()

# What the README shows the debugger printing: the section's fenced blocks, not its prose.
set(shown "")
set(rest "${section}")
while(TRUE)
    string(FIND "${rest}" "\n```" open)
    if(open LESS 0)
        break()
    endif()
    math(EXPR open "${open} + 4")
    string(SUBSTRING "${rest}" ${open} -1 rest)
    string(FIND "${rest}" "\n" line_end)
    string(SUBSTRING "${rest}" ${line_end} -1 rest)
    string(FIND "${rest}" "\n```" close)
    if(close LESS 0)
        break()
    endif()
    string(SUBSTRING "${rest}" 0 ${close} block)
    string(APPEND shown "${block}\n")
    math(EXPR close "${close} + 4")
    string(SUBSTRING "${rest}" ${close} -1 rest)
endwhile()

dumped_bytes("${shown}" expected_bytes)
dumped_bytes("${output}" actual_bytes)
list(LENGTH expected_bytes expected_count)
math(EXPR both "2 * ${reads}")
if(NOT expected_count EQUAL both)
    message(FATAL_ERROR "the README shows ${expected_count} bytes under \"${HEADING}\", not the "
                        "${reads} of the record before and the ${reads} after")
endif()
if(NOT actual_bytes STREQUAL expected_bytes)
    message(FATAL_ERROR "the record's bytes differ from the README's\n"
                        "README: ${expected_bytes}\n${debugger_name}: ${actual_bytes}\n"
                        "--- ${debugger_name} printed\n${output}")
endif()

printed_pointers("${shown}" expected_pointers)
printed_pointers("${output}" actual_pointers)
list(LENGTH expected_pointers expected_count)
list(LENGTH actual_pointers actual_count)
list(REMOVE_DUPLICATES expected_pointers)
list(REMOVE_DUPLICATES actual_pointers)
list(LENGTH expected_pointers expected_distinct)
list(LENGTH actual_pointers actual_distinct)
if(expected_count LESS 3 OR NOT expected_distinct EQUAL 1)
    message(FATAL_ERROR "the README shows no single address under \"${HEADING}\"")
endif()
if(NOT actual_count EQUAL expected_count OR NOT actual_distinct EQUAL 1)
    message(FATAL_ERROR "the ${actual_count} pointers printed are not the README's "
                        "${expected_count} views of one address:\n${output}")
endif()

printed_truths("${shown}" expected_truths)
printed_truths("${output}" actual_truths)
if(NOT actual_truths STREQUAL expected_truths)
    message(FATAL_ERROR "the comparisons printed (${actual_truths}) are not the README's "
                        "(${expected_truths}):\n${output}")
endif()

# Whether every item of the list named by sub stands in the list named by list, in that order.
function(is_subsequence sub list out)
    set(at 0)
    list(LENGTH ${list} count)
    foreach(item IN LISTS ${sub})
        set(found FALSE)
        while(at LESS count)
            list(GET ${list} ${at} candidate)
            math(EXPR at "${at} + 1")
            if(candidate STREQUAL item)
                set(found TRUE)
                break()
            endif()
        endwhile()
        if(NOT found)
            set(${out} FALSE PARENT_SCOPE)
            return()
        endif()
    endforeach()
    set(${out} TRUE PARENT_SCOPE)
endfunction()

# Where the debugger stopped: each "file.cpp:N" it names, and each source line it prints as
# "N<tab>code"; the README's, in order, among the debugger's.
function(stops text out)
    string(REPLACE ";" "<semicolon>" text "${text}")
    string(REGEX MATCHALL "[a-z_]+\\.cpp:[0-9]+" places "${text}")
    string(REGEX MATCHALL "\n[0-9]+[ \t]+[^\n]*[^ \n]" source_lines "${text}")
    foreach(line IN LISTS source_lines)
        string(REGEX REPLACE "^\n([0-9]+)[ \t]+(.*)$" "\\1: \\2" line "${line}")
        list(APPEND places "${line}")
    endforeach()
    set(${out} "${places}" PARENT_SCOPE)
endfunction()

stops("${shown}" expected_stops)
stops("${output}" actual_stops)
is_subsequence(expected_stops actual_stops shown)
if(NOT expected_stops OR NOT shown)
    message(FATAL_ERROR "the places the README shows ${debugger_name} stopping at are not "
                        "where it stops\nREADME: ${expected_stops}\n"
                        "${debugger_name}: ${actual_stops}")
endif()
