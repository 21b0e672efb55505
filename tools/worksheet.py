#!/usr/bin/env python3
"""Makes docs/worksheet.html, a printable worksheet for teachers, from the README's exercises:
each exercise's question with a ruled box to write in, then, from a new printed page on, the
answers.

  worksheet.py write ROOT    writes ROOT/docs/worksheet.html from ROOT/README.md
  worksheet.py check ROOT    fails if ROOT/docs/worksheet.html differs from what write writes

The exercises are the top-level numbered items of README.md's section "## Exercises", which
ends at the next "## " heading. An item's answer is its <details><summary>Answer</summary> ...
</details>; the rest of the item is its question. An item without an answer is shown with a
note that the README gives none. HTML comments are dropped, and the text between a generated
block's markers stays. The Markdown the items use is rendered here: paragraphs, inline code,
emphasis, links (as their text), fenced code blocks, tables, lists, quotes and headings; any
HTML in them is shown as text.

The page is one file: its style is inline, allowed by a hash in its Content-Security-Policy,
and it runs no script. Only Python's standard library is used.
"""

import base64
import hashlib
import html
import os
import re
import sys

OUTPUT = os.path.join("docs", "worksheet.html")
SECTION = "Exercises"
TITLE = "person_demo: exercises"
STALE = ("docs/worksheet.html is stale: regenerate it with "
         "cmake --build --preset dev --target update_docs")
RULED_LINES = 7  # the lines of each answer box


class WorksheetError(Exception):
    """A README that the worksheet cannot be made from."""


# Block structure.

FENCE = re.compile(r"^( {0,3})(`{3,}|~{3,})(.*)$")
HEADING = re.compile(r"^ {0,3}(#{1,6})(?:[ \t]+(.*?))?(?:[ \t]+#+)?[ \t]*$")
SECTION_END = re.compile(r"^#{1,2}(?:[ \t]|$)")
TOP_ITEM = re.compile(r"^(\d{1,9})[.)](?:( +)(.*))?$")
BULLET = re.compile(r"^( {0,3})([-*+])(?:( +)(.*))?$")
ORDERED = re.compile(r"^( {0,3})(\d{1,9})([.)])(?:( +)(.*))?$")
RULE = re.compile(r"^ {0,3}([-*_])(?:[ \t]*\1){2,}[ \t]*$")
QUOTE = re.compile(r"^ {0,3}> ?(.*)$")
DELIMITER_ROW = re.compile(r"^ {0,3}\|?[ \t]*:?-+:?[ \t]*(?:\|[ \t]*:?-+:?[ \t]*)*\|?[ \t]*$")


def indent_of(line):
    return len(line) - len(line.lstrip(" "))


def dedent(line, width):
    return line[min(width, indent_of(line)):]


def closes_fence(line, fence):
    mark = line.strip()
    return (indent_of(line) <= 3 and len(mark) >= len(fence) and set(mark) == {fence[0]})


def section_lines(readme):
    """The lines of the section "## Exercises", up to the next heading of level 1 or 2."""
    lines = readme.splitlines()
    start = None
    fence = None
    for number, line in enumerate(lines):
        if fence:
            if closes_fence(line, fence):
                fence = None
            continue
        opening = FENCE.match(line)
        if opening:
            fence = opening.group(2)
        elif start is None:
            if line.rstrip() == "## " + SECTION:
                start = number + 1
        elif SECTION_END.match(line):
            return lines[start:number]
    if start is None:
        raise WorksheetError(f"README.md has no section \"## {SECTION}\"")
    return lines[start:]


def item_width(match):
    """How far an item's text is indented: past its marker and up to four spaces."""
    marker, spaces, text = match
    if not text or len(spaces) > 4:
        return len(marker) + 1
    return len(marker) + len(spaces)


def starts_block(line):
    """Whether a line ends a paragraph before it."""
    ordered = ORDERED.match(line)
    return bool(FENCE.match(line) or HEADING.match(line) or RULE.match(line) or QUOTE.match(line)
                or (BULLET.match(line) and BULLET.match(line).group(4))
                or (ordered and ordered.group(2) == "1" and ordered.group(5)))


