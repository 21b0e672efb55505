"""Faults that tools/lesson check must see, each planted in a copy of the project by
`python3 tools/lesson plant NAME` and run in ctest as lesson.planted.NAME
(lesson.planted.picture_NAME for those of kind "picture", which need traces); the copy with
nothing planted, lesson.planted.control, must pass. Each fault is found by the marker of the block it changes,
or by text that no update rewrites, so that the list holds after the program is changed and
the documents regenerated.

Fault(name, kind, file, change, expect, needs=None): change takes the file's text and returns
it with the fault; expect is a regular expression that the check's message must match. A fault
retires with its block: where the README (or the file it changes) no longer holds the block's
marker (that of block(), inline() or after_marker(), or needs, a marker of the README's for a
fault planted elsewhere), --list leaves it out and --retired names it with why. Where the marker
is there, the fault runs, and a change that finds nothing fails.

  planted_faults.py [--root ROOT] --list | --retired
"""

import base64
import hashlib
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
from lesson.ledgers import HEAD, read_note  # noqa: E402  (where a note's values stand)


def holds(text, marker):
    """Whether text holds the block that marker begins, as a marker or as an entry of a note of
    the values above ("<!-- gen fact size" or a line "fact size = ...")."""
    if marker in text:
        return True
    words = marker[len("<!-- gen "):].rstrip(" ->") if marker.startswith("<!-- gen ") else None
    if not words:
        return False
    # Words that end within an argument ("'update_fields(") go on in the entry.
    rest = r"(\s.*)? = " if re.match(r"\w", words[-1]) else r".* = "
    return bool(re.search(r"(?m)^\s*" + re.escape(words) + rest, text))


class Fault:
    def __init__(self, name, kind, file, change, expect, needs=None):
        self.name = name
        self.kind = kind
        self.file = file
        self.change = change
        self.expect = expect
        # The marker that the fault's block begins with, and the document that holds it.
        self.marker = needs or getattr(change, "marker", None)
        self.document = README if needs else file

    def retired(self, root):
        """Why the fault does not apply to the documents in root (its block is gone), or None."""
        if self.marker is None:
            return None
        path = os.path.join(root, self.document)
        with open(path, encoding="utf-8") as handle:
            if holds(handle.read(), self.marker):
                return None
        return f"its block, {self.marker.rstrip()} ... -->, is not in {self.document}"

    def plant(self, root):
        path = f"{root}/{self.file}"
        with open(path, encoding="utf-8") as handle:
            text = handle.read()
        changed = self.change(text)
        if changed == text:
            raise SystemExit(f"the fault {self.name} changes nothing in {self.file}")
        with open(path, "w", encoding="utf-8") as handle:
            handle.write(changed)


def block(marker, change):
    """Changes the lines of the first block whose marker starts with "<!-- gen MARKER"."""

    def apply(text):
        lines = text.split("\n")
        start = next((n for n, line in enumerate(lines)
                      if line.strip().startswith(f"<!-- gen {marker}")
                      and line.strip().endswith("-->") and "<!-- /gen -->" not in line), None)
        if start is None:
            raise SystemExit(f"no block \"<!-- gen {marker} ... -->\" on a line of its own")
        end = next(n for n in range(start + 1, len(lines)) if lines[n].strip() == "<!-- /gen -->")
        lines[start + 1:end] = change(lines[start + 1:end])
        return "\n".join(lines)

    apply.marker = f"<!-- gen {marker}"
    return apply


def inline(marker, change, prose_only=False):
    """Changes the value of the first inline block whose marker starts with "gen MARKER": where
    it is an entry of a note of the values above, in the lines above and in the entry alike (a
    value made otherwise than its source gives), or with prose_only in the lines above alone (a
    value changed by hand)."""
    pattern = re.compile(r"(<!-- gen " + re.escape(marker) + r"[^>]*-->)(.*?)(<!-- /gen -->)")

    def apply(text):
        found = pattern.search(text)
        lines = text.split("\n")
        for head, line in enumerate(lines):
            if found and text.count("\n", 0, found.start()) < head:
                break
            if line.strip() != HEAD:
                continue
            for entry in read_note("the document", lines, head)[0]:
                if entry.words == marker or entry.words.startswith(marker + " "):
                    new = change(entry.value)
                    start, end = entry.span
                    lines[entry.line] = lines[entry.line][:start] + new + lines[entry.line][end:]
                    if not prose_only:
                        lines[entry.entry_line] = entry.prefix + new
                    return "\n".join(lines)
        return pattern.sub(lambda m: m.group(1) + change(m.group(2)) + m.group(3), text, count=1)

    apply.marker = f"<!-- gen {marker}"
    return apply


