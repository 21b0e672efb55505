# Checks every path into a build tree that README.md and BUILDING.md name, in commands or in
# prose ("build/by_value_demo", "build-win32-msvc\person_demo.exe"): its tree is the Quick
# start's build/, a preset's build-<preset>/, or a tree that one of the documents' own commands
# makes with -B; and the program it names is one that this build makes, at the top of its tree,
# where the tree under test has it too (PROGRAM_DIR, with this target's SUFFIX).
#   cmake -DROOT=<project root> -DPROGRAM_DIR=<folder of the built programs> [-DSUFFIX=.exe]
#         -DPROGRAMS=<program names, a list> -P check_readme_paths.cmake

cmake_minimum_required(VERSION 3.21)

foreach(var ROOT PROGRAM_DIR PROGRAMS)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "check_readme_paths.cmake needs -D${var}=...")
    endif()
endforeach()

file(READ ${ROOT}/CMakePresets.json presets)
string(REGEX MATCHALL "\"name\": \"[a-z0-9-]+\"" preset_names "${presets}")
string(REGEX REPLACE "\"name\": \"([a-z0-9-]+)\"" "build-\\1" trees "${preset_names}")
list(APPEND trees build)

set(texts)
foreach(document README.md BUILDING.md)
    file(READ ${ROOT}/${document} text_${document})
    string(REGEX MATCHALL "-B (build[A-Za-z0-9-]*)" made "${text_${document}}")
    string(REPLACE "-B " "" made "${made}")
    list(APPEND trees ${made})
endforeach()

set(checked 0)
foreach(document README.md BUILDING.md)
    # A path starts the word it stands in, or follows ./ (buildsystems/ in a vcpkg path does not
    # count).
    set(word_start "(^|[^A-Za-z0-9_./\\\\-]|\\./)")
    set(path_rest "[/\\\\][A-Za-z0-9_.\\\\/-]*[A-Za-z0-9_]")
    string(REGEX MATCHALL "${word_start}build[A-Za-z0-9-]*${path_rest}" paths
           "${text_${document}}")
    foreach(path IN LISTS paths)
        string(REGEX MATCH "build.*" path "${path}")
        string(REGEX MATCH "^(build[A-Za-z0-9-]*)[/\\\\](.*)$" _ "${path}")
        set(tree ${CMAKE_MATCH_1})
        set(rest ${CMAKE_MATCH_2})
        if(NOT tree IN_LIST trees)
            message(FATAL_ERROR "${document} names ${path}, but ${tree} is neither build/ nor a "
                                "preset's tree nor one its commands make")
        endif()
        string(REGEX REPLACE "\\.exe$" "" program "${rest}")
        if(NOT program IN_LIST PROGRAMS)
            message(FATAL_ERROR "${document} names ${path}, but ${rest} is not a program this "
                                "build makes at the top of its tree (${PROGRAMS})")
        endif()
        if(NOT EXISTS ${PROGRAM_DIR}/${program}${SUFFIX})
            message(FATAL_ERROR "${document} names ${path}, but this build has no "
                                "${PROGRAM_DIR}/${program}${SUFFIX}")
        endif()
        math(EXPR checked "${checked} + 1")
    endforeach()
endforeach()
message("${checked} paths checked")
