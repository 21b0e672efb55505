"""Every checker shows that it can fail, in this build's own list of tests:

- each checker (the script a test runs: a Python file, a CMake -P script, or the command after
  `tools/lesson plant NAME --`) that a test uses to check the project has at least one planted
  fault among the tests: a test named *.planted.* or labelled "planted", run by the same checker;
  its control is the checker's own test on the unchanged project, or an explicit *_control; and
  each checker with planted faults has a test of its own on the project;
- each planted fault that a checker's table lists (its script's --list: the fault's name, then
  its kind or its page's program) is a test here wherever its checker runs here, or is named
  in tests_not_applicable.txt.

  check_fault_coverage.py CTEST BUILD CONFIG ROOT PYTHON

Planted: --plant unlisted_fault adds a fault that no test runs to the first table,
unlisted_fault_in_last_table to the last whose checker runs here (so that every table must be
read), and
--plant checker_without_faults drops every planted test of one checker; the check must see
each. Only Python's standard library is used.
"""

import json
import os
import re
import subprocess
import sys

import verdict  # (a planted fault judged by the check's own exit)

# Checkers that have no planted fault here, each with why.
WITHOUT_FAULTS = {
    "person_test": "GoogleTest's assertions compare update_person's results with values written "
                   "in the test itself",
}
# Checkers that have planted faults but no test of their own on the project, each with why.
WITHOUT_CHECKS = {
    "build_again.cmake": "it builds a file with a planted warning, to show that the warning "
                         "options are on; every build of the project, warnings as errors, is "
                         "what they check",
}
# The scripts that list planted faults with --list, and the checker each fault is found by.
TABLES = ["tests/lesson/planted_faults.py", "tests/pages/check_page.py",
          "tests/pages/check_trace.py", "tests/lesson/check_commands.py",
          "tests/lesson/check_rendering.py", "tests/pages/check_facts_against_trace.py",
          "tests/lesson/check_exercise_commands.py"]


def checker_of(command):
    """The script that a test's command runs, by file name."""
    if "--" in command and "plant" in command:
        command = command[command.index("--") + 1:]
    for index, word in enumerate(command):
        if word == "-P" and index + 1 < len(command):
            if os.path.basename(command[index + 1]) == "verdict.cmake":
                return checker_of(command[index + 2:])  # the check it judges
            return os.path.basename(command[index + 1])
        if word.endswith(".py"):
            return os.path.basename(word)
        if re.search(r"(^|/)tools/[a-z_]+$", word):
            return os.path.basename(word)  # a package run as a program (python3 tools/lesson)
    if command and os.path.basename(command[0]).startswith("cmake") and "--build" in command:
        return "cmake --build"
    # A program run under the cross build's emulator is named by the program, after the
    # emulator's own options (qemu's -L FOLDER).
    if command and re.match(r"(wine(64)?|qemu-.*)$", os.path.basename(command[0])):
        command = command[1:]
        while command and (command[0].startswith("-") or os.path.isdir(command[0])):
            command = command[1:]
    return re.sub(r"\.exe$", "", os.path.basename(command[0])) if command else None


def checked_here(table, fault, second, names):
    """Whether the checker that a listed fault is planted into runs in this build, by the test
    of the unchanged project that the fault is the twin of."""
    if table.endswith("planted_faults.py"):
        main = {"text": "lesson.blocks_match_their_sources",
                "picture": "lesson.pictures_show_a_real_run",
                "transcript": f"lesson.{fault.split('_')[0]}_transcript_matches_a_real_run"}
        return second not in main or main[second] in names
    if table.endswith("check_page.py"):
        return f"docs.{second}_page_steps_match_a_real_run" in names
    if table.endswith("check_trace.py"):
        return any(name.startswith("trace.") and name.endswith("_facts_hold") for name in names)
    if table.endswith("check_facts_against_trace.py"):
        return any(name.startswith("trace.") and name.endswith("_matches_the_record_facts")
                   for name in names)
    return {"check_commands.py": "lesson.document_commands_name_what_exists",
            "check_exercise_commands.py": "lesson.exercise_commands_are_run_by_tests",
            "check_rendering.py": "lesson.documents_render_as_written"}[
                os.path.basename(table)] in names


def property_of(test, name):
    return next((p["value"] for p in test.get("properties", []) if p["name"] == name), None)


