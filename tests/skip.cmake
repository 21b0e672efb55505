# The rule for a test that cannot run here because a tool is missing: it says "SKIPPED: WHY",
# which the test's SKIP_REGULAR_EXPRESSION reports as skipped; where PERSON_REQUIRE_ALL_TESTS is
# set (CI sets it), it fails instead. The check scripts include this file and call person_skip
# (then return); as a script of its own it stands in for a test whose tool is missing:
#   cmake -DWHY=<what is missing and how to get it> -P skip.cmake
# (tools/lesson.py's skip() is the same rule for the Python checks.)
function(person_skip why)
    if("$ENV{PERSON_REQUIRE_ALL_TESTS}")
        message(FATAL_ERROR "${why} (PERSON_REQUIRE_ALL_TESTS is set: no test may be skipped)")
    endif()
    message("SKIPPED: ${why}")
endfunction()

if(DEFINED WHY)
    person_skip("${WHY}")
endif()
