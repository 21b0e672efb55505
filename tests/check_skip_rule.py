"""The skip rule read alike by CMake (tests/skip.cmake) and Python (tools/lesson.py's skip()):
for each value of PERSON_REQUIRE_ALL_TESTS, both skip, both fail, or both refuse the value, each
saying so. Usage: check_skip_rule.py [--plant old_python_reading] CMAKE ROOT

Planted: old_python_reading reads the switch in Python as any text that is not empty, as the
skip rule once did; the check must see "0" and "OFF" read otherwise than CMake reads them."""
import os
import subprocess
import sys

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
if os.environ.get("PERSON_REQUIRE_ALL_TESTS"):
    sys.exit("the probe (PERSON_REQUIRE_ALL_TESTS is set: no test may be skipped)")
print("SKIPPED: the probe")"""


def main():
    arguments = sys.argv[1:]
    plant = arguments[1] if arguments[:1] == ["--plant"] else None
    cmake, root = arguments[2:4] if plant else arguments[:2]
    readers = {
        "CMake": [cmake, "-DWHY=the probe", "-P", os.path.join(root, "tests", "skip.cmake")],
        "Python": [sys.executable, "-c", "import sys; sys.path.insert(0, sys.argv[1]); "
                   "import lesson; lesson.skip('the probe')", os.path.join(root, "tools")],
    }
    if plant == "old_python_reading":
        readers["Python"] = [sys.executable, "-c", OLD_PYTHON_READING]
    wrong = []
    for expected, values in CASES.items():
        for value in values:
            for reader, command in readers.items():
                found = outcome(command, value)
                if found != expected:
                    wrong.append(f"{reader} with PERSON_REQUIRE_ALL_TESTS={value!r}: expected "
                                 f"{expected}, found {found}")
    if plant:
        seen = next((line for line in wrong if "PERSON_REQUIRE_ALL_TESTS='0': expected skip"
                     in line), None)
        if seen is None:
            raise SystemExit(f"the fault {plant} was not seen:\n" + "\n".join(wrong))
        print(f"saw the planted fault {plant}: {seen}")
        return
    if wrong:
        raise SystemExit("\n".join(wrong))
    print(f"both readers agree on {sum(map(len, CASES.values()))} values")


if __name__ == "__main__":
    main()
