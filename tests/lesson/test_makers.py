"""Unit tests of the makers of tools/lesson (the functions that make each kind of generated
block) and of its pictures, on tiny inputs against output written down by hand.
tools/lesson check makes every block again with the same code that wrote it, so a slip in
a maker passes that check; here it cannot. The inputs are made in a temporary folder, not read
from the project, so that a change to the program does not touch them.

  python3 -m pytest -q -p no:cacheprovider tests/lesson/test_makers.py   (ctest: lesson.makers)
"""


import pytest

import lesson.blocks
import lesson.pictures
import lesson.sources
import lesson.transcripts

FILES = {
    "f.cpp": """#include "f.h"

int add(int a, int b);

int add(int a, int b)
{
    return a + b;  // the sum
}

void greet(const char* who) {
    std::printf("see http://x/%s\\n", who);  // a link
}
""",
    "f.h": """#pragma once

struct pair {
    int first;
    int second;
};

int sum(pair p);
""",
    "examples/c/m.c": """#include <stdio.h>

int main(void)
{
    puts("hi");
    return 0;
}
""",
    "a.txt": "start\nno=20\nend\n",
    "b.txt": "start\nno=10\nend\n",
    "c.txt": "x=1\nsame\nx=2\n",
    "d.txt": "x=9\nsame\nx=8\n",
    "short.txt": "start\nend\n",
}


@pytest.fixture(name="src")
def fixture_src(tmp_path):
    for path, text in FILES.items():
        full = tmp_path / path
        full.parent.mkdir(parents=True, exist_ok=True)
        full.write_text(text, encoding="utf-8")
    return lesson.sources.Sources(str(tmp_path))


def make(kind, args, src, old=("",)):
    return lesson.blocks.GENERATORS[kind](list(args), list(old), src)


@pytest.mark.parametrize("args, expected", [
    (["f.cpp", "function", "add"],
     ["```cpp", "int add(int a, int b)", "{", "    return a + b;  // the sum", "}", "```"]),
    (["f.cpp", "function", "greet"],
     ["```cpp", "void greet(const char* who) {", '    std::printf("see http://x/%s\\n", who);'
      "  // a link", "}", "```"]),
    (["f.h", "from", "struct pair {", "to", "};"],
     ["```cpp", "struct pair {", "    int first;", "    int second;", "};", "```"]),
    (["f.h", "from", "struct pair {", "to", "int first;", "from", "int sum(", "to", "int sum("],
     ["```cpp", "struct pair {", "    int first;", "...", "int sum(pair p);", "```"]),
    (["examples/c/m.c", "function", "main"],
     ["```c", "int main(void)", "{", '    puts("hi");', "    return 0;", "}", "```"]),
])
def test_excerpt(src, args, expected):
    assert make("excerpt", args, src) == expected


@pytest.mark.parametrize("old, expected", [
    # The rows as they stand are replaced; a two-column table gets no notes.
    (["| line | text |", "|---|---|", "| 0 | `stale` |"],
     ["| line | text |", "|---|---|", "| 1 | `start` |", "| 2 | `no=20` |", "| 3 | `end` |"]),
    # The author's notes stay on their rows; the update asks for a new row's.
    (["| line | text | note |", "|---|---|---|", "| 1 | `start` | first |",
      "| 2 | `old` | the number |"],
     ["| line | text | note |", "|---|---|---|", "| 1 | `start` | first |",
      "| 2 | `no=20` | the number |", "| 3 | `end` | (note: write it here) |"]),
])
def test_output(src, old, expected):
    src.mode = "update"
    assert make("output", ["a.txt"], src, old) == expected


@pytest.mark.parametrize("note", ["", "(note: write it here)"])
def test_output_refuses_a_row_without_its_note(src, note):
    old = ["| line | text | note |", "|---|---|---|", "| 1 | `start` | first |",
           "| 2 | `no=20` | the number |", f"| 3 | `end` | {note} |"]
    with pytest.raises(lesson.sources.Fault, match=r"has nothing in row 3's column \"note\" "
                       r"\(line 3 of a.txt: `end`\): write it there by hand"):
        make("output", ["a.txt"], src, old)


HEADER = ["| line | first | second |", "|---|---|---|"]


@pytest.mark.parametrize("args, rows", [
    (["a.txt", "b.txt"],
     ["| 1 | `start` | `start` |", "| 2 | `no=20` | `no=10` ← differs |",
      "| 3 | `end` | `end` |"]),
    (["c.txt", "d.txt"],
     ["| 1 | `x=1` | `x=9` ← differs |", "| 2 | `same` | `same` |",
      "| 3 | `x=2` | `x=8` ← differs |"]),
])
def test_compare(src, args, rows):
    assert make("compare", args, src, HEADER + ["| 9 | `stale` | `stale` |"]) == HEADER + rows


def test_differs(src):
    assert make("differs", ["a.txt", "b.txt"], src) == ["2"]