def renamed(marker, new_marker):
    """The first block whose marker is "gen MARKER" made by "gen NEW_MARKER" instead, as a
    marker or as an entry of a note."""

    def apply(text):
        if f"<!-- gen {marker} -->" in text:
            return text.replace(f"<!-- gen {marker} -->", f"<!-- gen {new_marker} -->", 1)
        return re.sub(r"(?m)^(\s*)" + re.escape(marker) + " = ", lambda m: m.group(1) + new_marker
                      + " = ", text, count=1)

    return apply


def after_marker(marker, change):
    """Changes each line of the list or table that follows the first marker line that starts
    with marker."""

    def apply(text):
        lines = text.split("\n")
        start = next(n for n, line in enumerate(lines) if line.strip().startswith(marker))
        end = start + 1
        while end < len(lines) and lines[end].strip().startswith(("-", "|")):
            lines[end] = change(lines[end])
            end += 1
        return "\n".join(lines)

    apply.marker = marker
    return apply


def restyled(rule):
    """Adds a rule to the end of a page's style, and the style's new hash to its policy, so that
    the browser applies it."""

    def digest(style):
        return base64.b64encode(hashlib.sha256(style.encode("utf-8")).digest()).decode("ascii")

    def apply(text):
        found = re.search(r"<style>(.*?)</style>", text, re.DOTALL)
        style = found.group(1)
        text = text.replace(f"'sha256-{digest(style)}'", f"'sha256-{digest(style + rule)}'", 1)
        return text.replace(f"<style>{style}</style>", f"<style>{style}{rule}</style>", 1)

    return apply


def last_code_line_widened(text):
    """A code line far wider than the sheet in the last code block, on the answers' last page:
    a check that read only the first pages would not see it clipped."""
    last = text.rindex("</code></pre>")
    return text[:last] + '    std::printf("' + "wide " * 40 + '");\n' + text[last:]


def without(start, end):
    """Takes out the first text from start to end, both included."""

    def apply(text):
        first = text.index(start)
        return text[:first] + text[text.index(end, first) + len(end):]

    return apply


def replace(old, new):
    def apply(text):
        if old not in text:
            raise SystemExit(f"no {old!r} to change")
        return text.replace(old, new, 1)

    return apply


def substitute(pattern, new):
    """The first match of a regular expression replaced (new may name its groups: \\1), so that
    a fault anchors on a statement whatever the record is called."""

    def apply(text):
        changed = re.sub(pattern, new, text, count=1)
        if changed == text:
            raise SystemExit(f"nothing matches {pattern!r} to change")
        return changed

    return apply


def line_holding(pattern, change):
    """Applies change to the first line of a block that matches pattern."""

    def apply(lines):
        index = next(n for n, line in enumerate(lines) if re.search(pattern, line))
        return lines[:index] + change(lines[index]) + lines[index + 1:]

    return apply


def next_letter(line):
    """The first letter of a row of characters, as another letter."""
    return [re.sub(r"(?<![\\\w])([A-Za-z])(?!\w)",
                   lambda m: "x" if m.group(1) != "x" else "y", line, count=1)]


def add_one(value):
    return str(int(value) + 1)


def move_differs_mark(lines):
    marked = [n for n, line in enumerate(lines) if "← differs" in line]
    lines = [line.replace(" ← differs", "") for line in lines]
    lines[-1] = lines[-1][:-2] + " ← differs |" if marked[0] != len(lines) - 1 else lines[-1]
    return lines


