"""Debugger transcripts: the README's recipe run for real at a terminal."""

import os
import re
import shlex
import subprocess


from skip_rule import skip  # one rule for skipping, shared with the checks
from lesson.sources import Fault, Missing


# Debugger transcripts: the README's recipe run for real, at a terminal (a pseudo-terminal), so
# that the program's own lines come out among the debugger's as a student sees them.


def run_at_terminal(command, cwd):
    import pty  # pylint: disable=import-outside-toplevel
    import select  # pylint: disable=import-outside-toplevel

    master, terminal = pty.openpty()
    with subprocess.Popen(command, stdin=terminal, stdout=terminal, stderr=terminal, cwd=cwd,
                          env=dict(os.environ, TERM="dumb")) as process:
        os.close(terminal)
        output = b""
        while select.select([master], [], [], 60)[0]:
            try:
                chunk = os.read(master, 4096)
            except OSError:  # the terminal closes when the debugger ends
                break
            if not chunk:
                break
            output += chunk
        process.wait()
    os.close(master)
    return output.decode("utf-8", "replace").replace("\r\n", "\n").replace("\r", "")


def recipe(src, document, debugger):
    """The document's command for a debugger: the fenced block's line that starts with it,
    with its continued lines joined, as words; the last is the program."""
    match = re.search(r"^" + debugger + r" -(?:[^\n]*\\\n)*[^\n]*", src.text(document), re.M)
    if not match:
        raise Fault(f"{document} gives no command line that starts with \"{debugger} -\"")
    return shlex.split(match.group(0).replace("\\\n", " "))


# Lines that a transcript leaves out, by debugger: start-up lines, and for lldb its source
# listings (one "..." stands for each) and the harmless traceback of Debian's lldb 14.
STARTUP = re.compile(r"^(Breakpoint \d+ at 0x|\[Thread debugging|Using host libthread_db|"
                     r"\[New Thread|Download failed|Debuginfod)")
LISTING = re.compile(r"^(->)? +\d+ +\t|^ +\t *\^$")


def transcript_of(output, debugger, *roots):
    """A debugger's output as the README shows it: the project's folder as .../ (the programs'
    own, where they were built from another copy), and no start-up lines or listings."""
    # In one pass, the longest first: a root may hold another, or be the same.
    folders = sorted({os.path.realpath(root) + "/" for root in roots}, key=len, reverse=True)
    output = re.sub("|".join(map(re.escape, folders)), ".../", output)
    lines, skipping_traceback = [], False
    for line in output.split("\n"):
        if line.startswith("Traceback (most recent call last):"):
            skipping_traceback = True
            continue
        if skipping_traceback:
            skipping_traceback = not re.match(r"\w+Error: ", line)
            continue
        if debugger == "gdb" and STARTUP.match(line):
            continue
        if debugger == "lldb" and LISTING.match(line):
            if not lines or lines[-1] != "...":
                lines.append("...")
            continue
        lines.append(line.expandtabs(8).rstrip())
    while lines and not lines[-1]:
        lines.pop()
    return lines


def debugger_version(src, debugger):
    path = src.debuggers.get(debugger)
    if not path:
        raise Missing(f"no {debugger} was given")
    done = subprocess.run([path, "--version"], capture_output=True, text=True, check=False)
    match = re.search(r"(?:GNU gdb .*?|lldb version )(\d+)\.", done.stdout)
    if not match:
        raise Fault(f"cannot read the version of {path}: {done.stdout}")
    return match.group(1)


def stated_version(src, document, debugger):
    # As a marker in its line, or as an entry of a note of the values above.
    match = re.search(r"<!-- gen version " + debugger + r" -->(\d+)<!-- /gen -->|^[ ]*version "
                      + debugger + r" = (\d+)$", src.text(document), re.MULTILINE)
    return (match.group(1) or match.group(2)) if match else None


def gen_transcript(args, old, src):
    """transcript DEBUGGER: what the document's recipe for DEBUGGER prints at a terminal, run on
    the Debug program, with the project's folder as .../. It is compared only with the version
    of the debugger that the document states (a version block); paths and addresses aside."""
    (debugger,) = args
    if not src.debug_program:
        raise Missing("no Debug program was given")
    version = debugger_version(src, debugger)
    if src.mode == "check" and stated_version(src, src.document, debugger) != version:
        raise Missing(f"this is {debugger} {version}, and the document shows another version")
    words = recipe(src, src.document, debugger)
    # Run from the project's folder, with the program's path as the document writes it where
    # that is the program given (the debug preset's); another tree's is written the same.
    program = os.path.relpath(os.path.abspath(src.debug_program), src.root).replace(os.sep, "/")
    command = [src.debuggers[debugger]] + words[1:-1] + [program]
    output = run_at_terminal(command, src.root)
    # The relative spelling first: from a copy of the project, it holds the absolute one.
    output = output.replace(program, words[-1])
    for spelling in {os.path.abspath(src.debug_program), os.path.realpath(src.debug_program)}:
        output = output.replace(spelling, os.path.join(src.root, words[-1]))
    if re.search(r"Operation not permitted|Could not trace the inferior|personality", output):
        skip(f"{debugger} cannot start a program here (no ptrace):\n{output}")
    return ["```"] + transcript_of(output, debugger, src.program_root, src.root) + ["```"]


def gen_version(args, old, src):
    """version DEBUGGER (inline): the major version of the debugger that made the transcript;
    checked only where update ran with that version (elsewhere the transcript is not compared)."""
    (debugger,) = args
    version = debugger_version(src, debugger)
    if src.mode == "check" and old[0] != version:
        raise Missing(f"this is {debugger} {version}, and the document shows {old[0]}")
    return [version]
