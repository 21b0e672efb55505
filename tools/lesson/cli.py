"""Keeps README.md, BUILDING.md, HACKING.md and TEACHING.md in step with the program.

Every place in those documents that states something the program, its sources or a run of it
decides is a generated block, between markers that say what generates it:

  <!-- gen KIND ARG... -->            a block: the marker alone on its line, then the block,
  ...                                  then the end marker alone on its line, at the same indent
  <!-- /gen -->
  text <!-- gen KIND ARG... -->VALUE<!-- /gen --> text      inline, within one line
  text VALUE text                      or the value in plain prose, named by a note a
                                       blank line after its paragraph, list item or table
  <!-- gen above:                      (lesson/ledgers.py)
  KIND ARG... = VALUE
  -->

Arguments are words; one holding spaces is quoted ('std::printf("after function\\n");').
Markers name files, functions and statements, never line numbers. The kinds are listed in
GENERATORS (lesson/blocks.py) and in HACKING.md.

  python3 tools/lesson update [OPTIONS]
        rewrites every generated block from its source
  python3 tools/lesson check [OPTIONS]
        generates the same in memory; fails with FILE:LINE, what it expected and what it found
  python3 tools/lesson trace --gdb GDB --program PROGRAM --functions F,G --output TRACE.json
                             [--steptrace-output STEPTRACE.json]
        traces a run of a Debug program under gdb (a test fixture)
  python3 tools/lesson plant NAME [OPTIONS]
        runs check on a copy of the project with one planted fault
        (tests/lesson/planted_faults.py), which it must report; the name "control" plants
        nothing, and check must pass
  python3 tools/lesson plant NAME -- COMMAND...
        the same with another checker, COMMAND, whose words' @ROOT@ stands for the copy

OPTIONS:
  --root DIR                   the project (default: the project this tool is in)
  --facts-program PROGRAM      tools/record_facts.cpp built for the target, which measures the
                               record; --emulator CMD runs it (wine, qemu-user; a CMake list)
  --trace TRACE.json           a trace of a program (repeatable), for pictures and pages
  --program-dir DIR            where the build put its programs, for the paths that name them;
                               --suffix .exe where the target has one; --programs a,b the
                               programs it puts there
  --debug-program PROGRAM      the Debug person_demo, for the debugger transcripts, run with
  --gdb GDB --lldb LLDB        these debuggers
  --only KIND,...              check or update just these kinds (or "KIND FIRST-ARGUMENT");
                               one whose input is not given then says SKIPPED

A block whose input is not given (no trace, no facts program) is left as it is, and named.
The documents are read with markdown-it-py and mdit-py-plugins (Debian: python3-markdown-it,
python3-mdit-py-plugins); without them check says SKIPPED and update fails, but check --only
fact,bytes, the record's facts on a host with only Python's standard library, still runs.
"""

import argparse
import json
import os
import shutil
import sys
import tempfile


from skip_rule import skip  # one rule for skipping, shared with the checks
from lesson.blocks import collapsed, process
from lesson.sources import ROOT, Sources, run_facts
from lesson.traces import trace


# Planted faults: check must see each one.


def copy_project(root, into):
    for entry in os.listdir(root):
        if entry == ".git" or entry.startswith("build"):
            continue
        source = os.path.join(root, entry)
        if os.path.isdir(source):
            shutil.copytree(source, os.path.join(into, entry), ignore=shutil.ignore_patterns(
                "build*", "__pycache__", "node_modules"))
        else:
            shutil.copy2(source, into)


def plant(args):
    # The faults' table, and the verdict they are judged by, are the tests' own.
    sys.path.insert(0, os.path.join(args.root, "tests", "lesson"))
    sys.path.insert(0, os.path.join(args.root, "tests"))
    import planted_faults  # pylint: disable=import-outside-toplevel
    import verdict  # pylint: disable=import-outside-toplevel

    faults = {fault.name: fault for fault in planted_faults.FAULTS}
    if args.name != "control" and args.name not in faults:
        raise SystemExit(f"no planted fault {args.name!r} in tests/lesson/planted_faults.py")
    with tempfile.TemporaryDirectory() as copy:
        copy_project(args.root, copy)
        fault = faults.get(args.name)
        if fault:
            retired = fault.retired(args.root)
            if retired:
                raise SystemExit(f"the fault {args.name} does not apply here: {retired}")
            fault.plant(copy)
        # The checker, run on the copy as its test runs it, in a process of its own, judged by
        # its exit: another checker (its words' @ROOT@ is the copy's folder), or this one's check
        # with the options it was given.
        command = args.command or [sys.executable, os.path.dirname(os.path.abspath(__file__)),
                                   "--root", "@ROOT@",
                                   "--program-root", args.root, "check"] + args.check_options
        command = [word.replace("@ROOT@", copy) for word in command]
        if fault:
            verdict.fails_saying(args.name, command, fault.expect, pattern=True)
        else:
            verdict.passes(command)


