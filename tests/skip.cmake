# The rule for a test that cannot run here because a tool is missing: it says "SKIPPED: WHY",
# which the test's SKIP_REGULAR_EXPRESSION reports as skipped; where PERSON_REQUIRE_ALL_TESTS is
# set (CI sets it), it fails instead. The check scripts include this file and call person_skip
# (then return); as a script of its own it stands in for a test whose tool is missing:
#   cmake -DWHY=<what is missing and how to get it> -P skip.cmake
#
# PERSON_REQUIRE_ALL_TESTS, read from the environment when the tests run, is set where it is ON,
# YES, TRUE, Y or a whole number other than 0 (in any case), and not set where it is unset,
# empty, OFF, NO, FALSE, N, IGNORE, NOTFOUND, ending in -NOTFOUND, or 0; any other value is
# refused. tools/skip_rule.py's skip() reads it by the same rule.
function(person_require_all out)
    string(TOUPPER "$ENV{PERSON_REQUIRE_ALL_TESTS}" value)
    if(value MATCHES "^(ON|YES|TRUE|Y|[0-9]*[1-9][0-9]*)$")
        set(${out} TRUE PARENT_SCOPE)
    elseif(value MATCHES "^(|OFF|NO|FALSE|N|IGNORE|NOTFOUND|.*-NOTFOUND|0+)$")
        set(${out} FALSE PARENT_SCOPE)
    else()
        message(FATAL_ERROR "PERSON_REQUIRE_ALL_TESTS is \"$ENV{PERSON_REQUIRE_ALL_TESTS}\": set "
                            "it to ON (no test may be skipped) or OFF")
    endif()
endfunction()

function(person_skip why)
    person_require_all(require_all)
    if(require_all)
        message(FATAL_ERROR "${why} (PERSON_REQUIRE_ALL_TESTS is set: no test may be skipped)")
    endif()
    message("SKIPPED: ${why}")
endfunction()

if(DEFINED WHY)
    person_skip("${WHY}")
endif()
