"""Unit tests of how tools/lesson reads the documents: as GitHub renders them, with
markdown-it-py. A marker shown in code is an example, a term used in code is a use, a heading's
anchor is GitHub's, and the reader without a parser (for the facts, off Linux) finds the same
fact and bytes blocks in the project's documents as the parser does.

  python3 -m pytest -q -p no:cacheprovider tests/lesson/test_reading.py   (ctest: lesson.reading)
"""

import os

import pytest

import lesson.blocks  # from tools/ (conftest.py)
import lesson.checks
import lesson.reading
import lesson.sources

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, os.pardir)
MARKDOWN, MISSING = lesson.reading.load_parser()
if MARKDOWN is None:
    pytest.fail(MISSING)


def blocks(text):
    return [(block.number, block.kind, block.args, block.content, block.span)
            for block in lesson.blocks.read_blocks("D.md", lesson.reading.Reading(text, MARKDOWN))]


@pytest.mark.parametrize("text, expected", [
    # Real markers: a block, at its indent; inline ones, their value's columns.
    ("# T\n\n<!-- gen bytes little -->\n```\n00\n```\n<!-- /gen -->\n",
     [(3, "bytes", ["little"], ["```", "00", "```"], None)]),
    ("1. x\n\n   <!-- gen bytes little -->\n   | a |\n   |---|\n   <!-- /gen -->\n",
     [(3, "bytes", ["little"], ["| a |", "|---|"], None)]),
    ("Size <!-- gen fact size -->16<!-- /gen --> and `<!-- gen fact size -->` shown.\n",
     [(1, "fact", ["size"], ["16"], (27, 29))]),
    ("| a | <!-- gen code f.cpp 'int f(' -->`int f(int)`<!-- /gen --> |\n|---|---|\n",
     [(1, "code", ["f.cpp", "int f("], ["`int f(int)`"], (38, 50))]),
    ("`<!-- gen fact size -->` then <!-- gen fact size -->16<!-- /gen -->\n",
     [(1, "fact", ["size"], ["16"], (52, 54))]),
    # A note of the values above: each found in order, after the one before, not within a
    # longer word, in its paragraph, list item or table alone.
    ("As 20 and John.\n\n<!-- gen above:\nfact no_before = 20\nfact name = John\n-->\n",
     [(1, "fact", ["no_before"], ["20"], (3, 5)), (1, "fact", ["name"], ["John"], (10, 14))]),
    ("A 120 and\n`20`, 20.\n\n<!-- gen above:\nfact size code = `20`\nfact size = 20\n-->\n",
     [(2, "fact", ["size", "code"], ["`20`"], (0, 4)), (2, "fact", ["size"], ["20"], (6, 8))]),
    ("Size 20.\n\n- 20 here\n- and 20 there\n\n  <!-- gen above:\n  fact size = 20\n  -->\n",
     [(4, "fact", ["size"], ["20"], (6, 8))]),
    ("| a | b |\n|---|---|\n| `f(1)` | 2 |\n\n<!-- gen above:\ncode f.cpp 'p = f(' = `f(1)`\n"
     "term padding = 2\n-->\n", [(3, "code", ["f.cpp", "p = f("], ["`f(1)`"], (2, 8))]),
    # Markers shown in code: fenced (``` and ~~~), indented, in a code span.
    ("```\n<!-- gen fact size -->\n16\n<!-- /gen -->\n```\n", []),
    ("~~~\n<!-- gen fact size -->16<!-- /gen -->\n~~~\n", []),
    ("Text.\n\n    <!-- gen bites -->\n    <!-- /gen -->\n", []),
    ("Within a line, `<!-- gen fact size -->16<!-- /gen -->`.\n", []),
    ("Here `` <!-- gen bites --> `` and `<!-- /gen -->`.\n", []),
])
def test_markers(text, expected):
    assert blocks(text) == expected


@pytest.mark.parametrize("text, message", [
    ("<!-- gen bites little -->\n<!-- /gen -->\n",
     r"^D.md:1: \"gen bites little\" names no kind of block \("),
    ("<!-- gen bytes little -->\n```\n00\n```\n<!-- gen bytes little -->\n<!-- /gen -->\n",
     r"^D.md:5: a block begins inside the block of line 1$"),
    ("# T\n\n<!-- gen bytes little -->\n```\n00\n```\n",
     r"^D.md:3: the block has no end marker <!-- /gen -->$"),
    ("Size <!-- gen fact size -->16\nand more<!-- /gen -->\n",
     r"^D.md:1: \"<!-- gen fact size -->\" has no <!-- /gen --> on its line$"),
    ("Text.\n\n<!-- /gen -->\n", r"^D.md:3: an end marker without its block \("),
    ("Size <!-- gen fact\nsize -->16<!-- /gen --> bytes.\n",
     r"^D.md:1: the marker \"<!-- gen fact size -->\" breaks over 2 lines; a marker stays on "
     r"one line"),
    ("<!-- gen fact size -->\n<!-- /gen -->\n", r"^D.md:1: \"gen fact\" stands within a line$"),
    ("As 21.\n\n<!-- gen above:\nfact size = 20\n-->\n",
     r"^D.md:4: \"fact size\" names the value \"20\", but the lines above \(from line 1\) do not "
     r"hold it after the values before it: where it was changed by hand, change it here too"),
    ("20 then 16.\n\n<!-- gen above:\nfact a = 16\nfact b = 20\n-->\n",
     r"^D.md:5: \"fact b\" names the value \"20\""),
    ("Text 20.\n\n\n<!-- gen above:\nfact size = 20\n-->\n",
     r"^D.md:4: the note \"<!-- gen above:\" follows no lines"),
    # Right under the text, the comment would start a line of its paragraph.
    ("Text 20.\n<!-- gen above:\nfact size = 20\n-->\n",
     r"^D.md:2: the note \"<!-- gen above:\" starts a line of the text above, where a comment "
     r"opens raw HTML that GitHub shows: put a blank line before it$"),
    ("Text 20.\n\n<!-- gen above:\nfact size is 20\n-->\n",
     r"^D.md:4: \"fact size is 20\" is no entry of the note"),
    ("Text x.\n\n<!-- gen above:\nexcerpt f.cpp function f = x\n-->\n",
     r"^D.md:4: \"gen excerpt\" makes lines, not a value in a line"),
    ("Text <!-- facts: size --> here.\n",
     r"^D.md:1: \"<!-- facts: size -->\" looks like a marker, but no check reads it$"),
])
def test_markers_that_do_not_read(text, message):
    with pytest.raises(lesson.sources.Fault, match=message):
        blocks(text)


