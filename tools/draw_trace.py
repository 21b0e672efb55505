"""Draws traces of real runs (from lesson.py trace) as memory pictures, for the README's
generated picture blocks (tools/lesson.py calls draw_picture), and as step-through pages, and
checks the committed pages against fresh traces.

  draw_trace.py write-pages ROOT TRACE...   rewrite docs/<program>.html and docs/index.html
  draw_trace.py check-pages ROOT TRACE...   fail where a page differs from what the traces
                                            give, addresses aside

A trace that is missing (gdb could not make it) makes the check say "SKIPPED: ...", unless
PERSON_REQUIRE_ALL_TESTS is set. Bytes that no field holds, and those of a variable not yet
set, are drawn as ??. Only Python's standard library and steptrace are used.
"""

import html
import json
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from skip_rule import skip  # noqa: E402  (one rule for skipping, shared with the lesson's checks)
# The page's policy and the words a step is told in, as steptrace has them.
from steptrace.page import policy  # noqa: E402
from steptrace.words import byte_runs, capital, joined, line_name, without_comment  # noqa: E402

WIDTH = 64  # the inside of a frame's box, in characters, where its rows are no wider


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


def record_value(variable):
    """A record's fields as C++ would spell their values: no=10, name="tilvane"."""
    if not variable["known"]:
        return "not set yet"
    return ", ".join(f"{field['name']}={field_text(field)}" for field in variable["fields"])


def field_text(field):
    return f'"{field["value"]}"' if field["text"] else str(field["value"])


def code_of(trace, file, line):
    """A source line's code, without its indent and its trailing // comment."""
    return without_comment(trace["sources"][file][line - 1])


def shown_variable(variable):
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
        shown["labels"] = [{"offset": offset, "text": text, "row": row}
                           for offset, text, row in field_label_places(variable)]
        shown["decoded"] = [
            {"name": field["name"], "text": f"{field['name']}={field_text(field)}"}
            for field in variable["fields"]] if variable["known"] else []
        shown["value"] = record_value(variable)
    elif "pointer" in variable:
        shown["value"] = pointer_text(variable)
        if variable["known"]:
            shown["pointer"] = "null" if variable["pointer"] == 0 else f"0x{variable['pointer']:x}"
        if variable["known"] and variable["pointer"] != 0:
            shown["points_at"] = variable.get("points_at")
        shown["null"] = variable["known"] and variable["pointer"] == 0
    else:
        shown["value"] = variable["value"] if variable["known"] else "not set yet"
    return shown


def view(trace):
    """What the page shows of each step: the frames as drawn; in words, the line that ran
    before it and what that did (the frames it began or ended, what it changed, what it
    printed) and the line that runs next; and the moment as a whole."""
    steps = []
    for number, step in enumerate(trace["steps"]):
        frames = [{"function": frame["function"], "file": frame["file"], "line": frame["line"],
                   "variables": [shown_variable(v) for v in frame["variables"]]}
                  for frame in step["frames"]]
        shown = {"file": step["file"], "line": step["line"],
                 "code": code_of(trace, step["file"], step["line"]), "frames": frames,
                 "output": step["output"]}
        shown.update(what_happened(trace, steps[-1] if steps else None, shown))
        shown["state"] = state(shown)
        shown["moment"] = moment(shown)
        steps.append(shown)
    return {"program": trace["program"], "sources": trace["sources"], "steps": steps}


def holds(variable, verb="holds"):
    """What a variable holds, in words: "boy holds no=20, name="John"", "result is null"."""
    name = variable["name"]
    if variable["value"] == "not set yet":
        return f"{name} not set yet" if verb != "holds" else f"{name} is not set yet"
    if variable.get("null"):
        return f"{name} is null" if verb == "holds" else f"{name} {verb} null"
    if variable["value"] == "points outside these frames":
        return f"{name} pointing outside these frames"
    return f"{name} {verb} {variable['value']}"


def printed_lines(text):
    lines = text.split("\n")
    if lines[-1] == "":
        lines.pop()
    return lines


