#!/usr/bin/env python3
"""Keeps README.md, BUILDING.md, HACKING.md and TEACHING.md in step with the program.

Every place in those documents that states something the program, its sources or a run of it
decides is a generated block, between markers that say what generates it:

  <!-- gen KIND ARG... -->            a block: the marker alone on its line, then the block,
  ...                                  then the end marker alone on its line, at the same indent
  <!-- /gen -->
  text <!-- gen KIND ARG... -->VALUE<!-- /gen --> text      inline, within one line

Arguments are words; one holding spaces is quoted ('std::printf("after function\\n");').
Markers name files, functions and statements, never line numbers. The kinds are listed in
GENERATORS below and in HACKING.md.

  lesson.py update [OPTIONS]   rewrites every generated block from its source
  lesson.py check [OPTIONS]    generates the same in memory; fails with FILE:LINE, what it
                               expected and what it found
  lesson.py trace --gdb GDB --program PROGRAM --functions F,G --output TRACE.json
            [--steptrace-output STEPTRACE.json]
                               traces a run of a Debug program under gdb (a test fixture)
  lesson.py plant NAME [OPTIONS]
                               runs check on a copy of the project with one planted fault
                               (tests/lesson/planted_faults.py), which it must report; the name
                               "control" plants nothing, and check must pass;
  lesson.py plant NAME -- COMMAND...
                               the same with another checker, COMMAND, whose words' @ROOT@
                               stands for the copy

OPTIONS:
  --root DIR                   the project (default: this file's parent folder's parent)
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
import bisect
import difflib
import functools
import glob
import json
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import urllib.parse

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from skip_rule import skip  # noqa: E402  (one rule for skipping, shared with the checks)
# The programs at the top of a build tree, where --programs does not give the build's own list.
DEFAULT_PROGRAMS = ("person_demo", "by_value_demo")
DOCUMENTS = ("README.md", "BUILDING.md", "HACKING.md", "TEACHING.md")
BEGIN = re.compile(r"<!-- gen (.*?) -->")
END = "<!-- /gen -->"
# A comment that looks like a marker of another check; each is read by the test named.
OTHER_MARKERS = {
    "diagnostics": "tests/lesson/check_readme_diagnostic.cmake",
    "behaviour": "tests/lesson/check_readme_behaviour.cmake",
    "recipe": "tests/lesson/check_debugger_recipe.cmake",
    "compile": "tests/lesson/check_readme_compile.cmake",
    "term": "tools/lesson.py itself (check_terms)",
}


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


# The generators. Each takes the marker's arguments, the block as it stands (a list of lines;
# one line for an inline marker) and the sources, and gives the block as it must be.

WORDS = ("no", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten",
         "eleven", "twelve", "thirteen", "fourteen", "fifteen", "sixteen")


def language_of(path):
    return "c" if path.endswith((".c", ".h")) and path.startswith("examples/c/") else "cpp"


def function_range(src, path, name):
    """The lines of a function's definition: its signature to its closing brace."""
    lines = src.lines(path)
    pattern = re.compile(r"^\S.*\b" + re.escape(name) + r"\s*\(")
    starts = [n for n, line in enumerate(lines) if pattern.match(line)
              and not line.rstrip().endswith(";")]
    if len(starts) != 1:
        raise (Gone if not starts else Fault)(f"{path} defines {name} {len(starts)} times, "
                                              "not once")
    end = starts[0]
    while lines[end] != "}":
        end += 1
        if end == len(lines):
            raise Fault(f"{name} in {path} has no closing brace at the start of a line")
    return starts[0], end


def gen_excerpt(args, old, src):
    """excerpt FILE function NAME | excerpt FILE from TEXT to TEXT [... from TEXT to TEXT]:
    a fenced block of the file's lines, contiguous; ranges after the first are set apart by a
    line "...". The block's text is the file's, unindented by nothing."""
    if len(args) < 3:
        raise Fault("needs FILE function NAME, or FILE from TEXT to TEXT")
    path, words = args[0], args[1:]
    body = []
    while words:
        if words[0] == "function" and len(words) >= 2:
            start, end = function_range(src, path, words[1])
            words = words[2:]
        elif words[0] == "from" and len(words) >= 4 and words[2] == "to":
            start = src.line_of(path, words[1]) - 1
            end = src.line_of(path, words[3]) - 1
            if end < start:
                raise Fault(f"in {path}, {words[3]!r} comes before {words[1]!r}")
            words = words[4:]
        else:
            raise Fault(f"cannot read {' '.join(words)!r}: function NAME, or from TEXT to TEXT")
        if body:
            body.append("...")
        body.extend(src.lines(path)[start:end + 1])
    return ["```" + language_of(path)] + body + ["```"]


def table_rows(old):
    """The block's header (its first two lines), and its rows as lists of cells."""
    if len(old) < 2 or not old[0].startswith("|"):
        raise Fault("must hold a table with a header")
    rows = [[cell.strip() for cell in line.strip().strip("|").split("|")] for line in old[2:]]
    return old[:2], rows


def expected_lines(src, path):
    text = src.text(path)
    if not text.endswith("\n"):
        raise Fault(f"{path} does not end with a newline")
    return text[:-1].split("\n")


def gen_output(args, old, src):
    """output FILE: a table whose row N is `line N of FILE`. A last column after the text is
    the author's note on the line, and is kept (a new row gets an empty one)."""
    (path,) = args
    header, rows = table_rows(old)
    notes = len(header[0].strip().strip("|").split("|")) > 2
    made = []
    for number, text in enumerate(expected_lines(src, path), 1):
        row = f"| {number} | `{text}` |"
        if notes:
            note = rows[number - 1][2] if number <= len(rows) and len(rows[number - 1]) > 2 else ""
            row += f" {note} |"
        made.append(row)
    return header + made


def gen_compare(args, old, src):
    """compare FILE FILE: a table of two outputs, line by line, the second marked where it
    differs from the first."""
    first, second = (expected_lines(src, path) for path in args)
    if len(first) != len(second):
        raise Fault(f"{args[0]} and {args[1]} have different numbers of lines")
    header, _ = table_rows(old)
    made = []
    for number, (a, b) in enumerate(zip(first, second), 1):
        mark = "" if a == b else " ← differs"
        made.append(f"| {number} | `{a}` | `{b}`{mark} |")
    return header + made


def gen_output_after(args, old, src):
    """output-after FILE TEXT (inline): the line of an expected output that follows the line
    TEXT, as a code span."""
    path, text = args
    lines = expected_lines(src, path)
    if lines.count(text) != 1 or lines.index(text) + 1 == len(lines):
        raise (Gone if text not in lines else Fault)(
            f"{path} has no one line {text!r} with a line after it")
    return [f"`{lines[lines.index(text) + 1]}`"]


def gen_differs(args, old, src):
    """differs FILE FILE (inline): the numbers of the lines where the two outputs differ."""
    first, second = (expected_lines(src, path) for path in args)
    numbers = [str(n) for n, (a, b) in enumerate(zip(first, second), 1) if a != b]
    if not numbers:
        raise Fault(f"{args[0]} and {args[1]} do not differ")
    return [" and ".join(numbers)]


def cells_of(hex_text):
    return hex_text.split()


# The record's facts. The record_facts program measures the record from person's own members
# (read from src/person.h at configure time); what is made here from its facts refuses a value
# that would make a sentence false: an empty one, a negative count, a number without a word.

