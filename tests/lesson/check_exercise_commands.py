#!/usr/bin/env python3
"""Checks that every command of README.md's exercises is run by a test of this build, and lists
each with the tests that run it.

The commands are the lines of the fenced blocks without a language and the code spans of the
section of exercises (from the line <!-- section: exercises --> under its heading to the next
heading of level 1 or 2), as CommonMark reads them, that
run something: a compiler (g++, gcc, clang++, clang, c++, cc), cmake, ctest, a program path
(./NAME, build/...) or another tool (python3, gdb, lldb, make, sh, bash). A line is cut into
commands at &&, ||, ; and |; a compile and the run of the program it writes, "DRIVER ... -o
PROGRAM ... && ./PROGRAM", are one. What runs each, from this build's tests (ctest
--show-only=json-v1):

- a compile with -o PROGRAM, in a block after a marker "<!-- compile: PROGRAM... -->" that names
  PROGRAM: the test that runs check_readme_compile.cmake with -DPROGRAM=PROGRAM, and the test
  that runs the program that it writes (run_demo.cmake, in that test's -DWORK folder); or, for a
  source that it compiles, check_readme_behaviour.cmake with -DSOURCE=FILE, which runs the line
  itself where the marker names FILE's base name;
- a compile without -o (-fsyntax-only): check_readme_diagnostic.cmake with -DSOURCE=FILE, in a
  block whose marker names FILE's base name;
- cmake --build TREE --target NAME: a test that builds NAME (--target NAME, or -DTARGET=NAME);
- a program path ./build/NAME: a test that runs the program NAME of this build;
- cmake that configures a tree or builds all of it, and ctest: these make and test the whole
  project, which no test can do inside it, so lesson.document_commands_name_what_exists checks
  what they name (presets, trees, targets).

A command that no test runs fails with README.md:LINE, its exercise, and what to add.

  check_exercise_commands.py --root DIR --ctest CTEST --build BUILD --config CONFIG
                             [--plant NAME]   on a copy of README.md with the fault NAME of
                                              PLANTS planted: the check must fail with the
                                              fault's message ("control": none, and pass)
  check_exercise_commands.py [--root DIR] --list
                                              the faults of PLANTS that apply to the README
"""

import argparse
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools"))
sys.path.insert(0, os.path.join(HERE, ".."))
import lesson.facts  # noqa: E402  (the README's exercises)
import lesson.reading  # noqa: E402
import lesson.sources  # noqa: E402
import skip_rule  # noqa: E402  (one rule for skipping)
from check_commands import words_of  # noqa: E402  (a shell line's words, read alike)
import verdict  # noqa: E402  (a planted fault judged by the check's own exit)

DRIVERS = ("g++", "gcc", "clang++", "clang", "c++", "cc")
TOOLS = ("python3", "python", "gdb", "lldb", "make", "sh", "bash")
SEPARATORS = ("&&", "||", ";", "|")
MARKER = re.compile(r"<!-- compile: ([^>]*?) -->")
WHOLE_PROJECT = ("it makes or tests the whole project, which no test can do inside it: "
                 "lesson.document_commands_name_what_exists checks what it names")


class Plant:
    """A fault: README.md's text with `old` (a text, or a regular expression) replaced by `new`
    (once; for a regular expression, with its groups \\1...); the check must then print a
    failure that matches the regular expression `expect`."""

    def __init__(self, name, old, new, expect):
        self.name = name
        self.old = old
        self.new = new
        self.expect = expect

    def holds(self, text):
        return bool(self.old.search(text)) if hasattr(self.old, "search") else self.old in text

    def planted(self, text):
        if hasattr(self.old, "search"):
            return self.old.sub(lambda found: found.expand(self.new), text, count=1)
        return text.replace(self.old, self.new, 1)


