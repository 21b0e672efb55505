#!/usr/bin/env python3
"""Makes docs/worksheet.html, a printable worksheet for teachers, from the README's exercises:
first what the exercises refer to, then each exercise's question with a ruled box to write in,
then, from a new printed page on, the answers.

  worksheet.py write ROOT    writes ROOT/docs/worksheet.html from ROOT/README.md
  worksheet.py check ROOT    fails if ROOT/docs/worksheet.html differs from what write writes

The exercises are the items of the numbered lists in README.md's section of exercises, the one
whose heading the line <!-- section: exercises --> follows, up to the next heading of level 1 or
2. Exercise N's answer is the first <details> under the heading that ends with N ("### Answer
N") in the section that <!-- section: answers --> marks (or a <details><summary>Answer</summary>
in the item itself); the rest of the item is its question (another <details>, a hint, stays in
it, its summary in bold), without its link to the answer. An item without an answer is shown
with a note that the README gives none; an answer without its exercise is refused. The Markdown
is CommonMark with tables, as GitHub reads it, parsed and rendered by markdown-it-py; HTML
comments (the lesson's markers) are dropped, and a comment that starts a line does not turn the
rest of that line into raw HTML.

The exercises speak of the record's declaration, the program's output and the byte table, which
stand elsewhere in the README: the sheet's part "For reference", before the questions, holds
them, each the block that follows its marker in the README (REFERENCES), rendered as there.

Paper has no computer: a question's commands (its code blocks without a language, or of a
shell) stay off the sheet, with the paragraph that leads into each, and the question says that
the README gives them. Code is printed as written, one printed line to each of its lines: a
block whose longest line does not fit the page at the usual size is printed in a smaller one
(the class fit-N, for lines of up to N characters), but never under 8 pt; a longer line is
refused.

The page is one file: its style is inline, allowed by a hash in its Content-Security-Policy,
and it runs no script. Needs markdown-it-py (Debian: python3-markdown-it); without it, check
says SKIPPED and write fails.
"""

import html
import os
import re
import sys

# Run as a script from tools/lesson/: the tools are one folder up.
sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from skip_rule import skip  # noqa: E402

from lesson.reading import MISSING_PARSER as MISSING  # noqa: E402
from lesson.reading import markdown, parse, rendered  # noqa: E402  (as the lesson's page)
from steptrace.page import digest  # noqa: E402  (a style allowed by its hash)
from lesson.facts import SECTION_MARKER  # noqa: E402  (the line that names a section)
from lesson.sources import RECORD  # noqa: E402  (the record's name, from src/main.cpp)

OUTPUT = os.path.join("docs", "worksheet.html")
SECTION = "exercises"  # the sections, by the marker under their headings: <!-- section: NAME -->
ANSWERS = "answers"
TITLE = "person_demo: exercises"
STALE = ("docs/worksheet.html is stale: regenerate it with "
         "cmake --build --preset dev --target update_docs")
RULED_LINES = 7  # the lines of each answer box
# What the exercises refer to: (the start of its marker in README.md, its heading on the sheet).
REFERENCES = (
    ("<!-- gen excerpt src/person.h ", "The record and the function, in src/person.h"),
    ("<!-- gen excerpt src/person.cpp ", "The function, in src/person.cpp"),
    ("<!-- gen excerpt src/main.cpp ", "main, in src/main.cpp"),
    ("<!-- gen output src/expected_output.txt -->", "What person_demo prints"),
    ("<!-- gen excerpt examples/by_value/main.cpp ",
     "by_value_demo's function, in examples/by_value/main.cpp"),
    ("<!-- gen bytes little -->",
     "The byte table: {record} in memory, before and after the call"),
)
# Code lines of up to FITS characters print at the usual size; longer ones in the size of the
# smallest step that holds them.
FITS = 84
FIT_STEPS = (90, 98)  # at 8.75 and 8.03 pt: none smaller than 8
PRE = re.compile(r"<pre>(<code[^>]*>)(.*?)</code></pre>", re.DOTALL)
DETAILS = re.compile(r"<(/?)details\b[^>]*>", re.IGNORECASE)
SUMMARY = re.compile(r"<summary\b[^>]*>(.*?)</summary\s*>", re.IGNORECASE | re.DOTALL)