# The fields that the lesson's prose and the programs' output are about, which every record has.
LESSON_FIELDS = ("no", "name")


def field_kind(declared):
    """What the lesson can say of a field of this type: "number" for a 32-bit integer, "text"
    for a char array, None for anything else. The type is record_facts' (std::int32_t,
    char[10]) or gdb's (int32_t, char [10])."""
    written = declared.replace(" ", "")
    if written in ("std::int32_t", "int32_t"):
        return "number"
    if re.fullmatch(r"char\[[1-9][0-9]*\]", written):
        return "text"
    return None


def unexplained(variable, fields, why):
    """The refusal of a record with a field that the lesson cannot restate."""
    return Fault(f"cannot {why}: {variable}'s field {fields[0][0]} is a {fields[0][1]}, which "
                 "the lesson does not explain (it explains 32-bit numbers, std::int32_t, and "
                 "char arrays). Declare it as one of those, or write by hand what shows the "
                 "record in place of the generated blocks that do (README.md's byte table, its "
                 "padding and size sentences, exercise 6's answers, the memory pictures and "
                 "the step-through pages)")


def count_of(key, value):
    """A fact's value as a count of things, refused where it is not one."""
    try:
        number = int(value)
    except ValueError:
        raise Fault(f"cannot count the fact {key}: {value!r} is not a number") from None
    if number < 0:
        raise Fault(f"the fact {key} is {number}: a count cannot be negative")
    return number


def word_of(key, value):
    """A count in words ("five"), refused where WORDS has none for it."""
    number = count_of(key, value)
    if number >= len(WORDS):
        raise Fault(f"the fact {key} is {number}, which has no word (WORDS goes to "
                    f"{WORDS[-1]}, {len(WORDS) - 1})")
    return WORDS[number]


def bytes_of(key, value):
    """A count of bytes in words, singular or plural: "no bytes", "one byte", "two bytes"."""
    word = word_of(key, value)
    return f"{word} byte" if word == "one" else f"{word} bytes"


def offsets_of(key, src):
    """A fact that lists offsets ("14 15", or empty where there are none), as numbers."""
    value = src.fact(key)
    if not re.fullmatch(r"(\d+( \d+)*)?", value):
        raise Fault(f"the fact {key} is {value!r}, not a list of offsets")
    return [int(word) for word in value.split()]


def offsets_phrase(offsets):
    """Offsets in words, runs of three or more as a range: "Byte 14", "Bytes 14 and 15",
    "Bytes 14 to 19", "Bytes 10, 11 and 14 to 19"."""
    if not offsets:
        raise Fault("needs at least one offset")
    runs = []
    for offset in sorted(offsets):
        if runs and offset == runs[-1][1] + 1:
            runs[-1][1] = offset
        else:
            runs.append([offset, offset])
    parts = []
    for first, last in runs:
        if last - first >= 2:
            parts.append(f"{first} to {last}")
        else:
            parts.extend(str(o) for o in range(first, last + 1))
    said = parts[0] if len(parts) == 1 else ", ".join(parts[:-1]) + " and " + parts[-1]
    return ("Byte " if len(offsets) == 1 else "Bytes ") + said


def padding_bytes(src):
    """The padding sentence's subject and verb: which bytes belong to no field."""
    lesson_record(src)
    padding = offsets_of("padding", src)
    if not padding:
        return "Every byte belongs to a field"
    verb = "belongs" if len(padding) == 1 else "belong"
    return f"{offsets_phrase(padding)} {verb} to no field"


def size_sentence(src):
    """Why the record has the size it has: the padding that aligns a field, its padding at the
    end, or none."""
    lesson_record(src)
    fields_size, size = src.fact("fields_size"), src.fact("size")
    between = offsets_of("padding_between_fields", src)
    if between:
        _, fields, _ = record_layout(src)
        moved = []
        for (before, at, length), (name, start, _) in zip(fields, fields[1:]):
            if start > at + length:
                moved.append(f"leaves {bytes_of('padding', str(start - at - length))} after "
                             f"`{before}` and starts `{name}` at {start}, a multiple of "
                             f"{src.fact(f'{name}_alignment')}")
        said = "The compiler therefore " + "; it ".join(moved)
        end = src.fact("fields_end")
        if offsets_of("padding_after_fields", src):
            return (f"{said}, and rounds the record's size up from {end} to {size}, so that in "
                    "an array of records every `no` is aligned too.")
        return (f"{said}; the fields end at {end}, a multiple of {src.fact('alignment')} "
                f"already, so the size is {size}.")
    if offsets_of("padding_after_fields", src):
        return (f"The compiler therefore rounds the record's size up from {fields_size} to "
                f"{size}, so that in an array of records every `no` is aligned too.")
    return (f"The fields' {fields_size} bytes are already a multiple of "
            f"{src.fact('no_alignment')}, so the compiler adds no padding: in an array of "
            "records every `no` is aligned as it is.")


def lesson_record(src):
    """The record's fields, refused where it lacks no or name (the programs print them), or
    where a field has a type that the lesson does not explain."""
    fields = tuple(src.fact("fields").split())
    missing = [name for name in LESSON_FIELDS if name not in fields]
    if missing:
        raise Fault(f"cannot restate the record: struct person's fields are now "
                    f"{', '.join(fields)}, without {' and '.join(missing)}, which the lesson "
                    "and every program print")
    kinds = {name: field_kind(src.fact(f"{name}_type")) for name in fields}
    odd = [(name, src.fact(f"{name}_type")) for name in fields if kinds[name] is None]
    if odd:
        raise unexplained("struct person", odd, "restate the record")
    if kinds["no"] != "number" or kinds["name"] != "text":
        raise Fault("cannot restate the record: the lesson explains no as a 32-bit number and "
                    "name as a char array")
    return fields


def traced_record(trace):
    """Refuses a trace whose records have a field of a type that the lesson does not explain:
    the drawer (tools/draw_trace.py) shows numbers and texts, each under its own label."""
    for step in trace.get("steps", []):
        for frame in step.get("frames", []):
            for variable in frame.get("variables", []):
                odd = [(field["name"], field["type"]) for field in variable.get("fields") or []
                       if field_kind(field["type"]) is None]
                if odd:
                    raise unexplained(variable["name"], odd, "draw the record")


def fields_named(src):
    """The record's fields by name, in their order: what the debugger recipes' bytes hold."""
    names = [f"`{name}`" for name in lesson_record(src)]
    return ", ".join(names[:-1]) + " and " + names[-1]


def recipe_bytes(src):
    """How many bytes the debugger recipes read: the record up to the end of its last field
    (the padding after it holds no value to show). The recipes, and the prose that quotes them,
    are not generated: a count of bytes read there (x/Nxb, memory read ... -cN) that is another
    is refused, with its line."""
    lesson_record(src)
    count = count_of("fields_end", src.fact("fields_end"))
    # The document without its generated blocks, which the update rewrites itself.
    text = re.sub(r"<!-- gen [^>]*-->.*?<!-- /gen -->", lambda m: "\n" * m.group(0).count("\n"),
                  src.text(src.document), flags=re.S)
    wrong = []
    for number, line in enumerate(text.split("\n"), 1):
        for found in re.finditer(r"\bx/(\d+)xb\b|memory read [^'`\n]*-c(\d+)\b", line):
            said = found.group(1) or found.group(2)
            if int(said) != count:
                wrong.append(f"line {number}: {found.group(0)}")
    if wrong:
        raise Fault(f"cannot restate the debugger recipes of {src.document}: the record's fields "
                    f"end at byte {count}, but these read another count (a recipe is a command, "
                    f"not a generated block; write {count} there): {'; '.join(wrong)}")
    return str(count)