# An exercise of a teacher's own, added after the last one (before the heading that ends the
# section of exercises, whatever it says), whose compile has no marker.
ADDED_EXERCISE = r"""\1
7. What does `fib` print?

   ```
   g++ -std=c++17 -Wall -Wextra -Isrc -o fib examples/exercises/fib.cpp && ./fib
   ```
\2"""
PLANTS = [
    Plant("added_exercise_without_marker",
          re.compile(r"(<!-- section: exercises -->\n.*?\n)(\n#{1,2} )", re.DOTALL),
          ADDED_EXERCISE, r"README\.md:\d+, exercise 7: g\+\+ [^\n]* -o fib [^\n]* is run by no "
          r"test: put <!-- compile: fib --> on the line before its code block"),
    Plant("program_not_in_its_marker", "<!-- compile: print_person -->",
          "<!-- compile: print_persons -->", r"README\.md:\d+, exercise 3: g\+\+ [^\n]* -o "
          r"print_person [^\n]* is run by no test: add print_person to the marker "
          r"<!-- compile: print_persons --> before its block"),
    Plant("target_no_test_builds", "cmake --build build --target check_exercise_3",
          "cmake --build build --target by_fields_demo", r"README\.md:\d+, exercise 3: cmake "
          r"--build build --target by_fields_demo is run by no test: no test builds the "
          r"target by_fields_demo"),
]


# The exercises' commands.


class Line:
    """A line of commands in the exercises: where it stands, its exercise, its words, and the
    names that the compile marker before its block gives (None: no marker)."""

    def __init__(self, number, exercise, text, marker):
        self.number = number
        self.exercise = exercise
        self.text = text
        self.marker = marker

    def where(self):
        return f"README.md:{self.number}, exercise {self.exercise}"


def commands_of(text):
    """A line's commands, each a list of words."""
    commands, words = [], []
    for word in words_of(text) + [";"]:
        if word in SEPARATORS or (word and set(word) <= set("&|;")):
            if words:
                commands.append(words)
            words = []
        else:
            words.append(word)
    return commands


def runs_something(words):
    first = words[0]
    return (first in DRIVERS or first in TOOLS or os.path.basename(first) in ("cmake", "ctest")
            or first.startswith(("./", "build/", "build-")))


def read_lines(root):
    """The lines of the exercises that run something."""
    with open(os.path.join(root, "README.md"), encoding="utf-8") as handle:
        text = handle.read().replace("\r\n", "\n")
    lines = text.split("\n")
    src = lesson.sources.Sources(root)
    exercises = lesson.facts.readme_exercises(src)
    first = exercises[0][1]
    end = next((n for n in range(first, len(lines)) if re.match(r"#{1,2} ", lines[n])),
               len(lines))

    def exercise_of(number):
        return [exercise for exercise, line in exercises if line <= number][-1]

    markdown, missing = lesson.reading.load_parser()
    if markdown is None:
        skip_rule.skip(missing)
    found = []
    tokens = markdown.parse(text)
    for index, token in enumerate(tokens):
        if not token.map or not first <= token.map[0] + 1 <= end:
            continue
        if token.type == "fence" and not token.info.strip():
            before = tokens[index - 1]
            marker = MARKER.fullmatch(before.content.strip()) if before.type == "html_block" \
                else None
            names = marker.group(1).split() if marker else None
            for n, source in enumerate(token.content.rstrip("\n").split("\n")):
                number = token.map[0] + 2 + n
                if source.strip():
                    found.append(Line(number, exercise_of(number), source.strip(), names))
        elif token.type == "inline":
            line = token.map[0]
            for child in token.children or []:
                if child.type in ("softbreak", "hardbreak"):
                    line += 1
                elif child.type == "code_inline":
                    number = next((n for n in range(line, token.map[1])
                                   if child.content.split(" ")[0] in lines[n]), line) + 1
                    found.append(Line(number, exercise_of(number), child.content, None))
    return [line for line in found if any(runs_something(c) for c in commands_of(line.text))]


# The tests that run them.


