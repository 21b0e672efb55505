# Provides GTest::gtest_main, built for the same target and C runtime as the code under test. A
# cross build compiles GoogleTest from its sources (Debian's libgtest-dev brings them), and so
# may any build given PERSON_GTEST_SOURCE_DIR; otherwise an installed GoogleTest is used.
if(CMAKE_CROSSCOMPILING)
    set(gtest_sources_default /usr/src/googletest)
else()
    set(gtest_sources_default "")
endif()
set(PERSON_GTEST_SOURCE_DIR "${gtest_sources_default}"
    CACHE PATH "GoogleTest sources to build with the tests (empty: use an installed GoogleTest)")

set(gtest_remedy "or configure with -DBUILD_TESTING=OFF to build the program alone")
if(PERSON_GTEST_SOURCE_DIR)
    if(NOT EXISTS ${PERSON_GTEST_SOURCE_DIR}/CMakeLists.txt)
        message(FATAL_ERROR
                "No GoogleTest sources in PERSON_GTEST_SOURCE_DIR (${PERSON_GTEST_SOURCE_DIR}). "
                "Install them (Debian, Ubuntu: apt-get install libgtest-dev), point "
                "PERSON_GTEST_SOURCE_DIR at a copy, ${gtest_remedy}.")
    endif()
    set(BUILD_GMOCK OFF CACHE BOOL "")
    set(INSTALL_GTEST OFF CACHE BOOL "")
    add_subdirectory(${PERSON_GTEST_SOURCE_DIR} googletest EXCLUDE_FROM_ALL)
else()
    find_package(GTest QUIET)
    if(NOT TARGET GTest::gtest_main)
        message(FATAL_ERROR
                "GoogleTest was not found, and the tests need it. Install it (Debian, Ubuntu: "
                "apt-get install libgtest-dev), point CMake at it with -DGTest_ROOT=<dir>, "
                "${gtest_remedy}.")
    endif()
endif()
