"""docs/lesson.html: the README as a page that any browser opens, offline, for a student who
would otherwise read the Markdown file raw. It is rendered by the parser that reads the
documents as GitHub does, with the markers left out, the answers folded until opened, and each
link pointing where it points from the README.

  readme_page.py write ROOT    writes ROOT/docs/lesson.html from ROOT/README.md
  readme_page.py check ROOT    fails if ROOT/docs/lesson.html differs from what write writes
"""

import os
import re
import sys

# Run as a script from tools/lesson/: the tools are one folder up.
sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from skip_rule import skip  # noqa: E402
from lesson.reading import MISSING_ANCHORS, markdown, parse, rendered  # noqa: E402
from steptrace import page as steptrace_page  # noqa: E402  (its pages' policy: a style only)

OUTPUT = os.path.join("docs", "lesson.html")
REGENERATE = "regenerate it with cmake --build --preset dev --target update_docs"

STYLE = """* { box-sizing: border-box; }
body { margin: 0 auto; padding: 0.5rem 1rem 3rem; max-width: 50rem;
       font: 1rem/1.55 system-ui, sans-serif; color: #1b1b1b; background: #fff;
       overflow-wrap: break-word; }
h1 { font-size: 1.6rem; } h2 { font-size: 1.35rem; margin-top: 2rem; } h3 { font-size: 1.1rem; }
a { color: #0645ad; }
code, pre { font-family: ui-monospace, "DejaVu Sans Mono", monospace; font-size: 0.9rem; }
:not(pre) > code { background: #f0f0f0; padding: 0 0.2em; border-radius: 3px; }
pre { background: #f6f6f6; border: 1px solid #d0d0d0; padding: 0.6rem; overflow-x: auto;
      line-height: 1.35; }
pre:focus { outline: 2px solid #0645ad; outline-offset: 2px; }
table { border-collapse: collapse; margin: 1rem 0; }
th, td { border: 1px solid #c0c0c0; padding: 0.3rem 0.5rem; vertical-align: top;
         overflow-wrap: anywhere; }
th { background: #efefef; }
.left { text-align: left; } .center { text-align: center; } .right { text-align: right; }
details { border: 1px solid #c0c0c0; border-radius: 4px; padding: 0.3rem 0.7rem; margin: 1rem 0; }
summary { cursor: pointer; font-weight: bold; }
nav.about { border-bottom: 1px solid #d0d0d0; padding-bottom: 0.5rem; }
@media print { details { border: 0; padding: 0; } pre { overflow: visible; } }
"""


def pointed_from_docs(target):
    """A link of the README's, as the same target seen from docs/."""
    if re.match(r"^[a-z][a-z0-9+.-]*:|^#", target):
        return target  # another site, or a place on this page
    if target.startswith("docs/"):
        return target[len("docs/"):]
    return "../" + target


def lesson_page(root):
    with open(os.path.join(root, "README.md"), encoding="utf-8") as readme_file:
        readme = readme_file.read()
    md = markdown(anchors=True)
    tokens = parse(md, readme)
    title = next((tokens[n + 1].content for n, token in enumerate(tokens)
                  if token.type == "heading_open" and token.tag == "h1"), "The lesson")
    for token in tokens:
        for child in [token] + list(token.children or []):
            for attribute in ("href", "src"):
                if child.attrGet(attribute):
                    child.attrSet(attribute, pointed_from_docs(child.attrGet(attribute)))
    # A code block wider than a phone scrolls, and a keyboard reaches it to scroll it.
    body = rendered(md, tokens).replace("<pre>", '<pre tabindex="0">')
    return f"""<!DOCTYPE html>
<!-- Made by tools/lesson/readme_page.py from README.md: do not edit it here;
     {REGENERATE} -->
<html lang="en">
<head>
<meta charset="utf-8">
<meta http-equiv="Content-Security-Policy" content="{steptrace_page.policy(None, STYLE)}">
<meta name="viewport" content="width=device-width, initial-scale=1">
<link rel="icon" href="data:,">
<title>{title}: the lesson</title>
<style>{STYLE}</style>
</head>
<body>
<nav class="about" aria-label="About this page">
<p>The lesson of <code>README.md</code>, as a page: each answer stays folded until you open it.
Also here: <a href="index.html">the step-through pages</a> and
<a href="worksheet.html">the worksheet to print</a>.</p>
</nav>
<main>
{body}
</main>
</body>
</html>
"""


def main(argv):
    if len(argv) != 3 or argv[1] not in ("write", "check"):
        sys.exit(__doc__)
    mode, root = argv[1], argv[2]
    if markdown(anchors=True) is None:
        if mode == "check":
            skip(MISSING_ANCHORS.replace("mdit-py-plugins", "markdown-it-py or mdit-py-plugins"))
        sys.exit(f"readme_page.py: {MISSING_ANCHORS}")
    text = lesson_page(root)
    path = os.path.join(root, OUTPUT)
    if mode == "write":
        with open(path, "w", encoding="utf-8", newline="\n") as page_file:
            page_file.write(text)
        print(f"wrote {OUTPUT}")
        return
    if not os.path.exists(path):
        sys.exit(f"docs/lesson.html is missing: make it: {REGENERATE}")
    with open(path, encoding="utf-8") as page_file:
        if page_file.read() != text:
            sys.exit(f"docs/lesson.html is stale: README.md has changed since it was made; "
                     f"{REGENERATE}")
    print("docs/lesson.html matches README.md")


if __name__ == "__main__":
    main(sys.argv)
