"""The makers of the blocks that quote the sources and the program's runs: excerpts, output,
compare tables, line numbers and code, reading and stepping times, and memory pictures."""

import os
import re


from lesson import pictures
from lesson.facts import traced_record
from lesson.sources import Fault, Gone


# The generators. Each takes the marker's arguments, the block as it stands (a list of lines;
# one line for an inline marker) and the sources, and gives the block as it must be.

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
    the author's note on the line, and is kept. A new row gets a note that asks to be written
    (the update writes it; the check refuses it), so that no row is left unexplained."""
    (path,) = args
    header, rows = table_rows(old)
    columns = [cell.strip() for cell in header[0].strip().strip("|").split("|")]
    made = []
    for number, text in enumerate(expected_lines(src, path), 1):
        row = f"| {number} | `{text}` |"
        if len(columns) > 2:
            to_write = f"({columns[2]}: write it here)"
            note = rows[number - 1][2] if number <= len(rows) and len(rows[number - 1]) > 2 else ""
            if src.mode == "check" and note in ("", to_write):
                raise Fault(f"has nothing in row {number}'s column \"{columns[2]}\" (line "
                            f"{number} of {path}: `{text}`): write it there by hand; the update "
                            "keeps what you write")
            row += f" {note or to_write} |"
        made.append(row)
    return header + made


def gen_compare(args, old, src):
    """compare FILE FILE: a table of two outputs, line by line, the second marked where it
    differs from the first."""
    first, second = (expected_lines(src, path) for path in args)
    if len(first) != len(second):
        longer, shorter = (args[0], args[1]) if len(first) > len(second) else (args[1], args[0])
        raise Fault(f"{args[0]} has {len(first)} lines and {args[1]} {len(second)}: the two "
                    "programs print the same lines, the values aside, so a line added to one "
                    f"goes into the other too: into the program in {beside(shorter)} and into "
                    f"{shorter}, as into {longer}")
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


def beside(path):
    """The folder of a program's expected output: where the program is."""
    return (os.path.dirname(path) or ".") + "/"


def gen_differs(args, old, src):
    """differs FILE FILE (inline): the numbers of the lines where the two outputs differ."""
    first, second = (expected_lines(src, path) for path in args)
    numbers = [str(n) for n, (a, b) in enumerate(zip(first, second), 1) if a != b]
    if not numbers:
        raise Fault(f"{args[0]} and {args[1]} do not differ")
    if len(numbers) > 1:
        # The prose says which one line differs, and why: a copy changed, the caller's not.
        raise Fault(f"{args[0]} and {args[1]} differ in lines {' and '.join(numbers)}, but "
                    "the lesson shows one line that differs, where the caller's record is "
                    "printed after the call: the programs print their records otherwise (a "
                    "field that one prints and the other does not?); print the same in the "
                    f"programs in {beside(args[0])} and {beside(args[1])}")
    return numbers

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
    trace = src.trace(program)
    traced_record(trace)
    return ["```"] + pictures.draw_picture(trace, path, src.line_of(path, statement)).split(
        "\n") + ["```"]