def what_happened(trace, previous, step):
    """The line that ran before this step and what it did, and the line that runs next: the
    words the page shows and announces, and which cells changed."""
    here = step["file"]
    said = {"ran": None, "by": None, "begun": [], "changes": [], "printed": "",
            "ran_text": "Nothing has run yet.", "change_texts": [], "printed_text": "",
            "next_text": f"{capital(line_name(here, step['line'], here))} runs next: "
                         f"{step['code']}"}
    if previous is None:
        said["story"] = " ".join([said["ran_text"], said["next_text"]])
        return said
    before, after = previous["frames"], step["frames"]
    ran = {"file": previous["file"], "line": previous["line"], "code": previous["code"]}
    by = ran  # the line that made the changes
    text = capital(line_name(ran["file"], ran["line"], here))
    if len(after) > len(before):
        text += f" ran up to its call of {after[len(before)]['function']}: {ran['code']}"
    else:
        text += f" ran: {ran['code']}"
    if len(after) < len(before):
        caller = before[len(after) - 1]
        returns = [f"{before[k]['function']} returned to {before[k - 1]['function']}"
                   for k in range(len(before) - 1, len(after) - 1, -1)]
        text += " Then " + ", and ".join(returns)
        if (caller["file"], caller["line"]) != (step["file"], step["line"]):
            by = {"file": caller["file"], "line": caller["line"],
                  "code": code_of(trace, caller["file"], caller["line"])}
            text += f", which finished {line_name(by['file'], by['line'], here)}: {by['code']}"
    said.update(ran=ran, by=by, ran_text=text)

    texts = [f"{before[k]['function']}'s frame has ended."
             for k in range(len(before) - 1, len(after) - 1, -1)]
    for k in range(len(before), len(after)):
        frame = after[k]
        parameters = [v for v in frame["variables"] if v["kind"] == "parameter"]
        if parameters:
            word = "parameter" if len(parameters) == 1 else "parameters"
            with_what = f"its {word} " + joined([holds(v, "holding") for v in parameters])
        else:
            with_what = "no parameters"
        said["begun"].append(k)
        texts.append(f"{frame['function']}'s frame begins, with {with_what}.")
    items = []
    for f, frame in enumerate(after[:len(before)]):
        if before[f]["function"] != frame["function"]:
            continue
        old = {v["name"]: v for v in before[f]["variables"]}
        for variable in frame["variables"]:
            was = old.get(variable["name"])
            if was is None:
                continue
            change = {"frame": f, "variable": variable["name"], "bytes": [], "fields": []}
            if "bytes" in variable:
                change["bytes"] = [offset for offset, (a, b)
                                   in enumerate(zip(was["bytes"], variable["bytes"])) if a != b]
                old_fields = {d["name"]: d["text"] for d in was["decoded"]}
                change["fields"] = [d["name"] for d in variable["decoded"]
                                    if old_fields.get(d["name"]) != d["text"]]
                if not change["bytes"] and not change["fields"]:
                    continue
                why = []
                if change["fields"]:
                    word = "field" if len(change["fields"]) == 1 else "fields"
                    why.append(f"its {word} {joined(change['fields'])} changed")
                if change["bytes"]:
                    why.append(byte_runs(change["bytes"]))
                items.append(f"{variable['name']} is now {variable['value']} ({', '.join(why)})")
            elif was["value"] != variable["value"] or was.get("pointer") != variable.get("pointer"):
                items.append(f"{variable['name']} is now {variable['value']}")
            else:
                continue
            said["changes"].append(change)
    if items:
        texts.append(f"Changed by {line_name(by['file'], by['line'], here)}: "
                     + "; ".join(items) + ".")
    if not texts:
        texts.append("Nothing in memory changed.")
    said["change_texts"] = texts

    old_output = previous["output"]
    printed = (step["output"][len(old_output):] if step["output"].startswith(old_output)
               else step["output"])
    lines = printed_lines(printed)
    if lines:
        said["printed"] = printed
        said["printed_text"] = (f"Printed by {line_name(ran['file'], ran['line'], here)}: "
                                + ", then ".join(f'"{line}"' for line in lines) + ".")
    said["story"] = " ".join([said["ran_text"]] + texts
                             + ([said["printed_text"]] if lines else []) + [said["next_text"]])
    return said