@pytest.mark.parametrize("path, statement, number", [
    ("f.cpp", "#include", 1),
    ("f.cpp", "return a + b;", 7),
    ("f.cpp", "std::printf(", 11),
    ("f.h", "int sum(pair p);", 8),
])
def test_line(src, path, statement, number):
    assert make("line", [path, statement], src) == [str(number)]


@pytest.mark.parametrize("kind, path, text, expected", [
    # code: the whole line, without its indent and its comment.
    ("code", "f.cpp", "a + b", "`return a + b;`"),
    ("code", "f.h", "int first;", "`int first;`"),
    ("code", "examples/c/m.c", "int main(", "`int main(void)`"),
    # A // within a string is no comment.
    ("code", "f.cpp", "std::printf(", '`std::printf("see http://x/%s\\n", who);`'),
    # quote: the text itself, which a line holds.
    ("quote", "f.cpp", "a + b", "`a + b`"),
    ("quote", "f.h", "struct pair {", "`struct pair {`"),
])
def test_code_and_quote(src, kind, path, text, expected):
    assert make(kind, [path, text], src) == [expected]


@pytest.mark.parametrize("kind, args, message", [
    ("excerpt", ["f.h", "from", "};", "to", "struct pair {"], "comes before"),
    ("excerpt", ["f.cpp", "function", "sub"], "defines sub 0 times"),
    ("line", ["f.cpp", "int add(int a, int b)"], "has 2 lines"),
    ("code", ["f.cpp", "a - b"], "has 0 lines"),
    ("quote", ["f.cpp", "a - b"], "has 0 lines"),
    ("compare", ["a.txt", "short.txt"], r"^a.txt has \d+ lines and short.txt \d+: the two "
     r"programs print the same lines, the values aside, so a line added to one goes into the "
     r"other too: into the program in ./ and into short.txt, as into a.txt$"),
    ("differs", ["a.txt", "a.txt"], "do not differ"),
    # The prose says one line differs, and why; more lines differ where a field is printed by
    # one program alone.
    ("differs", ["c.txt", "d.txt"], r"^c.txt and d.txt differ in lines 1 and 3, but the lesson "
     r"shows one line that differs, .*print the same in the programs in ./ and ./$"),
])
def test_a_maker_refuses_what_it_cannot_make_true(src, kind, args, message):
    with pytest.raises(lesson.sources.Fault, match=message):
        make(kind, args, src, HEADER)


# A trace of two steps, in the format of tools/lesson trace: main before rec r = {7, "ab"};
# runs, with nothing set yet; then set(&r) about to change it. The record has a byte field no, a text field
# name and two bytes of padding. Bytes that are not known have the value 0, as gdb's traces do.
def record(values, fields):
    return {"name": "r", "kind": "local", "type": "rec", "address": 0x1000, "size": 6,
            "known": values is not None,
            "fields": [{"name": "no", "type": "int8_t", "text": False, "offset": 0, "size": 1,
                        "value": fields[0]},
                       {"name": "name", "type": "char [3]", "text": True, "offset": 1, "size": 3,
                        "value": fields[1]}],
            "bytes": [{"value": value or 0, "known": value is not None}
                      for value in values or [None] * 6]}


UNSET_Q = {"name": "q", "kind": "local", "type": "rec *", "address": 0x1010, "size": 8,
           "known": False, "pointer": None}
P = {"name": "p", "kind": "parameter", "type": "rec *", "address": 0xff0, "size": 8,
     "known": True, "pointer": 0x1000, "points_at": {"frame": 0, "variable": "r", "offset": 0}}
TRACE = {
    "program": "demo",
    "sources": {"main.cpp": ["int main() {", '    rec r = {7, "ab"};', "    rec* q = set(&r);",
                             "}"],
                "set.cpp": ["rec* set(rec* p) {", "    p->no = 8;", "    return p;", "}"]},
    "steps": [
        {"file": "main.cpp", "line": 2, "output": "",
         "frames": [{"function": "main", "file": "main.cpp", "line": 2,
                     "variables": [record(None, [None, None]), UNSET_Q]}]},
        {"file": "set.cpp", "line": 2, "output": "",
         "frames": [{"function": "main", "file": "main.cpp", "line": 3,
                     "variables": [record([7, 0x61, 0x62, 0, None, None], [7, "ab"]), UNSET_Q]},
                    {"function": "set", "file": "set.cpp", "line": 2, "variables": [P]}]},
    ],
    "final_output": "",
}

PICTURE_BEFORE = r"""demo, stopped at main.cpp line 2: rec r = {7, "ab"};

+------------------------------------------------------------------+
|    main's frame, at line 2                                       |
|    r: rec, 6 bytes, not set yet                                  |
|      ?? ?? ?? ?? ?? ??                                           |
|      no name     padding                                         |
|    q: rec *, not set yet                                         |
+------------------------------------------------------------------+"""

