#!/usr/bin/env python3
"""Rewrites the lesson's values: the record's starting values and what update_person writes.

    tools/lesson/values.py [--start NO NAME [VALUE...]] [--update NO NAME] [--record NAME]
                           [--root FOLDER]

The values stand as plain literals in every program, exercise, expected output and in the unit
test; this finds them by their statements, not by a list of files:

- `person boy = {NO, "NAME"}` (also `struct person boy`, `const person boy`; the record that
  src/main.cpp starts, by its name there): the start, one
  value for each field of struct person in src/person.h, in its order (`--start 20 John 30` for
  {no, name, age}); a start that lacks the values of fields added last gets them, and so does
  every other record started so (`person first = {7, "Ada"}`), from the new start;
- `p->no = NO;`, `p.no = NO;` or `no = NO;` with the update's number, and `strcpy(..., "NAME")`:
  the update, with the comment "N bytes with the terminator: fits the M-byte field" beside it;
- record lines `no=NO, name=NAME`: whole lines of the expected outputs (*.txt), and within
  quotes or code spans in the sources and README.md (the behaviour table, which no update
  makes); each field is mapped from the old start or update to the new one.

--record NAME gives the record another name: the word boy (or the name src/main.cpp gives it)
becomes NAME in every program, exercise, expected output, CMakeLists.txt of src/, examples/ and
tests/unit/, and in README.md, TEACHING.md, BUILDING.md and HACKING.md, code and prose alike; it
refuses a NAME that is no C++ name or that already stands in one of them.

It reads the old values from src/main.cpp and src/person.cpp, and refuses, before anything is
written: a name longer than the field that src/person.h and examples/c/person.h declare (`char
name[N]` holds N - 1 bytes of text and the terminator), a name outside ASCII, a number outside
int32, a start equal to the update in a field, and a tree whose files disagree on the old values.
Then run the documents' update and the tests (HACKING.md, "Other starting values or another
update").
"""

import argparse
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from lesson.sources import RECORD  # noqa: E402  (the record that src/main.cpp starts)

INT32 = (-2**31, 2**31 - 1)
SOURCES = ("src", "examples", os.path.join("tests", "unit"))
SOURCE_ENDINGS = (".cpp", ".c", ".h", ".txt")
DOCUMENTS = ("README.md",)
HEADERS = ("src/person.h", "examples/c/person.h")

IDENTIFIER = re.compile(r"[A-Za-z_]\w*")
KEYWORDS = {"int", "char", "const", "struct", "return", "void", "main", "person", "std", "auto",
            "for", "if", "else", "while", "do", "new", "delete", "this", "class", "case",
            "switch", "default", "break", "continue", "static", "sizeof", "nullptr", "bool",
            "true", "false", "double", "float", "long", "short", "unsigned", "signed"}
# The documents that name the record, besides the README: a new name goes there too.
NAMING_DOCUMENTS = ("TEACHING.md", "BUILDING.md", "HACKING.md")


def starts(record):
    """The start of the lesson's record (`person boy = {...}`), and that of any other record."""
    return (re.compile(r"(\bperson " + re.escape(record) + r" = \{)([^{}\n]*)(\})"),
            re.compile(r"(\bperson (?!" + re.escape(record) + r"\b)\w+ = \{)([^{}\n]*)(\})"))


def record_name(root):
    """The name of the lesson's record: the one that src/main.cpp starts."""
    names = [name for name, _ in RECORD.findall(read(root, "src/main.cpp"))]
    if len(names) != 1:
        raise Refused(f"src/main.cpp starts {len(names)} records `person NAME = {{...}}`, not "
                      "one: the lesson's record is the one it starts")
    return names[0]