def padding_as_zeros(lines):
    """Shows the padding's unspecified bytes as zeros; in a record without padding, a field's
    last byte as unspecified instead."""
    if any("??" in line for line in lines):
        return [line.replace("??", "00") for line in lines]
    index = next(n for n, line in enumerate(lines) if line.startswith("before the call"))
    return lines[:index] + [lines[index][:-2] + "??"] + lines[index + 1:]


def blank_character_row(lines):
    """Leaves out the row of characters under a picture's first record (the row after its
    bytes)."""
    index = next(n for n, line in enumerate(lines) if re.search(r"([0-9a-f?]{2} ){15}[0-9a-f?]{2}",
                                                                line))
    return lines[:index + 1] + lines[index + 2:]


def one_address_moved(text):
    """The page drawn again from its own data with one pointer's value moved, so that it
    points elsewhere than the words beside it say (a page that draws from its data)."""
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                    "tools"))
    import lesson.pages  # pylint: disable=import-outside-toplevel
    from steptrace import page  # pylint: disable=import-outside-toplevel

    shown = page.carried(text)
    # A pointer the program set, not one that holds what the machine left (which the check
    # rightly leaves aside).
    value = next(value for value in shown["values"] if value.get("set") is not False
                 and value.get("pointer", "0x0") not in ("0x0", None))
    value["pointer"] = f"0x{int(value['pointer'], 16) + 0x40:x}"
    return lesson.pages.drawn(shown)


def swap_behaviour_rows(text):
    """Gives each compiler of the behaviour table the other one's cells."""
    lines = text.split("\n")
    start = next(n for n, line in enumerate(lines) if line.strip().startswith("<!-- behaviour:"))
    first, second = start + 3, start + 4
    cells = [lines[n].split("|") for n in (first, second)]
    lines[first] = "|".join(cells[0][:2] + cells[1][2:])
    lines[second] = "|".join(cells[1][:2] + cells[0][2:])
    return "\n".join(lines)


def last_exercise_row_gone(text):
    """Takes out the last row of TEACHING.md's table of exercises."""
    lines = text.split("\n")
    header = next(n for n, line in enumerate(lines) if re.match(r"\| *exercise *\|", line))
    end = header + 2
    while end < len(lines) and lines[end].startswith("|"):
        end += 1
    return "\n".join(lines[:end - 1] + lines[end:])


