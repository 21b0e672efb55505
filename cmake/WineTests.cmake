# The tests of a build whose emulator is wine run in one wine prefix inside the build tree, made
# once by a fixture, and wine is kept quiet and off the user's desktop: no debug channels, no
# offer to install Mono or Gecko (unused here), and no menu entries from winemenubuilder. Wine
# turns Unix paths into Windows ones by the locale's character set, so it runs in a UTF-8 locale:
# in the C locale of a fresh system it cannot open a folder named with letters beyond ASCII.
# Included by a tests directory, it acts when that directory is done, on every test it added.
function(person_run_tests_under_wine)
    get_property(tests DIRECTORY PROPERTY TESTS)
    set(environment WINEPREFIX=${CMAKE_CURRENT_BINARY_DIR}/wineprefix WINEDEBUG=-all
                    WINEDLLOVERRIDES=mscoree,mshtml,winemenubuilder.exe= LC_ALL=C.UTF-8)
    add_test(NAME wine.prefix COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} wineboot --init)
    set_tests_properties(wine.prefix PROPERTIES FIXTURES_SETUP wine ENVIRONMENT "${environment}")
    if(tests)
        set_property(TEST ${tests} APPEND PROPERTY FIXTURES_REQUIRED wine)
        set_property(TEST ${tests} APPEND PROPERTY ENVIRONMENT ${environment})
    endif()
endfunction()

if(CMAKE_CROSSCOMPILING_EMULATOR MATCHES "wine")
    cmake_language(DEFER CALL person_run_tests_under_wine)
endif()
