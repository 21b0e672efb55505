"""Prints the worksheet (docs/worksheet.html) to PDF with headless Chromium, as a teacher's
browser would print it, reads the PDF back with poppler-utils, and checks that:

  (a) the answers start on a new page: the heading "Answers" is the first text of its page,
      every page that holds a question's text comes before it, and every answer's text is on
      it or after it;
  (b) no code line is clipped: every line of every code block of the page is in the PDF's
      text (whitespace aside);
  (c) the worksheet is A4 and more than one page long, and its style is allowed by the page's
      Content-Security-Policy (a style whose hash is not there is not applied at all);
  (d) no command is on paper: no line of the README's exercises' command blocks (code blocks
      without a language, or of a shell) is printed, and each exercise that has one says where
      they are, "At the computer"; and no text is printed under 8 pt (pdftohtml -xml's font
      sizes);
  (e) what the exercises refer to is on the sheet, above them: its part "For reference"
      (section.reference) holds, whole and in order, each block that follows one of the
      README's markers of REFERENCES, comes before the questions, and is printed on pages no
      later than the first question that speaks of something "above";
  (f) each name of the lesson's own that a question gives in code is printed before it, unless
      the question brings it in (shows it in its code, declares it, or asks for it to be
      written).

The questions and answers are told apart by the page's own markup (div.question in
article.exercise, div.answer-text in article.answer), block by block: a paragraph, a list item,
a table cell, a code line. A block whose text also stands elsewhere on the page (in the other
part, or outside both) cannot tell where it is, and is not used. Text is looked for with its
whitespace removed, in each page's text in the order it was drawn (pdftotext -raw, in which a
table cell's wrapped lines stay together), or across two pages for a block that a page break
cuts; where the heading stands is read from each page as laid out (pdftotext -layout).

  check_worksheet.py PAGE README [--keep-pdf FILE]

Needs Debian's chromium and poppler-utils, and markdown-it-py (python3-markdown-it) to read the
README. Where one is missing, it says "SKIPPED: ..." (the test is then skipped), unless
PERSON_REQUIRE_ALL_TESTS is set.
"""

import base64
import hashlib
import html.parser
import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
from skip_rule import skip  # noqa: E402

try:
    from markdown_it import MarkdownIt
except ImportError:
    MarkdownIt = None

A4 = (595.28, 841.89)  # points
A4_TOLERANCE = 3.0
SHORTEST = 10  # characters, whitespace aside: a shorter block could stand anywhere
HEADING = "Answers"
SHOWN_FAILURES = 40
SHELLS = ("", "sh", "bash", "shell", "console")  # the code blocks that hold commands
SMALLEST = 8  # points: no text on paper is smaller
# The README's blocks that the exercises refer to, by the start of their markers.
REFERENCES = ("<!-- gen excerpt src/person.h ", "<!-- gen excerpt src/person.cpp ",
              "<!-- gen excerpt src/main.cpp ", "<!-- gen output src/expected_output.txt -->",
              "<!-- gen excerpt examples/by_value/main.cpp ", "<!-- gen bytes little -->")
# A declaration in a code span: what it declares is the question's own.
DECLARATION = re.compile(r"(?:const\s+)?[A-Za-z_][\w:]*(?:\s*[*&]\s*|\s+)([A-Za-z_]\w*)"
                         r"\s*(?:\[\d*\])?;?")
# C++'s own words and the standard library's, which the sheet does not introduce.
LANGUAGE_WORDS = {"char", "const", "int", "void", "return", "sizeof", "struct", "nullptr",
                  "std", "printf", "strcpy", "fflush", "stdout", "int32_t"}
REFERRING = re.compile(r"\b(?:the )?byte table(?: above)?|\babove\b", re.IGNORECASE)


def key(text):
    """Text without its whitespace: how it is looked for in the PDF."""
    return "".join(text.split())


def short(text, length=90):
    text = " ".join(text.split())
    return text if len(text) <= length else text[:length - 3] + "..."


# The page's blocks.

BLOCKS = {"p", "li", "td", "th", "pre", "h1", "h2", "h3", "h4", "h5", "h6", "div", "blockquote",
          "article", "section", "header", "main", "table", "tr", "ul", "ol", "body", "title",
          "style"}
VOID = {"area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "source",
        "track", "wbr"}


