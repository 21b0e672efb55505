# The tests of a cross build run under wine. They share one wine prefix inside the build tree,
# made once by a fixture, and wine is kept quiet and off the user's desktop: no debug channels,
# no offer to install Mono or Gecko (unused here), and no menu entries from winemenubuilder.
function(person_run_tests_under_wine)
    if(NOT CMAKE_CROSSCOMPILING_EMULATOR MATCHES "wine")
        return()
    endif()
    get_property(tests DIRECTORY PROPERTY TESTS)
    set(environment WINEPREFIX=${CMAKE_CURRENT_BINARY_DIR}/wineprefix WINEDEBUG=-all
                    WINEDLLOVERRIDES=mscoree,mshtml,winemenubuilder.exe=)
    add_test(NAME wine.prefix COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} wineboot --init)
    set_tests_properties(wine.prefix PROPERTIES FIXTURES_SETUP wine ENVIRONMENT "${environment}")
    set_tests_properties(${tests} PROPERTIES FIXTURES_REQUIRED wine ENVIRONMENT "${environment}")
endfunction()