VALUE = re.compile(r'(-?\d+)|"([^"\\\n]*)"')
UPDATE_NO = re.compile(r"((?:->|\.|(?<![\w.>]))no = )(-?\d+);")
UPDATE_NAME = re.compile(r'(\bstrcpy\([^,()\n]+, ")([^"\\\n]*)("\))')
BYTES_COMMENT = re.compile(r"\d+ bytes with the terminator: fits the \d+-byte field")
LINE_WHOLE = re.compile(r"^no=(-?\d+), name=(.*)$", re.M)
LINE_QUOTED = re.compile(r"no=(-?\d+), name=([^\"`\n]*)(?=[\"`])")
FIELD = re.compile(r"\bchar name\[(\d+)\];")
MEMBER = re.compile(r"^\s*([A-Za-z_][\w:]*)\s+([A-Za-z_]\w*)(\[(\d+)\])?;", re.M)


class Refused(Exception):
    pass


def read(root, path):
    with open(os.path.join(root, path), encoding="utf-8", newline="") as handle:
        return handle.read()


def field_sizes(root):
    """The size of name in each header that declares the record, read from `char name[N];`."""
    sizes = {}
    for header in HEADERS:
        found = FIELD.findall(read(root, header))
        if len(found) != 1:
            raise Refused(f"{header} has {len(found)} declarations `char name[N];`, not one")
        sizes[header] = int(found[0])
    return sizes


def fields_of(root):
    """struct person's fields as (name, kind), kind "number" or "text", from src/person.h;
    examples/c/person.h must name the same ones."""
    declared = {}
    for header in HEADERS:
        body = re.search(r"struct person \{\n(.*?)\n\};", read(root, header), re.S)
        if not body:
            raise Refused(f"{header} has no struct person {{ ... }};")
        declared[header] = MEMBER.findall(re.sub(r"//.*", "", body.group(1)))
    names = {header: [member[1] for member in found] for header, found in declared.items()}
    if names[HEADERS[0]] != names[HEADERS[1]]:
        raise Refused(f"{HEADERS[0]} declares the fields {', '.join(names[HEADERS[0]])}, "
                      f"{HEADERS[1]} {', '.join(names[HEADERS[1]])}: make them agree first")
    fields = []
    for kind, field, extent, _ in declared[HEADERS[0]]:
        if kind in ("std::int32_t", "int32_t") and not extent:
            fields.append((field, "number"))
        elif kind == "char" and extent:
            fields.append((field, "text"))
        else:
            raise Refused(f"{HEADERS[0]} declares {kind} {field}{extent}: this tool writes "
                          "the values of std::int32_t and char array fields only (for a "
                          f"number, declare std::int32_t {field}; in C, int32_t {field}); "
                          f"else write the starting value of {field} by hand in every "
                          "`person NAME = {...}`")
    if not {"no", "name"} <= {field for field, _ in fields}:
        raise Refused(f"{HEADERS[0]} declares the fields {', '.join(names[HEADERS[0]])}: the "
                      "lesson's record holds no and name, which every program prints")
    return fields


def parsed(values, path):
    """The values of a record's initialiser, `20, "John", 30`, as texts, or None where it holds
    something else than numbers and strings."""
    found = []
    rest = values.strip()
    while rest:
        match = VALUE.match(rest)
        if not match:
            return None
        found.append(match.group(1) if match.group(1) is not None else match.group(2))
        rest = rest[match.end():].lstrip()
        if rest.startswith(","):
            rest = rest[1:].lstrip()
        elif rest:
            return None
    return tuple(found)


def initialiser(values, fields):
    return ", ".join(value if kind == "number" else f'"{value}"'
                     for value, (_, kind) in zip(values, fields))


def number(text, what, field="no"):
    if not re.fullmatch(r"-?\d+", text):
        raise Refused(f"the {what} number {text!r} is not a whole number in decimal digits")
    value = int(text)
    if not INT32[0] <= value <= INT32[1]:
        raise Refused(f"the {what} number {value} does not fit {field}, a std::int32_t: it must "
                      f"be from {INT32[0]} to {INT32[1]}")
    return str(value)