def check_record_sources(src):
    """The sources' own words about name's size, shown in the excerpts, and the C version of
    the record, which must be the same record."""
    size = count_of("name_size", src.fact("name_size"))
    wrong = []
    for path in ["src/person.h", "examples/c/person.h"]:
        for said in re.findall(r"at most (\d+) characters", src.text(path)):
            if int(said) != size - 1:
                wrong.append(f"{path} says \"at most {said} characters\" (name holds "
                             f"{size - 1} and its terminator)")
    for path in ["src/person.cpp", "examples/c/person.c"] + sorted(
            os.path.relpath(found, src.root).replace(os.sep, "/")
            for found in glob.glob(os.path.join(src.root, "examples", "*", "main.cpp"))):
        for said in re.findall(r"fits the (\d+)-byte field", src.text(path)):
            if int(said) != size:
                wrong.append(f"{path} says \"fits the {said}-byte field\" (name has {size})")

    def members(path):
        body = re.search(r"struct person \{\n(.*?)\n\};", src.text(path), re.S)
        if not body:
            raise Fault(f"{path} has no struct person")
        return [re.sub(r"\s*//.*$", "", line).strip().replace("std::", "")
                for line in body.group(1).split("\n") if line.strip()]

    if members("examples/c/person.h") != members("src/person.h"):
        wrong.append("examples/c/person.h declares struct person otherwise than src/person.h")
    if wrong:
        raise Fault("cannot restate name's size: " + "; ".join(wrong))


def record_layout(src):
    """The record's fields as (name, offset, size), and its padding offsets."""
    lesson_record(src)
    size = count_of("size", src.fact("size"))
    fields = [(name, count_of(f"{name}_offset", src.fact(f"{name}_offset")),
               count_of(f"{name}_size", src.fact(f"{name}_size")))
              for name in src.fact("fields").split()]
    return size, sorted(fields, key=lambda field: field[1]), offsets_of("padding", src)


def gen_bytes(args, old, src):
    """bytes little|big: the record's bytes before and after the call, with their offsets, the
    fields they belong to and the characters of the name; ?? where no field holds a byte."""
    (order,) = args
    if order not in ("little", "big"):
        raise Fault("needs little or big")
    size, fields, padding = record_layout(src)
    groups = sorted([(name, at) for name, at, _ in fields]
                    + [("padding", at) for at in padding if at - 1 not in padding])
    starts = {at for _, at in groups}

    def row(label, cells):
        text = ""
        for offset, cell in enumerate(cells):
            if offset:
                text += "  " if offset in starts else " "
            text += f"{cell:2}"
        return f"{label:18}{text}".rstrip()

    def record(when):
        cells = ["??"] * size
        chars = [""] * size
        for name, at, _ in fields:
            ended = field_kind(src.fact(f"{name}_type")) != "text"
            for i, cell in enumerate(cells_of(src.fact(f"{name}_{when}_{order}_endian"))):
                cells[at + i] = cell
                if not ended:
                    value = int(cell, 16)
                    chars[at + i] = "\\0" if value == 0 else chr(value)
                    ended = value == 0
        return cells, chars

    def column_of(offset):
        """Where the cell of a byte begins in a row."""
        return len(row("x", ["xx"] * (offset + 1))) - 2

    offsets = row("offset", [str(o) for o in range(size)])
    # A label may be wider than its cells: it runs on over the next group's cells where no
    # label begins there, and takes a row of its own below where one does.
    sys.path.insert(0, HERE)
    import draw_trace  # pylint: disable=import-outside-toplevel

    labels = draw_trace.label_rows([(0, "field")] + [(column_of(at), name) for name, at in groups])
    made = ["```", offsets] + labels
    for when in ("before", "after"):
        cells, chars = record(when)
        made.append(row(f"{when} the call", cells))
        made.append(row("", chars))
    return made + ["```"]


# What a fact is checked against before it is written, by key.
FACT_CHECKS = {"name_size": check_record_sources}
# The facts of the record's layout (sizes, offsets, padding, the exercise's variants, what the
# recipes read): none is written for a record that the lesson does not explain, so that an
# update that refuses leaves no sentence half restated.
LAYOUT_KEY = re.compile(r"size|offset|alignment|padding|fields|initial|name_first|recipe|"
                        r"examine|count")


def gen_fact(args, old, src):
    """fact KEY [code|words|bytes]: a value that the facts program measures, as it is, as a code
    span, as a word ("five") or as a count of bytes ("one byte", "five bytes"); the keys are
    those of tools/record_facts.cpp, and a few made from them (FACTS_MADE). An empty value, a
    negative count and a number without a word are refused, naming the fact."""
    key, style = args[0], args[1] if len(args) > 1 else ""
    if len(args) > 2:
        raise Fault("takes a key and at most one style")
    if LAYOUT_KEY.search(key):
        lesson_record(src)
    value = FACTS_MADE[key](src) if key in FACTS_MADE else src.fact(key)
    if key in FACT_CHECKS:
        FACT_CHECKS[key](src)
    if value.strip() == "":
        raise Fault(f"the fact {key} is empty here: the sentence would lose its value")
    if style == "code":
        value = f"`{value}`"
    elif style == "words":
        value = word_of(key, value)
    elif style == "bytes":
        value = bytes_of(key, value)
    elif style:
        raise Fault(f"style {style!r} is none of code, words and bytes")
    return [value]


def name_before_fill(src):
    """What fills name behind its starting text, after the text's closing quote: the terminator
    and the zeros behind it, or, where the text fills the field, the terminator alone."""
    zeros = count_of("zeros_behind_name_before", FACTS_MADE["zeros_behind_name_before"](src))
    if zeros == 0:
        return (f" and its terminator, which fill all {src.fact('name_size')} bytes of the "
                "field")
    return (f", its terminator and {bytes_of('zeros_behind_name_before', str(zeros))} of zeros "
            f"behind it: initialising a record with `{starting_record(src)}` fills every "
            "character behind the text with zero")


def name_after_rest(src):
    """What strcpy leaves of name behind the update's text and terminator: the bytes that keep
    what they held, or none where the update fills the field."""
    written = int(FACTS_MADE["name_after_bytes"](src))
    left = count_of("name_size", src.fact("name_size")) - written
    if left <= 0:
        return f", {written} bytes, the whole field"
    kept = "the last byte keeps whatever it held" if left == 1 else (
        f"the last {word_of('name_size', str(left))} bytes keep whatever they held")
    return f", {written} bytes, and stops: {kept}"


def starting_record(src):
    match = re.search(r"person boy = (\{.*\});", src.text("src/main.cpp"))
    if not match:
        raise Fault("src/main.cpp has no line person boy = {...};")
    return match.group(1)


def hex_sum(value):
    """A number written as its two hexadecimal digits' sum: 20 is "1 × 16 + 4"."""
    number = int(value)
    if not 0 <= number <= 255:
        raise Fault(f"{number} is not one byte's value, 0 to 255")
    return f"{number // 16} × 16 + {number % 16}"


