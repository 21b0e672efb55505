# Provides GTest::gtest_main, built for the same target and C runtime as the code under test, from
# the first of these that applies:
#   1. the GoogleTest sources in PERSON_GTEST_SOURCE_DIR (the Debian cross toolchains name theirs);
#   2. an installed GoogleTest, where PERSON_GTEST_USE_INSTALLED is on and one is found;
#   3. the pinned GoogleTest release, downloaded once into the build tree and checked against its
#      SHA-256, where PERSON_GTEST_FETCH is on.
# Where none of them can be had, the program and the other tests still build: configure warns,
# and person_provide_gtest's out variable says why, for a test that fails in the unit tests'
# place. An archive with another hash stops configure: nothing unverified is built.
# An installed GoogleTest is left alone on MSVC unless asked for: one built for the DLL runtime
# clashes with the static runtime that the program links (LNK2038), and a gtest.dll would capture
# output from a C runtime other than the one update_person prints through.
set(PERSON_GTEST_SOURCE_DIR "" CACHE PATH
    "GoogleTest sources to build with the tests (empty: an installed or downloaded GoogleTest)")
if(MSVC)
    set(use_installed_default OFF)
else()
    set(use_installed_default ON)
endif()
option(PERSON_GTEST_USE_INSTALLED "Use an installed GoogleTest where one is found"
       ${use_installed_default})
option(PERSON_GTEST_FETCH "Download the pinned GoogleTest release where no other is used" ON)
set(PERSON_GTEST_URL "https://github.com/google/googletest/archive/refs/tags/v1.18.0.tar.gz"
    CACHE STRING "GoogleTest source archive to download (a mirror, or a file:// URL)")
set(PERSON_GTEST_SHA256 "6e3191c1455468b3fc35a417fb565c1c5071aee1b7e7f85e30cf48a98d37d8b5"
    CACHE STRING "SHA-256 of the archive at PERSON_GTEST_URL")