def uses(text):
    return [failure for failure in lesson.checks.check_terms("D.md", lesson.reading.Reading(text, MARKDOWN))
            if " uses " in failure]


@pytest.mark.parametrize("text, expected", [
    # A use in prose, in a code span or in a code block counts; one in a comment or the title
    # does not.
    ("# padding\n\nSome padding.\n\n<!-- term: padding -->*padding*\n",
     ["D.md:3: uses \"padding\" before the term padding is explained, at line 5"]),
    ("# T\n\nSee `padding` here.\n\n<!-- term: padding -->*padding*\n",
     ["D.md:3: uses \"padding\" before the term padding is explained, at line 5"]),
    ("# T\n\n```\nint padding;\n```\n\n<!-- term: padding -->*padding*\n",
     ["D.md:4: uses \"padding\" before the term padding is explained, at line 7"]),
    ("# T\n\nA <!-- padding --> word, then <!-- term: padding -->*padding*\n", []),
    # A note's term entry marks where it is explained.
    ("# T\n\nSome padding.\n\nThe *padding* is here.\n\n<!-- gen above:\nterm padding = *padding*"
     "\n-->\n", ["D.md:3: uses \"padding\" before the term padding is explained, at line 5"]),
    ("# T\n\nThe *padding* is here.\n\n<!-- gen above:\nterm padding = *padding*\n-->\n", []),
    # A marker shown in code is not the explanation, and shows the word.
    ("# T\n\nShown: `<!-- term: padding -->`.\n\nThen <!-- term: padding -->*padding*.\n",
     ["D.md:3: uses \"padding\" before the term padding is explained, at line 5"]),
])
def test_terms(text, expected):
    assert uses(text) == expected


def test_anchors_are_githubs():
    text = ("# The contrast: passing a copy\n\n## `const` and *pointers*\n\n## Answer\n\n"
            "## Answer\n\nSetext, C++17 & CMake\n---\n\n## a -- b\n\n### Émile's café\n\n"
            "```\n# not a heading\n```\n")
    assert lesson.reading.Reading(text, MARKDOWN).anchors == [
        "the-contrast-passing-a-copy", "const-and-pointers", "answer", "answer-1",
        "setext-c17--cmake", "a----b", "émiles-café"]


def test_links_and_code():
    text = ("See [a](docs/a.html), [b][ref], ![c](c.png) and `src/x.cpp`, not "
            "\\[d](e) nor `[f](g)`.\n\n[ref]: b.md#part\n\n```\n./build/x\n```\n\n"
            "    cmake --build build\n")
    reading = lesson.reading.Reading(text, MARKDOWN)
    assert reading.links == ["docs/a.html", "b.md#part", "c.png"]
    assert sorted(reading.code) == sorted(["src/x.cpp", "[f](g)", "./build/x\n",
                                           "cmake --build build\n"])


@pytest.mark.parametrize("document", lesson.sources.DOCUMENTS)
def test_the_reader_without_a_parser_finds_the_same_facts(document):
    with open(os.path.join(ROOT, document), encoding="utf-8") as handle:
        text = handle.read()

    def facts(found):
        return [(block.number, block.kind, block.args, block.content, block.span)
                for block in found if block.kind in lesson.blocks.FACT_KINDS]

    assert facts(lesson.blocks.read_blocks_by_lines(document, text)) == facts(
        lesson.blocks.read_blocks(document, lesson.reading.Reading(text, MARKDOWN)))


def test_a_makers_own_error_is_said_as_its_block(monkeypatch):
    # Not a traceback: the block, the error, and where it was raised.
    monkeypatch.setitem(lesson.blocks.GENERATORS, "fact", lambda args, old, src: {}["x"])
    block = lesson.blocks.Block("D.md", 3, "fact", ["size"], ["16"], True)
    with pytest.raises(lesson.sources.Fault, match=r"^D.md:3: the block \"gen fact size\" cannot "
                       r"be made: KeyError: 'x' \(raised at \S*test_reading.py:\d+; a fault of "
                       r"tools/lesson itself\)$"):
        lesson.blocks.generate(block, None)