def first_letters(src):
    name = cells_of(src.fact("name_before"))
    pairs = [f"`{cell}` is `{chr(int(cell, 16))}`" for cell in name[:2] if int(cell, 16)]
    return ", ".join(pairs)


def initial_fields_sum(src):
    """The fields' sizes with the char added after name, and their sum: "4 + 10 + 1 = 15",
    "4 + 10 + 1 + 4 = 19"."""
    fields = list(lesson_record(src))
    fields.insert(fields.index("name") + 1, None)
    sizes = [src.fact(f"{name}_size") if name else "1" for name in fields]
    return f"{' + '.join(sizes)} = {src.fact('fields_size_with_initial')}"


def name_first_next(src):
    """What follows name when it is moved first: the padding, if any, and the next field."""
    lesson_record(src)
    following = [name for name in src.fact("fields").split() if name != "name"][0]
    at = src.fact(f"{following}_offset_name_first")
    padding = [o for o in offsets_of("padding_name_first", src) if o < int(at)]
    if not padding:
        return f"then `{following}` follows at offset `{at}`"
    verb = "puts" if len(padding) == 1 else "put"
    return (f"then {bytes_of('padding_name_first', str(len(padding)))} of padding {verb} "
            f"`{following}` at offset `{at}`")


def size_name_first_answer(src):
    """Exercise 6's answer (b), "as well" where it is (a)'s too."""
    lesson_record(src)
    size = src.fact("size_name_first")
    return f"`{size}` as well" if size == src.fact("size_with_initial") else f"`{size}`"


def readme_exercises(src):
    """The README's exercises, (number, line) each: the items of the numbered list at the margin
    of its section "## Exercises", which ends at the next heading of level 1 or 2 (the items
    that tools/worksheet.py puts on the sheet)."""
    exercises, inside, in_fence = [], False, False
    for number, line in enumerate(src.lines("README.md"), 1):
        if line.lstrip().startswith("```"):
            in_fence = not in_fence
        if in_fence:
            continue
        if re.match(r"#{1,2} ", line):
            inside = line.strip() == "## Exercises"
            continue
        item = re.match(r"(\d+)\. ", line)
        if inside and item:
            exercises.append((int(item.group(1)), number))
    if not exercises:
        raise Gone("README.md has no numbered exercise in a section \"## Exercises\"")
    return exercises


FACTS_MADE = {
    "exercises": lambda src: str(len(readme_exercises(src))),
    "starting_record": starting_record,
    "no_before_hex": lambda src: f"{int(src.fact('no_before')):02x}",
    "no_after_hex": lambda src: f"{int(src.fact('no_after')):02x}",
    "no_before_hex_sum": lambda src: hex_sum(src.fact("no_before")),
    "name_before_letters": first_letters,
    "zeros_behind_name_before": lambda src: str(count_of(
        "zeros_behind_name_before", str(int(src.fact("name_size")) - 1
                                        - len(src.fact("name_before_text"))))),
    "name_after_bytes": lambda src: str(len(src.fact("name_after_text")) + 1),
    "name_before_fill": name_before_fill,
    "name_after_rest": name_after_rest,
    "nine_letter_name_after_chars": lambda src: " ".join(
        "\\0" if cell == "00" else chr(int(cell, 16))
        for cell in cells_of(src.fact("nine_letter_name_after"))),
    "padding_bytes": padding_bytes,
    "size_sentence": size_sentence,
    "recipe_bytes": recipe_bytes,
    "fields_named": fields_named,
    "gdb_examine": lambda src: f"x/{recipe_bytes(src)}xb",
    "lldb_count": lambda src: f"-c{recipe_bytes(src)}",
    "name_last_offset": lambda src: str(count_of("name_last_offset", str(
        int(src.fact("name_offset_name_first")) + int(src.fact("name_size")) - 1))),
    "initial_fields_sum": initial_fields_sum,
    "initial_padding": lambda src: str(len(offsets_of("padding_with_initial", src))),
    "name_first_next": name_first_next,
    "size_name_first_answer": size_name_first_answer,
}


def gen_fact_keys(args, old, src):
    """fact-keys: every key that `fact KEY` can state: those that tools/record_facts.cpp measures,
    then those made from them here (FACTS_MADE). Keys only: the values are the target's, and a
    cross build measures another byte order."""
    if args:
        raise Fault("takes no arguments")
    if src.facts is None:
        raise Missing("no facts program was given")
    rows = ["| key | from |", "|---|---|"]
    rows += [f"| `{key}` | measured |" for key in src.facts]
    rows += [f"| `{key}` | made |" for key in FACTS_MADE]
    return rows


# The timings that TEACHING.md gives: a careful first reading of technical text, code counted
# as words, and the time a student spends on a step of a page (reading its line, finding what
# changed in the frames).
READING_WORDS_A_MINUTE = 80
STEP_SECONDS = (20, 40)


def section_words(text, heading):
    """The words under a heading of a Markdown text, up to the next heading (of any level):
    prose, tables and code alike, without comments; marks such as | and --- are no words."""
    lines, found, words, fence = text.split("\n"), False, 0, False
    for line in lines:
        if line.lstrip().startswith("```"):
            fence = not fence
        elif not fence and re.match(r"#{1,6} ", line):
            if found:
                break
            found = line.lstrip("#").strip() == heading
            continue
        if found:
            words += len([word for word in re.sub(r"<!--.*?-->", " ", line).split()
                          if re.search(r"\w", word)])
    if not found:
        raise Gone(f"README.md has no heading {heading!r}")
    return words


