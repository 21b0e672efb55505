"""Checks that each Markdown document renders as written: with cmark-gfm (GitHub's flavour),
the document as it is and with every HTML comment (tools/lesson's markers) taken out must
give the same page, the comments aside; a marker that starts a line inside a paragraph opens an
HTML block there, and the rest of its line shows raw. Nor may the rendered text outside code
hold raw Markdown (`*word*`, `**`, backticks, `_word_`, "<!--"), nor a comment start the line
right under a line of prose, where GitHub shows it. A failure names the line.

  check_rendering.py [--cmark-gfm PATH] [--plant FAULT] DOCUMENT...

--plant FAULT: instead, a copy of the first DOCUMENT that the fault fits, with the fault in it,
must fail the check with the fault's message. The faults:
  marker_at_line_start  a comment put at the start of a paragraph's second line
  text_in_html_block    an answer's text joined to its <details> line, so it shows raw
  note_under_its_text   a note of the values above right under its paragraph, no blank line

Needs Debian's cmark-gfm; without it, it says "SKIPPED: ...", unless PERSON_REQUIRE_ALL_TESTS is
set (as CMake's if() reads it: ON, YES, TRUE, Y or a number other than 0).
"""

import argparse
import difflib
import html
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from skip_rule import skip  # noqa: E402  (one rule for skipping)
import verdict  # noqa: E402  (a planted fault judged by the check's own exit)

COMMENT = re.compile(r"<!--.*?-->", re.S)
# A code span or a comment, in one pass, so that a comment inside a code span stays.
SPAN_OR_COMMENT = re.compile(r"(`+).*?(?<!`)\1(?!`)|<!--.*?-->")
RAW = re.compile(r"(?<![\w*])\*[^\s*][^*\n]*?\*(?![\w*])|\*\*|`"
                 r"|(?<![\w_])_[^\s_][^_\n]*?_(?![\w_])|<!--|-->")


def without_comments(lines):
    """The lines with every HTML comment outside code taken out; a line that held only
    comments goes too, so that the text around it joins as the author meant."""
    out, in_fence, in_comment = [], False, False
    for line in lines:
        # A comment of lines of its own (a note of the values above) goes whole.
        if in_comment or (not in_fence and line.strip().startswith("<!--")
                          and "-->" not in line):
            in_comment = "-->" not in line
            continue
        if line.strip().startswith("```"):
            in_fence = not in_fence
        if in_fence or line.strip().startswith("```"):
            out.append(line)
            continue
        kept = SPAN_OR_COMMENT.sub(lambda m: m.group(0) if m.group(1) else "", line)
        if kept.strip() or not line.strip():
            out.append(kept)
    return out


def render(cmark, lines):
    return subprocess.run([cmark, "--unsafe", "-e", "table", "-e", "autolink"], check=True,
                          input="\n".join(lines) + "\n", capture_output=True, text=True).stdout


def difference(cmark, lines):
    """A short diff of the page as written against the page without comments, or None."""
    # (A line of the page that held only comments is gone from both.)
    written = [line for line in COMMENT.sub("", render(cmark, lines)).splitlines() if line]
    meant = [line for line in render(cmark, without_comments(lines)).splitlines() if line]
    if written == meant:
        return None
    diff = difflib.unified_diff(meant, written, "without comments", "as written", n=1,
                                lineterm="")
    return "\n".join(list(diff)[2:14])


def raw_markdown(cmark, lines):
    """The first raw Markdown in the rendered text outside code, and its line, or None."""
    page = COMMENT.sub("", render(cmark, lines))
    page = re.sub(r"<pre\b.*?</pre>|<code>.*?</code>", "", page, flags=re.S)
    text = html.unescape(re.sub(r"<[^>]*>", "", page))
    found = RAW.search(text)
    if found:
        start = text.rfind("\n", 0, found.start()) + 1
        return f"{found.group(0)!r} in {text[start:].split(chr(10))[0]!r}"


def first_line(cmark, lines, fault):
    """The first line N such that the first N lines show the fault (the whole document does)."""
    good, bad = 0, len(lines)
    while bad - good > 1:
        middle = (good + bad) // 2
        if fault(cmark, lines[:middle]):
            bad = middle
        else:
            good = middle
    return bad