def item_marker(line, top):
    """(number, kind, marker with its indent, spaces after it, text) where a line starts an
    item: at the left margin only where top (the exercises), otherwise indented up to 3."""
    if top:
        found = TOP_ITEM.match(line)
        if found:
            return (found.group(1), "ordered", found.group(1) + ".", found.group(2) or "",
                    found.group(3) or "")
        return None
    found = BULLET.match(line)
    if found:
        return (found.group(2), "bullet", found.group(1) + found.group(2), found.group(3) or "",
                found.group(4) or "")
    found = ORDERED.match(line)
    if found:
        return (found.group(2), "ordered", found.group(1) + found.group(2) + found.group(3),
                found.group(4) or "", found.group(5) or "")
    return None


def split_items(lines, top):
    """Splits lines into the items of lists and the text between them: ("text", lines) and
    ("item", [number, kind, indent, lines]), each item's lines without its marker and indent."""
    parts = []
    item = None  # [number, kind, how far its text is indented, lines]
    fence = None
    previous_blank = True
    for line in lines:
        if fence:
            if item is not None:
                line = dedent(line, item[2])
                item[3].append(line)
            else:
                parts[-1][1].append(line)
            if closes_fence(line, fence):
                fence = None
            continue
        blank = not line.strip()
        marker = item_marker(line, top)
        if item is not None and (blank or indent_of(line) >= item[2]):
            kept = dedent(line, item[2])  # the item's own, a nested list's item too
            item[3].append(kept)
        elif marker:
            number, kind, mark, spaces, text = marker
            item = [number, kind, item_width((mark, spaces, text)), [text]]
            parts.append(("item", item))
            kept = text
        elif item is not None and not previous_blank and not starts_block(line):
            kept = line.lstrip(" ")  # a paragraph's lazy continuation
            item[3].append(kept)
        else:
            item = None
            kept = line
            if parts and parts[-1][0] == "text":
                parts[-1][1].append(line)
            else:
                parts.append(("text", [line]))
        opening = FENCE.match(kept)
        if opening:
            fence = opening.group(2)
        previous_blank = blank
    return parts


# Comments and <details>.

COMMENT_START = "<!--"
COMMENT_END = "-->"
BACKTICKS = re.compile(r"`+")
DETAILS_TAG = re.compile(r"</?(?:details|summary)(?:\s[^>]*)?>", re.IGNORECASE)


def without_comments(lines):
    """The lines with every HTML comment removed, outside fenced code and code spans; a line
    that held nothing else becomes blank."""
    result = []
    fence = None
    in_comment = False
    for line in lines:
        if fence and not in_comment:
            result.append(line)
            if closes_fence(line, fence):
                fence = None
            continue
        if not in_comment:
            opening = FENCE.match(line)
            if opening:
                fence = opening.group(2)
                result.append(line)
                continue
        kept = []
        position = 0
        while position < len(line):
            if in_comment:
                end = line.find(COMMENT_END, position)
                if end < 0:
                    position = len(line)
                    break
                position = end + len(COMMENT_END)
                in_comment = False
                continue
            ticks = BACKTICKS.match(line, position)
            if ticks:
                closing = re.compile(r"(?<!`)" + ticks.group(0) + r"(?!`)")
                end = closing.search(line, ticks.end())
                stop = end.end() if end else ticks.end()
                kept.append(line[position:stop])
                position = stop
            elif line.startswith(COMMENT_START, position):
                in_comment = True
                position += len(COMMENT_START)
            else:
                kept.append(line[position])
                position += 1
        text = "".join(kept)
        had_text = bool(line.strip())
        result.append("" if had_text and not text.strip() else text.rstrip())
    return result


def split_details(lines):
    """The question's lines and the answer's lines (None where there is no answer) of an
    exercise: the answer is each <details> whose summary is "Answer"; another <details> (a
    hint) stays in the question, its summary in bold."""
    question = []
    answer = None
    target = question
    details = None  # [summary parts, lines] of the open top-level <details>
    depth = 0
    in_summary = False
    fence = None
    for line in lines:
        if fence:
            target.append(line)
            if closes_fence(line, fence):
                fence = None
            continue
        opening = FENCE.match(line)
        if opening:
            fence = opening.group(2)
            target.append(line)
            continue
        pieces = []  # the line's text between the tags, each with where it belongs
        position = 0
        for tag in DETAILS_TAG.finditer(line):
            pieces.append(line[position:tag.start()])
            position = tag.end()
            name = tag.group(0).lower()
            if name.startswith("<details"):
                depth += 1
                if depth == 1:
                    flush(pieces, target)
                    details = [[], []]
                    target = details[1]
            elif name.startswith("</details"):
                if depth == 1:
                    flush(pieces, target)
                    summary = " ".join("".join(details[0]).split())
                    if summary.lower() == "answer":
                        answer = (answer or []) + details[1]
                    else:
                        question.extend(["", f"**{summary or 'Details'}**", ""] + details[1]
                                        + [""])
                    details = None
                    target = question
                depth = max(depth - 1, 0)
            elif name.startswith("<summary") and depth == 1:
                flush(pieces, target)
                in_summary = True
            elif name.startswith("</summary") and depth == 1 and in_summary:
                details[0].append("".join(pieces))
                pieces.clear()
                in_summary = False
        pieces.append(line[position:])
        if in_summary:
            details[0].append("".join(pieces) + " ")
        else:
            text = "".join(pieces)
            # A line of tags alone separates the blocks around it.
            target.append(text if text.strip() else "")
    if details is not None:  # a <details> left open holds the rest of the item
        if " ".join("".join(details[0]).split()).lower() == "answer":
            answer = (answer or []) + details[1]
        else:
            question.extend(details[1])
    return question, answer


