"""The skip rule read alike by CMake (tests/skip.cmake) and Python (tools/skip_rule.py's skip()):
for each value of PERSON_REQUIRE_ALL_TESTS, both skip, both fail, or both refuse the value, each
saying so. Usage: check_skip_rule.py [--plant old_python_reading] CMAKE ROOT

Planted: old_python_reading reads the switch in Python as any text that is not empty, as the
skip rule once did; the check must see "0" and "OFF" read otherwise than CMake reads them."""
import os
import shutil
import subprocess
import sys
import tempfile

import verdict  # (a planted fault judged by the check's own exit)

CASES = {
    "skip": [None, "", "0", "00", "OFF", "off", "No", "false", "N", "IGNORE", "NOTFOUND",
             "GTest-NOTFOUND"],
    "fail": ["ON", "on", "Yes", "TRUE", "y", "1", "2", "10", "01"],
    "refuse": ["maybe", "1.5", "-1", " ON"],
}
SAYS = {
    "skip": "SKIPPED: the probe",
    "fail": "the probe (PERSON_REQUIRE_ALL_TESTS is set: no test may be skipped)",
    "refuse": "set it to ON (no test may be skipped) or OFF",
}


def outcome(command, value):
    env = dict(os.environ)
    env.pop("PERSON_REQUIRE_ALL_TESTS", None)
    if value is not None:
        env["PERSON_REQUIRE_ALL_TESTS"] = value
    done = subprocess.run(command, env=env, capture_output=True, text=True, check=False)
    said = " ".join((done.stdout + done.stderr).split())
    for name, expected_status in (("skip", 0), ("fail", 1), ("refuse", 1)):
        if done.returncode == expected_status and SAYS[name] in said:
            return name
    return f"exit {done.returncode}: {said}"


OLD_PYTHON_READING = """import os, sys
def skip(why):
    if os.environ.get("PERSON_REQUIRE_ALL_TESTS"):
        sys.exit(f"{why} (PERSON_REQUIRE_ALL_TESTS is set: no test may be skipped)")
    print(f"SKIPPED: {why}")
    sys.exit(0)
"""


def main():
    arguments = sys.argv[1:]
    plant = arguments[1] if arguments[:1] == ["--plant"] else None
    cmake, root = arguments[2:4] if plant else arguments[:2]
    if plant == "old_python_reading":
        # The check, as its test runs it, on a copy whose Python reads the switch the old way.
        with tempfile.TemporaryDirectory() as copy:
            os.makedirs(os.path.join(copy, "tests"))
            os.makedirs(os.path.join(copy, "tools"))
            shutil.copy(os.path.join(root, "tests", "skip.cmake"), os.path.join(copy, "tests"))
            with open(os.path.join(copy, "tools", "skip_rule.py"), "w",
                      encoding="utf-8") as handle:
                handle.write(OLD_PYTHON_READING)
            verdict.fails_saying(plant, [sys.executable, os.path.abspath(__file__), cmake, copy],
                                 "Python with PERSON_REQUIRE_ALL_TESTS='0': expected skip")
        return
    readers = {
        "CMake": [cmake, "-DWHY=the probe", "-P", os.path.join(root, "tests", "skip.cmake")],
        "Python": [sys.executable, "-c", "import sys; sys.path.insert(0, sys.argv[1]); "
                   "import skip_rule; skip_rule.skip('the probe')", os.path.join(root, "tools")],
    }
    wrong = []
    for expected, values in CASES.items():
        for value in values:
            for reader, command in readers.items():
                found = outcome(command, value)
                if found != expected:
                    wrong.append(f"{reader} with PERSON_REQUIRE_ALL_TESTS={value!r}: expected "
                                 f"{expected}, found {found}")
    if wrong:
        raise SystemExit("\n".join(wrong))
    print(f"both readers agree on {sum(map(len, CASES.values()))} values")


if __name__ == "__main__":
    main()