def check(cmark, path, name):
    with open(path, encoding="utf-8") as handle:
        lines = handle.read().split("\n")
    diff = difference(cmark, lines)
    if diff:
        line = first_line(cmark, lines, difference)
        return (f"{name}:{line}: renders otherwise than written: a comment that starts a line "
                f"opens an HTML block there (put words before it on its line)\n{diff}")
    raw = raw_markdown(cmark, lines)
    if raw:
        line = first_line(cmark, lines, raw_markdown)
        return f"{name}:{line}: raw Markdown shows in the rendered text: {raw}"
    under = comment_under_prose(lines)
    if under:
        return (f"{name}:{under}: a comment starts the line right under the text of line "
                f"{under - 1}: there it opens raw HTML inside the paragraph, which GitHub shows "
                "(put a blank line before it)")
    return None


def comment_under_prose(lines):
    """The number of the first line that a comment starts right under a line of prose, outside
    code, or None. (cmark-gfm renders it as the comment; GitHub shows it.)"""
    in_fence = False
    for number, line in enumerate(lines[1:], 2):
        above = lines[number - 2].strip()
        if above.startswith("```"):
            in_fence = not in_fence
            continue
        if not in_fence and line.lstrip().startswith("<!--") and above and \
                not above.startswith(("|", "#", "<")) and not above.endswith("-->"):
            return number
    return None


def marker_at_line_start(lines):
    """A comment put at the start of the second line of the first paragraph of prose."""
    in_fence = False
    for n, line in enumerate(lines[1:-1], 1):
        if lines[n - 1].lstrip().startswith("```"):
            in_fence = not in_fence
        if (not in_fence and lines[n - 1].strip() and line.strip() and lines[n + 1].strip()
                and re.match(r"[a-z]", lines[n - 1]) and re.match(r"[a-z]", line)):
            lines[n] = "<!-- a comment -->" + line
            return lines


def note_under_its_text(lines):
    """The blank line before the first note of the values above taken out."""
    for n, line in enumerate(lines[2:], 2):
        if line.strip() == "<!-- gen above:" and not lines[n - 1].strip():
            return lines[:n - 1] + lines[n:]


def text_in_html_block(lines):
    """Joins an answer's first paragraph to its <details><summary> line."""
    for n, line in enumerate(lines[:-2]):
        if line.strip() == "<details><summary>Answer</summary>" and not lines[n + 1].strip():
            return lines[:n + 1] + lines[n + 2:]


FAULTS = {"marker_at_line_start": (marker_at_line_start, r"renders otherwise than written"),
          "note_under_its_text": (note_under_its_text, r"a comment starts the line right under "
                                  r"the text of line \d+"),
          "text_in_html_block": (text_in_html_block, r"raw Markdown shows")}


def plant(cmark, fault, documents):
    change, expect = FAULTS[fault]
    for document in documents:
        with open(document, encoding="utf-8") as handle:
            planted = change(handle.read().split("\n"))
        if planted is None:
            continue
        # The check of the changed copy, as its test runs it.
        with tempfile.TemporaryDirectory() as folder:
            copy = os.path.join(folder, os.path.basename(document))
            with open(copy, "w", encoding="utf-8") as handle:
                handle.write("\n".join(planted))
            verdict.fails_saying(fault, [sys.executable, os.path.abspath(__file__), "--cmark-gfm",
                                         cmark, copy], expect, pattern=True)
        return 0
    print(f"the fault {fault} fits none of {', '.join(documents)}")
    return 1


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--cmark-gfm", dest="cmark")
    if sys.argv[1:] == ["--list"]:
        # For ctest's list of tests: each planted fault.
        for fault in FAULTS:
            print(fault, "rendering")
        return 0
    parser.add_argument("--plant", choices=sorted(FAULTS))
    parser.add_argument("documents", nargs="+")
    args = parser.parse_args()
    cmark = args.cmark or shutil.which("cmark-gfm")
    if not cmark or not os.path.exists(cmark):
        skip("cmark-gfm was not found (Debian: apt-get install cmark-gfm)")
    if args.plant:
        return plant(cmark, args.plant, args.documents)
    failed = False
    for document in args.documents:
        name = os.path.relpath(document)
        message = check(cmark, document, document if name.startswith("..") else name)
        failed = failed or bool(message)
        print(message or f"{name}: renders as written")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