class WorksheetError(Exception):
    """A README that the worksheet cannot be made from."""


def closing(tokens, index):
    """The index of the token that closes tokens[index] (itself where it opens nothing)."""
    if tokens[index].nesting != 1:
        return index
    level = tokens[index].level
    return next(end for end in range(index + 1, len(tokens))
                if tokens[end].level == level and tokens[end].nesting == -1)


def section(tokens, name=SECTION):
    """The tokens of the section that the line <!-- section: NAME --> under its heading marks,
    up to the next heading of level 1 or 2 (None where there is no such section)."""
    start = None
    marker = SECTION_MARKER.format(name)
    for index, token in enumerate(tokens):
        if token.type == "heading_open" and token.level == 0 and token.tag in ("h1", "h2"):
            if start is not None:
                return tokens[start:index]
        elif token.type == "html_block" and token.level == 0 and token.content.strip() == marker:
            start = index + 1
    if start is None:
        if name == SECTION:
            raise WorksheetError(f"README.md has no section marked {marker} (the line under the "
                                 "exercises' heading)")
        return None
    return tokens[start:]


def answers_apart(tokens):
    """The answers of the section of answers, by number: each the first <details> under the
    heading that ends with its number ("### Answer N")."""
    answers = {}
    tokens = section(tokens, ANSWERS) or []
    starts = [index for index, token in enumerate(tokens)
              if token.type == "heading_open" and token.level == 0]
    for at, index in enumerate(starts):
        found = re.search(r"(\d+)$", tokens[index + 1].content.strip())
        if not found:
            continue
        end = starts[at + 1] if at + 1 < len(starts) else len(tokens)
        answers[int(found.group(1))] = split_answer(tokens[index + 3:end], True)[1]
    return answers


def without_link_to(tokens, number):
    """The tokens without the paragraph that links to the answer's heading (#answer-N, or what
    the heading's words make), which on the sheet is on a page of its own."""
    kept, index = [], 0
    while index < len(tokens):
        token = tokens[index]
        if token.type == "paragraph_open" and index + 2 < len(tokens) and any(
                child.type == "link_open" and re.fullmatch(
                    rf"#[\w-]*-{number}", child.attrGet("href") or "")
                for child in tokens[index + 1].children or []):
            index += 3  # the paragraph's opening, its text and its end
            continue
        kept.append(token)
        index += 1
    return kept


def heading_before(tokens, index):
    """The text of the last heading before tokens[index]."""
    for back in range(index - 1, 0, -1):
        if tokens[back - 1].type == "heading_open":
            return tokens[back].content
    return ""


def references(tokens, record):
    """(heading, the README's section that holds the block, the block's tokens) of each of
    REFERENCES: the block that follows its marker (record: the lesson's record's name)."""
    found = []
    for marker, heading in REFERENCES:
        heading = heading.format(record=record)
        index = next((index for index, token in enumerate(tokens)
                      if token.type == "html_block" and token.content.lstrip().startswith(marker)),
                     None)
        if index is None or index + 1 >= len(tokens):
            raise WorksheetError(f"README.md has no block after a marker {marker.strip()!r}, "
                                 f"which the exercises refer to")
        end = closing(tokens, index + 1)
        found.append((heading, heading_before(tokens, index), tokens[index + 1:end + 1]))
    return found


def split_answer(tokens, any_summary=False):
    """The question's tokens and the answer's (None where there is none) of an item's tokens:
    the answer is a <details> whose summary says "Answer" (with any_summary, the first
    <details>, whatever its summary says)."""
    question, answer = [], None
    target = question
    depth = 0  # of the <details> open at the item's own level
    level = tokens[0].level if tokens else 0
    for token in tokens:
        if token.level == level and token.type.startswith("paragraph_"):
            token.hidden = False  # each part a block of its own, even from a tight list
        tags = DETAILS.findall(token.content) if token.type == "html_block" else []
        if not tags or token.level != level:
            target.append(token)
            continue
        summary = SUMMARY.search(token.content)
        rest = SUMMARY.sub("", DETAILS.sub("", token.content)).strip()
        for closes in tags:
            if not closes:
                depth += 1
                if depth == 1 and (any_summary and answer is None or summary and
                                   summary.group(1).strip().lower() == "answer"):
                    answer = answer or []
                    target = answer
                elif depth == 1:
                    target = question
                    text = summary.group(1).strip() if summary else "Details"
                    rest = f"<p><strong>{text}</strong></p>\n{rest}".strip()
            elif depth:
                depth -= 1
                if not depth:
                    target = question
        if rest:
            token.content = rest + "\n"
            target.append(token)
    return question, answer