def moment(step):
    """The step as it stands, for a listener who did not come from the step before."""
    said = [step["next_text"], state(step)]
    lines = printed_lines(step["output"])
    if lines:
        count = "1 line" if len(lines) == 1 else f"{len(lines)} lines"
        said.append(f'Printed so far: {count}, the last "{lines[-1]}".')
    else:
        said.append("Nothing printed yet.")
    return " ".join(said)


def state(step):
    """What each frame holds, in words."""
    said = []
    for frame in step["frames"]:
        if frame["variables"]:
            said.append(f"In {frame['function']}'s frame, "
                        f"{joined([holds(v) for v in frame['variables']])}.")
        else:
            said.append(f"{frame['function']}'s frame holds no variables.")
    return " ".join(said)


# The README's pictures: frames as boxes, main's on top, and each pointer as an arrow that runs
# up a gutter on the left into the first byte it points at.


BORDER = "border"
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
                rows.extend("  " + labels for labels in field_labels(variable))
            else:
                pointer_row[key] = len(rows)
                rows.append(f"{variable['name']}: {variable['type']}, {variable['value']}")
        rows.append(BORDER)

    # Lay out every row, then draw each arrow: along its pointer's row into the gutter, up or
    # down the gutter, and along the record's row into its first byte.
    # A frame is as wide as its widest row needs, and no narrower than WIDTH.
    width = max([WIDTH] + [gutter + len(text) for text in rows if text not in (BORDER, GAP)])
    grid = []
    for text in rows:
        if text == BORDER:
            grid.append(list("+" + "-" * (width + 2) + "+"))
        elif text == GAP:
            grid.append(list(" " * (width + 4)))
        else:
            grid.append(list("| " + " " * gutter + f"{text:{width - gutter}}" + " |"))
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


def label_places(labels):
    """Labels (column, text) with the row each goes in: the first row where it begins at least
    one space after the label before it, so that no two run together. A label wider than its
    cells runs on over the next ones where no label begins there."""
    ends = []  # where each row's last label ends
    placed = []
    for column, text in sorted(labels):
        row = next((n for n, end in enumerate(ends) if end < column), len(ends))
        if row == len(ends):
            ends.append(0)
        ends[row] = column + len(text)
        placed.append((column, text, row))
    return placed


def label_rows(labels):
    """The rows of text that label_places lays the labels out in."""
    rows = []
    for column, text, row in label_places(labels):
        if row == len(rows):
            rows.append("")
        rows[row] = f"{rows[row]:{column}}{text}"
    return rows


