"""A planted fault is seen only as its test would see it: the checker, run in a process of its
own on the planted copy or fixture, exits with a failure and says the fault's words. Nothing
looks inside the checker's own lists, so a checker whose failing exit is gone, or whose
comparison always holds, lets its planted faults through. Only Python's standard library.
"""

import re
import subprocess
import sys


def run(command):
    """Runs a check as its test would; what it said, and its exit status. A check that says
    SKIPPED (its tool is missing here) ends this process the same way, so that the planted
    fault's test is skipped with it."""
    done = subprocess.run(command, capture_output=True, text=True, check=False)
    said = done.stdout + done.stderr
    skipped = re.search(r"(?:^|\n)(SKIPPED: [^\n]*)", said)
    if done.returncode == 0 and skipped:
        print(skipped.group(1))
        sys.exit(0)
    return said, done.returncode


def fails_saying(name, command, words, pattern=False):
    """Runs command; the planted fault name is seen where it exits non-zero and its output
    holds words (a regular expression where pattern is true). Prints the line that says them;
    otherwise ends this process with why the fault went unseen."""
    said, status = run(command)
    found = re.search(words if pattern else re.escape(words), said)
    if status == 0 or not found:
        wanted = (f"nothing it said matches /{words}/" if pattern
                  else f"no failure says \"{words}\"")
        raise SystemExit(f"the planted fault {name} went unseen: its check exited with "
                         f"{status}, and {wanted}; it said:\n"
                         f"{said[-3000:] or '(nothing)'}")
    start = said.rfind("\n", 0, found.start()) + 1
    end = said.find("\n", found.end())
    print(f"saw the planted fault {name}: {said[start:end if end >= 0 else None]}")


def passes(command):
    """Runs command, the check of an unchanged copy (a planted fault's control): it must pass."""
    said, status = run(command)
    if status != 0:
        raise SystemExit(f"the unchanged copy fails the check (exit {status}):\n{said[-3000:]}")
    print("the unchanged copy passes the check")