class Page(html.parser.HTMLParser):
    """The page's text blocks, each with the part it belongs to ("question", "answer" or
    "other", or "reference" in section.reference) and its exercise's number; its code lines;
    its style and its policy."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.stack = []  # (tag, attributes) of the open elements
        self.blocks = []  # (part, exercise, text)
        self.code_lines = []  # (part, exercise, line)
        self.text = []
        self.styles = []
        self.policy = None
        self.spans = []  # (part, exercise, text) of the code spans outside code blocks
        self.span = None

    def where(self):
        part, exercise = "other", None
        for tag, attributes in self.stack:
            classes = (attributes.get("class") or "").split()
            if tag == "section" and "reference" in classes:
                part = "reference"
            found = re.fullmatch(r"(exercise|answer)-(\d+)", attributes.get("id") or "")
            if tag == "article" and found:
                exercise = int(found.group(2))
            if tag == "div" and "question" in classes:
                part = "question"
            if tag == "div" and "answer-text" in classes:
                part = "answer"
        if part == "other":
            exercise = None
        return part, exercise

    def inside(self, name):
        return any(tag == name for tag, _ in self.stack)

    def flush(self):
        text = "".join(self.text)
        self.text = []
        if self.inside("style") or self.inside("title"):
            return
        part, exercise = self.where()
        if self.inside("pre"):
            for line in text.split("\n"):
                if line.strip():
                    self.code_lines.append((part, exercise, line))
                    self.blocks.append((part, exercise, line))
        elif text.strip():
            self.blocks.append((part, exercise, text))

    def handle_starttag(self, tag, attrs):
        attributes = dict(attrs)
        if tag == "meta" and (attributes.get("http-equiv") or "").lower() == \
                "content-security-policy":
            self.policy = attributes.get("content") or ""
        if tag in BLOCKS or tag == "br":
            self.flush()
        if tag not in VOID:
            self.stack.append((tag, attributes))

    def handle_endtag(self, tag):
        if tag == "code" and self.span is not None:
            self.spans.append(self.where() + (self.span,))
            self.span = None
        if tag in BLOCKS:
            self.flush()
        for index in range(len(self.stack) - 1, -1, -1):
            if self.stack[index][0] == tag:
                del self.stack[index:]
                break

    def handle_data(self, data):
        if self.inside("style"):
            self.styles.append(data)
        if self.inside("code") and not self.inside("pre"):
            self.span = (self.span or "") + data
        self.text.append(data)


def read_page(path):
    page = Page()
    with open(path, encoding="utf-8") as page_file:
        page.feed(page_file.read())
    page.close()
    page.flush()
    return page


# The PDF.


def run(command, what):
    try:
        result = subprocess.run(command, stdin=subprocess.DEVNULL, capture_output=True,
                                timeout=180, check=False)
    except subprocess.TimeoutExpired:
        sys.exit(f"{what} did not finish in 180 s: {' '.join(command)}")
    if result.returncode != 0:
        error = result.stderr.decode("utf-8", "replace").strip().splitlines()[-5:]
        sys.exit(f"{what} failed (exit status {result.returncode}): {' '.join(command)}\n  "
                 + "\n  ".join(error))
    return result.stdout.decode("utf-8", "replace")


def print_to_pdf(browser, page_path, pdf_path, profile):
    command = [browser, "--headless", "--disable-gpu", "--disable-dev-shm-usage",
               "--no-first-run", "--disable-background-networking",
               "--disable-component-update", "--disable-sync", f"--user-data-dir={profile}",
               f"--print-to-pdf={pdf_path}", "--no-pdf-header-footer"]
    # Chromium's sandbox does not start as root (a CI container); users run it with one.
    if hasattr(os, "geteuid") and os.geteuid() == 0:
        command.append("--no-sandbox")
    command.append(pathlib.Path(page_path).resolve().as_uri())
    run(command, "Chromium")
    if not os.path.exists(pdf_path) or os.path.getsize(pdf_path) == 0:
        sys.exit(f"Chromium wrote no PDF: {' '.join(command)}")


def pdf_facts(pdfinfo, pdf_path):
    info = run([pdfinfo, pdf_path], "pdfinfo")
    pages = re.search(r"^Pages:\s+(\d+)", info, re.MULTILINE)
    size = re.search(r"^Page size:\s+([\d.]+) x ([\d.]+) pts", info, re.MULTILINE)
    if not pages or not size:
        sys.exit(f"pdfinfo gave no page count or page size:\n{info}")
    return int(pages.group(1)), (float(size.group(1)), float(size.group(2)))


def page_text(pdftotext, pdf_path, number, mode):
    return run([pdftotext, mode, "-enc", "UTF-8", "-f", str(number), "-l", str(number),
                pdf_path, "-"], "pdftotext")


# The checks.


def check_style(page, failures):
    style = "".join(page.styles)
    digest = base64.b64encode(hashlib.sha256(style.encode("utf-8")).digest()).decode("ascii")
    if page.policy is None:
        failures.append("the page has no Content-Security-Policy")
    elif f"'sha256-{digest}'" not in page.policy:
        failures.append(f"the page's style is not allowed by its Content-Security-Policy "
                        f"({page.policy!r} has no 'sha256-{digest}'): the browser ignores it")


def distinctive(page):
    """The question and answer blocks whose text stands nowhere else on the page."""
    texts = {part: "\n".join(key(text) for p, _, text in page.blocks if p == part)
             for part in ("question", "answer", "other", "reference")}
    chosen = []
    for part, exercise, text in page.blocks:
        if part in ("other", "reference") or len(key(text)) < SHORTEST:
            continue
        others = [texts[other] for other in texts if other != part]
        if any(key(text) in other for other in others):
            continue
        chosen.append((part, exercise, text))
    return chosen


def pages_holding(text, raw_keys):
    """The pages (counted from 1) whose text holds text, or the two pages that a break cuts it
    across."""
    wanted = key(text)
    found = [number for number, page in enumerate(raw_keys, 1) if wanted in page]
    if found:
        return found
    for number in range(1, len(raw_keys)):
        if wanted in raw_keys[number - 1] + raw_keys[number]:
            return [number, number + 1]
    return []


def check_answers_apart(page, layouts, raw_keys, failures):
    headings = [number for number, text in enumerate(layouts, 1)
                if any(line.strip() == HEADING for line in text.splitlines())]
    if not headings:
        failures.append(f"no page of the PDF holds the heading {HEADING!r}")
        return None
    first = headings[0]
    lines = [line.strip() for line in layouts[first - 1].splitlines() if line.strip()]
    if lines[0] != HEADING:
        failures.append(f"page {first}: the heading {HEADING!r} is not the first text of its page,"
                        f" so the answers do not start on a new page; before it stands "
                        f"{short(lines[0])!r}")
    blocks = distinctive(page)
    questions = [block for block in blocks if block[0] == "question"]
    answers = [block for block in blocks if block[0] == "answer"]
    if not questions or not answers:
        failures.append("the page has no question or no answer whose text stands nowhere else, "
                        "to find on the printed pages")
        return first
    # Where each block was printed.
    code_lines = {line for _, _, line in page.code_lines}
    on_page = {}  # page -> {"question": [(exercise, text)], "answer": [...]}
    for part, exercise, text in blocks:
        numbers = pages_holding(text, raw_keys)
        if not numbers and text not in code_lines:  # (a code line: said below)
            failures.append(f"exercise {exercise}'s {part} is not in the PDF: {short(text)!r}")
        for number in numbers:
            on_page.setdefault(number, {"question": [], "answer": []})[part].append(
                (exercise, text))
    for number in sorted(on_page):
        here = on_page[number]
        if here["question"] and number >= first:
            exercise, text = here["question"][0]
            if number == first:
                answers_here = f"the heading {HEADING!r}"
                if here["answer"]:
                    answer_exercise, answer_text = here["answer"][0]
                    answers_here += (f" and exercise {answer_exercise}'s answer "
                                     f"({short(answer_text, 50)!r})")
                failures.append(f"page {number} holds the answers on a question page: "
                                f"{answers_here} with exercise {exercise}'s question "
                                f"({short(text, 50)!r}); the answers must start on a page of "
                                f"their own, after every question")
            else:
                failures.append(f"page {number} comes after the heading {HEADING!r} (page "
                                f"{first}) but holds exercise {exercise}'s question: "
                                f"{short(text)!r}")
        if here["answer"] and number < first:
            exercise, text = here["answer"][0]
            failures.append(f"page {number} comes before the heading {HEADING!r} (page {first}) "
                            f"but holds exercise {exercise}'s answer: {short(text)!r}")
    return first


def check_code_lines(page, raw_keys, failures):
    """Every code line in the PDF's text; a clipped one is named with what the PDF kept."""
    printed = "".join(raw_keys)
    for part, exercise, line in page.code_lines:
        wanted = key(line)
        if wanted in printed:
            continue
        low, high = 0, len(wanted)  # the longest start of the line that the PDF holds
        while low < high:
            middle = (low + high + 1) // 2
            if wanted[:middle] in printed:
                low = middle
            else:
                high = middle - 1
        where = f"exercise {exercise}'s {part}" if exercise else "the page"
        if low == 0:
            kept = "none of it"
        else:
            # The same start in the line as written, with its spaces.
            count, end = 0, 0
            for end, character in enumerate(line, 1):
                if not character.isspace():
                    count += 1
                    if count == low:
                        break
            kept = f"only up to {line[:end].strip()!r}"
        failures.append(f"a code line of {where} is clipped in print: {line.strip()!r}; the "
                        f"PDF holds {kept}")