class Tests:
    def __init__(self, listed, build):
        self.build = os.path.abspath(build)
        self.tests = []
        for test in json.loads(listed)["tests"]:
            command = test.get("command", [])
            defines = dict(re.match(r"-D([A-Za-z_]+)=(.*)", word, re.S).groups()
                           for word in command if re.match(r"-D[A-Za-z_]+=", word))
            script = next((os.path.basename(command[n + 1]) for n, word in enumerate(command)
                           if word == "-P" and n + 1 < len(command)), None)
            self.tests.append((test["name"], command, defines, script))

    def by_script(self, script, **defines):
        return [(name, found) for name, _, found, used in self if used == script
                and all(found.get(key) == value for key, value in defines.items())]

    def __iter__(self):
        # A planted fault runs a command changed on purpose: it runs no command of the README.
        return iter(test for test in self.tests if ".planted." not in test[0])

    def building(self, target):
        return [name for name, command, defines, _ in self
                if defines.get("TARGET") == target
                or ("--build" in command and "--target" in command
                    and target in command[command.index("--target") + 1:])]

    def running(self, program):
        """The tests that run the program NAME of this build, directly or by run_demo.cmake."""
        found = []
        for name, command, defines, _ in self:
            path = defines.get("PROGRAM") or (command[0] if command else "")
            if os.path.basename(path).removesuffix(".exe") == program and \
                    os.path.abspath(path).startswith(self.build + os.sep):
                found.append(name)
        return found


def named_by(marker, source):
    """Whether a compile marker's names pick a source, as readme_checks.cmake does: its base
    name, or that followed by _."""
    base = os.path.splitext(os.path.basename(source))[0]
    return any(re.fullmatch(re.escape(base) + r"(_.*)?", name) for name in marker or [])


def compile_runs(line, words, runs_after, tests):
    """(the tests that run a compile and the run after it, or None; what to add)."""
    sources = [word for word in words[1:] if re.search(r"\.(c|cc|cpp|cxx)$", word)]
    program = words[words.index("-o") + 1] if "-o" in words[:-1] else None
    for source in sources:
        script = "check_readme_diagnostic.cmake" if program is None else \
            "check_readme_behaviour.cmake"
        found = [name for name, _ in tests.by_script(script, SOURCE=source)]
        if found and named_by(line.marker, source):
            return found, None
    if program is None:
        name = os.path.splitext(os.path.basename(sources[0]))[0] if sources else "NAME"
        if line.marker is None or not named_by(line.marker, sources[0] if sources else ""):
            return None, (f"put <!-- compile: {name} --> on the line before its code block, and "
                          f"the compilers' words after <!-- diagnostics: "
                          f"{sources[0] if sources else 'FILE'} --> in its answer")
        return None, (f"add the compilers' words for it after <!-- diagnostics: "
                      f"{sources[0] if sources else 'FILE'} --> in its answer")
    if line.marker is None:
        return None, f"put <!-- compile: {program} --> on the line before its code block"
    if program not in line.marker:
        return None, (f"add {program} to the marker <!-- compile: {' '.join(line.marker)} --> "
                      "before its block")
    compiles = tests.by_script("check_readme_compile.cmake", PROGRAM=program)
    if not compiles:
        return None, (f"no test of this build runs check_readme_compile.cmake for {program}: "
                      "configure the build again")
    found = [name for name, _ in compiles]
    if runs_after:
        works = {os.path.abspath(defines["WORK"]) for _, defines in compiles if "WORK" in defines}
        runs = [name for name, defines in tests.by_script("run_demo.cmake")
                if os.path.dirname(os.path.abspath(defines.get("PROGRAM", ""))) in works]
        if not runs:
            return None, f"no test runs the ./{program} that it writes"
        found += runs
    return found, None