def name(text, what, sizes):
    size = len(text.encode("utf-8"))
    for header, field in sizes.items():
        if size > field - 1:
            raise Refused(f"the {what} name \"{text}\" is {size} bytes in UTF-8, but name in "
                          f"{header} (char name[{field}]) holds {field - 1} bytes of text and "
                          f"its terminator: choose a shorter name, or widen the field to "
                          f"char name[{size + 1}] in src/person.h and examples/c/person.h "
                          "first (HACKING.md, \"A wider field\")")
    if not text:
        raise Refused(f"the {what} name is empty: the lesson shows the bytes of a name")
    if not text.isascii():
        raise Refused(f"the {what} name \"{text}\" is not ASCII: it is {size} bytes in UTF-8 "
                      f"for {len(text)} characters, and the byte tables, memory pictures and "
                      f"pages show a name one character a byte; use ASCII letters")
    if not text.isprintable() or re.search(r'["\\`|<>&]', text) or "??" in text:
        raise Refused(f"the {what} name {text!r} holds a character that a C string, a record "
                      f"line in a table or a page would have to escape (a control character, "
                      f"\" \\ ` | < > & or ??, a trigraph in C11)")
    if text != text.strip():
        raise Refused(f"the {what} name {text!r} starts or ends with a space, which the "
                      f"record line would not show")
    return text


def kind_size(root, field):
    """The size of a char array field, from src/person.h."""
    found = re.findall(r"\bchar " + re.escape(field) + r"\[(\d+)\];", read(root, HEADERS[0]))
    return int(found[0])


def text_value(text, field, size):
    """Another text field's starting value: ASCII that a C string needs not escape, with its
    terminator in the field."""
    if len(text.encode("utf-8")) > size - 1 or not text.isascii() or not text.isprintable() \
            or re.search(r'["\\`|<>&]', text) or "??" in text:
        raise Refused(f"the starting {field} {text!r} does not fit char {field}[{size}] as "
                      f"ASCII text that needs no escape, with its terminator")
    return text


def no_and_name(start, fields):
    """The starting no and name, wherever struct person declares them."""
    names = [field for field, _ in fields]
    return start[names.index("no")], start[names.index("name")]


def old_values(root, fields):
    """The start (its values, as many as src/main.cpp gives, at least no and name) and the
    update (no and name)."""
    start = starts(record_name(root))[0].findall(read(root, "src/main.cpp"))
    update_no = UPDATE_NO.findall(read(root, "src/person.cpp"))
    update_name = UPDATE_NAME.findall(read(root, "src/person.cpp"))
    values = parsed(start[0][1], "src/main.cpp") if len(start) == 1 else None
    named = [field for field, _ in fields]
    first = max(named.index("no"), named.index("name")) + 1  # values up to no and name
    if values is None or len(update_no) != 1 or len(update_name) != 1 or len(values) < first \
            or not re.fullmatch(r"-?\d+", no_and_name(values, fields)[0]):
        raise Refused("src/main.cpp must hold one `person NAME = {...}` with no and name among "
                      "its values, in struct person's order, and src/person.cpp one "
                      "`p->no = NO;` and one `strcpy(p->name, \"NAME\")`")
    if len(values) > len(fields):
        raise Refused(f"src/main.cpp starts its record with {len(values)} values, but struct "
                      f"person in {HEADERS[0]} has {len(fields)} fields")
    return values, (update_no[0][1], update_name[0][1])


def distinct(start, update, which, fields):
    start_no, start_name = no_and_name(start, fields)
    for field, a, b in (("no", start_no, update[0]), ("name", start_name, update[1])):
        if a == b:
            raise Refused(f"{which} start and update both hold {field} {a}: the update must "
                          f"change both fields, or the lesson cannot show which of them a "
                          f"record line prints")


