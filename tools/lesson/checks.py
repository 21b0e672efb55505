"""Checks of the documents beyond their blocks: paths, terms, the exercises' table, and
what the blocks say against each other."""

import glob
import json
import os
import re
import urllib.parse


from lesson.facts import readme_exercises
from lesson.ledgers import HEAD, read_note
from lesson.reading import Reading, load_parser
from lesson.sources import DOCUMENTS, Gone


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
    "debugger": r"\bdebuggers?\b",
    "terminator": r"\bterminat(or|ors|ed)\b|\bNUL\b",
    "target": r"\btargets?\b",
    "optimisation": r"\b(un)?optimis(ation|ed|e|es|ing)\b",
    "build tree": r"\bbuild trees?\b",
    "-Isrc": r"-Isrc\b",
}
TERM_MARKER = re.compile(r"<!-- term: ([^>]*?) -->")


class Place:  # pylint: disable=too-few-public-methods
    def __init__(self, start, line):
        self.start, self.line = start, line


def marked_terms(document, reading):
    """The terms that the document marks as explained, each with where: by a marker in its line
    or by an entry of a note of the values above."""
    for comment in reading.comments:
        match = TERM_MARKER.fullmatch(comment.text)
        if match:
            yield match.group(1), comment
        elif comment.text.startswith(HEAD):
            for entry in read_note(document, reading.lines, comment.line)[0]:
                if entry.words.startswith("term "):
                    yield (entry.words[len("term "):],
                           Place(reading.starts[entry.line] + entry.span[0], entry.line))


def check_terms(document, reading):
    """Where a document marks terms, each is used nowhere before its marker (the document's
    title and the comments aside; a use in code counts)."""
    marked = {}
    for term, at in marked_terms(document, reading):
        if term not in TERMS:
            return [f"{document}:{at.line + 1}: the term \"{term}\" names no term "
                    f"({', '.join(sorted(TERMS))})"]
        if term in marked:
            return [f"{document}:{at.line + 1}: the term {term} is marked twice"]
        marked[term] = at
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