def read_exercises(tokens):
    """The section's text before, between and after the numbered lists ("text", tokens), and
    its exercises ("exercise", number, question's tokens, answer's tokens or None)."""
    parts = []
    index = 0
    while index < len(tokens):
        end = closing(tokens, index)
        if tokens[index].type == "ordered_list_open":
            number = int(tokens[index].attrGet("start") or 1)
            item = index + 1
            while item < end:
                item_end = closing(tokens, item)
                parts.append(("exercise", number) + split_answer(tokens[item + 1:item_end]))
                number += 1
                item = item_end + 1
        elif parts and parts[-1][0] == "text":
            parts[-1][1].extend(tokens[index:end + 1])
        else:
            parts.append(("text", tokens[index:end + 1]))
        index = end + 1
    if not any(part[0] == "exercise" for part in parts):
        raise WorksheetError(f"README.md's section of exercises "
                             f"({SECTION_MARKER.format(SECTION)}) has no numbered exercise")
    return parts


# Code blocks that are commands to run (without a language, or of a shell).
SHELLS = ("", "sh", "shell", "bash", "console")
AT_THE_COMPUTER = ('<p class="at-computer"><strong>At the computer:</strong> the README\'s '
                   'exercise {number} gives the {what} to run.</p>\n')


def on_paper(tokens, number):
    """A question's tokens as paper takes them: each command block left out, with the paragraph
    that leads into it (one that ends with a colon), and one note in the first one's place that
    the README gives them. A sheet has no computer to run them on."""
    from markdown_it.token import Token  # pylint: disable=import-outside-toplevel

    kept, commands = [], 0
    for token in tokens:
        if token.type != "fence" or token.info.strip() not in SHELLS:
            kept.append(token)
            continue
        first = not commands
        commands += len([line for line in token.content.split("\n") if line.strip()])
        # Back over the markers before the block, to the paragraph that leads into it.
        end = len(kept) - 1
        while end >= 0 and kept[end].type == "html_block" and \
                kept[end].content.lstrip().startswith("<!--"):
            end -= 1
        if end >= 2 and kept[end].type == "paragraph_close" and \
                kept[end - 1].content.rstrip().endswith(":"):
            del kept[end - 2:end + 1]
        if first:
            note = Token("html_block", "", 0)
            note.content = "@AT-THE-COMPUTER@"
            kept.append(note)
    for token in kept:
        if token.content == "@AT-THE-COMPUTER@":
            token.content = AT_THE_COMPUTER.format(
                number=number, what="command" if commands == 1 else "commands")
    return kept


def render(md, tokens):
    """The tokens as HTML, each code block in the size that prints it whole."""
    return PRE.sub(fitted, rendered(md, tokens))


