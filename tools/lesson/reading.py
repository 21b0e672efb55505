"""The documents as GitHub renders them: markdown-it-py's CommonMark parser, with tables,
raw HTML and GitHub's anchors."""

import bisect
import functools
import re


# Reading the documents. They are read as GitHub renders them, by markdown-it-py's CommonMark
# parser (the rules GitHub's parser follows) with tables and raw HTML: what is code (code spans,
# fenced and indented code blocks), what is an HTML comment, where links point and which anchors
# the headings get. A marker is an HTML comment; one shown inside code is an example, never read.
# The parser locates; the blocks are cut from and written back into the raw text, by line and
# column, so that an update changes nothing else.

MISSING_PARSER = "markdown-it-py was not found (Debian: apt-get install python3-markdown-it)"
MISSING_ANCHORS = "mdit-py-plugins was not found (Debian: apt-get install python3-mdit-py-plugins)"

COMMENT = re.compile(r"<!--.*?-->", re.S)
OTHER_MARKER = re.compile(r"<!-- *([A-Za-z-]+) *:")


@functools.lru_cache(maxsize=None)
def load_parser():
    """The parser as GitHub reads the documents (and its headings' anchors as GitHub makes them:
    lowercase, punctuation dropped, spaces to "-", a repeated one suffixed -1, -2), or the reason
    there is none. The calls are those of markdown-it-py 2.1 (Debian 12) and 3.0 (Debian 13)."""
    try:
        from markdown_it import MarkdownIt  # pylint: disable=import-outside-toplevel
    except ImportError:
        return None, MISSING_PARSER
    try:
        # pylint: disable-next=import-outside-toplevel
        from mdit_py_plugins.anchors import anchors_plugin
    except ImportError:
        return None, MISSING_ANCHORS
    markdown = MarkdownIt("commonmark", {"html": True}).enable("table")
    markdown.use(anchors_plugin, min_level=1, max_level=6)
    return markdown, None

class Comment:
    """An HTML comment of a document, in prose or in an HTML block: where it stands."""

    def __init__(self, reading, start, end):
        self.start, self.end = start, end
        self.text = reading.text[start:end]
        self.line = bisect.bisect_right(reading.starts, start) - 1  # from 0
        self.column = start - reading.starts[self.line]
        # Whether it stands alone on its line.
        self.alone = reading.lines[self.line].strip() == self.text


class Reading:
    """A document as it renders: its raw lines, and from the parser's tokens its comments (in
    the order they stand), the text of its code spans and code blocks, the targets of its links
    and images, and its headings' anchors."""

    def __init__(self, text, markdown):
        self.text = text
        self.lines = text.split("\n")
        self.starts = [0]
        for line in self.lines[:-1]:
            self.starts.append(self.starts[-1] + len(line) + 1)
        self.comments, self.code, self.links, self.anchors = [], [], [], []
        # Inline pieces carry no column: each is found in the raw text from where the one before
        # it ended, so that a comment shown in an earlier code span is passed over.
        cursor = 0
        for token in markdown.parse(text):
            if token.map:
                cursor = max(cursor, self.offset(token.map[0]))
            if token.type in ("fence", "code_block"):
                self.code.append(token.content)
            elif token.type == "html_block" and token.map:
                end = self.offset(token.map[1])
                self.comments += [Comment(self, match.start(), match.end())
                                  for match in COMMENT.finditer(text, cursor, end)]
                cursor = end
            elif token.type == "heading_open" and token.attrGet("id"):
                self.anchors.append(token.attrGet("id"))
            elif token.type == "inline":
                cursor = self._read_inline(token.children or [], cursor)

    def offset(self, line):
        return self.starts[line] if line < len(self.starts) else len(self.text)

    def _read_inline(self, children, cursor):
        for child in children:
            if child.type == "html_inline":
                start = self.text.find(child.content, cursor)
                if start < 0:
                    continue
                cursor = start + len(child.content)
                if child.content.startswith("<!--"):
                    self.comments.append(Comment(self, start, cursor))
            elif child.type == "code_inline":
                self.code.append(child.content)
                fence = re.escape(child.markup)
                opening = re.compile(r"(?<![`\\])" + fence + "(?!`)").search(self.text, cursor)
                closing = opening and re.compile(r"(?<!`)" + fence + "(?!`)").search(
                    self.text, opening.end())
                if closing:
                    cursor = closing.end()
            elif child.type == "link_open":
                self.links.append(child.attrGet("href"))
            elif child.type == "image":
                self.links.append(child.attrGet("src"))
        return cursor


# Rendering the documents as pages: a marker is a comment, and renders as nothing.


def drop_comment(renderer, tokens, index, options, env):
    """An HTML block or inline HTML as it is, but a comment as nothing."""
    content = tokens[index].content
    return "" if content.lstrip().startswith("<!--") else content


def markdown(anchors=False):
    """The parser as GitHub renders the documents, rendering no marker (a comment), or None
    where markdown-it-py (or, for the headings' anchors, mdit-py-plugins) is missing."""
    try:
        from markdown_it import MarkdownIt  # pylint: disable=import-outside-toplevel
    except ImportError:
        return None
    md = MarkdownIt("commonmark", {"html": True}).enable("table")
    if anchors:
        try:
            # pylint: disable-next=import-outside-toplevel
            from mdit_py_plugins.anchors import anchors_plugin
        except ImportError:
            return None
        md.use(anchors_plugin, min_level=1, max_level=6)
    md.add_render_rule("html_block", drop_comment)
    md.add_render_rule("html_inline", drop_comment)
    return md


def parse(md, text):
    """The tokens of text. A line that starts with a comment is an HTML block up to the
    comment's end, and the text after it on that line raw HTML; there the comment is taken out
    of the text, and the text parsed again, so that the line stays part of its paragraph."""
    while True:
        tokens = md.parse(text)
        lines = text.splitlines(keepends=True)
        changed = False
        for token in reversed(tokens):  # from the end on, so the earlier lines keep their place
            content = token.content.lstrip()
            if token.type != "html_block" or not content.startswith("<!--"):
                continue
            if not content[content.find("-->", 2) + 3:].strip():
                continue  # a comment alone: rendered as nothing
            first, last = token.map
            block = "".join(lines[first:last])
            start = block.find("<!--")
            end = block.find("-->", start + 2) + 3
            lines[first:last] = [block[:start] + block[end:]]
            changed = True
        if not changed:
            return tokens
        text = "".join(lines)


def rendered(md, tokens):
    """The tokens as HTML; a table cell's alignment as a class (the pages allow no style
    attribute)."""
    for token in tokens:
        align = token.attrs.pop("style", "") if token.type in ("th_open", "td_open") else ""
        if align.startswith("text-align:"):
            token.attrSet("class", align[len("text-align:"):])
    return md.renderer.render(tokens, md.options, {}).strip()
