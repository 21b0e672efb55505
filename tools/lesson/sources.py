"""The sources that the lesson's generated blocks are made from: the project's files,
the record's facts as the facts program measures them, and the traces of real runs; and the
errors a block can meet."""

import os
import re
import subprocess


TOOLS = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ROOT = os.path.dirname(TOOLS)  # the project, where --root does not name another
# The programs at the top of a build tree, where --programs does not give the build's own list.
DEFAULT_PROGRAMS = ("person_demo", "by_value_demo")
DOCUMENTS = ("README.md", "BUILDING.md", "HACKING.md", "TEACHING.md")
# The record that src/main.cpp starts: its name (boy, or what a teacher called it) and its
# initialiser. The lesson's tools read both from there.
RECORD = re.compile(r"\bperson (\w+) = (\{[^\n]*\});")

class Missing(Exception):
    """A block's input was not given to this run."""


class Fault(Exception):
    """A marker or a source that cannot give a block."""


class Gone(Fault):
    """A marker names what is no longer there: a file, a function, a line, a fact, a program."""


# The sources that the blocks are made from.


class Sources:
    def __init__(self, root, facts=None, traces=None, program_dir=None, suffix="",
                 programs=None, debug_program=None, debuggers=None):
        self.root = root
        self.programs = programs or DEFAULT_PROGRAMS
        self.checked_paths = {}  # document -> how many paths it names
        self.debug_program = debug_program
        self.debuggers = debuggers or {}
        self.later = set()  # kinds that a later command of the same update makes
        self.program_root = root  # the folder the programs were built from
        self.mode = "check"
        self.document = None
        self.facts = facts
        self.traces = traces
        self.program_dir = program_dir
        self.suffix = suffix
        self._texts = {}

    def text(self, path):
        if path not in self._texts:
            full = os.path.join(self.root, path)
            if not os.path.isfile(full):
                raise Gone(f"names {path}, which does not exist")
            with open(full, encoding="utf-8", newline="") as handle:
                self._texts[path] = handle.read().replace("\r\n", "\n")
        return self._texts[path]

    def lines(self, path):
        return self.text(path).split("\n")

    def line_of(self, path, statement):
        """The number of the one line of path that holds statement."""
        found = [n for n, line in enumerate(self.lines(path), 1) if statement in line]
        if len(found) != 1:
            raise (Gone if not found else Fault)(
                f"{path} has {len(found)} lines that hold {statement!r}, not one")
        return found[0]

    def fact(self, key):
        if self.facts is None:
            raise Missing("no facts program was given")
        if key not in self.facts:
            raise Gone(f"the facts program measures no {key!r}")
        return self.facts[key]

    def trace(self, program):
        if self.traces is None:
            raise Missing("no trace was given")
        if program not in self.traces:
            if program not in self.programs:
                raise Gone(f"{program} is not a program that the build makes "
                           f"({', '.join(self.programs)})")
            raise Missing(f"no trace of {program} was given")
        return self.traces[program]


def run_facts(program, emulator):
    command = [word for word in (emulator or "").split(";") if word] + [program]
    done = subprocess.run(command, capture_output=True, text=True, check=False)
    if done.returncode != 0:
        raise SystemExit(f"{' '.join(command)} failed ({done.returncode}):\n{done.stderr}")
    facts = {}
    for line in done.stdout.replace("\r", "").split("\n"):
        match = re.match(r"fact ([a-z_]+)=(.*)$", line)
        if match:
            facts[match.group(1)] = match.group(2)
    return facts