def checkers_of(tests):
    """Each checker's tests: those that check the project, and its planted faults."""
    checkers = {}
    for test in tests:
        checker = checker_of(test.get("command", []))
        if checker in ("skip.cmake", None):
            continue  # a stand-in for a test whose tool is missing: it says so itself
        if property_of(test, "FIXTURES_SETUP") and not is_planted(test):
            continue  # it prepares for the checks (a wine prefix, a trace), and checks nothing
        checks, faults = checkers.setdefault(checker, ([], []))
        (faults if is_planted(test) else checks).append(test["name"])
    return checkers


def is_planted(test):
    return ".planted." in test["name"] or "planted" in (property_of(test, "LABELS") or [])


PLANT_WORDS = {"unlisted_fault": f"{TABLES[0]} lists the planted fault a_fault_no_test_runs",
               "unlisted_fault_in_last_table": "lists the planted fault a_fault_no_test_runs",
               "checker_without_faults": " checks ("}


def main():
    arguments = sys.argv[1:]
    if arguments[:1] == ["--plant"]:
        # The check run as its test runs it, on its inputs with the fault planted in them
        # (--planted-input), judged by its exit.
        plant = arguments[1]
        verdict.fails_saying(plant, [sys.executable, os.path.abspath(__file__), "--planted-input",
                                     plant] + arguments[2:], PLANT_WORDS[plant])
        return
    plant = arguments[1] if arguments[:1] == ["--planted-input"] else None
    ctest, build, config, root, python = arguments[2:] if plant else arguments
    listed = subprocess.run([ctest, "--test-dir", build, "-C", config, "--show-only=json-v1"],
                            capture_output=True, text=True, check=True).stdout
    tests = json.loads(listed)["tests"]
    checkers = checkers_of(tests)
    victim = None
    if plant == "checker_without_faults":
        # The first checker here that checks and has faults loses them.
        victim = next(checker for checker, (checks, faults) in sorted(checkers.items())
                      if checks and faults)
        tests = [t for t in tests if not (is_planted(t) and
                                          checker_of(t.get("command", [])) == victim)]
        checkers = checkers_of(tests)
    names = {test["name"] for test in tests}
    with open(os.path.join(build, "tests_not_applicable.txt"), encoding="utf-8") as handle:
        not_applicable = handle.read()
    wrong = []
    for checker, (checks, faults) in sorted(checkers.items()):
        if checks and not faults and checker not in WITHOUT_FAULTS:
            wrong.append(f"{checker} checks ({', '.join(checks[:3])}) but no planted fault of it "
                         "is among the tests: plant one, or say why not in WITHOUT_FAULTS")
        if faults and not checks and checker not in WITHOUT_CHECKS:
            wrong.append(f"{checker} has planted faults ({', '.join(faults[:3])}) but no test of "
                         "its own here checks the project with it: add one, or say why not in "
                         "WITHOUT_CHECKS")
    tables = {}
    for table in TABLES:
        done = subprocess.run([python, os.path.join(root, table), "--list"],
                              capture_output=True, text=True, check=True)
        tables[table] = [line.split() for line in done.stdout.splitlines() if line.strip()]
    # Planted: a fault no test runs, in the first table (as a command's fault, which runs in
    # every build), or in the last table whose checker runs here, as one of its own.
    if plant == "unlisted_fault":
        tables[TABLES[0]].append(["a_fault_no_test_runs", "command"])
    if plant == "unlisted_fault_in_last_table":
        last = next(table for table in reversed(TABLES) if any(
            checked_here(table, fault, second, names) for fault, second, *_ in tables[table]))
        kind = next(second for fault, second, *_ in tables[last]
                    if checked_here(last, fault, second, names))
        tables[last].append(["a_fault_no_test_runs", kind])
    for table, faults in tables.items():
        for fault, second, *_ in faults:
            if not checked_here(table, fault, second, names):
                continue
            if not any(".planted." in name and name.endswith(fault) for name in names) \
                    and fault not in not_applicable:
                wrong.append(f"{table} lists the planted fault {fault}, but no test here runs it "
                             "and tests_not_applicable.txt does not name it")
    if wrong:
        raise SystemExit("\n".join(wrong))
    print(f"{len(checkers)} checkers, each with planted faults among {len(tests)} tests "
          f"(without: {', '.join(WITHOUT_FAULTS)}); every listed fault runs or does not apply")


if __name__ == "__main__":
    main()
