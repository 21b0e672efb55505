"""The rule for a check that cannot run here, as tests/skip.cmake has it for CMake: it says
"SKIPPED: why", which the test's SKIP_REGULAR_EXPRESSION matches, or fails where
PERSON_REQUIRE_ALL_TESTS is set. tests/check_skip_rule.py holds the two readings to one table.
Only Python's standard library."""

import os
import re
import sys


def require_all():
    """Whether PERSON_REQUIRE_ALL_TESTS is set, by tests/skip.cmake's rule: ON, YES, TRUE, Y or a
    whole number other than 0 (in any case) is set; unset, empty, OFF, NO, FALSE, N, IGNORE,
    NOTFOUND, ending in -NOTFOUND, or 0 is not; any other value is refused."""
    value = os.environ.get("PERSON_REQUIRE_ALL_TESTS", "").upper()
    if re.fullmatch(r"ON|YES|TRUE|Y|[0-9]*[1-9][0-9]*", value):
        return True
    if re.fullmatch(r"|OFF|NO|FALSE|N|IGNORE|NOTFOUND|.*-NOTFOUND|0+", value):
        return False
    raise SystemExit(f"PERSON_REQUIRE_ALL_TESTS is {os.environ['PERSON_REQUIRE_ALL_TESTS']!r}: "
                     "set it to ON (no test may be skipped) or OFF")


def skip(why):
    """Ends a check that cannot run here as skipped ("SKIPPED: ...", which the test's
    SKIP_REGULAR_EXPRESSION matches), or as failed where PERSON_REQUIRE_ALL_TESTS is set."""
    if require_all():
        raise SystemExit(f"{why} (PERSON_REQUIRE_ALL_TESTS is set: no test may be skipped)")
    print(f"SKIPPED: {why}")
    sys.exit(0)