def flush(pieces, target):
    text = "".join(pieces)
    pieces.clear()
    if text.strip():
        target.append(text)


# Inline text.

CODE_SPAN = re.compile(r"(?<!`)(`+)(?!`)(.+?)(?<!`)\1(?!`)", re.DOTALL)
ESCAPED = re.compile(r"\\([!-/:-@\[-`{-~])")
IMAGE = re.compile(r"!\[([^\]]*)\]\(\s*<?([^)\s>]*)>?(?:\s+(?:\"[^\"]*\"|'[^']*'))?\s*\)")
LINK = re.compile(r"\[([^\]]*)\]\(\s*<?([^)\s>]*)>?(?:\s+(?:\"[^\"]*\"|'[^']*'))?\s*\)")
AUTOLINK = re.compile(r"<((?:https?|mailto):[^\s<>]+)>")
ENTITY = re.compile(r"&(?:[A-Za-z][A-Za-z0-9]{1,31}|#[0-9]{1,7}|#[xX][0-9A-Fa-f]{1,6});")
STRONG = re.compile(r"(\*\*|__)(?=\S)(.+?)(?<=\S)\1")
EMPHASIS = re.compile(r"(?<![\w*])\*(?=[^\s*])(.+?)(?<=[^\s*])\*(?![\w*])"
                      r"|(?<![\w_])_(?=[^\s_])(.+?)(?<=[^\s_])_(?![\w_])")
HARD_BREAK = re.compile(r"(?: {2,}|\\)\n")
SLOT = re.compile("\x00(\\d+)\x00")


def escape_text(text):
    """HTML-escapes text, keeping the characters that entity references in it stand for."""
    parts = []
    position = 0
    for entity in ENTITY.finditer(text):
        parts.append(html.escape(text[position:entity.start()], quote=False))
        parts.append(html.escape(html.unescape(entity.group(0)), quote=False))
        position = entity.end()
    parts.append(html.escape(text[position:], quote=False))
    return "".join(parts)


def inline(text):
    """Markdown inline text as HTML."""
    text = text.replace("\x00", "\ufffd")  # (the character that marks a kept piece below)
    slots = []  # pieces of HTML made already, each marked in the text as NUL, its number, NUL

    def keep(markup):
        slots.append(markup)
        return f"\x00{len(slots) - 1}\x00"

    def code(match):
        content = match.group(2).replace("\n", " ")
        if content.startswith(" ") and content.endswith(" ") and content.strip():
            content = content[1:-1]
        return keep(f"<code>{html.escape(content, quote=False)}</code>")

    def link(match):
        # Printed, a link is its text; a web address is shown after it.
        label = match.group(1)
        target = match.group(2)
        if re.match(r"(?:https?|mailto):", target) and target != label:
            return label + keep(f" ({html.escape(target, quote=False)})")
        return label

    text = CODE_SPAN.sub(code, text)
    text = ESCAPED.sub(lambda match: keep(html.escape(match.group(1), quote=False)), text)
    text = IMAGE.sub(lambda match: f"[picture: {match.group(1)}]", text)
    text = LINK.sub(link, text)
    text = AUTOLINK.sub(lambda match: keep(html.escape(match.group(1), quote=False)), text)
    text = HARD_BREAK.sub(lambda match: keep("<br>\n"), text)
    text = escape_text(text)
    text = STRONG.sub(r"<strong>\2</strong>", text)
    text = EMPHASIS.sub(lambda match: f"<em>{match.group(1) or match.group(2)}</em>", text)
    return SLOT.sub(lambda match: slots[int(match.group(1))], text)