# The README's side.


def inline_text(token):
    """An inline token's text as the page shows it: its comments dropped."""
    pieces = []
    for child in token.children or []:
        if child.type in ("text", "code_inline"):
            pieces.append(child.content)
        elif child.type in ("softbreak", "hardbreak"):
            pieces.append(" ")
    return "".join(pieces)


def block_texts(tokens):
    """A block's texts as the page's parser reads them: a code block's lines, one by one (blank
    ones aside), and a table's cells."""
    texts = []
    for token in tokens:
        if token.type in ("fence", "code_block"):
            texts.extend(line for line in token.content.split("\n") if line.strip())
        elif token.type == "inline":
            texts.append(inline_text(token))
    return texts


def read_readme(path):
    """The README's blocks that the exercises refer to ({marker: texts}, None for one not
    found) and the lines of its exercises' command blocks."""
    with open(path, encoding="utf-8") as readme_file:
        tokens = MarkdownIt("commonmark").enable("table").parse(readme_file.read())
    blocks = {}
    for marker in REFERENCES:
        index = next((index for index, token in enumerate(tokens[:-1])
                      if token.type == "html_block" and token.content.lstrip().startswith(marker)),
                     None)
        if index is None:
            blocks[marker] = None
            continue
        start = index + 1
        level = tokens[start].level
        end = start
        if tokens[start].nesting == 1:
            end = next(end for end in range(start + 1, len(tokens))
                       if tokens[end].level == level and tokens[end].nesting == -1)
        blocks[marker] = block_texts(tokens[start:end + 1])
    commands = {}  # exercise -> its command lines
    inside, exercise, level = False, 0, None
    for index, token in enumerate(tokens):
        if token.type == "heading_open" and token.tag in ("h1", "h2"):
            inside = False
        elif token.type == "html_block" and token.content.strip() == \
                "<!-- section: exercises -->":
            inside = True
        elif inside and token.type == "ordered_list_open" and level is None:
            level, exercise = token.level + 1, int(token.attrGet("start") or 1) - 1
        elif inside and token.type == "list_item_open" and token.level == level:
            exercise += 1
        elif inside and token.type == "fence" and token.info.strip() in SHELLS:
            commands.setdefault(exercise, []).extend(
                line.strip() for line in token.content.split("\n") if line.strip())
    return blocks, commands