def field_label_places(variable):
    """Each field's label and one for each run of padding, as (offset, text, row), the rows as
    a picture lays them out under cells of three characters."""
    held = set()
    labels = []
    for field in variable["fields"]:
        labels.append((field["offset"], field["name"]))
        held.update(range(field["offset"], field["offset"] + field["size"]))
    labels += [(offset, "padding") for offset in range(variable["size"])
               if offset not in held and (offset == 0 or offset - 1 in held)]
    return [(column // 3, text, row)
            for column, text, row in label_places([(3 * at, text) for at, text in labels])]


def field_labels(variable):
    """The rows of a record's labels in a picture, under its bytes."""
    return label_rows([(3 * offset, text) for offset, text, _ in field_label_places(variable)])


# The step-through page: one self-contained file that opens from file:// and asks for nothing.
# Its script and style are inlined and allowed by their hashes alone. Every step is also there
# as text, which the script hides once it runs: without it (turned off, refused, or missing
# what it needs) the whole run is still there to read.


def embedded_json(data):
    """JSON that no text in it can end or open a tag in: every <, > and & is escaped."""
    text = json.dumps(data, indent=None, separators=(",", ":"))
    return text.replace("<", "\\u003c").replace(">", "\\u003e").replace("&", "\\u0026")


def memory_as_text(step):
    """A step's frames as text: each variable's address, and a record's bytes or a pointer's
    address beside what it holds."""
    lines = []
    for frame in step["frames"]:
        lines.append(f"{frame['function']}'s frame, at {frame['file']} line {frame['line']}")
        for variable in frame["variables"]:
            title = (f"  {variable['name']}: {variable['type']}, {variable['size']} bytes at "
                     f"{variable['address']}")
            if "bytes" in variable:
                lines.append(f"{title}: {variable['value']}")
                lines.append("    bytes: " + " ".join(cell or "??" for cell in variable["bytes"]))
            elif "null" in variable:
                number = variable["pointer"] if variable["known"] else "??"
                said = "" if variable["null"] else f" ({variable['value']})"
                lines.append(f"{title}: {number}{said}")
            else:
                lines.append(f"{title}: {variable['value']}")
    return "\n".join(lines)


def steps_as_text(shown):
    """Every step in order, as text, for a reader whose browser does not run the script; each
    with the id that #step=N names."""
    total = len(shown["steps"])
    items = []
    for number, step in enumerate(shown["steps"], 1):
        output = (f'<pre class="output">{html.escape(step["output"])}</pre>' if step["output"]
                  else '<p class="output">Nothing printed yet.</p>')
        items.append(
            f'<li id="step={number}">\n'
            f'<h3>Step {number} of {total}: {html.escape(step["file"])} line {step["line"]}</h3>\n'
            f'<p class="story">{html.escape(step["story"])}</p>\n'
            f'<p class="state">{html.escape(step["state"])}</p>\n'
            f'<pre class="memory">{html.escape(memory_as_text(step))}</pre>\n'
            f'<p>Output so far:</p>\n{output}\n</li>')
    return "\n".join(items)


def page(trace):
    with open(os.path.join(HERE, "stepper.js"), encoding="utf-8") as script_file:
        script = script_file.read()
    with open(os.path.join(HERE, "stepper.css"), encoding="utf-8") as style_file:
        style = style_file.read()
    shown = view(trace)
    program = html.escape(trace["program"])
    total = len(shown["steps"])
    return f"""<!DOCTYPE html>
<!-- Drawn by tools/draw_trace.py from a trace of a real run of {program}, with
     tools/stepper.js and tools/stepper.css: do not edit it here; regenerate it with
     cmake --build --preset dev --target update_docs -->
<html lang="en">
<head>
<meta charset="utf-8">
<meta http-equiv="Content-Security-Policy" content="{policy(script, style)}">
<meta name="viewport" content="width=device-width, initial-scale=1">
<link rel="icon" href="data:,">
<title>{program}, step by step</title>
<style>{style}</style>
</head>
<body>
<header>
<h1>{program}, step by step</h1>
<p class="intro">A real run of the Debug build, stopped by gdb before each line of its
functions runs. Frames are boxes; a pointer holds an address, and its arrow ends at the first
byte it points at; bytes that hold nothing yet are <code>??</code>. The addresses come from the
run that drew this page: your own debugger may show other numbers.
<a href="index.html">All the step-through pages</a></p>
</header>
<main>
<div id="stepper" hidden>
<nav aria-label="Steps">
<button type="button" id="first">First</button>
<button type="button" id="back">Back</button>
<p id="position">Step 1 of {total}</p>
<button type="button" id="next">Next</button>
<button type="button" id="last">Last</button>
<label for="slider">Step</label>
<input type="range" id="slider" min="1" max="{total}" value="1" step="1">
<p class="keys">Keys: left and right arrows, Home, End</p>
</nav>
<p id="sheet-head"></p>
<div id="panes">
<section id="source-pane" aria-labelledby="source-name">
<h2 id="source-name"></h2>
<p id="legend"><span class="marker next-marker">next</span> the line that runs next (the
program is stopped before it) &middot; <span class="marker ran-marker">ran</span> the line that
ran last &middot; <span class="changed-sample">underlined</span> what it changed</p>
<p id="ran-note" hidden></p>
<div id="source" role="region" tabindex="0" aria-label="Source"></div>
</section>
<section id="story-pane" aria-labelledby="story-title">
<h2 id="story-title">This step</h2>
<div id="story"></div>
</section>
<section id="memory" aria-labelledby="frames-title">
<h2 id="frames-title">Frames</h2>
<div id="frames"></div>
</section>
<section id="output-pane" aria-labelledby="output-title">
<h2 id="output-title">Output so far</h2>
<pre id="output"></pre>
</section>
</div>
<div id="announce" class="visually-hidden" role="status"></div>
</div>
<section id="every-step" aria-labelledby="every-step-title">
<h2 id="every-step-title">Every step, in order</h2>
<p>Where its script runs, this page steps through the run one line at a time. Here, without
it, is each step as text: the line that ran and what it did, the line that runs next, what
each frame holds with its addresses and bytes, and the output so far.</p>
<ol>
{steps_as_text(shown)}
</ol>
</section>
</main>
<script type="application/json" id="trace">{embedded_json(shown)}</script>
<script>{script}</script>
</body>
</html>
"""


# The index of the pages, as self-contained as they are.

INDEX_STYLE = """* { box-sizing: border-box; }
body { margin: 0 auto; padding: 0.5rem 1rem; max-width: 48rem;
       font: 1rem/1.5 system-ui, sans-serif; color: #1b1b1b; background: #fff; }
h1 { font-size: 1.4rem; }
a { color: #0645ad; }
li { margin: 0.4rem 0; }
code { font-family: ui-monospace, "DejaVu Sans Mono", monospace; }
"""


def index_page(traces):
    items = []
    for program, trace in traces.items():
        functions = []
        for step in trace["steps"]:
            for frame in step["frames"]:
                if frame["function"] not in functions:
                    functions.append(frame["function"])
        name = html.escape(program)
        items.append(f'<li><a href="{name}.html"><code>{name}</code>, step by step</a>: '
                     f'{len(trace["steps"])} steps through {html.escape(joined(functions))}</li>')
    listed = "\n".join(items)
    return f"""<!DOCTYPE html>
<!-- Drawn by tools/draw_trace.py, with a link to each step-through page: do not edit it here;
     regenerate it with cmake --build --preset dev --target update_docs -->
<html lang="en">
<head>
<meta charset="utf-8">
<meta http-equiv="Content-Security-Policy" content="{policy(None, INDEX_STYLE)}">
<meta name="viewport" content="width=device-width, initial-scale=1">
<link rel="icon" href="data:,">
<title>The step-through pages</title>
<style>{INDEX_STYLE}</style>
</head>
<body>
<header>
<h1>The step-through pages</h1>
</header>
<main>
<p>Each page steps through a real run of a program's Debug build, stopped by gdb before each
line of its functions: the source, the frames with their variables and bytes, each pointer as
an arrow, and the output so far.</p>
<ul>
{listed}
</ul>
</main>
</body>
</html>
"""


ADDRESS = re.compile(r"0x[0-9a-f]+")


def without_addresses(text):
    """The text with each address written as the order in which it first appears: another run's
    addresses read the same, but a pointer shown at another address than its target's does not."""
    seen = {}
    return ADDRESS.sub(lambda match: f"0x?{seen.setdefault(match.group(0), len(seen))}", text)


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
    pages = {f"{program}.html": page(trace) for program, trace in traces.items()}
    pages["index.html"] = index_page(traces)
    for name, fresh in pages.items():
        path = os.path.join(root, "docs", name)
        if mode == "write-pages":
            # A page that differs only in its addresses is left as it stands.
            if not os.path.exists(path) or without_addresses(read(path)) != without_addresses(fresh):
                with open(path, "w", encoding="utf-8", newline="\n") as page_file:
                    page_file.write(fresh)
            continue
        if not os.path.exists(path):
            failures.append(f"docs/{name} is missing: the traces draw it. Write it: cmake --build "
                            "--preset dev --target update_docs (see HACKING.md).")
        elif without_addresses(read(path)) != without_addresses(fresh):
            failures.append(f"docs/{name} is stale: fresh traces of {', '.join(traces)} draw "
                            "another page. Regenerate it: cmake --build --preset dev --target "
                            "update_docs (see HACKING.md).")
    print(f"{len(pages)} pages drawn")
    if failures:
        raise SystemExit("\n\n".join(failures))


if __name__ == "__main__":
    main()
