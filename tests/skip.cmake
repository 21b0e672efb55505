# Stands in for a test whose tool is missing here: says "SKIPPED: WHY", which the test's
# SKIP_REGULAR_EXPRESSION reports as skipped; where PERSON_REQUIRE_ALL_TESTS is set (CI sets it),
# it fails instead.
#   cmake -DWHY=<what is missing and how to get it> -P skip.cmake
if("$ENV{PERSON_REQUIRE_ALL_TESTS}")
    message(FATAL_ERROR "${WHY} (PERSON_REQUIRE_ALL_TESTS is set: no test may be skipped)")
endif()
message("SKIPPED: ${WHY}")