PICTURE_IN_SET = r"""demo, stopped at set.cpp line 2: p->no = 8;

+------------------------------------------------------------------+
|      main's frame, at line 3 of main.cpp                         |
|      r: rec, 6 bytes                                             |
|  +---> 07 61 62 00 ?? ??                                         |
|  |        a  b  \0                                               |
|  |     no name     padding                                       |
|  |   q: rec *, not set yet                                       |
+--|---------------------------------------------------------------+
   |
+--|---------------------------------------------------------------+
|  |   set's frame, at line 2                                      |
|  +-- p: rec *, the address of r, its first byte                  |
+------------------------------------------------------------------+"""


@pytest.mark.parametrize("file, line, expected", [
    ("main.cpp", 2, PICTURE_BEFORE),
    ("set.cpp", 2, PICTURE_IN_SET),
])
def test_picture(file, line, expected):
    assert lesson.pictures.draw_picture(TRACE, file, line) == expected


@pytest.mark.parametrize("output, roots, expected", [
    # The project's folder as .../, once, where the program was built in the same folder ...
    ("at /src/src/person.cpp:9\n9\tp->no = 10;", ("/src", "/src"),
     ["at .../src/person.cpp:9", "9       p->no = 10;"]),
    # ... or in another copy of the project.
    ("at /work/p/src/main.cpp:15", ("/work/p", "/tmp/copy"), ["at .../src/main.cpp:15"]),
    ("at /tmp/copy/src/main.cpp:15", ("/work/p", "/tmp/copy"), ["at .../src/main.cpp:15"]),
])
def test_transcript_names_the_project_folder(output, roots, expected):
    assert lesson.transcripts.transcript_of(output, "gdb", *roots) == expected


@pytest.mark.parametrize("labels, rows", [
    ([(0, "no"), (12, "name")], ["no          name"]),
    # A label that would touch or overlap the one before it takes the next row that has room.
    ([(0, "no"), (12, "name"), (42, "padding"), (48, "age")],
     ["no          name                          padding",
      "                                                age"]),
    ([(0, "ab"), (2, "c")], ["ab", "  c"]),
    ([(0, "ab"), (3, "c")], ["ab c"]),
    ([(0, "padding"), (3, "a"), (6, "b"), (9, "c")], ["padding  c", "   a  b"]),
])
def test_label_rows(labels, rows):
    assert lesson.pictures.label_rows(labels) == rows


def wide(name, size, fields, values=None):
    return {"name": name, "kind": "local", "type": "wide", "address": 0x2000, "size": size,
            "known": values is not None, "fields": fields,
            "bytes": [{"value": value or 0, "known": value is not None}
                      for value in values or [None] * size]}


def field(name, declared, offset, size, value=None):
    return {"name": name, "type": declared, "text": declared.startswith("char"),
            "offset": offset, "size": size, "value": value}


# A record of 22 bytes, wider than a frame of 64 characters, and one whose padding label is
# wider than its cell, with a field behind it.
GROWN = {
    "program": "demo", "sources": {"main.cpp": ["int main() {"]}, "final_output": "",
    "steps": [{"file": "main.cpp", "line": 1, "output": "",
               "frames": [{"function": "main", "file": "main.cpp", "line": 1, "variables": [
                   wide("w", 22, [field("no", "int32_t", 0, 4),
                                  field("name", "char [18]", 4, 18)]),
                   wide("v", 4, [field("n", "int8_t", 0, 1, 7), field("age", "int16_t", 2, 2, 30)],
                        [7, None, 30, 0])]}]}],
}

PICTURE_GROWN = r"""demo, stopped at main.cpp line 1: int main() {

+------------------------------------------------------------------------+
|    main's frame, at line 1                                             |
|    w: wide, 22 bytes, not set yet                                      |
|      ?? ?? ?? ?? ?? ?? ?? ?? ?? ?? ?? ?? ?? ?? ?? ?? ?? ?? ?? ?? ?? ?? |
|      no          name                                                  |
|    v: wide, 4 bytes                                                    |
|      07 ?? 1e 00                                                       |
|      n  padding                                                        |
|            age                                                         |
+------------------------------------------------------------------------+"""


def test_picture_of_a_record_that_grew():
    assert lesson.pictures.draw_picture(GROWN, "main.cpp", 1) == PICTURE_GROWN


def test_one_refusal_of_several_blocks_is_said_once():
    reason = "cannot restate the recipes: write 20 there"
    failures = [f'README.md:470: the block "gen fact lldb_count code" {reason}',
                'README.md:9: the block "gen line a b" (marker at line 9) is not what its '
                "source gives:\n  expected: 1",
                f'README.md:414: the block "gen fact recipe_bytes" {reason}',
                f'BUILDING.md:4: the block "gen fact recipe_bytes" {reason}']
    assert lesson.blocks.collapsed(failures) == [
        'README.md:414: the blocks "gen fact recipe_bytes" (line 414), "gen fact lldb_count '
        f'code" (line 470) {reason}',
        failures[1], failures[3]]
