"""The record's facts, as the facts program (tools/record_facts.cpp) measures them, and
the blocks made from them; each refuses a value that would make a sentence false."""

import glob
import os
import re


from lesson import pictures
from lesson.ledgers import without_noted
from lesson.sources import RECORD, Fault, Gone, Missing


WORDS = ("no", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten",
         "eleven", "twelve", "thirteen", "fourteen", "fifteen", "sixteen")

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
    the drawer (tools/pictures.py) shows numbers and texts, each under its own label."""
    for step in trace.get("steps", []):
        for frame in step.get("frames", []):
            for variable in frame.get("variables", []):
                odd = [(field["name"], field["type"]) for field in variable.get("fields") or []
                       if field_kind(field["type"]) is None]
                if odd:
                    raise unexplained(variable["name"], odd, "draw the record")


def fields_described(src):
    """The record's fields with what each holds, in their order: "a number `no` and a name
    `name`" (name is the lesson's name; another char array is a text)."""
    kinds = {"number": "a number", "text": "a text"}
    said = [f"a name `{name}`" if name == "name" else
            f"{kinds[field_kind(src.fact(f'{name}_type'))]} `{name}`"
            for name in lesson_record(src)]
    return ", ".join(said[:-1]) + " and " + said[-1]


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
    # The document without its generated blocks and values, which the update rewrites itself.
    text = without_noted(src.document, re.sub(
        r"<!-- gen [^>]*-->.*?<!-- /gen -->", lambda m: "\n" * m.group(0).count("\n"),
        src.text(src.document), flags=re.S))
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
    labels = pictures.label_rows([(0, "field")] + [(column_of(at), name) for name, at in groups])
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
    """The initialiser of the record that src/main.cpp starts: `{20, "John"}`."""
    match = RECORD.search(src.text("src/main.cpp"))
    if not match:
        raise Fault("src/main.cpp has no line person NAME = {...};")
    return match.group(2)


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


# The line under a section's heading that says which section it is, whatever the heading says
# (a teacher may write the headings in another language).
SECTION_MARKER = "<!-- section: {} -->"


def readme_exercises(src):
    """The README's exercises, (number, line) each: the items of the numbered list at the margin
    of its section of exercises, the one whose heading the line "<!-- section: exercises -->"
    follows, up to the next heading of level 1 or 2 (the items that tools/lesson/worksheet.py
    puts on the sheet)."""
    exercises, inside, in_fence = [], False, False
    marker = SECTION_MARKER.format("exercises")
    for number, line in enumerate(src.lines("README.md"), 1):
        if line.lstrip().startswith("```"):
            in_fence = not in_fence
        if in_fence:
            continue
        if re.match(r"#{1,2} ", line):
            inside = False
            continue
        if line.strip() == marker:
            inside = True
            continue
        item = re.match(r"(\d+)\. ", line)
        if inside and item:
            exercises.append((int(item.group(1)), number))
    if not exercises:
        raise Gone(f"README.md has no numbered exercise in the section that {marker} marks (the "
                   "line under the exercises' heading)")
    return exercises


# The time a beginner takes for one exercise, trying it and then reading its answer, in minutes.
EXERCISE_MINUTES = (7.5, 10)


def exercises_time(src):
    """How long the README's exercises take, at EXERCISE_MINUTES each, rounded up to five
    minutes: "45 to 60 minutes" for six."""
    count = len(readme_exercises(src))
    low, high = (int(-(-count * minutes // 5) * 5) for minutes in EXERCISE_MINUTES)
    return f"{high} minutes" if low == high else f"{low} to {high} minutes"


def output_lines(path):
    """How many lines a program prints, by its expected output."""
    return lambda src: str(len(src.text(path).splitlines()))


NINE_LETTERS = "abcdefghi"  # the old name of the exercise's record (tools/record_facts.cpp)


def nine_letter_left_behind(src):
    """What of the nine-letter name stays behind the update's terminator: the letters past the
    bytes that strcpy writes, and the old terminator at offset 9, where strcpy stops short of
    it."""
    written = count_of("name_after_bytes", FACTS_MADE["name_after_bytes"](src))
    if written >= len(NINE_LETTERS) + 1:
        return "nothing of the old text stays behind the new terminator"
    letters = NINE_LETTERS[written:]
    if not letters:
        return "the old terminator stays behind the new terminator"
    return f"the old `{letters}` and the old terminator stay behind the new terminator"


FACTS_MADE = {
    "nine_letter_left_behind": nine_letter_left_behind,
    "output_lines": output_lines("src/expected_output.txt"),
    "by_value_output_lines": output_lines("examples/by_value/expected_output.txt"),
    "exercises": lambda src: str(len(readme_exercises(src))),
    "exercises_time": exercises_time,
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
    "fields_described": fields_described,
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
