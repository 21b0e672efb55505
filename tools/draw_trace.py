"""Draws traces of real runs (from trace_program.py) as memory pictures, for the README's
generated picture blocks (tools/lesson.py calls draw_picture), and as step-through pages, and
checks the committed pages against fresh traces.

  draw_trace.py write-pages ROOT TRACE...   rewrite docs/<program>.html
  draw_trace.py check-pages ROOT TRACE...   fail where a page differs from what the traces
                                            give, addresses aside

A trace that is missing (gdb could not make it) makes the check say "SKIPPED: ...", unless
PERSON_REQUIRE_ALL_TESTS is set. Bytes that no field holds, and those of a variable not yet
set, are drawn as ??. Only Python's standard library is used.
"""

import base64
import hashlib
import html
import json
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from lesson import skip  # noqa: E402  (one rule for skipping, shared with the lesson's checks)

WIDTH = 64  # the inside of a frame's box, in characters


def load(paths):
    traces = {}
    for path in paths:
        with open(path, encoding="utf-8") as trace_file:
            trace = json.load(trace_file)
        traces[trace["program"]] = trace
    return traces


def find_step(trace, file, line):
    for number, step in enumerate(trace["steps"]):
        if step["file"] == file and step["line"] == line:
            return number
    raise SystemExit(f"{trace['program']} never stops at {file}:{line}")


# The view of a step that both drawings show: no raw bytes that mean nothing (padding, variables
# not yet set), and pointers as what they point at.


def byte_cells(variable):
    cells = []
    for byte in variable["bytes"]:
        cells.append(f"{byte['value']:02x}" if byte["known"] else None)
    return cells


def text_under(variable):
    """The characters under a record's text fields, up to and with the terminator."""
    under = [None] * variable["size"]
    if not variable["known"]:
        return under
    for field in variable["fields"]:
        if not field["text"]:
            continue
        for offset in range(field["offset"], field["offset"] + field["size"]):
            value = variable["bytes"][offset]["value"]
            if value == 0:
                under[offset] = "\\0"
                break
            under[offset] = chr(value) if 32 <= value < 127 else "."
    return under


def pointer_text(variable):
    if not variable["known"]:
        return "not set yet"
    if variable["pointer"] == 0:
        return "null"
    target = variable.get("points_at")
    if target is None:
        return "points outside these frames"
    where = "its first byte" if target["offset"] == 0 else f"byte {target['offset']}"
    return f"the address of {target['variable']}, {where}"


def view(trace):
    steps = []
    for step in trace["steps"]:
        frames = []
        for frame in step["frames"]:
            variables = []
            for variable in frame["variables"]:
                shown = {
                    "name": variable["name"],
                    "type": variable["type"],
                    "kind": variable["kind"],
                    "address": f"0x{variable['address']:x}",
                    "size": variable["size"],
                    "known": variable["known"],
                }
                if "bytes" in variable:
                    shown["bytes"] = byte_cells(variable)
                    shown["chars"] = text_under(variable)
                    shown["fields"] = variable["fields"]
                    shown["value"] = record_value(variable)
                elif "pointer" in variable:
                    shown["value"] = pointer_text(variable)
                    if variable["known"] and variable["pointer"] != 0:
                        shown["points_at"] = variable.get("points_at")
                    shown["null"] = variable["known"] and variable["pointer"] == 0
                else:
                    shown["value"] = variable["value"]
                variables.append(shown)
            frames.append(
                {"function": frame["function"], "file": frame["file"], "line": frame["line"],
                 "variables": variables}
            )
        steps.append({"file": step["file"], "line": step["line"], "frames": frames,
                      "output": step["output"]})
    return {"program": trace["program"], "sources": trace["sources"], "steps": steps}


def record_value(variable):
    """A record's fields as the program would print them, for the page's announcements."""
    if not variable["known"]:
        return "not set yet"
    return ", ".join(f"{field['name']}={field['value']}" for field in variable["fields"])


# The README's pictures: frames as boxes, main's on top, and each pointer as an arrow that runs
# up a gutter on the left into the first byte it points at.


BORDER = "+" + "-" * (WIDTH + 2) + "+"
GAP = ""


def draw_picture(trace, file, line):
    number = find_step(trace, file, line)
    shown = view(trace)["steps"][number]
    # Each pointer with a target gets a gutter column: its key, then where it points.
    arrows = {(f, v["name"]): (v["points_at"]["frame"], v["points_at"]["variable"])
              for f, frame in enumerate(shown["frames"]) for v in frame["variables"]
              if v.get("points_at")}
    gutter = 2 * len(arrows) + 3

    rows = []  # BORDER, GAP, or the text inside a frame's box
    bytes_row = {}  # (frame, variable) -> the row of its bytes
    pointer_row = {}  # (frame, pointer) -> its row
    for f, frame in enumerate(shown["frames"]):
        if f:
            rows.append(GAP)
        rows.append(BORDER)
        where = f"line {frame['line']}"
        if frame["file"] != file:
            where += f" of {frame['file']}"
        rows.append(f"{frame['function']}'s frame, at {where}")
        for variable in frame["variables"]:
            key = (f, variable["name"])
            if "bytes" in variable:
                title = f"{variable['name']}: {variable['type']}, {variable['size']} bytes"
                if not variable["known"]:
                    title += ", not set yet"
                rows.append(title)
                bytes_row[key] = len(rows)
                rows.append("  " + " ".join(c if c else "??" for c in variable["bytes"]))
                chars = " ".join(f"{c or '':2}" for c in variable["chars"]).rstrip()
                if chars:
                    rows.append("  " + chars)
                rows.append("  " + field_labels(variable))
            else:
                pointer_row[key] = len(rows)
                rows.append(f"{variable['name']}: {variable['type']}, {variable['value']}")
        rows.append(BORDER)

    # Lay out every row, then draw each arrow: along its pointer's row into the gutter, up or
    # down the gutter, and along the record's row into its first byte.
    grid = []
    for text in rows:
        if text in (BORDER, GAP):
            grid.append(list(f"{text:{WIDTH + 4}}"))
        else:
            grid.append(list("| " + " " * gutter + f"{text:{WIDTH - gutter}}" + " |"))
    for column, (key, target) in enumerate(arrows.items()):
        x = 3 + 2 * column
        start, end = pointer_row[key], bytes_row[target]
        for y in range(min(start, end) + 1, max(start, end)):
            grid[y][x] = "|"
        grid[start][x:2 + gutter - 1] = "+" + "-" * (gutter - x)
        grid[end][x:2 + gutter + 1] = "+" + "-" * (gutter + 1 - x) + ">"
    source_line = trace["sources"][file][line - 1].strip()
    caption = f"{trace['program']}, stopped at {file} line {line}: {source_line}"
    return "\n".join([caption, ""] + ["".join(row).rstrip() for row in grid])