function(person_add_gtest_sources dir)
    # GoogleTest's code is not the project's: no linting, and only GoogleTest's own options.
    set(CMAKE_CXX_CLANG_TIDY "")
    set(CMAKE_CXX_CPPCHECK "")
    set(BUILD_GMOCK OFF)
    set(INSTALL_GTEST OFF)
    add_subdirectory(${dir} ${CMAKE_CURRENT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
endfunction()

# Downloads and unpacks PERSON_GTEST_URL once per hash. Sets sources_out to the unpacked sources,
# or failure_out to why there are none. CMake 3.25's file(DOWNLOAD ... EXPECTED_HASH) stops
# configure when the download fails (it reports the empty file's hash), so the hash is checked
# here, after a download that worked.
function(person_fetch_gtest sources_out failure_out)
    string(TOLOWER "${PERSON_GTEST_SHA256}" expected_hash)
    set(sources ${CMAKE_BINARY_DIR}/_deps/googletest-${expected_hash})
    set(${sources_out} ${sources} PARENT_SCOPE)
    if(EXISTS ${sources}/CMakeLists.txt)
        return()
    endif()

    message(STATUS "Downloading GoogleTest from ${PERSON_GTEST_URL}")
    set(archive ${CMAKE_BINARY_DIR}/_deps/googletest-download.tar.gz)
    file(DOWNLOAD ${PERSON_GTEST_URL} ${archive} STATUS status INACTIVITY_TIMEOUT 30)
    list(GET status 0 code)
    if(NOT code EQUAL 0)
        list(GET status 1 reason)
        file(REMOVE ${archive})
        set(${failure_out} "none could be downloaded from ${PERSON_GTEST_URL} (${reason})"
            PARENT_SCOPE)
        return()
    endif()
    file(SHA256 ${archive} actual_hash)
    if(NOT actual_hash STREQUAL expected_hash)
        file(REMOVE ${archive})
        message(FATAL_ERROR "The GoogleTest archive from ${PERSON_GTEST_URL} has the SHA-256 "
                            "${actual_hash}, not the expected ${expected_hash} "
                            "(PERSON_GTEST_SHA256). It was not used.")
    endif()

    # The archive holds one top folder (googletest-1.18.0/); it becomes the sources folder.
    set(unpacked ${sources}.unpacked)
    file(REMOVE_RECURSE ${unpacked})
    file(ARCHIVE_EXTRACT INPUT ${archive} DESTINATION ${unpacked})
    file(GLOB top LIST_DIRECTORIES true ${unpacked}/*)
    if(NOT EXISTS ${top}/CMakeLists.txt)
        message(FATAL_ERROR "The archive from ${PERSON_GTEST_URL} is not one GoogleTest source "
                            "folder.")
    endif()
    file(RENAME ${top} ${sources})
    file(REMOVE_RECURSE ${unpacked})
    file(REMOVE ${archive})
endfunction()

# Whether the GoogleTest in use is a DLL or shared library, as an installed one may be.
function(person_gtest_is_shared out)
    get_target_property(type GTest::gtest TYPE)
    get_target_property(definitions GTest::gtest INTERFACE_COMPILE_DEFINITIONS)
    if(type STREQUAL "SHARED_LIBRARY" OR definitions MATCHES "GTEST_LINKED_AS_SHARED_LIBRARY=1")
        set(${out} ON PARENT_SCOPE)
    else()
        set(${out} OFF PARENT_SCOPE)
    endif()
endfunction()

# Stops configure unless the installed GoogleTest links with this build: built for the same
# machine and, with MSVC, for the same C runtime (otherwise the link fails with LNK2038).
function(person_check_installed_gtest_links)
    set(check ${CMAKE_BINARY_DIR}/_deps/gtest-link-check)
    file(WRITE ${check}.cpp "#include <gtest/gtest.h>\nTEST(Link, Works) {}\n")
    if(CMAKE_BUILD_TYPE)
        set(CMAKE_TRY_COMPILE_CONFIGURATION ${CMAKE_BUILD_TYPE})
    endif()
    try_compile(links ${check} ${check}.cpp LINK_LIBRARIES GTest::gtest_main
                CXX_STANDARD ${CMAKE_CXX_STANDARD} OUTPUT_VARIABLE output)
    if(links)
        return()
    endif()
    set(runtime "")
    if(MSVC)
        set(runtime " It must be built for the static C runtime that the program links (/MT, "
                    "and /MTd in Debug: CMAKE_MSVC_RUNTIME_LIBRARY=MultiThreaded$<$<CONFIG:Debug>:"
                    "Debug>, or vcpkg's triplet x86-windows-static).")
    endif()
    string(JOIN "" runtime ${runtime})
    message(FATAL_ERROR "The installed GoogleTest (${GTest_DIR}) does not link with this build."
                        "${runtime} Or leave it out (-DPERSON_GTEST_USE_INSTALLED=OFF) to build "
                        "the pinned sources. The linker said:\n${output}")
endfunction()

# Sets missing_out to empty where GTest::gtest_main is provided, else to why it is not and how to
# get it, after warning with the same text.
function(person_provide_gtest missing_out)
    set(${missing_out} "" PARENT_SCOPE)
    set(failure "")
    if(PERSON_GTEST_SOURCE_DIR)
        if(EXISTS ${PERSON_GTEST_SOURCE_DIR}/CMakeLists.txt)
            person_add_gtest_sources(${PERSON_GTEST_SOURCE_DIR})
            return()
        endif()
        set(failure "there are no GoogleTest sources in ${PERSON_GTEST_SOURCE_DIR}")
    else()
        if(PERSON_GTEST_USE_INSTALLED)
            find_package(GTest QUIET)
        endif()
        if(TARGET GTest::gtest_main)
            person_gtest_is_shared(shared)
            if(MSVC AND shared AND NOT CMAKE_MSVC_RUNTIME_LIBRARY MATCHES "DLL$")
                message(FATAL_ERROR
                        "The installed GoogleTest (${GTest_DIR}) is a DLL, but the program links "
                        "the static C runtime. Use a static GoogleTest built with it (vcpkg: the "
                        "triplet x86-windows-static), or leave the installed one out "
                        "(-DPERSON_GTEST_USE_INSTALLED=OFF) to build the pinned sources.")
            endif()
            person_check_installed_gtest_links()
            return()
        endif()
        if(PERSON_GTEST_FETCH)
            person_fetch_gtest(sources failure)
            if(NOT failure)
                person_add_gtest_sources(${sources})
                return()
            endif()
            set(failure "no installed GoogleTest is used, and ${failure}")
        else()
            set(failure "no installed GoogleTest is used, and PERSON_GTEST_FETCH is off")
        endif()
    endif()

    set(ways "")
    if(EXISTS /etc/debian_version)
        set(ways "install it (Debian, Ubuntu: apt-get install libgtest-dev), ")
    endif()
    set(why "The unit tests are left out: ${failure}. To build them, ${ways}point "
            "-DPERSON_GTEST_SOURCE_DIR=<dir> at GoogleTest's sources, or configure again where "
            "the download works. The program and the other tests build as usual, and "
            "-DBUILD_TESTING=OFF leaves out all the tests.")
    string(JOIN "" why ${why})
    message(WARNING "${why}")
    set(${missing_out} "${why}" PARENT_SCOPE)
endfunction()
