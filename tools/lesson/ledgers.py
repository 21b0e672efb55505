"""The notes of made values: a comment on lines of its own, a blank line after a paragraph, a list
item or a table, that says which values in the lines above are made from the sources, so that
those lines read as plain prose in an editor too:

    as 20 and "John"; ...

    <!-- gen above:
    fact no_before = 20
    fact name_before_text = John
    term address = *address*
    -->

Each entry is a marker's words, " = ", and the value as it stands above. The values are found in
the lines above in the note's order, each after the one before, where it is not part of a longer
word. The lines above are those up to a blank line, a list item's first line or a comment's end.
A term entry marks where the term is explained. The blank line keeps the comment out of the
paragraph: a comment that starts a line of one opens raw HTML there, which GitHub shows."""

import re

from lesson.sources import Fault

HEAD = "<!-- gen above:"
TAIL = "-->"
ITEM_START = re.compile(r"\s*([-*+]|\d+[.)])\s")


class Entry:
    """One value of a note: its marker's words, where the value stands and where the entry
    does (lines from 0, columns from 0), and the entry's line up to its value."""

    def __init__(self, words, value, line, span, entry_line, prefix):
        self.words, self.value = words, value
        self.line, self.span = line, span
        self.entry_line, self.prefix = entry_line, prefix


def split_entry(text):
    """The marker's words and the value of an entry, split at the first " = " outside quotes."""
    quote = None
    for at, char in enumerate(text):
        if quote:
            if char == quote:
                quote = None
        elif char in "'\"":
            quote = char
        elif text.startswith(" = ", at):
            return text[:at], text[at + 3:]
    return None


def word_char(char):
    return char.isalnum() or char == "_"


def find_value(line, value, start):
    """The column of value in line at or after start, not within a longer word, or -1."""
    at = line.find(value, start)
    while at >= 0:
        before = line[at - 1] if at else ""
        after = line[at + len(value):at + len(value) + 1]
        if not (word_char(value[0]) and before and word_char(before)) and not (
                word_char(value[-1]) and after and word_char(after)):
            return at
        at = line.find(value, at + 1)
    return -1


def lines_above(lines, head):
    """The index of the first of the lines that a note at lines[head] speaks of (those above the
    blank line before it)."""
    top = head - 2
    while top > 0 and lines[top - 1].strip() and not ITEM_START.match(lines[top]) \
            and not lines[top - 1].rstrip().endswith(TAIL):
        top -= 1
    return top


def read_note(document, lines, head):
    """The entries of the note whose first line is lines[head], and the index of its last line."""
    last = head + 1
    while last < len(lines) and lines[last].strip() != TAIL:
        last += 1
    if last == len(lines):
        raise Fault(f"{document}:{head + 1}: the note \"{HEAD}\" has no line \"{TAIL}\" to end it")
    if head and lines[head - 1].strip():
        raise Fault(f"{document}:{head + 1}: the note \"{HEAD}\" starts a line of the text above, "
                    "where a comment opens raw HTML that GitHub shows: put a blank line before it")
    if head < 2 or not lines[head - 2].strip():
        raise Fault(f"{document}:{head + 1}: the note \"{HEAD}\" follows no lines: it stands "
                    "after one blank line below the paragraph, list item or table whose values it "
                    "names")
    top = lines_above(lines, head)
    entries = []
    line, column = top, 0
    for index in range(head + 1, last):
        text = lines[index].strip()
        if not text:
            continue
        split = split_entry(text)
        if split is None or not split[1]:
            raise Fault(f"{document}:{index + 1}: \"{text}\" is no entry of the note: a marker's "
                        "words, \" = \", and the value as it stands in the lines above")
        words, value = split
        found = -1
        while line < head:
            found = find_value(lines[line], value, column)
            if found >= 0:
                break
            line, column = line + 1, 0
        if found < 0:
            raise Fault(f"{document}:{index + 1}: \"{words}\" names the value \"{value}\", but "
                        f"the lines above (from line {top + 1}) do not hold it after the values "
                        "before it: where it was changed by hand, change it here too; where "
                        "its text was taken out, take this line out too")
        prefix = lines[index][:len(lines[index]) - len(lines[index].lstrip())] + words + " = "
        entries.append(Entry(words, value, line, (found, found + len(value)), index, prefix))
        column = found + len(value)
    return entries, last


def without_noted(document, text):
    """The text with the values that its notes name blanked, and the notes' entries emptied: what
    of it is written by hand."""
    lines = text.split("\n")
    in_fence = False
    for head, line in enumerate(lines):
        if line.strip().startswith(("```", "~~~")):
            in_fence = not in_fence
        if in_fence or line.strip() != HEAD:
            continue
        entries, last = read_note(document, lines, head)
        for entry in reversed(entries):
            start, end = entry.span
            row = lines[entry.line]
            lines[entry.line] = row[:start] + " " * (end - start) + row[end:]
        lines[head + 1:last] = [""] * (last - head - 1)
    return "\n".join(lines)