# Blocks.


def split_cells(row):
    """A table row's cells: split at each | that no backslash escapes; \\| is a | in a cell."""
    row = row.strip()
    if row.startswith("|"):
        row = row[1:]
    if row.endswith("|") and not row.endswith("\\|"):
        row = row[:-1]
    cells = re.split(r"(?<!\\)\|", row)
    return [cell.strip().replace("\\|", "|") for cell in cells]


def is_table_start(lines, index):
    """Whether a table starts at lines[index]: a header row, then a row of dashes."""
    return (index + 1 < len(lines) and "|" in lines[index]
            and DELIMITER_ROW.match(lines[index + 1]) is not None
            and len(split_cells(lines[index])) == len(split_cells(lines[index + 1])))


def table(lines):
    aligns = []
    for cell in split_cells(lines[1]):
        left, right = cell.startswith(":"), cell.endswith(":")
        aligns.append("center" if left and right else "right" if right else "")
    width = len(split_cells(lines[0]))

    def row(line, tag):
        cells = (split_cells(line) + [""] * width)[:width]
        out = []
        for column, cell in enumerate(cells):
            align = aligns[column] if column < len(aligns) else ""
            attribute = f' class="{align}"' if align else ""
            out.append(f"<{tag}{attribute}>{inline(cell)}</{tag}>")
        return "<tr>" + "".join(out) + "</tr>"

    body = "\n".join(row(line, "td") for line in lines[2:])
    markup = f"<table>\n<thead>\n{row(lines[0], 'th')}\n</thead>\n"
    if body:
        markup += f"<tbody>\n{body}\n</tbody>\n"
    return markup + "</table>"


def code_block(lines, info):
    language = info.split()[0] if info.split() else ""
    attribute = f' class="language-{html.escape(language)}"' if language else ""
    text = html.escape("\n".join(lines), quote=False)
    return f"<pre><code{attribute}>{text}</code></pre>"


def blocks(lines):
    """Markdown blocks as HTML, one block a line or more."""
    out = []
    index = 0
    while index < len(lines):
        line = lines[index]
        if not line.strip():
            index += 1
            continue
        opening = FENCE.match(line)
        if opening:
            indent, fence, info = opening.groups()
            body = []
            index += 1
            while index < len(lines) and not closes_fence(lines[index], fence):
                body.append(dedent(lines[index], len(indent)))
                index += 1
            index += 1  # the closing fence
            out.append(code_block(body, info))
            continue
        if indent_of(line) >= 4:
            body = []
            while index < len(lines) and (indent_of(lines[index]) >= 4 or not lines[index].strip()):
                body.append(lines[index][4:])
                index += 1
            while body and not body[-1].strip():
                body.pop()
            out.append(code_block(body, ""))
            continue
        heading = HEADING.match(line)
        if heading:
            # Within an exercise, a heading is a small one.
            out.append(f'<p class="subheading"><strong>{inline(heading.group(2) or "")}'
                       "</strong></p>")
            index += 1
            continue
        if RULE.match(line):
            out.append("<hr>")
            index += 1
            continue
        if QUOTE.match(line):
            body = []
            while index < len(lines) and lines[index].strip():
                quoted = QUOTE.match(lines[index])
                body.append(quoted.group(1) if quoted else lines[index])
                index += 1
            out.append(f"<blockquote>\n{blocks(body)}\n</blockquote>")
            continue
        if is_table_start(lines, index):
            rows = [lines[index], lines[index + 1]]
            index += 2
            while (index < len(lines) and lines[index].strip() and not starts_block(lines[index])):
                rows.append(lines[index])
                index += 1
            out.append(table(rows))
            continue
        if BULLET.match(line) or ORDERED.match(line):
            body = []
            while index < len(lines):
                current = lines[index]
                if current.strip() and indent_of(current) < 2 and body and not (
                        BULLET.match(current) or ORDERED.match(current)) and (
                        not body[-1].strip() or starts_block(current)):
                    break
                body.append(current)
                index += 1
            out.append(lists(body))
            continue
        paragraph = []
        while index < len(lines) and lines[index].strip() and (
                not paragraph or not (starts_block(lines[index])
                                      or is_table_start(lines, index))):
            paragraph.append(lines[index].lstrip())
            index += 1
        text = "\n".join(paragraph)
        out.append(f"<p>{inline(text.rstrip())}</p>")
    return "\n".join(out)