def rewrite(text, path, old, new, sizes, disagree, fields, record):
    """The text with the old values made the new ones; where a statement holds other values
    than the old ones, says so in disagree."""
    (old_start, old_update), (new_start, new_update) = old, new

    def start(match):
        if parsed(match.group(2), path) != old_start:
            disagree.append(f"{path} starts from {{{match.group(2)}}}, src/main.cpp from "
                            f"{{{initialiser(old_start, fields)}}}")
            return match.group(0)
        return f"{match.group(1)}{initialiser(new_start, fields)}{match.group(3)}"

    def other_start(match):
        """Another record, given the new start's values of the fields it lacks."""
        values = parsed(match.group(2), path)
        if values is None or not len(old_start) <= len(values) < len(fields):
            return match.group(0)
        return (f"{match.group(1)}{match.group(2)}, "
                f"{initialiser(new_start[len(values):], fields[len(values):])}{match.group(3)}")

    def update_no(match):
        if match.group(2) != old_update[0]:
            return match.group(0)  # another statement, such as an exercise's p->no = 1;
        return f"{match.group(1)}{new_update[0]};"

    def update_name(match):
        if match.group(2) != old_update[1]:
            disagree.append(f"{path} writes \"{match.group(2)}\", src/person.cpp "
                            f"\"{old_update[1]}\"")
            return match.group(0)
        return f"{match.group(1)}{new_update[1]}{match.group(3)}"

    def record_line(match):
        no, text = match.group(1), match.group(2)
        (old_no, old_name), (new_no, new_name) = (no_and_name(old_start, fields),
                                                  no_and_name(new_start, fields))
        nos = {old_no: new_no, old_update[0]: new_update[0]}
        names = {old_name: new_name, old_update[1]: new_update[1]}
        if no not in nos or text not in names:
            return match.group(0)
        return f"no={nos[no]}, name={names[text]}"

    field = sizes["examples/c/person.h" if path.startswith("examples/c/") else "src/person.h"]
    written = len(new_update[1].encode("utf-8")) + 1
    lesson_start, other_starts = starts(record)
    text = lesson_start.sub(start, text)
    text = other_starts.sub(other_start, text)
    text = UPDATE_NO.sub(update_no, text)
    text = UPDATE_NAME.sub(update_name, text)
    text = BYTES_COMMENT.sub(f"{written} bytes with the terminator: fits the {field}-byte field",
                             text)
    pattern = LINE_WHOLE if path.endswith(".txt") else LINE_QUOTED
    return pattern.sub(record_line, text)


def files(root):
    for top in SOURCES:
        for folder, _, names in sorted(os.walk(os.path.join(root, top))):
            for entry in sorted(names):
                if entry.endswith(SOURCE_ENDINGS) and entry != "CMakeLists.txt":
                    yield os.path.relpath(os.path.join(folder, entry), root).replace(os.sep, "/")
    yield from DOCUMENTS


def renamed(root, new_name):
    """Each file that names the lesson's record, with the record named new_name instead (a word
    of its own, in code and prose alike). Refused where new_name is no name for it, or is a word
    that the lesson already uses."""
    old_name = record_name(root)
    if not IDENTIFIER.fullmatch(new_name) or new_name in KEYWORDS:
        raise Refused(f"{new_name!r} is no name for a variable: letters, digits and _, not "
                      "starting with a digit, and not a word of C++")
    paths = list(files(root)) + [path for path in NAMING_DOCUMENTS
                                 if os.path.exists(os.path.join(root, path))]
    paths += [os.path.relpath(os.path.join(folder, "CMakeLists.txt"), root).replace(os.sep, "/")
              for top in SOURCES for folder, _, names in os.walk(os.path.join(root, top))
              if "CMakeLists.txt" in names]
    word = re.compile(r"\b" + re.escape(new_name) + r"\b")
    for path in paths:
        text = read(root, path)
        found = word.search(text)
        if found and new_name != old_name:
            line = text.count("\n", 0, found.start()) + 1
            raise Refused(f"{new_name} already stands in {path}:{line}: give the record a name "
                          "that the lesson does not use for something else")
    old_word = re.compile(r"\b" + re.escape(old_name) + r"\b")
    return {path: old_word.sub(new_name, read(root, path)) for path in paths}