def check_line(line, tests):
    """Each command of the line: (text, the tests that run it or a reason, or None; what to
    add)."""
    results = []
    commands = commands_of(line.text)
    n = 0
    while n < len(commands):
        words = commands[n]
        shown = " ".join(words)
        first = os.path.basename(words[0])
        if words[0] in DRIVERS:
            program = words[words.index("-o") + 1] if "-o" in words[:-1] else None
            runs_after = n + 1 < len(commands) and program and commands[n + 1] == [f"./{program}"]
            if runs_after:
                shown += f" && ./{program}"
                n += 1
            found, what = compile_runs(line, words, runs_after, tests)
            results.append((shown, found, what))
        elif first == "cmake" and "--build" in words and "--target" in words:
            targets = words[words.index("--target") + 1:]
            missing = [target for target in targets if not tests.building(target)]
            found = sorted({name for target in targets for name in tests.building(target)})
            results.append((shown, None if missing else found,
                            f"no test builds the target {missing[0]}" if missing else None))
        elif first in ("cmake", "ctest"):
            results.append((shown, WHOLE_PROJECT, None))
        elif words[0].startswith(("build/", "./build", "build-", "./build-")):
            program = os.path.basename(words[0]).removesuffix(".exe")
            found = tests.running(program)
            results.append((shown, found or None, None if found else
                            f"no test runs the program {program} of this build"))
        elif words[0].startswith("./"):
            results.append((shown, None, f"no command before it on its line writes {words[0]}: "
                            f"write it as DRIVER ... -o {words[0][2:]} ... && {words[0]}"))
        elif words[0] in TOOLS:
            results.append((shown, None, f"no test runs {words[0]} on the README's words"))
        n += 1
    return results


def check(root, listed, build):
    tests = Tests(listed, build)
    report, failures = [], []
    for line in read_lines(root):
        for shown, found, what in check_line(line, tests):
            if found is None:
                failures.append(f"{line.where()}: {shown} is run by no test: {what}")
            elif isinstance(found, str):
                report.append(f"{line.where()}: {shown}\n    not run by a test: {found}")
            else:
                report.append(f"{line.where()}: {shown}\n    run by {', '.join(found)}")
    return report, failures


def applying(root):
    with open(os.path.join(root, "README.md"), encoding="utf-8") as handle:
        text = handle.read()
    return [plant for plant in PLANTS if plant.holds(text)]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n", 1)[0])
    parser.add_argument("--root", default=os.path.dirname(os.path.dirname(HERE)))
    parser.add_argument("--ctest")
    parser.add_argument("--build")
    parser.add_argument("--config", default="Debug")
    parser.add_argument("--plant", metavar="NAME")
    parser.add_argument("--list", action="store_true", help="the names of PLANTS, for ctest")
    args = parser.parse_args()
    if args.list:
        for plant in applying(args.root):
            print(plant.name, "exercise_commands")
        return
    if not args.ctest or not args.build:
        parser.error("--ctest and --build are needed")
    listed = subprocess.run([args.ctest, "--test-dir", args.build, "-C", args.config,
                             "--show-only=json-v1"], capture_output=True, text=True,
                            check=True).stdout
    if not args.plant:
        report, failures = check(args.root, listed, args.build)
        print("\n".join(report))
        if failures:
            sys.exit("\n".join(failures))
        print("every command of the README's exercises is run by a test, or checked by "
              "lesson.document_commands_name_what_exists where no test can run it")
        return
    plants = {plant.name: plant for plant in PLANTS}
    if args.plant != "control" and args.plant not in plants:
        sys.exit(f"no planted fault {args.plant} (faults: {', '.join(plants)})")
    with tempfile.TemporaryDirectory() as copy:
        shutil.copy(os.path.join(args.root, "README.md"), copy)
        expect = None
        if args.plant != "control":
            plant = plants[args.plant]
            path = os.path.join(copy, "README.md")
            with open(path, encoding="utf-8") as handle:
                text = handle.read()
            if not plant.holds(text):
                sys.exit(f"{plant.name}: README.md holds no "
                         f"{getattr(plant.old, 'pattern', plant.old)!r}")
            with open(path, "w", encoding="utf-8") as handle:
                handle.write(plant.planted(text))
            expect = plant.expect
        # The check of the copy, as its test runs it.
        command = [sys.executable, os.path.abspath(__file__), "--root", copy, "--ctest",
                   args.ctest, "--build", args.build, "--config", args.config]
        if expect is None:
            verdict.passes(command)
        else:
            verdict.fails_saying(args.plant, command, "(?m)^" + expect, pattern=True)


if __name__ == "__main__":
    main()