def check_commands(layouts, commands, failures):
    """No command is on paper, where nothing runs it; each exercise that has commands says
    where they are instead."""
    printed = [key(line) for text in layouts for line in text.splitlines() if line.strip()]
    whole = key("".join(layouts))
    if not commands:
        failures.append("the README's exercises have no command block to look for")
    for exercise, lines in commands.items():
        for command in lines:
            if any(key(command)[:40] in line for line in printed):
                failures.append(f"exercise {exercise}'s command {short(command)!r} is printed "
                                "on the sheet, where there is no computer to run it")
        if key(f"At the computer: the README's exercise {exercise} gives") not in whole:
            failures.append(f"exercise {exercise} has commands in the README, but the sheet does "
                            "not say at the computer where they are")


def check_small_print(pdftohtml, pdf_path, failures):
    """No text is printed smaller than SMALLEST pt: the sizes of the fonts the PDF's text uses,
    as poppler reads them (to the nearest point)."""
    # At zoom 1, poppler gives each font's size in points, to the nearest point.
    xml = run([pdftohtml, "-xml", "-i", "-q", "-stdout", "-zoom", "1", pdf_path], "pdftohtml")
    sizes = {found.group(1): float(found.group(2))
             for found in re.finditer(r'<fontspec id="([^"]+)" size="([0-9.]+)"', xml)}
    small = {}
    for found in re.finditer(r'<text [^>]*font="([^"]+)"[^>]*>(.*?)</text>', xml, re.DOTALL):
        size = sizes.get(found.group(1))
        text = re.sub(r"<[^>]+>", "", found.group(2)).strip()
        if size is not None and size < SMALLEST and text:
            small.setdefault(size, text)
    for size, text in sorted(small.items()):
        failures.append(f"text prints at {size:g} pt, under {SMALLEST:g} pt: {short(text)!r}")