def field_labels(variable):
    labels = [" "] * (3 * variable["size"] + len("padding"))
    held = set()
    for field in variable["fields"]:
        put(labels, 3 * field["offset"], field["name"])
        held.update(range(field["offset"], field["offset"] + field["size"]))
    padding = [offset for offset in range(variable["size"]) if offset not in held]
    if padding:
        put(labels, 3 * padding[0], "padding")
    return "".join(labels).rstrip()


def put(cells, at, text):
    for i, char in enumerate(text):
        if at + i < len(cells):
            cells[at + i] = char


# The step-through page: one self-contained file that opens from file:// and asks for nothing.


def page(trace):
    with open(os.path.join(HERE, "stepper.js"), encoding="utf-8") as script_file:
        script = script_file.read()
    with open(os.path.join(HERE, "stepper.css"), encoding="utf-8") as style_file:
        style = style_file.read()
    data = json.dumps(view(trace), indent=None, separators=(",", ":")).replace("</", "<\\/")

    def digest(text):
        return base64.b64encode(hashlib.sha256(text.encode("utf-8")).digest()).decode("ascii")

    policy = (f"default-src 'none'; script-src 'sha256-{digest(script)}'; "
              f"style-src 'sha256-{digest(style)}'; img-src data:")
    program = html.escape(trace["program"])
    return f"""<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta http-equiv="Content-Security-Policy" content="{policy}">
<meta name="viewport" content="width=device-width, initial-scale=1">
<link rel="icon" href="data:,">
<title>{program}, step by step</title>
<style>{style}</style>
</head>
<body>
<header>
<h1>{program}, step by step</h1>
<p>A real run of the Debug build, stopped by gdb at every line of its functions. Frames are
boxes, each pointer is an arrow to the first byte it points at, and bytes that hold nothing
yet are <code>??</code>. Step with the buttons or the arrow keys.</p>
<nav>
<button type="button" id="back">&larr; Back</button>
<span id="position"></span>
<button type="button" id="next">Next &rarr;</button>
</nav>
<p id="announce" aria-live="polite"></p>
</header>
<main>
<section id="source-pane" aria-label="Source">
<h2 id="source-name"></h2>
<pre id="source"></pre>
</section>
<section id="memory" aria-label="Memory">
<h2>Frames</h2>
<div id="frames"></div>
</section>
<section id="output-pane" aria-label="Output">
<h2>Output so far</h2>
<pre id="output"></pre>
</section>
</main>
<script type="application/json" id="trace">{data}</script>
<script>{script}</script>
</body>
</html>
"""


ADDRESS = re.compile(r"0x[0-9a-f]+")


def without_addresses(text):
    return ADDRESS.sub("0x?", text)


def read(path):
    with open(path, encoding="utf-8") as page_file:
        return page_file.read()


def main():
    if len(sys.argv) < 4 or sys.argv[1] not in ("write-pages", "check-pages"):
        raise SystemExit(__doc__)
    mode, root, paths = sys.argv[1], sys.argv[2], sys.argv[3:]
    missing = [path for path in paths if not os.path.exists(path)]
    if missing:
        why = f"no trace was made: {', '.join(missing)}"
        if mode == "write-pages":
            raise SystemExit(why)
        skip(why)
    traces = load(paths)
    failures = []
    for program, trace in traces.items():
        path = os.path.join(root, "docs", program + ".html")
        fresh = page(trace)
        if mode == "write-pages":
            # A page that differs only in its addresses is left as it stands.
            if not os.path.exists(path) or without_addresses(read(path)) != without_addresses(fresh):
                with open(path, "w", encoding="utf-8", newline="\n") as page_file:
                    page_file.write(fresh)
            continue
        try:
            with open(path, encoding="utf-8") as page_file:
                committed = page_file.read()
        except FileNotFoundError:
            committed = ""
        if without_addresses(committed) != without_addresses(fresh):
            failures.append(f"docs/{program}.html is stale: a fresh trace of {program} draws "
                            "another page. Regenerate it: cmake --build --preset debug --target "
                            "update_docs (see HACKING.md).")
    print(f"{len(traces)} pages drawn")
    if failures:
        raise SystemExit("\n\n".join(failures))


if __name__ == "__main__":
    main()
