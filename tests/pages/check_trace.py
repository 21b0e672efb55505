"""Checks a trace of a run (from tools/lesson trace) against what the program itself says,
without the code that draws pictures and pages from it: where each variable lives, when it
holds a value, where each pointer points, and when the called function's frame exists.

  check_trace.py ROOT TRACE
  check_trace.py --plant NAME ROOT TRACE    the check must fail on the trace with the fault
                                            NAME of PLANTS, saying its words
  check_trace.py --list                     the faults, for ctest

The lines are found by searching the program's source (in ROOT) for the statements, so comment
lines added to the program move nothing. A trace that was not made (no gdb) makes it say
"SKIPPED: ...", unless PERSON_REQUIRE_ALL_TESTS is set. Only Python's standard library is used.
"""

import json
import os
import re
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools"))
sys.path.insert(0, os.path.join(HERE, ".."))
from skip_rule import skip  # noqa: E402
import verdict  # noqa: E402

# What each traced program's source says, by statement: the file of main, the function main
# calls, how the call passes its record, and the statements that declare the record and result
# and make the call, with {record} for the record's name (boy, or what main names it).
PROGRAMS = {
    "person_demo": {
        "file": "src/main.cpp",
        "callee": "update_person",
        "boy": "person {record} = ",
        "result": "person* result = nullptr;",
        "call": "result = update_person(&{record});",
        "passes": "address",
    },
    "by_value_demo": {
        "file": "examples/by_value/main.cpp",
        "callee": "update_person_by_value",
        "boy": "person {record} = ",
        "result": "const person result = update_person_by_value({record});",
        "call": "const person result = update_person_by_value({record});",
        "passes": "copy",
    },
}

failures = []
RECORD = {"name": "boy"}  # the record's name, as main's source gives it (main() reads it)


def expect(condition, what):
    if not condition:
        failures.append(what)


def line_of(root, path, statement):
    """The number of the one line of path that holds statement."""
    with open(os.path.join(root, path), encoding="utf-8") as source:
        lines = source.read().splitlines()
    found = [number for number, line in enumerate(lines, 1) if statement in line]
    if len(found) != 1:
        raise SystemExit(f"{path} has {len(found)} lines that hold {statement!r}, not one")
    return found[0], lines


class Step:
    """One stop of the trace, with main's frame, the callee's and what they hold."""

    def __init__(self, number, step, callee):
        self.number = number
        self.step = step
        self.label = f"step {number + 1} ({step['file']} line {step['line']})"
        self.frames = step["frames"]
        self.main_index = next((f for f, frame in enumerate(self.frames)
                                if frame["function"] == "main"), None)
        self.main = None if self.main_index is None else self.frames[self.main_index]
        self.callee = next((frame for frame in self.frames if frame["function"] == callee), None)

    def variable(self, frame, name):
        return next((v for v in frame["variables"] if v["name"] == name), None) if frame else None


def check_boy(steps, facts, boy_line):
    """The record is a local of main at every step, set once its declaration has run."""
    for step in steps:
        if step.main is None:
            continue
        boy, name = boy_of(step), RECORD["name"]
        if boy is None:
            expect(False, f"{step.label}: main's frame holds no {name}, but main declares "
                          f"{name} in {facts['file']} line {boy_line}")
            continue
        expect(boy["kind"] == "local",
               f"{step.label}: {name} in main's frame is a {boy['kind']}, but main declares it as "
               "a "
               f"local ({facts['file']} line {boy_line})")
        expect("bytes" in boy, f"{step.label}: {name} in main's frame has no bytes, but it is a "
                               "person record")
        has_run = step.main["line"] > boy_line
        expect(boy["known"] == has_run,
               f"{step.label}: boy reads known={boy['known']}, but main is at line "
               f"{step.main['line']}, so line {boy_line} (its declaration) has "
               f"{'' if has_run else 'not '}run and {name} should read known={has_run}")


def check_frames(steps, facts, call_line):
    """main's frame is the outermost at every step; the callee's exists only during the call."""
    callee = facts["callee"]
    during = 0
    for step in steps:
        expect(step.main_index == 0,
               f"{step.label}: the frames are {[f['function'] for f in step.frames]}, but every "
               "stop is in main or in a function that main calls, so main's frame comes first")
        if step.main is None:
            continue
        if step.callee is None:
            continue
        during += 1
        expect(step.main["line"] == call_line,
               f"{step.label}: shows a frame of {callee} while main is at line "
               f"{step.main['line']}, but main calls {callee} only at line {call_line} "
               f"({facts['call']}): "
               + ("the call has returned" if step.main["line"] > call_line
                  else "the call has not begun"))
    expect(during > 0, f"no step shows a frame of {callee}, but main calls it at line "
                       f"{call_line} ({facts['call']})")


def address(value):
    return "no address" if value is None else f"{value:#x}"


def pointer(value):
    if value is None:
        return "no value"
    return "null" if value == 0 else f"{value:#x}"