def check_names(page, raw_texts, failures):
    """Each name of the lesson's own that a question gives in code (a program, function,
    variable, field or type) is printed on the sheet before the question, or is one that the
    question itself brings in: in its own code, declared in it (`const person* p`,
    `char initial;`) or the one it asks to write ("Write print_person"). C++'s own words and the standard library's are the
    terms' concern, not the sheet's; paths and options are no names."""
    stream = " ".join(" ".join(text.split()) for text in raw_texts)
    questions = {}
    for part, exercise, text in page.blocks:
        if part == "question" and len(key(text)) >= SHORTEST:
            questions.setdefault(exercise, " ".join(text.split()))
    for exercise, first in questions.items():
        at = stream.find(first[:60])
        if at < 0:
            failures.append(f"exercise {exercise}'s question is not in the PDF's text: "
                            f"{short(first)!r}")
            continue
        question = " ".join(" ".join(text.split()) for part, number, text in page.blocks
                            if part == "question" and number == exercise)
        brought_in = set(re.findall(r"\bWrite ([A-Za-z_]\w*)", question))
        # The question's own code shows what it names too.
        for part, number, line in page.code_lines:
            if part == "question" and number == exercise:
                brought_in.update(re.findall(r"[A-Za-z_]\w*", line))
        named = []
        for part, number, span in page.spans:
            if part != "question" or number != exercise or re.search(r"[/\\]|\.(c|cpp|h)\b|^-",
                                                                     span):
                continue
            declared = DECLARATION.fullmatch(span.strip())
            if declared:
                brought_in.add(declared.group(1))
            named += [name for name in re.findall(r"[A-Za-z_]\w*", span)
                      if name not in LANGUAGE_WORDS and name not in named]
        before = stream[:at]
        for name in named:
            if name not in brought_in and not re.search(r"(?<!\w)" + re.escape(name) + r"(?!\w)",
                                                        before):
                failures.append(f"exercise {exercise} names `{name}`, which the sheet does not "
                                "print before it: a student with only the sheet cannot know it")


def check_reference(page, blocks, raw_keys, failures):
    """The part "For reference": on the page, above the questions, with each README block."""
    referring = []  # (exercise, text) of the questions that speak of something above
    for part, exercise, text in page.blocks:
        if part == "question" and REFERRING.search(text) and \
                exercise not in [number for number, _ in referring]:
            referring.append((exercise, text))
    said = ""
    if referring:
        exercise, text = referring[0]
        said = f"; exercise {exercise} says {REFERRING.search(text).group(0)!r}"
    indexes = [index for index, block in enumerate(page.blocks) if block[0] == "reference"]
    if not indexes:
        failures.append(f'the worksheet has no part "For reference" (section.reference) with '
                        f"what its exercises refer to{said}")
        return
    first_question = next((index for index, block in enumerate(page.blocks)
                           if block[0] == "question"), len(page.blocks))
    if indexes[-1] > first_question:
        failures.append('the part "For reference" does not come before the questions, which '
                        'refer to it as "above"')
    shown = [page.blocks[index][2].rstrip() for index in indexes]
    for marker, texts in blocks.items():
        if texts is None:
            failures.append(f"README.md has no block after the marker {marker.strip()!r}, which "
                            f"the exercises refer to")
            continue
        wanted = [text.rstrip() for text in texts]
        if not any(shown[start:start + len(wanted)] == wanted
                   for start in range(len(shown) - len(wanted) + 1)):
            missing = next((text for text in wanted if text not in shown), wanted[0])
            missing = missing if missing.strip() else "(an empty line or cell)"
            failures.append(f'the part "For reference" does not hold the README\'s block '
                            f"{marker.strip()!r} whole and as written (first missing or out of "
                            f"place: {short(missing)!r}){said}")
    # In print: the reference's text on pages no later than the questions that refer to it.
    if not referring:
        return
    pages = [pages_holding(page.blocks[index][2], raw_keys) for index in indexes
             if len(key(page.blocks[index][2])) >= SHORTEST]
    last = max((min(found) for found in pages if found), default=None)
    for exercise, text in referring:
        found = pages_holding(text, raw_keys)
        if last is not None and found and min(found) < last:
            failures.append(f"exercise {exercise} refers to what is above it, but is printed on "
                            f"page {min(found)}, before the reference's page {last}")