def lists(lines):
    """One list or more (a list ends where an item of the other kind begins)."""
    out = []
    kind = None
    start = None
    items = []

    def close():
        if not items:
            return
        loose = any(not line.strip() for item in items[:-1] for line in item[-1:]) or any(
            not line.strip() for item in items for line in item[1:-1])
        rendered = []
        for item in items:
            inner = blocks(item)
            if not loose and inner.startswith("<p>") and inner.count("<p>") == 1:
                inner = inner.replace("<p>", "", 1).replace("</p>", "", 1)
            rendered.append(f"<li>{inner}</li>")
        tag = "ul" if kind == "bullet" else "ol"
        attribute = f' start="{start}"' if kind == "ordered" and start != 1 else ""
        out.append(f"<{tag}{attribute}>\n" + "\n".join(rendered) + f"\n</{tag}>")
        items.clear()

    for part in split_items(lines, top=False):
        if part[0] == "text":
            close()
            out.append(blocks(part[1]))
            kind = None
            continue
        number, item_kind, _, item_lines = part[1]
        if item_kind != kind:
            close()
            kind = item_kind
            start = int(number) if item_kind == "ordered" else None
        items.append(item_lines)
    close()
    return "\n".join(part for part in out if part)


# The worksheet.


class Exercise:
    def __init__(self, number, question, answer):
        self.number = number
        self.question = question  # HTML
        self.answer = answer  # HTML, or None


def read_exercises(readme):
    """The section's text before, between and after the lists ("text", HTML), and its
    exercises ("exercise", Exercise)."""
    parts = []
    number = None
    previous = None
    for part in split_items(section_lines(readme), top=True):
        if part[0] == "text":
            markup = blocks(without_comments(part[1]))
            if markup:
                parts.append(("text", markup))
            previous = "text"
            continue
        item_number, _, _, lines = part[1]
        # Numbered as Markdown numbers a list: from its first item on.
        number = int(item_number) if previous != "item" else number + 1
        previous = "item"
        question, answer = split_details(without_comments(lines))
        parts.append(("exercise", Exercise(number, blocks(question),
                                           None if answer is None else blocks(answer))))
    if not any(kind == "exercise" for kind, _ in parts):
        raise WorksheetError(f"README.md's section \"## {SECTION}\" has no numbered exercise")
    return parts


STYLE = """
/* A worksheet: on screen a column of text; printed on A4, each exercise with its box on one
   page where it fits, and the answers from a new page on. */
:root { color-scheme: light; }
html { font: 16px/1.45 "DejaVu Sans", "Liberation Sans", Arial, sans-serif; color: #111;
       background: #fff; }
body { max-width: 46rem; margin: 0 auto; padding: 1.5rem 1.25rem 3rem; }
h1 { font-size: 1.6rem; margin: 0 0 .4rem; }
h2 { font-size: 1.3rem; margin: 1.6rem 0 .8rem; padding-bottom: .15rem;
     border-bottom: 2px solid #111; }
h3 { font-size: 1.08rem; margin: 0 0 .35rem; break-after: avoid; }
p, ul, ol, table, pre, blockquote { margin: .45rem 0; }
ul, ol { padding-left: 1.5rem; }
blockquote { margin-left: 0; padding-left: .8rem; border-left: 3px solid #999; }
.intro { margin: 0 0 .6rem; }
.name { display: flex; gap: 1.5rem; margin: 1rem 0 0; }
.name span { flex: 1; padding-bottom: 1.3rem; border-bottom: 1px solid #111; }
code, pre { font-family: "DejaVu Sans Mono", "Liberation Mono", Consolas, monospace;
            font-size: .88em; }
code { overflow-wrap: anywhere; }
pre { white-space: pre-wrap; overflow-wrap: anywhere; padding: .45rem .65rem;
      border: 1px solid #bbb; border-radius: 3px; background: #f6f6f6; break-inside: avoid; }
pre code { font-size: 1em; }
table { border-collapse: collapse; break-inside: avoid; }
th, td { padding: .2rem .45rem; border: 1px solid #888; text-align: left; vertical-align: top; }
th { background: #eee; }
th.center, td.center { text-align: center; }
th.right, td.right { text-align: right; }
.exercise { margin: 0 0 1.6rem; break-inside: avoid; }
.space { margin-top: .6rem; padding: .3rem .8rem .8rem; border: 1.5px solid #333;
         border-radius: 4px; break-inside: avoid; }
.space p { margin: 0; font-size: .8rem; color: #555; }
.space div { height: 2rem; border-bottom: 1px solid #aaa; }
.answers { break-before: page; }
.answers h2 { margin-top: 0; }
.answer { margin: 0 0 1.3rem; }
.none { font-style: italic; }
@page { size: A4; margin: 16mm 17mm 18mm; }
@media print {
  html { font-size: 10.5pt; }
  body { max-width: none; padding: 0; }
  h2 { margin-top: 1rem; }
  .space div { height: 8mm; }
}
"""