def gen_reading(args, old, src):
    """reading HEADING... (inline): how long the README's sections under those headings take
    to read, each without its subsections (name those too), at READING_WORDS_A_MINUTE, rounded
    up to five minutes: "20 minutes"; without headings, that pace: "80 words a minute"."""
    if not args:
        return [f"{READING_WORDS_A_MINUTE} words a minute"]
    text = re.sub(r"<!--.*?-->", " ", src.text("README.md"), flags=re.S)
    words = sum(section_words(text, heading) for heading in args)
    minutes = max(5, -(-words // (READING_WORDS_A_MINUTE * 5)) * 5)
    return [f"{minutes} minutes"]


def gen_stepping(args, old, src):
    """stepping PROGRAM... (inline): how long stepping through those programs' pages takes, at
    STEP_SECONDS a step, to the nearest five minutes: "10 to 20 minutes for 31 steps at 20 to
    40 seconds a step"."""
    if not args:
        raise Fault("takes the programs whose pages are stepped through")
    steps = sum(src.trace(program)["steps_on_its_page"] for program in args)
    low, high = (max(5, round(steps * seconds / 300) * 5) for seconds in STEP_SECONDS)
    return [f"{low} to {high} minutes for {steps} steps at {STEP_SECONDS[0]} to "
            f"{STEP_SECONDS[1]} seconds a step"]


def gen_line(args, old, src):
    """line FILE STATEMENT (inline): the number of the line of FILE that holds STATEMENT."""
    path, statement = args
    return [str(src.line_of(path, statement))]


def gen_code_line(args, old, src):
    """code FILE STATEMENT (inline): the line of FILE that holds STATEMENT, as a code span,
    without its indent and trailing comment (a // within a string is no comment)."""
    path, statement = args
    from steptrace.words import without_comment  # pylint: disable=import-outside-toplevel

    line = src.lines(path)[src.line_of(path, statement) - 1]
    return ["`" + without_comment(line) + "`"]


def gen_quote(args, old, src):
    """quote FILE TEXT (inline): TEXT as a code span, where the file holds it on one line."""
    path, text = args
    src.line_of(path, text)
    return [f"`{text}`"]


def gen_cmake_default(args, old, src):
    """cmake-default FILE VARIABLE (inline): the default that FILE's set(VARIABLE "..." CACHE)
    gives, as a code span."""
    path, variable = args
    match = re.search(r'set\(' + re.escape(variable) + r'\s+"([^"]*)"', src.text(path))
    if not match:
        raise Fault(f"{path} sets no default for {variable}")
    return [f"`{match.group(1)}`"]


def gen_picture(args, old, src):
    """picture PROGRAM FILE STATEMENT: the memory picture of a real run, stopped at the line of
    FILE that holds STATEMENT, drawn from the program's trace."""
    program, path, statement = args
    sys.path.insert(0, HERE)
    import draw_trace  # pylint: disable=import-outside-toplevel

    trace = src.trace(program)
    traced_record(trace)
    return ["```"] + draw_trace.draw_picture(trace, path, src.line_of(path, statement)).split(
        "\n") + ["```"]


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
    match = re.search(r"<!-- gen version " + debugger + r" -->(\d+)<!-- /gen -->",
                      src.text(document))
    return match.group(1) if match else None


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


GENERATORS = {
    "excerpt": gen_excerpt,
    "output": gen_output,
    "compare": gen_compare,
    "differs": gen_differs,
    "output-after": gen_output_after,
    "bytes": gen_bytes,
    "fact": gen_fact,
    "fact-keys": gen_fact_keys,
    "reading": gen_reading,
    "stepping": gen_stepping,
    "line": gen_line,
    "code": gen_code_line,
    "quote": gen_quote,
    "cmake-default": gen_cmake_default,
    "picture": gen_picture,
    "transcript": gen_transcript,
    "version": gen_version,
}
INLINE_ONLY = {"differs", "output-after", "fact", "reading", "stepping", "line", "code", "quote",
               "cmake-default", "version"}
# What a check leaves aside in a transcript: addresses, process numbers.
UNSTABLE = re.compile(r"0x[0-9a-f]{4,}|(?<=[Pp]rocess )\d+")


# Reading the documents. They are read as GitHub renders them, by markdown-it-py's CommonMark
# parser (the rules GitHub's parser follows) with tables and raw HTML: what is code (code spans,
# fenced and indented code blocks), what is an HTML comment, where links point and which anchors
# the headings get. A marker is an HTML comment; one shown inside code is an example, never read.
# The parser locates; the blocks are cut from and written back into the raw text, by line and
# column, so that an update changes nothing else.

MISSING_PARSER = "markdown-it-py was not found (Debian: apt-get install python3-markdown-it)"
MISSING_ANCHORS = "mdit-py-plugins was not found (Debian: apt-get install python3-mdit-py-plugins)"
# The kinds that the facts program alone makes. Where markdown-it-py is missing (the hosted
# Windows and macOS jobs have only Python's standard library), `check --only fact,bytes` still
# measures the record on the target: its markers are read line by line (read_blocks_by_lines).
FACT_KINDS = {"fact", "bytes"}
COMMENT = re.compile(r"<!--.*?-->", re.S)
OTHER_MARKER = re.compile(r"<!-- *([A-Za-z-]+) *:")


@functools.lru_cache(maxsize=None)
def load_parser():
    """The parser as GitHub reads the documents (and its headings' anchors as GitHub makes them:
    lowercase, punctuation dropped, spaces to "-", a repeated one suffixed -1, -2), or the reason
    there is none. The calls are those of markdown-it-py 2.1 (Debian 12) and 3.0 (Debian 13)."""
    try:
        from markdown_it import MarkdownIt  # pylint: disable=import-outside-toplevel
    except ImportError:
        return None, MISSING_PARSER
    try:
        # pylint: disable-next=import-outside-toplevel
        from mdit_py_plugins.anchors import anchors_plugin
    except ImportError:
        return None, MISSING_ANCHORS
    markdown = MarkdownIt("commonmark", {"html": True}).enable("table")
    markdown.use(anchors_plugin, min_level=1, max_level=6)
    return markdown, None


class Block:
    def __init__(self, document, number, kind, args, content, inline, indent="", span=None):
        self.document = document
        self.span = span  # an inline block's place in its line: (start, end)
        self.number = number  # the marker's line, from 1
        self.kind = kind
        self.args = args
        self.content = content  # lines
        self.inline = inline
        self.indent = indent

    def name(self):
        return f"{self.document}:{self.number}: the block \"gen {self.kind} {' '.join(self.args)}\""


class Comment:
    """An HTML comment of a document, in prose or in an HTML block: where it stands."""

    def __init__(self, reading, start, end):
        self.start, self.end = start, end
        self.text = reading.text[start:end]
        self.line = bisect.bisect_right(reading.starts, start) - 1  # from 0
        self.column = start - reading.starts[self.line]
        # Whether it stands alone on its line.
        self.alone = reading.lines[self.line].strip() == self.text


class Reading:
    """A document as it renders: its raw lines, and from the parser's tokens its comments (in
    the order they stand), the text of its code spans and code blocks, the targets of its links
    and images, and its headings' anchors."""

    def __init__(self, text, markdown):
        self.text = text
        self.lines = text.split("\n")
        self.starts = [0]
        for line in self.lines[:-1]:
            self.starts.append(self.starts[-1] + len(line) + 1)
        self.comments, self.code, self.links, self.anchors = [], [], [], []
        # Inline pieces carry no column: each is found in the raw text from where the one before
        # it ended, so that a comment shown in an earlier code span is passed over.
        cursor = 0
        for token in markdown.parse(text):
            if token.map:
                cursor = max(cursor, self.offset(token.map[0]))
            if token.type in ("fence", "code_block"):
                self.code.append(token.content)
            elif token.type == "html_block" and token.map:
                end = self.offset(token.map[1])
                self.comments += [Comment(self, match.start(), match.end())
                                  for match in COMMENT.finditer(text, cursor, end)]
                cursor = end
            elif token.type == "heading_open" and token.attrGet("id"):
                self.anchors.append(token.attrGet("id"))
            elif token.type == "inline":
                cursor = self._read_inline(token.children or [], cursor)

    def offset(self, line):
        return self.starts[line] if line < len(self.starts) else len(self.text)

    def _read_inline(self, children, cursor):
        for child in children:
            if child.type == "html_inline":
                start = self.text.find(child.content, cursor)
                if start < 0:
                    continue
                cursor = start + len(child.content)
                if child.content.startswith("<!--"):
                    self.comments.append(Comment(self, start, cursor))
            elif child.type == "code_inline":
                self.code.append(child.content)
                fence = re.escape(child.markup)
                opening = re.compile(r"(?<![`\\])" + fence + "(?!`)").search(self.text, cursor)
                closing = opening and re.compile(r"(?<!`)" + fence + "(?!`)").search(
                    self.text, opening.end())
                if closing:
                    cursor = closing.end()
            elif child.type == "link_open":
                self.links.append(child.attrGet("href"))
            elif child.type == "image":
                self.links.append(child.attrGet("src"))
        return cursor


def parse_marker(document, number, text):
    try:
        words = shlex.split(text)
    except ValueError as error:
        raise Fault(f"{document}:{number}: the marker \"{text}\" does not parse: {error}")
    if not words or words[0] not in GENERATORS:
        raise Fault(f"{document}:{number}: \"gen {text}\" names no kind of block "
                    f"({', '.join(sorted(GENERATORS))})")
    return words[0], words[1:]


def end_on_its_line(comments, index):
    """The index of the first end marker after comments[index] on the same line, or None."""
    for later in range(index + 1, len(comments)):
        if comments[later].line != comments[index].line:
            return None
        if comments[later].text == END:
            return later
    return None


def read_blocks(document, reading):
    """The document's generated blocks, each with where it stands, from its comments."""
    lines, comments = reading.lines, reading.comments
    blocks = []
    index = 0
    while index < len(comments):
        comment = comments[index]
        number = comment.line + 1
        index += 1
        begin = BEGIN.fullmatch(comment.text)
        if not begin:
            word = OTHER_MARKER.match(comment.text)
            if "\n" in comment.text and (re.match(r"<!--\s*/?gen\b", comment.text) or word):
                one_line = " ".join(comment.text.split())
                raise Fault(f"{document}:{number}: the marker \"{one_line}\" breaks over "
                            f"{comment.text.count(chr(10)) + 1} lines; a marker stays on one "
                            "line (re-wrapping a paragraph breaks it): join it again")
            if comment.text == END:
                raise Fault(f"{document}:{number}: an end marker without its block (its "
                            "marker taken out, or broken over two lines?)")
            if word and word.group(1) not in OTHER_MARKERS:
                raise Fault(f"{document}:{number}: \"{comment.text}\" looks like a marker, but "
                            "no check reads it")
            continue
        kind, args = parse_marker(document, number, begin.group(1))
        if comment.alone:
            if kind in INLINE_ONLY:
                raise Fault(f"{document}:{number}: \"gen {kind}\" stands within a line")
            while index < len(comments) and not (comments[index].alone
                                                 and comments[index].text == END):
                if BEGIN.fullmatch(comments[index].text) and end_on_its_line(comments,
                                                                             index) is None:
                    raise Fault(f"{document}:{comments[index].line + 1}: a block begins inside "
                                f"the block of line {number}")
                index += 1
            if index == len(comments):
                raise Fault(f"{document}:{number}: the block has no end marker {END}")
            end = comments[index].line
            index += 1
            line = lines[comment.line]
            indent = line[:len(line) - len(line.lstrip())]
            content = [body[len(indent):] if body.startswith(indent) else body
                       for body in lines[comment.line + 1:end]]
            blocks.append(Block(document, number, kind, args, content, False, indent))
            continue
        # Within a line: the value runs to the next end marker of the same line.
        close = end_on_its_line(comments, index - 1)
        if close is None:
            raise Fault(f"{document}:{number}: \"<!-- gen {begin.group(1)} -->\" has no {END} on "
                        "its line")
        start, stop = comment.column + len(comment.text), comments[close].column
        blocks.append(Block(document, number, kind, args, [lines[comment.line][start:stop]], True,
                            span=(start, stop)))
        index = close + 1
    return blocks


def read_blocks_by_lines(document, text):
    """The blocks of the facts program's kinds, read line by line without a Markdown parser: a
    fenced block that no marker makes is an example, and so is a marker in a code span."""
    lines = text.split("\n")
    blocks = []
    number = 0
    in_fence = False
    while number < len(lines):
        line = lines[number]
        stripped = line.strip()
        if stripped.startswith("```"):
            in_fence = not in_fence
        if in_fence or stripped.startswith("```"):
            number += 1
            continue
        whole = BEGIN.fullmatch(stripped)
        if whole:
            kind, args = parse_marker(document, number + 1, whole.group(1))
            indent = line[:len(line) - len(line.lstrip())]
            end = number + 1
            while end < len(lines) and lines[end].strip() != END:
                end += 1
            if end == len(lines):
                raise Fault(f"{document}:{number + 1}: the block has no end marker {END}")
            content = [body[len(indent):] if body.startswith(indent) else body
                       for body in lines[number + 1:end]]
            blocks.append(Block(document, number + 1, kind, args, content, False, indent))
            number = end + 1
            continue
        position = 0
        for match in BEGIN.finditer(line):
            if match.start() < position or line.count("`", 0, match.start()) % 2:
                continue
            close = line.find(END, match.end())
            if close < 0:
                raise Fault(f"{document}:{number + 1}: \"<!-- gen {match.group(1)} -->\" has no "
                            f"{END} on its line")
            kind, args = parse_marker(document, number + 1, match.group(1))
            blocks.append(Block(document, number + 1, kind, args, [line[match.end():close]],
                                True, span=(match.end(), close)))
            position = close + len(END)
        number += 1
    return [block for block in blocks if block.kind in FACT_KINDS]


def generate(block, src):
    try:
        return GENERATORS[block.kind](block.args, block.content, src)
    except ValueError as error:  # a marker with too many or too few words, a value unread
        raise Fault(f"{block.name()} cannot be made: {error}") from None
    except Gone as error:
        raise Fault(f"{block.name()} {error}: remove the marker with its block, or change the "
                    "marker to name what is there") from None
    except Fault as error:
        raise Fault(f"{block.name()} {error}") from None


def first_difference(expected, found):
    for index, (a, b) in enumerate(zip(expected, found)):
        if a != b:
            return index
    return min(len(expected), len(found))


def process(root, mode, src, only):
    """Checks or rewrites every document; returns the failures and the blocks left."""
    failures, left, counts = [], [], {}
    markdown, missing = load_parser()
    if markdown is None and not (only and {kind.split(" ")[0] for kind in only} <= FACT_KINDS):
        if mode == "update":
            raise SystemExit(missing)
        skip(missing)
    for document in DOCUMENTS:
        path = os.path.join(root, document)
        if not os.path.exists(path):
            continue
        with open(path, encoding="utf-8", newline="") as handle:
            text = handle.read().replace("\r\n", "\n")
        lines = text.split("\n")
        try:
            if markdown is None:
                reading, blocks = None, read_blocks_by_lines(document, text)
            else:
                reading = Reading(text, markdown)
                blocks = read_blocks(document, reading)
        except Fault as error:
            failures.append(str(error))
            continue
        src.mode, src.document = mode, document
        # Last first, so that a rewritten block does not move the ones before it.
        for block in reversed(blocks):
            if block.kind in src.later:
                continue
            if only and block.kind not in only and (
                    not block.args or f"{block.kind} {block.args[0]}" not in only):
                continue
            try:
                made = generate(block, src)
            except Missing as why:
                if only:
                    skip(f"{block.name()} cannot be made here: {why}")
                left.append(f"{block.name()}: {why}")
                continue
            except Fault as error:
                failures.append(str(error))
                continue
            counts[block.kind] = counts.get(block.kind, 0) + 1
            if made == block.content:
                continue
            # A transcript that differs only in its addresses is left as it stands, by an
            # update too, so that a rerun does not rewrite it.
            if block.kind == "transcript" and [UNSTABLE.sub("?", line) for line in made] == [
                    UNSTABLE.sub("?", line) for line in block.content]:
                continue
            if mode == "check":
                at = first_difference(made, block.content)
                shown = "\n".join(difflib.unified_diff(block.content, made, "found", "expected",
                                                       lineterm=""))
                line = block.number + (0 if block.inline else 1 + at)
                failures.append(f"{document}:{line}: the block \"gen {block.kind} "
                                f"{' '.join(block.args)}\" (marker at line {block.number}) is "
                                "not what its source gives:\n  expected: "
                                f"{made[at] if at < len(made) else '(nothing)'}\n  found:    "
                                f"{block.content[at] if at < len(block.content) else '(nothing)'}"
                                f"\n{shown}")
            elif block.inline:
                start, end = block.span
                row = lines[block.number - 1]
                lines[block.number - 1] = row[:start] + made[0] + row[end:]
            else:
                lines[block.number:block.number + len(block.content)] = [
                    (block.indent + made_line) if made_line else "" for made_line in made]
        if mode == "update":
            new = "\n".join(lines)
            if new != text:
                with open(path, "w", encoding="utf-8", newline="\n") as handle:
                    handle.write(new)
                print(f"rewrote {document}")
                # A later document may count this one's words.
                src._texts[document] = new
        if only is None:
            failures.extend(check_paths(document, reading, src))
            failures.extend(check_terms(document, reading))
            if document == "TEACHING.md":
                failures.extend(check_exercise_table(document, src))
            if mode == "check":
                # Against what the update has made (a transcript comes last, by another command).
                failures.extend(check_lines_against_transcript(document, blocks, src))
                failures.extend(check_compare_against_differs(document, blocks))
    return failures, left, counts


def check_exercise_table(document, src):
    """TEACHING.md's table of exercises (its first column "exercise") has a row for each of the
    README's exercises, and none for an exercise that the README does not have."""
    lines = src.lines(document)
    header = next((n for n, line in enumerate(lines)
                   if re.match(r"\| *exercise *\|", line)), None)
    if header is None:
        return [f"{document}: no table of exercises (a table whose first column is "
                "\"exercise\"), which has a row for each of the README's exercises"]
    rows = {}
    for number in range(header + 2, len(lines)):
        cells = lines[number].split("|")
        if not lines[number].startswith("|") or len(cells) < 3:
            break
        rows[cells[1].strip()] = number + 1
    try:
        exercises = readme_exercises(src)
    except Gone as error:
        return [f"{document}:{header + 1}: the table of exercises: {error}"]
    failures = [f"{document}:{header + 1}: the table of exercises has no row for exercise "
                f"{exercise} (README.md:{line}): add one, | {exercise} | what it asks | level |"
                for exercise, line in exercises if str(exercise) not in rows]
    numbers = {str(exercise) for exercise, _ in exercises}
    failures += [f"{document}:{line}: the table of exercises has a row for exercise {cell}, "
                 "which README.md does not have: take the row out"
                 for cell, line in rows.items() if cell not in numbers]
    return failures


def check_compare_against_differs(document, blocks):
    """A compare table's marked rows are the lines that the prose's differs block names: two
    makers, each of which the other must agree with."""
    failures = []
    for table in (block for block in blocks if block.kind == "compare"):
        marked = [row.split("|")[1].strip() for row in table.content[2:] if "← differs" in row]
        for said in (block for block in blocks
                     if block.kind == "differs" and block.args == table.args):
            named = " and ".join(marked)
            if said.content != [named]:
                failures.append(f"{document}:{said.number}: the block \"gen differs "
                                f"{' '.join(said.args)}\" names line {' '.join(said.content)}, "
                                f"but the compare table at line {table.number} marks "
                                f"{named or 'none'}")
    return failures


# In a gdb transcript, a stop names its place ("at .../FILE:N") and the line shows as "N  CODE".
STOP = re.compile(r" at \.\.\./(\S+):(\d+)$")
SHOWN_LINE = re.compile(r"^(\d+)\s+(\S.*)$")


def check_lines_against_transcript(document, blocks, src):
    """The line numbers that the line maker gives, and the source lines, against a real run: each
    line a gdb transcript shows is the line of its file with that number, and a "gen line"
    block of a statement that the transcript shows gives the transcript's number."""
    failures, shown = [], {}  # (file, number) -> code
    for block in blocks:
        if block.kind != "transcript" or block.args[:1] != ["gdb"]:
            continue
        place = None
        for offset, line in enumerate(block.content):
            stop = STOP.search(line)
            seen = SHOWN_LINE.match(line)
            if stop:
                place = stop.group(1)
            elif seen and place:
                number, code = int(seen.group(1)), seen.group(2).strip()
                lines = src.lines(place)
                actual = lines[number - 1].strip() if number <= len(lines) else "(no such line)"
                if actual != code:
                    failures.append(f"{document}:{block.number + 1 + offset}: the gdb transcript "
                                    f"shows line {number} of {place} as {code!r}, but it reads "
                                    f"{actual!r}")
                shown[(place, number)] = code
                place = None
    for block in blocks:
        if block.kind != "line" or len(block.args) != 2:
            continue
        path, statement = block.args
        numbers = [number for (file, number), code in shown.items()
                   if file == path and statement in code]
        if numbers and block.content != [str(numbers[0])]:
            failures.append(f"{document}:{block.number}: the block \"gen line {path} "
                            f"{statement}\" says {' '.join(block.content)}, but the gdb "
                            f"transcript shows that statement at line {numbers[0]}")
    return failures


# Terms: each is explained where a marker "<!-- term: NAME -->" stands, and may not be used
# before it, in prose, pictures or excerpts. What counts as a use of each:
TERMS = {
    "address": r"\baddress(es)?\b",
    "pointer": r"\bpointers?\b",
    "array": r"\barrays?\b",
    "null pointer": r"\bnull\b|\bnullptr\b",
    "frame": r"\bframes?\b",
    "stack": r"\bstack\b",
    "buffer": r"\bbuffers?\b",
    "hexadecimal": r"\bhex(adecimal)?\b",
    "padding": r"\bpadding\b",
    "offset": r"\boffsets?\b",
    "alignment": r"\balign(ed|ment)?\b",
    "const": r"\bconst\b",
    "Debug": r"\bDebug\b",
    "gdb": r"\bgdb\b",
    "preset": r"\bpresets?\b",
    "undefined behaviour": r"\bundefined behaviou?r\b",
    "standard output": r"\bstandard (output|error)\b",
    "exit status": r"\bexit status\b",
    "pipe": r"\bpipes?\b",
    "ASCII": r"\bASCII\b",
    "sizeof": r"\bsizeof\b",
}
TERM_MARKER = re.compile(r"<!-- term: ([^>]*?) -->")


def check_terms(document, reading):
    """Where a document marks terms, each is used nowhere before its marker (the document's
    title and the comments aside; a use in code counts)."""
    marked = {}
    for comment in reading.comments:
        match = TERM_MARKER.fullmatch(comment.text)
        if not match:
            continue
        term = match.group(1)
        if term not in TERMS:
            return [f"{document}:{comment.line + 1}: \"<!-- term: {term} -->\" names no term "
                    f"({', '.join(sorted(TERMS))})"]
        if term in marked:
            return [f"{document}:{comment.line + 1}: the term {term} is marked twice"]
        marked[term] = comment
    if not marked:
        return []
    failures = [f"{document}: no marker explains the term {term}" for term in TERMS
                if term not in marked]
    for term, at in marked.items():
        pattern = re.compile(TERMS[term])
        # The text before the marker with its comments left out, their line breaks kept.
        shown, position = [], 0
        for comment in reading.comments:
            if comment.start >= at.start:
                break
            shown += [reading.text[position:comment.start], "\n" * comment.text.count("\n")]
            position = comment.end
        shown.append(reading.text[position:at.start])
        for number, line in enumerate("".join(shown).split("\n")[1:], 2):
            found = pattern.search(line)
            if found:
                failures.append(f"{document}:{number}: uses \"{found.group(0)}\" before the "
                                f"term {term} is explained, at line {at.line + 1}")
                break
    return failures


# Paths that the documents name, in code, commands and links.

TRACKED_TOPS = ("src/", "examples/", "tests/", "tools/", "docs/", "cmake/", ".ci/", ".github/")


def headings_of(text):
    """GitHub's anchors for a document's headings."""
    return set(Reading(text, load_parser()[0]).anchors)


def build_trees(src):
    presets = json.loads(src.text("CMakePresets.json"))
    trees = {"build"} | {"build-" + preset["name"] for preset in presets["configurePresets"]}
    for document in DOCUMENTS:
        if os.path.exists(os.path.join(src.root, document)):
            trees |= set(re.findall(r"-B (build[\w-]*)", src.text(document)))
    return trees


def check_paths(document, reading, src):
    """The paths in the document's code (code spans, code blocks) and its links."""
    failures = []
    trees = build_trees(src)
    words = []
    for chunk in reading.code:
        words.extend(re.split(r"[\s\"'(),;|&<>=]+", chunk))
    checked = 0
    for word in words:
        word = word.rstrip(".:,")
        if word.startswith("./"):
            word = word[2:]
        tree = re.match(r"(build[\w-]*)(?:$|[/\\](.*))", word)
        if tree and not word.endswith("-") and (tree.group(2) is not None or "-" in word):
            checked += 1
            name, rest = tree.group(1), tree.group(2)
            if name not in trees:
                failures.append(f"{document}: names {word}, but {name} is neither build/ nor a "
                                "preset's tree nor one that the documents' commands make")
                continue
            if rest:
                program = re.sub(r"\.exe$", "", rest)
                if program not in src.programs:
                    failures.append(f"{document}: names {word}, but {rest} is not a program "
                                    "that the build makes at the top of its tree "
                                    f"({', '.join(src.programs)})")
                elif src.program_dir and not os.path.exists(
                        os.path.join(src.program_dir, program + src.suffix)):
                    failures.append(f"{document}: names {word}, but this build has no "
                                    f"{program + src.suffix} in {src.program_dir}")
            continue
        if word.startswith(TRACKED_TOPS) and not word.endswith("/"):
            checked += 1
            clean = re.sub(r":\d+$", "", word)
            if not glob.glob(os.path.join(src.root, clean)):
                failures.append(f"{document}: names {word}, which does not exist")
    for target in reading.links:
        target = urllib.parse.unquote(target)
        if re.match(r"[a-z]+:", target):
            continue
        checked += 1
        file_part, _, anchor = target.partition("#")
        linked = file_part or document
        full = os.path.join(src.root, os.path.dirname(document), linked)
        if not os.path.exists(full):
            failures.append(f"{document}: links to {target}, which does not exist")
        elif anchor and linked.endswith(".md"):
            if anchor not in headings_of(src.text(linked)):
                failures.append(f"{document}: links to {target}, but {linked} has no heading "
                                f"with the anchor #{anchor}")
    src.checked_paths[document] = checked
    return failures


# The trace fixture: a real run under gdb.


def trace(args):
    """A trace of a run of one of the lesson's programs, stopped in the functions named, made by
    steptrace and written as the pictures and pages read it (lesson_trace)."""
    if not args.gdb or args.gdb.endswith("-NOTFOUND"):
        skip("gdb was not found (Debian: apt-get install gdb)")
    probe = subprocess.run([args.gdb, "-nx", "-batch", "-ex", "python print('gdb has Python')"],
                           capture_output=True, text=True, check=False)
    if "gdb has Python" not in probe.stdout + probe.stderr:
        skip(f"{args.gdb} has no Python:\n{probe.stdout}{probe.stderr}")
    if os.path.exists(args.output):
        os.remove(args.output)
    os.makedirs(os.path.dirname(os.path.abspath(args.output)), exist_ok=True)
    from steptrace import trace as steptrace  # pylint: disable=import-outside-toplevel
    try:
        traced = steptrace.trace(args.program, [], directory=args.root,
                                 name=os.path.basename(args.program),
                                 functions=args.functions.split(","),
                                 environment=dict(os.environ, STEPTRACE_GDB=args.gdb))
    except steptrace.TraceError as error:
        if re.search(r"Operation not permitted|Could not trace the inferior process", str(error)):
            skip(f"gdb cannot start a program here (no ptrace):\n{error}")
        raise SystemExit(f"tracing {args.program} failed:\n{error}") from error
    with open(args.output, "w", encoding="utf-8") as out:
        json.dump(lesson_trace(traced), out, indent=1)
        out.write("\n")
    if args.steptrace_output:
        # steptrace's own trace, which the step-through pages are drawn from.
        with open(args.steptrace_output, "w", encoding="utf-8") as out:
            json.dump(traced, out, indent=1, ensure_ascii=False)
            out.write("\n")
    print(f"traced {args.program} into {args.output}")


def lesson_trace(traced):
    """A steptrace trace as the lesson's pictures and pages read it: addresses and bytes as
    numbers; a record's bytes each marked known where the program set it and a field holds it
    (padding is never known); a field's value as a number or its text; a pointer's value, and
    what it points at where that is a variable of a frame."""
    steps = []
    for step in traced["steps"]:
        frames = [{"function": frame["function"], "file": frame["file"], "line": frame["line"],
                   "variables": [lesson_variable(v) for v in frame["variables"]]}
                  for frame in step["frames"]]
        steps.append({"file": step["file"], "line": step["line"], "frames": frames,
                      "output": step["output"]})
    from steptrace import page  # pylint: disable=import-outside-toplevel

    return {"program": traced["program"], "sources": traced["sources"], "steps": steps,
            "final_output": traced["output"],
            "steps_on_its_page": len(page.view(traced)["steps"])}


def lesson_variable(shown):
    known = shown["set"]
    variable = {"name": shown["name"], "kind": shown["kind"], "type": shown["type"],
                "address": int(shown["address"], 16), "size": shown["size"], "known": known}
    if "fields" in shown:
        fields = [{"name": field["name"], "type": field["type"], "text": "text" in field,
                   "offset": field["offset"], "size": field["size"],
                   "value": (field["text"] if "text" in field else int(field["value"]))
                   if known else None}
                  for field in shown["fields"]]
        held = {offset for field in fields
                for offset in range(field["offset"], field["offset"] + field["size"])}
        variable["fields"] = fields
        variable["bytes"] = [{"value": int(byte, 16), "known": known and offset in held}
                             for offset, byte in enumerate(shown["bytes"])]
    elif "pointer" in shown:
        variable["pointer"] = int(shown["pointer"], 16) if known else None
        target = shown.get("points_at") or {}
        if variable["pointer"]:
            variable["points_at"] = ({key: target[key] for key in ("frame", "variable", "offset")}
                                     if target.get("kind") == "variable" else None)
    else:
        variable["value"] = shown.get("value") if known else None
    return variable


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
        command = args.command or [sys.executable, os.path.abspath(__file__), "--root", "@ROOT@",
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
    parser.add_argument("--root", default=os.path.dirname(HERE))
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
        raise SystemExit("\n\n".join(failures))


if __name__ == "__main__":
    main()