def target(points_at):
    if not points_at:
        return "nothing in these frames"
    return (f"{points_at['variable']} offset {points_at['offset']} "
            f"(frame {points_at['frame']})")


def boy_of(step):
    return step.variable(step.main, RECORD["name"])


def check_address_passing(steps, facts, result_line, call_line):
    """result: not set, then null, then boy's address; p points at main's boy."""
    phases = {"before its declaration has run": 0, "between its declaration and the call": 0,
              "after the call": 0}
    for step in steps:
        if step.main is None:
            continue
        result = step.variable(step.main, "result")
        boy = boy_of(step)
        if result is None:
            expect(False, f"{step.label}: main's frame holds no result, but main declares it in "
                          f"{facts['file']} line {result_line}")
            continue
        if "pointer" not in result:
            expect(False, f"{step.label}: result is not a pointer in the trace, but main "
                          f"declares it as one ({facts['result']})")
            continue
        line = step.main["line"]
        if line <= result_line:
            phases["before its declaration has run"] += 1
            expect(not result["known"],
                   f"{step.label}: result reads known={result['known']} "
                   f"(pointer {pointer(result['pointer'])}), but main is at line {line}, so "
                   f"line {result_line} ({facts['result']}) has not run and result holds "
                   "nothing yet")
        elif line <= call_line:
            phases["between its declaration and the call"] += 1
            expect(result["known"] and result["pointer"] == 0,
                   f"{step.label}: result reads known={result['known']}, pointer "
                   f"{pointer(result['pointer'])}, but line {result_line} ({facts['result']}) "
                   f"has run and line {call_line} ({facts['call']}) has not, so result is null")
        else:
            phases["after the call"] += 1
            at = {"frame": step.main_index, "variable": RECORD["name"], "offset": 0}
            expect(result["known"] and boy is not None and result["pointer"] == boy["address"],
                   f"{step.label}: result reads known={result['known']}, pointer "
                   f"{pointer(result['pointer'])}, but line {call_line} ({facts['call']}) has "
                   f"run, so result holds {RECORD['name']}'s address "
                   f"{address(boy['address']) if boy else '(it is missing)'}")
            expect(result.get("points_at") == at,
                   f"{step.label}: result points at {target(result.get('points_at'))}, but "
                   f"after line {call_line} ({facts['call']}) it points at {target(at)}")
    for phase, count in phases.items():
        expect(count > 0, f"no step stops in main {phase} ({facts['result']} at line "
                          f"{result_line}, {facts['call']} at line {call_line}), but main has "
                          "lines there")
    for step in steps:
        if step.callee is None:
            continue
        p = step.variable(step.callee, "p")
        boy = boy_of(step)
        at = {"frame": step.main_index, "variable": RECORD["name"], "offset": 0}
        if p is None or "pointer" not in p:
            expect(False, f"{step.label}: {facts['callee']}'s frame holds {p}, but "
                          f"{facts['callee']} takes a pointer p")
            continue
        expect(p["kind"] == "parameter",
               f"{step.label}: p is a {p['kind']}, but it is {facts['callee']}'s parameter")
        expect(p["known"] and boy is not None and p["pointer"] == boy["address"],
               f"{step.label}: p reads known={p['known']}, pointer {pointer(p['pointer'])}, "
               f"but main passes &{RECORD['name']}, so p holds {RECORD['name']}'s address "
               f"{address(boy['address']) if boy else '(it is missing)'}")
        expect(p.get("points_at") == at,
               f"{step.label}: p points at {target(p.get('points_at'))}, but main passes "
               f"&{RECORD['name']}, "
               f"so it points at {target(at)}")