def main():
    # A console or pipe that cannot show a character (Windows' code pages) gets an escape.
    for stream in (sys.stdout, sys.stderr):
        stream.reconfigure(errors="backslashreplace")
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("mode", choices=("update", "check", "trace", "plant"))
    parser.add_argument("name", nargs="?")
    parser.add_argument("--root", default=ROOT)
    parser.add_argument("--program-root",
                        help="the folder the programs were built from, where it is not --root "
                             "(a planted fault's copy)")
    parser.add_argument("--facts-program")
    parser.add_argument("--emulator", default="")
    parser.add_argument("--trace", action="append", default=[])
    parser.add_argument("--program-dir")
    parser.add_argument("--suffix", default="")
    parser.add_argument("--programs", help="the programs at the top of a build tree, a,b,...")
    parser.add_argument("--only")
    parser.add_argument("--update-first", action="store_true",
                        help="check: first update the documents, as a maintainer would after a "
                             "change to a maker")
    parser.add_argument("--later", default="",
                        help="kinds that a later command of the same update makes, a,b,...")
    parser.add_argument("--gdb")
    parser.add_argument("--lldb")
    parser.add_argument("--debug-program")
    parser.add_argument("--program")
    parser.add_argument("--functions")
    parser.add_argument("--output")
    parser.add_argument("--steptrace-output")
    argv = sys.argv[1:]
    command = argv[argv.index("--") + 1:] if "--" in argv else []
    args = parser.parse_args(argv[:len(argv) - len(command) - (1 if command else 0)])
    args.command = command
    # What plant passes on to the check it runs on its copy: every option but the root and the
    # mode and name.
    given = argv[:len(argv) - len(command) - (1 if command else 0)]
    args.check_options = [word for number, word in enumerate(given)
                          if word not in ("plant", args.name) and not word.startswith("--root")
                          and not (number and given[number - 1] == "--root")]
    args.root = os.path.abspath(args.root)
    if args.mode == "trace":
        trace(args)
        return
    args.only = set(args.only.split(",")) if args.only else None
    facts = run_facts(args.facts_program, args.emulator) if args.facts_program else None
    traces = None
    if args.trace:
        missing = [path for path in args.trace if not os.path.exists(path)]
        if missing:
            skip(f"no trace was made: {', '.join(missing)}")
        traces = {}
        for path in args.trace:
            with open(path, encoding="utf-8") as handle:
                loaded = json.load(handle)
            traces[loaded["program"]] = loaded
    debuggers = {name: path for name, path in (("gdb", args.gdb), ("lldb", args.lldb))
                 if path and not path.endswith("-NOTFOUND")}
    options = {"facts": facts, "traces": traces, "program_dir": args.program_dir,
               "suffix": args.suffix, "debug_program": args.debug_program,
               "programs": args.programs.split(",") if args.programs else None,
               "debuggers": debuggers}
    if args.mode == "plant":
        plant(args)
        return
    if args.mode == "check" and args.update_first:
        process(args.root, "update", Sources(args.root, **options), args.only)
    src = Sources(args.root, **options)
    if args.program_root:
        src.program_root = os.path.abspath(args.program_root)
    src.later = set(filter(None, args.later.split(",")))
    failures, left, counts = process(args.root, args.mode, src, args.only)
    made = ", ".join(f"{count} {kind}" for kind, count in sorted(counts.items()))
    paths = ", ".join(f"{n} in {doc}" for doc, n in src.checked_paths.items())
    print(f"{'checked' if args.mode == 'check' else 'made'}: {made or 'nothing'}"
          + (f"; paths: {paths}" if paths else ""))
    for why in left:
        print(f"left as it stands: {why}")
    if failures:
        raise SystemExit("\n\n".join(collapsed(failures)))


def run():
    """main(), with an error of the tool's own said in one line that names where it was raised,
    not as a traceback (a teacher runs this)."""
    try:
        main()
    except (KeyboardInterrupt, SystemExit):
        raise
    except Exception as error:  # pylint: disable=broad-except
        # pylint: disable-next=import-outside-toplevel
        from lesson.blocks import where_raised
        raise SystemExit(f"tools/lesson: {type(error).__name__}: {error} ({where_raised(error)}; "
                         "a fault of tools/lesson itself, not of the documents)") from None


if __name__ == "__main__":
    run()