def change(root, start=None, update=None, record=None):
    """Rewrites the tree at root; returns the files it changed. Writes nothing if it refuses."""
    texts = renamed(root, record) if record else {}
    sizes = field_sizes(root)
    fields = fields_of(root)
    old = old_values(root, fields)
    distinct(*old, "src/main.cpp's and src/person.cpp's", fields)
    if start and len(start) != len(fields):
        raise Refused(f"--start takes one value for each field of struct person in "
                      f"{HEADERS[0]}, in its order: {' '.join(f for f, _ in fields)} "
                      f"({len(fields)} values, not {len(start)})")
    if not start and len(old[0]) != len(fields):
        raise Refused(f"src/main.cpp starts its record with {len(old[0])} values for the "
                      f"{len(fields)} fields of struct person: give --start one value for "
                      f"each, {' '.join(f for f, _ in fields)}")
    new_start = tuple(
        number(value, "starting", field) if kind == "number" else name(value, "starting", sizes)
        if field == "name" else text_value(value, field, kind_size(root, field))
        for value, (field, kind) in zip(start, fields)) if start else old[0]
    new_update = (number(update[0], "update's"), name(update[1], "update's", sizes)) if update \
        else old[1]
    distinct(new_start, new_update, "the new", fields)
    new = (new_start, new_update)
    disagree = []
    changed = {}
    called = record or record_name(root)
    restated = set(files(root))  # the files whose values are rewritten; a rename has more
    for path in sorted(restated | set(texts)):
        text = read(root, path)
        result = texts.get(path, text)
        if path in restated:
            result = rewrite(result, path, old, new, sizes, disagree, fields, called)
        if result != text:
            changed[path] = result
    if disagree:
        raise Refused("the tree disagrees on the old values; make these agree first:\n  "
                      + "\n  ".join(disagree))
    for path, text in changed.items():
        with open(os.path.join(root, path), "w", encoding="utf-8", newline="") as handle:
            handle.write(text)
    return list(changed)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n", maxsplit=1)[0])
    parser.add_argument("--start", nargs="+", metavar="VALUE",
                        help="the record's starting values, one for each field of struct "
                             "person in src/person.h, in its order (NO NAME [VALUE...] as the "
                             "lesson declares it)")
    parser.add_argument("--update", nargs=2, metavar=("NO", "NAME"),
                        help="what update_person writes into the record")
    parser.add_argument("--record", metavar="NAME",
                        help="another name for the lesson's record (boy), in every program, "
                             "expected output and document")
    parser.add_argument("--root", default=os.path.dirname(os.path.dirname(os.path.dirname(
        os.path.abspath(__file__)))), help="the project's folder (default: this tool's)")
    args = parser.parse_args()
    if not args.start and not args.update and not args.record:
        parser.error("give --start NO NAME [VALUE...], --update NO NAME, --record NAME, or "
                     "several")
    try:
        changed = change(args.root, args.start, args.update, args.record)
    except Refused as refusal:
        print(f"values.py: refused, nothing written: {refusal}", file=sys.stderr)
        return 1
    except (OSError, ValueError, LookupError) as error:
        # A tree this tool cannot read, said in a line, not as a traceback (a teacher runs it).
        print(f"values.py: stopped: {type(error).__name__}: {error}", file=sys.stderr)
        return 1
    for path in changed:
        print(f"rewrote {path}")
    print("now: cmake --preset dev && cmake --build --preset dev && "
          "cmake --build --preset dev --target update_docs && ctest --preset dev")
    return 0


if __name__ == "__main__":
    sys.exit(main())