def check_copy_passing(steps, facts, result_line, call_line):
    """p is a record of its own; boy's bytes stay as they were; result is set by the call."""
    before = None  # boy's bytes at the last stop in main before the call
    for step in steps:
        boy = boy_of(step)
        if step.callee is None:
            if step.main is not None and step.main["line"] <= call_line and boy is not None:
                before = (step, [byte["value"] for byte in boy["bytes"]])
            continue
        p = step.variable(step.callee, "p")
        if p is None or "bytes" not in p:
            expect(False, f"{step.label}: {facts['callee']}'s frame holds {p}, but "
                          f"{facts['callee']} takes a person record p by value")
            continue
        expect(p["kind"] == "parameter",
               f"{step.label}: p is a {p['kind']}, but it is {facts['callee']}'s parameter")
        if boy is None:
            continue
        apart = (p["address"] + p["size"] <= boy["address"]
                 or boy["address"] + boy["size"] <= p["address"])
        expect(apart,
               f"{step.label}: p is at {p['address']:#x} ({p['size']} bytes) and "
               f"{RECORD['name']} at {boy['address']:#x} ({boy['size']} bytes), but p is a copy "
               f"of {RECORD['name']}, a record "
               "of its own in another place")
        if before is None:
            expect(False, f"{step.label}: the call runs, but no step stops in main before it "
                          f"(line {call_line}) to show {RECORD['name']} as it was")
            continue
        was_step, was = before
        now = [byte["value"] for byte in boy["bytes"]]
        for offset, (old, new) in enumerate(zip(was, now)):
            expect(old == new,
                   f"{step.label}: {RECORD['name']}'s byte {offset} reads {new:#04x}, but it read "
                   f"{old:#04x} at {was_step.label}, before the call; {facts['callee']} changes "
                   f"only its copy p, so {RECORD['name']}'s bytes stay as they were")
    seen = {"before": 0, "after": 0}
    for step in steps:
        if step.main is None:
            continue
        result = step.variable(step.main, "result")
        if result is None:
            expect(False, f"{step.label}: main's frame holds no result, but main declares it in "
                          f"{facts['file']} line {result_line}")
            continue
        has_run = step.main["line"] > result_line
        seen["after" if has_run else "before"] += 1
        expect(result["known"] == has_run,
               f"{step.label}: result reads known={result['known']}, but main is at line "
               f"{step.main['line']}, so line {result_line} ({facts['result']}) has "
               f"{'' if has_run else 'not '}run and result should read known={has_run}")
    for when, count in seen.items():
        expect(count > 0, f"no step stops in main {when} line {result_line} ({facts['result']}) "
                          "has run, but main has lines there")


def boy_never_known(trace):
    for step in trace["steps"]:
        for frame in step["frames"]:
            for variable in frame["variables"]:
                if variable["name"] == RECORD["name"]:
                    variable["known"] = False


def callee_frame_after_return(trace):
    # The frame of the call, still shown at the step after main's last step in the call.
    steps = trace["steps"]
    during = [n for n, step in enumerate(steps) if len(step["frames"]) > 1]
    after = during[-1] + 1
    steps[after]["frames"].append(steps[during[-1]]["frames"][-1])


def main_frame_last(trace):
    for step in trace["steps"]:
        step["frames"].reverse()


# Faults planted in a trace, each with the words the check must say: (change, expected).
PLANTS = {
    "boy_never_known": (boy_never_known, "reads known=False, but main is at line"),
    "callee_frame_after_return": (callee_frame_after_return, "the call has returned"),
    "main_frame_last": (main_frame_last, "main's frame comes first"),
}


def main():
    arguments = sys.argv[1:]
    if arguments == ["--list"]:
        for name in PLANTS:
            print(name, "trace")
        return
    plant = None
    if len(arguments) == 4 and arguments[0] == "--plant":
        plant, arguments = arguments[1], arguments[2:]
    if len(arguments) != 2:
        raise SystemExit(__doc__)
    root, trace_path = arguments
    if not os.path.exists(trace_path):
        skip(f"no trace was made: {trace_path}")
    with open(trace_path, encoding="utf-8") as trace_file:
        trace = json.load(trace_file)
    program = trace["program"]
    if program not in PROGRAMS:
        raise SystemExit(f"check_trace.py knows nothing of what {program} should do: add its "
                         "statements to PROGRAMS")
    with open(os.path.join(root, PROGRAMS[program]["file"]), encoding="utf-8") as handle:
        declared = re.search(r"\bperson (\w+) = ", handle.read())
    RECORD["name"] = declared.group(1) if declared else "boy"
    if plant:
        # The check of the changed trace, as its test runs it.
        change, expected = PLANTS[plant]
        change(trace)
        with tempfile.TemporaryDirectory() as folder:
            changed = os.path.join(folder, os.path.basename(trace_path))
            with open(changed, "w", encoding="utf-8") as handle:
                json.dump(trace, handle)
            verdict.fails_saying(plant, [sys.executable, os.path.abspath(__file__), root, changed],
                                 expected)
        return
    facts = {key: value.format(record=RECORD["name"]) for key, value in PROGRAMS[program].items()}
    boy_line, lines = line_of(root, facts["file"], facts["boy"])
    result_line, _ = line_of(root, facts["file"], facts["result"])
    call_line, _ = line_of(root, facts["file"], facts["call"])
    # The lines below are this source's: a trace of another version of it would not match.
    traced = trace["sources"].get(facts["file"])
    if traced != lines:
        raise SystemExit(f"the trace holds another {facts['file']} than {root} has: trace the "
                         "program as it is now")
    steps = [Step(number, step, facts["callee"]) for number, step in enumerate(trace["steps"])]
    check_frames(steps, facts, call_line)
    check_boy(steps, facts, boy_line)
    if facts["passes"] == "address":
        check_address_passing(steps, facts, result_line, call_line)
    else:
        check_copy_passing(steps, facts, result_line, call_line)
    if failures:
        raise SystemExit(f"{trace_path}:\n" + "\n".join(failures))
    print(f"{len(steps)} steps of the trace of {program} hold what {facts['file']} says")


if __name__ == "__main__":
    main()