def fitted(match):
    """A code block, with the class of the size that prints its longest line whole."""
    longest = max(len(line) for line in html.unescape(match.group(2)).split("\n"))
    if longest <= FITS:
        return match.group(0)
    step = next((step for step in FIT_STEPS if longest <= step), None)
    if step is None:
        raise WorksheetError(f"a code line of {longest} characters is too long to print whole "
                             f"(at most {FIT_STEPS[-1]}): {match.group(2)[:60]}...")
    return f'<pre class="fit-{step}">{match.group(1)}{match.group(2)}</code></pre>'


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
/* A code line is never wrapped: a command broken before its && fails when typed as two. */
pre { white-space: pre; overflow-x: auto; padding: .45rem .65rem;
      border: 1px solid #bbb; border-radius: 3px; background: #f6f6f6; break-inside: avoid; }
pre code { font-size: 1em; overflow-wrap: normal; }
.reference h3 { margin-top: .9rem; }
.reference .from { margin: 0; font-size: .85rem; color: #444; }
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
a { color: inherit; }
@page { size: A4; margin: 16mm 17mm 18mm; }
@media print {
  html { font-size: 10.5pt; }
  body { max-width: none; padding: 0; }
  h2 { margin-top: 1rem; }
  .space div { height: 8mm; }
@FITS@
  a[href^="http"]::after { content: " (" attr(href) ")"; }
}
"""


# The print sizes of the long code blocks: the text is 176 mm wide, less the block's padding and
# border; a character of DejaVu Sans Mono is 0.602 em wide, and 2 % is left to spare.
FIT_WIDTH = 176 / 25.4 * 72 - 2 * (0.65 * 10.5 + 0.75)
STYLE = STYLE.replace("@FITS@", "\n".join(
    f"  pre.fit-{step} code {{ font-size: {FIT_WIDTH / (step * 0.602) * 0.98:.2f}pt; }}"
    for step in FIT_STEPS))


def page(parts, reference):
    policy = f"default-src 'none'; style-src 'sha256-{digest(STYLE)}'; img-src data:"
    rules = "\n".join(["<div></div>"] * RULED_LINES)
    questions = []
    answers = []
    for part in parts:
        if part[0] == "text":
            questions.append(f'<div class="lead">\n{part[1]}\n</div>')
            continue
        _, number, question, answer = part
        questions.append(f"""<article class="exercise" id="exercise-{number}">
<h3>Exercise {number}</h3>
<div class="question">
{question}
</div>
<div class="space">
<p>Your answer</p>
{rules}
</div>
</article>""")
        if answer is None or not answer.strip():
            answer = '<p class="none">The README gives no answer to this exercise.</p>'
        answers.append(f"""<article class="answer" id="answer-{number}">
<h3>Exercise {number}</h3>
<div class="answer-text">
{answer}
</div>
</article>""")
    reference_markup = "\n".join(f"""<h3>{html.escape(heading)}</h3>
<p class="from">From the README's section \u201c{html.escape(where)}\u201d.</p>
{block}""" for heading, where, block in reference)
    questions_markup = "\n".join(questions)
    answers_markup = "\n".join(answers)
    return f"""<!DOCTYPE html>
<!-- Made by tools/lesson/worksheet.py from README.md's exercises: do not edit it here;
     regenerate it with cmake --build --preset dev --target update_docs -->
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
<p class="intro">The exercises of the person_demo lesson, to print for a class. Predict each
answer and write it in the box below its exercise; what to run at a computer is in the README.
The answers follow on pages of their own.</p>
<p class="name"><span>Name:</span><span>Date:</span></p>
</header>
<main>
<section class="reference" aria-labelledby="reference">
<h2 id="reference">For reference</h2>
{reference_markup}
</section>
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
    md = markdown()
    tokens = parse(md, readme)
    with open(os.path.join(root, "src", "main.cpp"), encoding="utf-8") as main_file:
        declared = RECORD.search(main_file.read())
    if declared is None:
        raise WorksheetError("src/main.cpp has no line person NAME = {...};")
    reference = [(heading, where, render(md, block))
                 for heading, where, block in references(tokens, declared.group(1))]
    parts = []
    apart = answers_apart(tokens)
    for part in read_exercises(section(tokens)):
        if part[0] == "text":
            continue  # the README's words on running the exercises: the sheet's intro instead
        _, number, question, answer = part
        if answer is None:
            answer = apart.pop(number, None)
        question = without_link_to(question, number)
        parts.append(("exercise", number, render(md, on_paper(question, number)),
                      None if answer is None else render(md, answer)))
    if apart:
        raise WorksheetError(f"README.md's section of answers has an answer to no exercise: the "
                             f"one headed with the number {min(apart)} (renumber it with its "
                             "exercise)")
    return page(parts, reference)


def main(argv):
    if len(argv) != 3 or argv[1] not in ("write", "check"):
        sys.exit(__doc__)
    mode, root = argv[1], argv[2]
    if markdown() is None:
        if mode == "check":
            skip(MISSING)
        sys.exit(f"worksheet.py: {MISSING}")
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
        sys.exit("docs/worksheet.html is missing: make it with "
                 "cmake --build --preset dev --target update_docs")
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
