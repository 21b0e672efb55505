"""The generated blocks of the documents: how a block is read from its markers, made by its
maker, checked, and written back."""

import difflib
import os
import re
import shlex
import traceback


from skip_rule import skip  # one rule for skipping, shared with the checks
from lesson.checks import (check_compare_against_differs, check_exercise_table,
                           check_lines_against_transcript, check_paths, check_terms)
from lesson.facts import gen_bytes, gen_fact, gen_fact_keys
from lesson.ledgers import HEAD, read_note
from lesson.makers import (gen_cmake_default, gen_code_line, gen_compare, gen_differs,
                           gen_excerpt, gen_line, gen_output, gen_output_after, gen_picture,
                           gen_quote, gen_reading, gen_stepping)
from lesson.reading import OTHER_MARKER, Reading, load_parser
from lesson.sources import DOCUMENTS, Fault, Gone, Missing
from lesson.transcripts import gen_transcript, gen_version


BEGIN = re.compile(r"<!-- gen (.*?) -->")
END = "<!-- /gen -->"
# A comment that looks like a marker of another check; each is read by the test named.
OTHER_MARKERS = {
    "diagnostics": "tests/lesson/check_readme_diagnostic.cmake",
    "behaviour": "tests/lesson/check_readme_behaviour.cmake",
    "recipe": "tests/lesson/check_debugger_recipe.cmake",
    "compile": "tests/lesson/check_readme_compile.cmake",
    "term": "tools/lesson/checks.py (check_terms)",
    "section": "tools/lesson/facts.py (readme_exercises) and tools/lesson/worksheet.py",
}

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

# The kinds that the facts program alone makes. Where markdown-it-py is missing (the hosted
# Windows and macOS jobs have only Python's standard library), `check --only fact,bytes` still
# measures the record on the target: its markers are read line by line (read_blocks_by_lines).
FACT_KINDS = {"fact", "bytes"}

class Block:
    def __init__(self, document, number, kind, args, content, inline, indent="", span=None):
        self.document = document
        self.span = span  # an inline block's place in its line: (start, end)
        self.number = number  # the marker's line, from 1 (a noted value's own line)
        self.marker_line = number
        self.kind = kind
        self.args = args
        self.content = content  # lines
        self.inline = inline
        self.indent = indent
        self.entry = None  # a noted value's entry: (its line, from 0, the line up to its value)

    def name(self):
        return f"{self.document}:{self.number}: the block \"gen {self.kind} {' '.join(self.args)}\""

def parse_marker(document, number, text):
    try:
        words = shlex.split(text)
    except ValueError as error:
        raise Fault(f"{document}:{number}: the marker \"{text}\" does not parse: {error}")
    if not words or words[0] not in GENERATORS:
        raise Fault(f"{document}:{number}: \"gen {text}\" names no kind of block "
                    f"({', '.join(sorted(GENERATORS))})")
    return words[0], words[1:]


def noted_blocks(document, lines, head):
    """The blocks that the note at lines[head] names (its terms aside), and its last line."""
    entries, last = read_note(document, lines, head)
    blocks = []
    for entry in entries:
        if entry.words.startswith("term "):
            continue  # read by check_terms
        kind, args = parse_marker(document, entry.entry_line + 1, entry.words)
        if kind not in INLINE_ONLY:
            raise Fault(f"{document}:{entry.entry_line + 1}: \"gen {kind}\" makes lines, not a "
                        "value in a line: it stands in a block of its own")
        block = Block(document, entry.line + 1, kind, args, [entry.value], True, span=entry.span)
        block.marker_line = entry.entry_line + 1
        block.entry = (entry.entry_line, entry.prefix)
        blocks.append(block)
    return blocks, last


def in_document_order(blocks):
    return sorted(blocks, key=lambda block: (block.number, block.span[0] if block.span else -1))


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
        if comment.text.startswith(HEAD) and comment.column == len(
                lines[comment.line]) - len(lines[comment.line].lstrip()):
            blocks += noted_blocks(document, lines, comment.line)[0]
            continue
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
    return in_document_order(blocks)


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
        if stripped.startswith(HEAD):
            noted, last = noted_blocks(document, lines, number)
            blocks += noted
            number = last + 1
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
    return [block for block in in_document_order(blocks) if block.kind in FACT_KINDS]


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
    except Missing:
        raise
    except Exception as error:  # pylint: disable=broad-except
        # A fault of the maker itself: said as the block it met, not as a traceback.
        raise Fault(f"{block.name()} cannot be made: {type(error).__name__}: {error} "
                    f"({where_raised(error)}; a fault of tools/lesson itself)") from None


def where_raised(error):
    """The file and line, in tools/, where an error was raised."""
    frames = traceback.extract_tb(error.__traceback__)
    place = frames[-1] if frames else None
    if place is None:
        return "raised where Python does not say"
    tools = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    shown = os.path.relpath(place.filename, os.path.dirname(tools)) \
        if place.filename.startswith(tools) else place.filename
    return f"raised at {shown}:{place.lineno}"


NAMED = re.compile(r'(?P<document>[^\s:]+):(?P<line>\d+): the block "(?P<block>[^"]*)" '
                   r'(?P<reason>.*)', re.DOTALL)


def collapsed(failures):
    """The failures with those that give one reason for several blocks (one refusal that each
    block of a fact meets) said once, naming every block, where the first of them stood."""
    said, order = {}, []
    for failure in failures:
        found = NAMED.fullmatch(failure)
        key = (found.group("document"), found.group("reason")) if found else failure
        if key not in said:
            said[key] = []
            order.append(key)
        said[key].append(found)
    out = []
    for key in order:
        blocks = said[key]
        if len(blocks) == 1:
            out.append(blocks[0].group(0) if blocks[0] else key)
            continue
        blocks.sort(key=lambda found: int(found.group("line")))
        first = blocks[0]
        named = ", ".join(f'"{found.group("block")}" (line {found.group("line")})'
                          for found in blocks)
        out.append(f"{first.group('document')}:{first.group('line')}: the blocks {named} "
                   f"{first.group('reason')}")
    return out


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
                                f"{' '.join(block.args)}\" (marker at line {block.marker_line}) is "
                                "not what its source gives:\n  expected: "
                                f"{made[at] if at < len(made) else '(nothing)'}\n  found:    "
                                f"{block.content[at] if at < len(block.content) else '(nothing)'}"
                                f"\n{shown}")
            elif block.inline:
                start, end = block.span
                row = lines[block.number - 1]
                lines[block.number - 1] = row[:start] + made[0] + row[end:]
                if block.entry:
                    lines[block.entry[0]] = block.entry[1] + made[0]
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
