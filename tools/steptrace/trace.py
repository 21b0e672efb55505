"""Runs a program under gdb (with gdb_tracer.py) and returns the trace of its run, as the
schema in trace.schema.json describes it."""

import json
import os
import shutil
import subprocess
import tempfile

from steptrace import words

HERE = os.path.dirname(os.path.abspath(__file__))
TRACER = os.path.join(HERE, "gdb_tracer.py")
SCHEMA = os.path.join(HERE, "trace.schema.json")
DEFAULT_MAX_STEPS = 1000
# A program stuck outside its own code (a long sleep, a wait) is stopped after this long.
TIME_LIMIT = 120


class TraceError(Exception):
    """The run could not be traced: the message says why and what to do."""


def gdb_command(environment):
    return environment.get("STEPTRACE_GDB") or shutil.which("gdb")


def trace(executable, sources, arguments=(), stdin=None, max_steps=DEFAULT_MAX_STEPS,
          directory=None, environment=None, name=None, functions=None):
    """The trace of one run of executable; sources are the files that are the program's own
    (none: every file of its debugging information outside the system's directories), and
    functions, where given, the only ones whose lines it stops at."""
    environment = dict(os.environ if environment is None else environment)
    gdb = gdb_command(environment)
    if gdb is None:
        raise TraceError("gdb is not installed: install it (apt-get install gdb on Debian), "
                         "or name it in STEPTRACE_GDB")
    directory = os.path.abspath(directory or os.getcwd())
    with tempfile.TemporaryDirectory(prefix="steptrace-") as work:
        job = {"sources": [os.path.abspath(path) for path in sources],
               "arguments": list(arguments),
               "stdin": os.path.abspath(stdin) if stdin else None,
               "max_steps": max_steps, "directory": directory,
               "functions": list(functions) if functions else None,
               "result": os.path.join(work, "result.json")}
        job_path = os.path.join(work, "job.json")
        with open(job_path, "w", encoding="utf-8") as job_file:
            json.dump(job, job_file)
        environment["STEPTRACE_JOB"] = job_path
        # gdb asks no server for debugging information: a trace needs only the program's own,
        # and a machine without a network would wait for the answer.
        environment.pop("DEBUGINFOD_URLS", None)
        try:
            done = subprocess.run([gdb, "-nx", "-batch", "-iex", "set debuginfod enabled off",
                                   "-x", TRACER, executable],
                                  stdin=subprocess.DEVNULL, capture_output=True, text=True,
                                  env=environment, timeout=TIME_LIMIT, check=False)
        except subprocess.TimeoutExpired as error:
            raise TraceError(f"the run of {executable} went on for {TIME_LIMIT} s without "
                             "reaching its next line: does it wait or sleep? Trace a run that "
                             "does not") from error
        if not os.path.exists(job["result"]):
            raise TraceError(f"gdb could not trace {executable} (exit status {done.returncode}):"
                             f"\n{done.stderr.strip() or done.stdout.strip()}")
        with open(job["result"], encoding="utf-8") as result_file:
            result = json.load(result_file)
    if "refused" in result:
        raise TraceError(f"{executable} {result['refused']}")
    if "failed" in result:
        if environment.get("STEPTRACE_DEBUG"):
            print(result["where"])
        raise TraceError(f"steptrace failed inside gdb on {executable}: {result['failed']}. "
                         "This is steptrace's own fault: please report it with the program "
                         "(STEPTRACE_DEBUG=1 shows where it failed)")
    program = name or os.path.basename(executable)
    ended = result["end"]
    ended["message"] = words.end_said(ended, program, max_steps)
    return {"program": program, "sources": result["sources"], "steps": result["steps"],
            "output": result["output"], "end": ended}