README = "README.md"
FAULTS = [
    # The record's bytes: a character, a padding cell.
    Fault("bytes_character", "text", README, block("bytes little", line_holding(
        r"^\s+[A-Za-z]\s", next_letter)), r"README.md:\d+: the block \"gen bytes little\""),
    Fault("bytes_padding_as_zeros", "text", README, block("bytes little", padding_as_zeros),
          r"the block \"gen bytes little\""),
    Fault("exercise_name_character", "text", README, inline("fact nine_letter_name_after_chars",
          lambda value: value.replace("i", "\\0", 1)), r"nine_letter_name_after_chars"),
    # Excerpts: a line gone, from the README or from the source.
    Fault("excerpt_line_deleted", "text", README, block(
        "excerpt src/person.cpp", lambda lines: [line for line in lines if "strcpy" not in line]),
        r"README.md:\d+: the block \"gen excerpt src/person.cpp"),
    Fault("c_source_changed", "text", "examples/c/main.c", substitute(
        r"    result = update_person\(&(\w+)\);", r"    update_person(&\1), result = &\1;"),
        r"the block \"gen excerpt examples/c/main.c", needs="<!-- gen excerpt examples/c/main.c"),
    Fault("c_main_signature", "text", README, block("excerpt examples/c/main.c", lambda lines: [
        line.replace("int main(void)", "int main()") for line in lines]),
        r"the block \"gen excerpt examples/c/main.c"),
    # Output tables and the exercise's marks.
    Fault("output_row_deleted", "text", README, block("output src/expected_output.txt",
          lambda lines: lines[:-1]), r"the block \"gen output src/expected_output.txt\""),
    Fault("differs_mark_moved", "text", README, block("compare", move_differs_mark),
          r"the block \"gen compare"),
    Fault("differs_line_number", "text", README, inline("differs", add_one),
          r"the block \"gen differs"),
    # Values and numbers in prose.
    Fault("line_number", "text", README, inline("line", add_one), r"the block \"gen line"),
    Fault("starting_value_in_prose", "text", README, inline("fact no_before", add_one),
          r"the block \"gen fact no_before\""),
    Fault("value_changed_by_hand", "text", README, inline("fact no_before", add_one,
                                                          prose_only=True),
          r"README.md:\d+: \"fact no_before\" names the value \"-?\d+\", but the lines above "
          r"\(from line \d+\) do not hold it", needs="<!-- gen above:"),
    Fault("alignment_in_prose", "text", README, inline("fact no_alignment", lambda v: "8"),
          r"the block \"gen fact no_alignment\""),
    # A fact that is empty for this record (no padding between its fields), in a sentence.
    # Padding between the fields or after them: one of the two is empty for every record that
    # has padding at all (the lesson's at the end, a record with a field of its own between).
    Fault("fact_rendered_empty", "text", README, lambda text: renamed(
        "fact initial_padding bytes", "fact padding_after_fields")(
        renamed("fact padding_bytes", "fact padding_between_fields")(text)),
          r"the block \"gen fact (padding_between_fields|padding_after_fields)\" the fact "
          r"\1 is empty", needs="<!-- gen fact initial_padding bytes -->"),
    Fault("program_changed_but_not_the_documents", "text", "src/main.cpp", lambda text: re.sub(
        r"person (\w+) = \{(-?\d+),",
        lambda m: f"person {m.group(1)} = {{{int(m.group(2)) + 1},", text),
        r"the block \"gen excerpt src/main.cpp ", needs="<!-- gen excerpt src/main.cpp "),
    Fault("googletest_hash", "text", "BUILDING.md", inline("cmake-default", lambda v: v[:-3] + "0`"),
          r"BUILDING.md:\d+: the block \"gen cmake-default"),
    Fault("three_ways_result", "text", README, inline("output-after", lambda v: v[:-2] + "#`"),
          r"the block \"gen output-after"),
    Fault("three_ways_call", "text", "examples/by_fields/main.cpp", substitute(
        r"    update_fields\((\w+)\.no, \1\.name\);", r"    update_fields(\1.no, &\1.name[0]);"),
        r"examples/by_fields/main.cpp has 0 lines that hold 'update_fields\(\w+.no, \w+.name\)'",
        needs="<!-- gen quote examples/by_fields/main.cpp 'update_fields("),
    Fault("side_by_side_signature", "text", README, inline("code", lambda v: v.replace("(", " (", 1)),
          r"the block \"gen code"),
    # TEACHING.md's count of the README's exercises, and its table of them.
    Fault("exercise_count_stale", "text", "TEACHING.md", inline("fact exercises words",
          lambda value: "five" if value != "five" else "four"),
          r"TEACHING.md:\d+: the block \"gen fact exercises words\""),
    Fault("exercise_without_a_row", "text", "TEACHING.md", last_exercise_row_gone,
          r"TEACHING.md:\d+: the table of exercises has no row for exercise \d+ \(README.md:\d+\)"),
    # Terms: none used before it is explained.
    Fault("term_before_its_explanation", "text", README, replace(
        "You need to have met\nvariables", "You need no padding, but to have met\nvariables"),
        r"README.md:\d+: uses \"padding\" before the term padding is explained"),
    # Paths, links and build trees the documents name.
    Fault("path_in_prose", "text", README, replace("`src/finish_output.cpp`", "`src/finish.cpp`"),
          r"README.md: names src/finish.cpp, which does not exist"),
    Fault("link_to_a_missing_page", "text", README, replace("(docs/person_demo.html)",
          "(docs/person-demo.html)"), r"links to docs/person-demo.html, which does not exist"),
    Fault("anchor_without_heading", "text", README, replace("(#the-contrast-passing-a-copy)",
          "(#the-contrast)"), r"has no heading with the anchor #the-contrast"),
    Fault("build_tree_typo", "text", "BUILDING.md", replace(
        "cmake --build build-win32-msvc-vcpkg", "cmake --build build-win32-msvc-vcpk"),
        r"names build-win32-msvc-vcpk, but build-win32-msvc-vcpk is neither"),
    Fault("program_path_typo", "text", README, replace("./build/person_demo", "./build/persondemo"),
          r"names build/persondemo, but persondemo is not a program"),
    # Markers that do not read.
    Fault("unknown_kind", "text", README, replace("<!-- gen bytes little -->",
          "<!-- gen bites little -->"), r"\"gen bites little\" names no kind of block"),
    Fault("block_without_end", "text", README, block("bytes little", lambda lines: lines + [
        "<!-- gen bytes little -->"]), r"a block begins inside the block"),
    Fault("marker_over_two_lines", "text", "TEACHING.md", replace(
        "holds the <!-- gen fact exercises words -->",
        "holds the <!-- gen fact\nexercises words -->"),
          r"TEACHING.md:\d+: the marker \"<!-- gen fact exercises words -->\" breaks over 2 "
          r"lines"),
    # TEACHING.md's timings: a reading time, and the pages' steps (which need the traces).
    Fault("reading_time", "text", "TEACHING.md", inline(
        "reading 'The contrast", lambda v: re.sub(r"\d+", lambda m: str(int(m.group(0)) + 5), v,
                                                 count=1)),
        r"TEACHING.md:\d+: the block \"gen reading The contrast"),
    Fault("stepping_steps", "picture", "TEACHING.md", inline(
        "stepping", lambda v: re.sub(r"for (\d+) steps", lambda m: f"for {add_one(m.group(1))} steps",
                                     v)),
        r"TEACHING.md:\d+: the block \"gen stepping"),
    # HACKING.md's table of fact keys: a key left out.
    Fault("fact_key_left_out", "text", "HACKING.md", block("fact-keys", lambda lines: [
        line for line in lines if not line.startswith("| `size` |")]),
        r"HACKING.md:\d+: the block \"gen fact-keys"),
    Fault("undeclared_marker", "text", README, replace("<!-- gen bytes little -->",
          "<!-- facts: size -->\n<!-- gen bytes little -->"), r"looks like a marker, but no check"),
    # The debugger transcripts, against real runs.
    Fault("gdb_source_line_number", "transcript", README, block("transcript gdb", line_holding(
        r"^\d+ {2,}\S", lambda line: [re.sub(r"^\d+", lambda m: add_one(m.group(0)), line)])),
        r"the block \"gen transcript gdb\""),
    Fault("gdb_record_byte", "transcript", README, block("transcript gdb", line_holding(
        r"^0x[0-9a-f]+:\s+0x[0-9a-f]{2}\b", lambda line: [re.sub(
            r"(:\s+)0x[0-9a-f]{2}", lambda m: m.group(1) + "0x7f", line, count=1)])),
        r"the block \"gen transcript gdb\""),
    Fault("lldb_column", "transcript", README, block("transcript lldb", line_holding(
        r"main\.cpp:\d+:\d+", lambda line: [re.sub(r"(main\.cpp:\d+:)\d+", r"\g<1>3", line)
                                           if not re.search(r"main\.cpp:\d+:3\b", line) else
                                           [re.sub(r"(main\.cpp:\d+:)\d+", r"\g<1>4", line)]])),
        r"the block \"gen transcript lldb\""),
    # The other checkers (kind "command": run as `tools/lesson plant NAME -- CHECKER...`).
    # The first list of compilers' words, whichever exercise it is (configure runs the fault on
    # that exercise's check).
    Fault("diagnostic_quote", "command", README, after_marker(
        "<!-- diagnostics: ", lambda line: re.sub(r": `(error|warning): ",
                                                  r": `\1: no such words: ", line)),
        r"does not say what the README quotes"),
    Fault("behaviour_cells", "command", README, swap_behaviour_rows, r"but the README says",
          needs="<!-- behaviour: "),
    Fault("page_changed_by_hand", "command", "docs/person_demo.html", replace(
        "<title>person_demo, step by step</title>", "<title>person_demo, stepped</title>"),
        r"docs/person_demo\.html was changed by hand"),
    Fault("page_pointer_elsewhere", "command", "docs/person_demo.html", one_address_moved,
          r"docs/person_demo\.html is stale"),
    # A slip in a maker, written into the documents by the update and so agreed with by the
    # check of their blocks: another source must disagree (here the gdb transcript's lines).
    Fault("regenerated_line_one_off", "command", "tools/lesson/makers.py", replace(
        "return [str(src.line_of(path, statement))]",
        "return [str(src.line_of(path, statement) + 1)]"),
        r"but the gdb transcript shows that statement at line", needs="<!-- gen transcript gdb"),
    Fault("regenerated_compare_marks_every_line", "command", "tools/lesson/makers.py", replace(
        'mark = "" if a == b else " ← differs"', 'mark = " ← differs"'),
        r"but the compare table at line \d+ marks 1 and 2", needs="<!-- gen compare"),
    # Slips in the makers themselves, which the documents' check would agree with once the
    # update has run: the makers' unit tests (test_makers.py) must see each.
    Fault("maker_excerpt_without_its_brace", "command", "tools/lesson/makers.py", replace(
        "body.extend(src.lines(path)[start:end + 1])", "body.extend(src.lines(path)[start:end])"),
        r"FAILED \S*test_makers\.py::test_excerpt"),
    Fault("maker_output_numbered_from_zero", "command", "tools/lesson/makers.py", replace(
        "for number, text in enumerate(expected_lines(src, path), 1):",
        "for number, text in enumerate(expected_lines(src, path), 0):"),
        r"FAILED \S*test_makers\.py::test_output"),
    Fault("fact_maker_word_off_by_one", "command", "tools/lesson/facts.py", replace(
        "    return WORDS[number]\n", "    return WORDS[min(number + 1, len(WORDS) - 1)]\n"),
        r"FAILED \S*test_fact_makers\.py::test_numbers_in_words"),
    Fault("fact_maker_exercises_counted_in_fences", "command", "tools/lesson/facts.py", replace(
        "        if in_fence:\n            continue\n        if re.match(", "        if re.match("),
        r"FAILED \S*test_fact_makers\.py::test_exercises_are_the_items_of_their_section"),
    Fault("fact_maker_hex_sum_digits_swapped", "command", "tools/lesson/facts.py", replace(
        'return f"{number // 16} × 16 + {number % 16}"',
        'return f"{number % 16} × 16 + {number // 16}"'),
        r"FAILED \S*test_fact_makers\.py::test_hex_sum"),
    Fault("fact_maker_size_sentence_without_the_padding", "command", "tools/lesson/facts.py",
          replace("if start > at + length:", "if start > at + length + 2:"),
        r"FAILED \S*test_fact_makers\.py::test_made_facts"),
    # A slip in the pictures' labels: two run together.
    Fault("maker_labels_run_together", "command", "tools/lesson/pictures.py", replace(
        "if end < column), len(ends))", "if end <= column), len(ends))"),
        r"FAILED \S*test_makers\.py::test_label_rows"),
    Fault("reading_fences_as_prose", "command", "tools/lesson/reading.py", replace(
        'if token.type in ("fence", "code_block"):', 'if token.type in ("code_block",):'),
        r"FAILED \S*test_reading\.py::test_links_and_code"),
    Fault("reading_without_block_comments", "command", "tools/lesson/reading.py", replace(
        'elif token.type == "html_block" and token.map:',
        'elif token.type == "html_block" and not token.map:'),
        r"FAILED \S*test_reading\.py::test_markers"),
    Fault("maker_output_row_left_unexplained", "command", "tools/lesson/makers.py", replace(
        'if src.mode == "check" and note in ("", to_write):', "if False:"),
        r"FAILED \S*test_makers\.py::test_output_refuses_a_row_without_its_note"),
    Fault("maker_refusal_said_per_block", "command", "tools/lesson/blocks.py", replace(
        "        if len(blocks) == 1:", "        if blocks:"),
        r"FAILED \S*test_makers\.py::test_one_refusal_of_several_blocks_is_said_once"),
    Fault("maker_compare_marks_the_same_lines", "command", "tools/lesson/makers.py", replace(
        'mark = "" if a == b else " ← differs"', 'mark = " ← differs" if a == b else ""'),
        r"FAILED \S*test_makers\.py::test_compare"),
    # Slips in tools/lesson/values.py, which its unit tests (test_values.py) must see.
    Fault("values_name_without_its_terminator", "command", "tools/lesson/values.py", replace(
        "if size > field - 1:", "if size > field:"),
        r"FAILED \S*test_values\.py::test_refuses_before_writing"),
    Fault("values_characters_counted_not_bytes", "command", "tools/lesson/values.py", replace(
        'size = len(text.encode("utf-8"))', "size = len(text)"),
        r"FAILED \S*test_values\.py::test_refuses_before_writing"),
    Fault("values_new_field_left_out", "command", "tools/lesson/values.py", replace(
        "not len(old_start) <= len(values) < len(fields)",
        "not len(old_start) < len(values) < len(fields)"),
        r"FAILED \S*test_values\.py::test_start_gives_every_record_the_new_fields_value"),
    # Slips in steptrace, which its tests on small programs (tests/steptrace) must see.
    Fault("steptrace_pointer_misses_its_first_byte", "command", "tools/steptrace/gdb_tracer.py",
          replace('if 0 <= offset < shown["size"]:\n                return {"kind": "variable"',
                  'if 0 < offset < shown["size"]:\n                return {"kind": "variable"'),
          r"FAILED \S*test_steptrace\.py::test_swap_through_addresses"),
    Fault("steptrace_store_told_a_step_early", "command", "tools/steptrace/gdb_tracer.py",
          replace("for at, address, size in self.noted if at != pc)",
                  "for at, address, size in self.noted)"),
          r"FAILED \S*test_steptrace\.py::test_bytes_written_with_the_value_they_held"),
    Fault("steptrace_rewritten_bytes_unsaid", "command", "tools/steptrace/words.py", replace(
        "same = sorted(written_bytes(now, step) - set(changed))", "same = []"),
        r"FAILED \S*test_steptrace\.py::test_bytes_written_with_the_value_they_held"),
    Fault("steptrace_store_size_misread", "command", "tools/steptrace/stores.py", replace(
        'SUFFIX_SIZES = {"b": 1, "w": 2, "l": 4, "q": 8}',
        'SUFFIX_SIZES = {"b": 1, "w": 2, "l": 4, "q": 4}'),
        r"FAILED \S*test_steptrace\.py::test_what_an_instruction_writes"),
    Fault("steptrace_crash_told_as_a_line", "command", "tools/steptrace/gdb_tracer.py", replace(
        "if isinstance(event, gdb.SignalEvent):", "if isinstance(event, type(None)):"),
        r"FAILED \S*test_steptrace\.py::test_a_crash_is_the_last_step"),
    Fault("steptrace_free_not_marked", "command", "tools/steptrace/gdb_tracer.py", replace(
        'block["freed"] = True', 'block["freed"] = False'),
        r"FAILED \S*test_steptrace\.py::test_a_list_on_the_heap"),
    Fault("steptrace_heap_bytes_as_allocated", "command", "tools/steptrace/gdb_tracer.py",
          replace('raw = read_bytes(block["address"], block["size"])', 'raw = block["start"]'),
          r"FAILED \S*test_steptrace\.py::test_a_list_on_the_heap"),
    Fault("steptrace_limit_one_step_short", "command", "tools/steptrace/gdb_tracer.py", replace(
        'if len(self.steps) >= job["max_steps"]:', 'if len(self.steps) >= job["max_steps"] - 1:'),
        r"FAILED \S*test_steptrace\.py::test_the_step_limit_keeps_the_steps_so_far"),
    Fault("steptrace_source_unescaped", "command", "tools/steptrace/page.py", replace(
        "f\"{html.escape(numbered)}</pre>\"", "f\"{numbered}</pre>\""),
        r"FAILED \S*test_steptrace\.py::test_the_text_version_escapes_the_source"),
    Fault("steptrace_char_numbers_as_characters", "command", "tools/steptrace/gdb_tracer.py",
          replace("not is_text(value_type):\n        shown[\"value\"] = str(int(value))",
                  "not is_text(value_type):\n        shown[\"value\"] = short_text(value)"),
          r"FAILED \S*test_steptrace\.py::test_globals_statics_unions_and_arrays"),
    Fault("compile_command", "command", README, replace("src/*.cpp && ./person_demo",
          "src/*.cc && ./person_demo"), r"matches no file", needs="<!-- compile: person_demo"),
    # An exercise's one-line compile that leaves out a source: the linker's words, and the
    # exercise, in the message.
    Fault("exercise_compile_broken", "command", README, replace(
        " src/finish_output.cpp && ./by_value_demo", " && ./by_value_demo"),
        r"README\.md:\d+,\s+exercise\s+\d+:[\s\S]*did\s+not\s+compile[\s\S]*"
        r"undefined\s+reference",
        needs="<!-- compile: by_value_demo"),
    Fault("recipe_byte", "command", README, block("transcript gdb", line_holding(
        r"^0x[0-9a-f]+:\s+0x[0-9a-f]{2}\b", lambda line: [re.sub(
            r"(:\s+)0x[0-9a-f]{2}", lambda m: m.group(1) + "0x7f", line, count=1)])),
        r"the record's bytes differ from the README's"),
    Fault("worksheet_stale", "command", README, replace(
        "Which output line differs from", "Which printed line differs from"),
        r"docs/worksheet.html is stale"),
    Fault("answer_without_its_exercise", "command", README, lambda text: text.rstrip("\n") + (
        "\n\n### Answer 99\n\n<details><summary>Answer</summary>\n\nNone.\n</details>\n"),
          r"README.md's section of answers has an answer to no exercise: the one headed with "
          r"the number 99"),
    Fault("lesson_page_stale", "command", README, replace(
        "Predict, then run or compile,", "Predict first, then run or compile,"),
          r"docs/lesson.html is stale"),
    Fault("worksheet_style_not_allowed", "command", "docs/worksheet.html", lambda text: text.replace(
        "<style>", "<style>h1 { color: black; }", 1), r"not allowed by its Content-Security-Policy"),
    # A command on paper, as the sheet once printed them, and code in small print.
    Fault("worksheet_command_on_paper", "command", "docs/worksheet.html", lambda text: re.sub(
        r'<p class="at-computer">.*?</p>', "<pre><code>g++ -std=c++17 -Wall -Wextra -Wpedantic "
        "-Isrc -o by_value_demo examples/by_value/main.cpp src/finish_output.cpp &amp;&amp; "
        "./by_value_demo</code></pre>", text, count=1),
        r"exercise 1's command .* is printed on the sheet"),
    Fault("worksheet_small_print", "command", "docs/worksheet.html", restyled(
        "pre code { font-size: 6pt !important; }\n"), r"text prints at 6 pt, under 8 pt"),
    Fault("worksheet_answer_line_clipped", "command", "docs/worksheet.html",
          last_code_line_widened, r"a code line of exercise \d+'s answer is clipped in print"),
    Fault("worksheet_without_reference", "command", "docs/worksheet.html", without(
        '<section class="reference"', "</section>\n"), r'no part "For reference"'),
    Fault("worksheet_name_not_on_the_sheet", "command", "docs/worksheet.html", without(
        "<h3>by_value_demo&#x27;s function", "</code></pre>\n"),
          r"exercise 1 names `update_person_by_value`, which the sheet does not print before it"),
    # The memory pictures, against the traces.
    Fault("unknown_bytes_as_zeros", "picture", README, block("picture by_value_demo",
          lambda lines: [line.replace("?? ?? ?? ??", "00 00 00 00") for line in lines]),
          r"the block \"gen picture by_value_demo"),
    Fault("character_row_blank", "picture", README, block("picture person_demo",
          blank_character_row), r"the block \"gen picture person_demo"),
]


def main(arguments):
    """--list: each fault that applies to the documents, and its kind (ctest's list of tests);
    --retired: each that does not, and why."""
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    if arguments[:1] == ["--root"]:
        root, arguments = arguments[1], arguments[2:]
    if arguments not in (["--list"], ["--retired"]):
        raise SystemExit("usage: planted_faults.py [--root ROOT] --list | --retired")
    for fault in FAULTS:
        why = fault.retired(root)
        if arguments == ["--list"] and why is None:
            print(fault.name, fault.kind)
        elif arguments == ["--retired"] and why is not None:
            print(fault.name, why)


if __name__ == "__main__":
    main(sys.argv[1:])