def main(argv):
    arguments = argv[1:]
    keep = None
    if len(arguments) == 4 and arguments[2] == "--keep-pdf":
        keep = arguments[3]
        arguments = arguments[:2]
    if len(arguments) != 2:
        sys.exit(__doc__)
    page_path, readme_path = arguments
    browser = shutil.which("chromium") or shutil.which("chromium-browser")
    pdftotext = shutil.which("pdftotext")
    pdfinfo = shutil.which("pdfinfo")
    pdftohtml = shutil.which("pdftohtml")
    missing = [name for name, tool in (("chromium", browser), ("pdftotext", pdftotext),
                                       ("pdfinfo", pdfinfo), ("pdftohtml", pdftohtml))
               if not tool]
    if missing:
        skip(f"{', '.join(missing)} not found: the worksheet is printed with Chromium and read "
             f"with poppler-utils (Debian: apt-get install chromium poppler-utils)")
    if MarkdownIt is None:
        skip("markdown-it-py was not found: the README is read with it (Debian: apt-get "
             "install python3-markdown-it)")
    page = read_page(page_path)
    blocks, commands = read_readme(readme_path)
    failures = []
    check_style(page, failures)
    with tempfile.TemporaryDirectory(prefix="worksheet-") as work:
        pdf_path = os.path.join(work, "w.pdf")
        print_to_pdf(browser, page_path, pdf_path, os.path.join(work, "profile"))
        if keep:
            shutil.copyfile(pdf_path, keep)
        count, size = pdf_facts(pdfinfo, pdf_path)
        layouts = [page_text(pdftotext, pdf_path, number, "-layout")
                   for number in range(1, count + 1)]
        raw_texts = [page_text(pdftotext, pdf_path, number, "-raw")
                     for number in range(1, count + 1)]
        raw_keys = [key(text) for text in raw_texts]
        check_small_print(pdftohtml, pdf_path, failures)
    if count < 2:
        failures.append(f"the PDF has {count} page: the answers cannot be on a page of their "
                        "own")
    if abs(size[0] - A4[0]) > A4_TOLERANCE or abs(size[1] - A4[1]) > A4_TOLERANCE:
        failures.append(f"the pages are {size[0]:g} x {size[1]:g} pt, not A4 "
                        f"({A4[0]:g} x {A4[1]:g} pt)")
    first = check_answers_apart(page, layouts, raw_keys, failures)
    check_code_lines(page, raw_keys, failures)
    check_commands(layouts, commands, failures)
    check_reference(page, blocks, raw_keys, failures)
    check_names(page, raw_texts, failures)
    if failures:
        for failure in failures[:SHOWN_FAILURES]:
            print(f"FAIL: {failure}")
        if len(failures) > SHOWN_FAILURES:
            print(f"... and {len(failures) - SHOWN_FAILURES} more")
        sys.exit(f"{page_path}: {len(failures)} problem(s) in print")
    print(f"{page_path}: {count} A4 pages, the questions before page {first}, the answers from "
          f"it on; all {len(page.code_lines)} code lines printed whole, none smaller than "
          f"{SMALLEST} pt, and no command; the reference part above the questions, and every "
          "name a question gives printed before it")


if __name__ == "__main__":
    main(sys.argv)
