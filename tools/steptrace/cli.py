"""The command: python3 tools/steptrace PROGRAM.c [more sources] [options] [-- ARGS...]."""

import argparse
import json
import os
import sys
import tempfile

from steptrace import compiler, page, trace

USAGE = """Turns a small C or C++ program into an offline step-through page of its real run:
every line it runs, each frame with its variables and their bytes, its globals and heap
blocks, each pointer with what it points at, and what it printed."""


def arguments(argv):
    parser = argparse.ArgumentParser(prog="steptrace", description=USAGE)
    parser.add_argument("program", nargs="+", metavar="SOURCE",
                        help="the program's C or C++ sources (one program), or an executable "
                             "built with -g")
    parser.add_argument("-o", "--output", metavar="PAGE.html",
                        help="the page to write (default: the program's name with .html)")
    parser.add_argument("--json", metavar="TRACE.json", help="also write the trace as JSON")
    parser.add_argument("--stdin", metavar="FILE",
                        help="the program's standard input (default: none, it reads end of file)")
    parser.add_argument("--max-steps", type=int, default=trace.DEFAULT_MAX_STEPS, metavar="N",
                        help=f"stop the run after N steps (default {trace.DEFAULT_MAX_STEPS})")
    parser.add_argument("--functions", metavar="NAME,...",
                        help="stop only in these functions of the program (default: every one)")
    parser.add_argument("arguments", nargs="*", metavar="ARGS",
                        help="after --, the program's own arguments")
    if "--" in argv:
        split = argv.index("--")
        options, program_arguments = argv[:split], argv[split + 1:]
    else:
        options, program_arguments = argv, []
    parsed = parser.parse_args(options)
    parsed.arguments = program_arguments
    if parsed.max_steps < 1:
        parser.error("--max-steps takes a number of steps, 1 or more")
    return parsed


def written(path, text):
    """Writes a file whole or not at all: a failed write leaves no half a page behind."""
    directory = os.path.dirname(os.path.abspath(path))
    handle, temporary = tempfile.mkstemp(dir=directory, prefix=".steptrace-")
    try:
        with os.fdopen(handle, "w", encoding="utf-8", newline="\n") as out:
            out.write(text)
        umask = os.umask(0)
        os.umask(umask)
        os.chmod(temporary, 0o666 & ~umask)
        os.replace(temporary, path)
    except BaseException:
        os.unlink(temporary)
        raise


def main(argv=None):
    args = arguments(sys.argv[1:] if argv is None else argv)
    try:
        return run(args)
    except (compiler.BuildError, trace.TraceError, OSError) as error:
        print(f"steptrace: {error}", file=sys.stderr)
        return 1


def run(args):
    for path in args.program + ([args.stdin] if args.stdin else []):
        if not os.path.isfile(path):
            raise trace.TraceError(f"there is no file {path}: name a C or C++ source, or an "
                                   "executable built with -g")
    sources = [path for path in args.program if compiler.is_source(path)]
    others = [path for path in args.program
              if not compiler.is_source(path) and not path.endswith(compiler.HEADERS)]
    if sources and others:
        raise trace.TraceError(f"{others[0]} is neither a C nor a C++ source: give either the "
                               "sources of one program or one executable")
    if len(others) > 1:
        raise trace.TraceError(f"{' and '.join(others)}: give one executable, or sources")
    name = os.path.splitext(os.path.basename((sources or others)[0]))[0]
    with tempfile.TemporaryDirectory(prefix="steptrace-build-") as work:
        if sources:
            executable = os.path.join(work, name)
            compiler.build(sources, executable)
        else:
            executable = others[0]
        traced = trace.trace(executable, sources, args.arguments, args.stdin, args.max_steps,
                             name=name, functions=args.functions.split(",")
                             if args.functions else None)
    traced["command"] = ["steptrace"] + args.program
    output = args.output or name + ".html"
    if args.json:
        written(args.json, json.dumps(traced) + "\n")
    written(output, page.page(traced))
    steps = len(traced["steps"])
    print(f"steptrace: {output}: {steps} steps of {name}; {traced['end']['message']}")
    return 0
