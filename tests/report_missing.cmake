# Stands in for tests that could not be built, and fails with the reason.
#   cmake -DWHY=<what is missing and how to get it> -P report_missing.cmake
message(FATAL_ERROR "${WHY}")