def page(parts):
    def digest(text):
        return base64.b64encode(hashlib.sha256(text.encode("utf-8")).digest()).decode("ascii")

    policy = f"default-src 'none'; style-src 'sha256-{digest(STYLE)}'; img-src data:"
    rules = "\n".join(["<div></div>"] * RULED_LINES)
    questions = []
    answers = []
    for kind, value in parts:
        if kind == "text":
            questions.append(f'<div class="lead">\n{value}\n</div>')
            continue
        number = value.number
        questions.append(f"""<article class="exercise" id="exercise-{number}">
<h3>Exercise {number}</h3>
<div class="question">
{value.question}
</div>
<div class="space">
<p>Your answer</p>
{rules}
</div>
</article>""")
        answer = value.answer
        if answer is None or not answer.strip():
            answer = '<p class="none">The README gives no answer to this exercise.</p>'
        answers.append(f"""<article class="answer" id="answer-{number}">
<h3>Exercise {number}</h3>
<div class="answer-text">
{answer}
</div>
</article>""")
    questions_markup = "\n".join(questions)
    answers_markup = "\n".join(answers)
    return f"""<!DOCTYPE html>
<!-- Made by tools/worksheet.py from README.md's exercises: do not edit it here; regenerate it
     with cmake --build --preset dev --target update_docs -->
<html lang="en">
<head>
<meta charset="utf-8">
<meta http-equiv="Content-Security-Policy" content="{policy}">
<meta name="viewport" content="width=device-width, initial-scale=1">
<link rel="icon" href="data:,">
<title>{html.escape(TITLE)}</title>
<style>{STYLE}</style>
</head>
<body>
<header>
<h1>{html.escape(TITLE)}</h1>
<p class="intro">The exercises of the person_demo lesson, to print for a class. Write each
answer in the box below its exercise; the answers follow on pages of their own.</p>
<p class="name"><span>Name:</span><span>Date:</span></p>
</header>
<main>
<section class="questions" aria-labelledby="questions">
<h2 id="questions">Questions</h2>
{questions_markup}
</section>
<section class="answers" aria-labelledby="answers">
<h2 id="answers">Answers</h2>
{answers_markup}
</section>
</main>
</body>
</html>
"""


def worksheet(root):
    with open(os.path.join(root, "README.md"), encoding="utf-8") as readme_file:
        readme = readme_file.read()
    return page(read_exercises(readme))


def main(argv):
    if len(argv) != 3 or argv[1] not in ("write", "check"):
        sys.exit(__doc__)
    mode, root = argv[1], argv[2]
    try:
        text = worksheet(root)
    except WorksheetError as error:
        sys.exit(f"worksheet.py: {error}")
    path = os.path.join(root, OUTPUT)
    if mode == "write":
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8", newline="\n") as page_file:
            page_file.write(text)
        print(f"wrote {OUTPUT}")
        return
    try:
        with open(path, encoding="utf-8") as page_file:
            committed = page_file.read()
    except FileNotFoundError:
        sys.exit(f"docs/worksheet.html is missing: make it with "
                 f"cmake --build --preset dev --target update_docs")
    if committed != text:
        committed_lines = committed.splitlines()
        lines = text.splitlines()
        for number, (found, expected) in enumerate(zip(committed_lines, lines), 1):
            if found != expected:
                break
        else:
            number = min(len(committed_lines), len(lines)) + 1
            found = committed_lines[number - 1] if number <= len(committed_lines) else "(end)"
            expected = lines[number - 1] if number <= len(lines) else "(end)"
        sys.exit(f"{STALE}\n  first difference at docs/worksheet.html:{number}\n"
                 f"  expected: {expected}\n  found:    {found}")
    print("docs/worksheet.html matches README.md's exercises")


if __name__ == "__main__":
    main(sys.argv)
