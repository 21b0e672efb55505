"""The step-through page of a trace: one self-contained file that opens from file:// and asks
for nothing. Its script and style are inlined and allowed by their hashes alone. Every step is
also there as text, which the script hides once it runs: without it (turned off, refused, or
failing) the whole run is still there to read."""

import base64
import hashlib
import html
import json
import os

from steptrace import words

HERE = os.path.dirname(os.path.abspath(__file__))


def digest(text):
    return base64.b64encode(hashlib.sha256(text.encode("utf-8")).digest()).decode("ascii")


def policy(script, style):
    allowed = f"script-src 'sha256-{digest(script)}'; " if script is not None else ""
    return (f"default-src 'none'; {allowed}style-src 'sha256-{digest(style)}'; img-src data:; "
            "base-uri 'none'; form-action 'none'")


def embedded_json(data):
    """JSON that no text in it can end or open a tag in: every <, > and & is escaped."""
    text = json.dumps(data, indent=None, separators=(",", ":"), ensure_ascii=False)
    return text.replace("<", "\\u003c").replace(">", "\\u003e").replace("&", "\\u0026")


class Table:
    """Values that repeat from step to step, each stored once and named by its index."""

    def __init__(self):
        self.items = []
        self.index = {}

    def add(self, item):
        key = json.dumps(item, sort_keys=True, separators=(",", ":"))
        if key not in self.index:
            self.index[key] = len(self.items)
            self.items.append(item)
        return self.index[key]


def view(trace):
    """What the page carries: the files and their lines; each step with its frames, globals and
    heap; its words; and how much of the output it had printed. A value, a sentence and a file
    name that repeat from step to step are each stored once, in a table, and named by index."""
    values, texts, files, shapes = Table(), Table(), Table(), Table()
    for name in trace["sources"]:
        files.add(name)
    steps = []
    for number, step in enumerate(trace["steps"]):
        steps.append(shown_step(trace, step, words.step_words(trace, number),
                                Tables(values, texts, files, shapes)))
    if trace["end"]["kind"] != "signal":
        said = words.ending_words(trace)
        ended = {"file": None, "line": None, "event": "end", "frames": [], "globals": [],
                 "heap": [], "stack": [], "output": trace["output"]}
        steps.append(shown_step(trace, ended, said, Tables(values, texts, files, shapes)))
    return {"program": trace["program"], "files": files.items, "listed": len(trace["sources"]),
            "sources": [trace["sources"].get(name, []) for name in files.items],
            "end": trace["end"], "output": trace["output"], "shapes": shapes.items,
            "values": values.items, "texts": texts.items, "steps": steps}


def so_far(output):
    lines = words.printed_lines(output)
    if not lines:
        return "Nothing printed yet."
    count = "1 line" if len(lines) == 1 else f"{len(lines)} lines"
    return f"Printed so far: {count}, the last {words.quoted(lines[-1])}."


class Tables:
    """The page's tables: values, sentences, file names, and the shapes of values (what does
    not change from step to step: a variable's name, type, size and address)."""

    SHAPE = ("name", "type", "size", "address", "kind", "function", "block", "by")

    def __init__(self, values, texts, files, shapes):
        self.values, self.texts, self.files, self.shapes = values, texts, files, shapes

    PARTS = ("fields", "members", "elements")

    def value(self, item, says):
        shape = {key: item[key] for key in self.SHAPE if key in item}
        rest = {key: value for key, value in item.items() if key not in self.SHAPE}
        return self.values.add(dict(self.with_parts_named(rest), shape=self.shapes.add(shape),
                                    says=self.texts.add(says)))

    def with_parts_named(self, item):
        """A value whose fields, members and elements (and a heap block's reading) are each
        named by their index in the values' table: parts that do not change from step to step
        are stored once."""
        named = dict(item)
        for key in self.PARTS:
            if key in named:
                named[key] = [self.values.add(self.with_parts_named(part))
                              for part in named[key]]
        if "as" in named:
            named["as"] = self.values.add(self.with_parts_named(named["as"]))
        return named


def resolved_values(shown):
    """The page's values with their shapes and parts put back, as the script reads them."""
    table = shown["values"]

    def whole(item):
        done = dict(shown["shapes"][item["shape"]], **item) if "shape" in item else dict(item)
        for key in Tables.PARTS:
            if key in done:
                done[key] = [whole(table[index]) for index in done[key]]
        if "as" in done:
            done["as"] = whole(table[done["as"]])
        return done

    return [whole(item) for item in table]


def shown_step(trace, step, said, tables):
    values, texts, files = tables.values, tables.texts, tables.files

    def file_index(name):
        return None if name is None else files.add(name)

    by = said.get("by")
    return without_defaults({
        "event": step.get("event", "line"),
        "frames": [{"function": frame["function"], "file": file_index(frame["file"]),
                    "line": frame["line"],
                    "variables": [tables.value(v, words.holds(v, step))
                                  for v in frame["variables"]]}
                   for frame in step["frames"]],
        "globals": [tables.value(v, words.holds(v, step)) for v in step["globals"]],
        "heap": [tables.value(b, words.block_text(b, step)) for b in step["heap"]],
        "output": len(step["output"]), "printed": len(said["printed"]),
        "changes": said["changes"], "begun": said["begun"],
        "by": None if by is None or by == said["ran"] else [file_index(by["file"]), by["line"]],
        "ran_text": texts.add(said["ran_text"]),
        "change_texts": [texts.add(text) for text in said["change_texts"]],
        "printed_text": texts.add(said["printed_text"]) if said["printed_text"] else None,
        "next_text": texts.add(said["next_text"]),
        "state": [texts.add(text) for text in words.state_sentences(step)],
        "so_far": texts.add(so_far(step["output"]))})


DEFAULTS = {"event": "line", "globals": [], "heap": [], "changes": [], "begun": [],
            "change_texts": [], "printed_text": None, "printed": 0, "state": [], "by": None}


def without_defaults(step):
    """A step without the fields that hold what most steps hold; the script puts them back."""
    return {key: value for key, value in step.items()
            if key not in DEFAULTS or DEFAULTS[key] != value}


def story(shown, step):
    """A step's words in order: what ran and what it did, what it printed, what runs next."""
    texts = shown["texts"]
    parts = [texts[step["ran_text"]]] + [texts[t] for t in step["change_texts"]]
    if step["printed_text"] is not None:
        parts.append(texts[step["printed_text"]])
    parts.append(texts[step["next_text"]])
    return " ".join(parts)


def memory_as_text(step, only=None):
    """A step's memory as text: each variable's address, bytes and what it holds; where only is
    given, just the variables and blocks whose keys it holds."""
    lines = []
    here = step.get("file")

    def heading(text, keys):
        if only is None or only & set(keys):
            lines.append(text)

    def add(variable, key):
        if only is not None and key not in only:
            return
        where = f" at {variable['address']}" if variable.get("address") else ""
        lines.append(f"  {variable['says']}: {variable['type']}, {variable['size']} "
                     f"bytes{where}")
        if variable.get("bytes") is not None:
            lines.append(f"    bytes: {' '.join(variable['bytes'])}")

    if step["globals"]:
        keys = [words.key_of_global(variable) for variable in step["globals"]]
        heading("Globals and statics", keys)
        for variable, key in zip(step["globals"], keys):
            add(variable, key)
    for index, frame in enumerate(step["frames"]):
        keys = [words.key_of_variable(index, variable["name"]) for variable in frame["variables"]]
        where = words.line_name(frame["file"], frame["line"], here)
        heading(f"{frame['function']}'s frame, at {where}", keys)
        for variable, key in zip(frame["variables"], keys):
            add(variable, key)
    if step["heap"]:
        keys = [words.key_of_block(block["block"]) for block in step["heap"]]
        heading("The heap", keys)
        for block, key in zip(step["heap"], keys):
            if only is not None and key not in only:
                continue
            lines.append(f"  {block['says']}, at {block['address']}")
            if block.get("bytes") is not None:
                lines.append(f"    bytes: {' '.join(block['bytes'])}")
    return "\n".join(lines)


def steps_as_text(shown):
    """Every step in order, as text, for a reader whose browser does not run the script; each
    with the id that #step=N names. Every text from the program is escaped."""
    total = len(shown["steps"])
    values, texts, files = resolved_values(shown), shown["texts"], shown["files"]

    def resolved(item):
        return dict(item, says=texts[item["says"]])

    items = []
    for number, packed in enumerate(shown["steps"], 1):
        step = dict(DEFAULTS, **packed)
        # Memory whole at the first step; after it, what the step changed and the frames it
        # began, which keeps a long run's page small.
        only = None if number == 1 else {change["key"] for change in step["changes"]} | {
            words.key_of_variable(index, values[v]["name"]) for index in step["begun"]
            for v in step["frames"][index]["variables"]}
        innermost = step["frames"][-1] if step["frames"] else None
        memory = memory_as_text({
            "file": files[innermost["file"]] if innermost else None,
            "frames": [dict(frame, file=files[frame["file"]],
                            variables=[resolved(values[v]) for v in frame["variables"]])
                       for frame in step["frames"]],
            "globals": [resolved(values[v]) for v in step["globals"]],
            "heap": [resolved(values[b]) for b in step["heap"]]}, only)
        where = f"{files[innermost['file']]} line {innermost['line']}" if innermost \
            else "the end"
        printed = shown["output"][step["output"] - step["printed"]:step["output"]]
        parts = [f'<li id="step={number}">',
                 f"<h3>Step {number} of {total}: {html.escape(where)}</h3>",
                 f'<p class="story">{html.escape(story(shown, step))}</p>']
        if memory:
            said = "Memory:" if only is None else "What it changed:"
            parts.append(f'<p>{said}</p>\n<pre class="memory">{html.escape(memory)}</pre>')
        if printed:
            parts.append(f'<p>Printed by this step:</p>\n<pre class="output">'
                         f'{html.escape(printed)}</pre>')
        parts.append("</li>")
        items.append("\n".join(parts))
    return "\n".join(items)


def sources_as_text(shown):
    parts = []
    for file, lines in list(zip(shown["files"], shown["sources"]))[:shown["listed"]]:
        numbered = "\n".join(f"{number:4}  {text}" for number, text in enumerate(lines, 1))
        parts.append(f"<h3>{html.escape(file)}</h3>\n<pre class=\"listing\">"
                     f"{html.escape(numbered)}</pre>")
    return "\n".join(parts)


def read(name):
    with open(os.path.join(HERE, name), encoding="utf-8") as source:
        return source.read()


def page(trace, intro=None, header_note=None):
    """The page of a trace. intro replaces the paragraph under the title (HTML); header_note is
    the comment at the top of the file."""
    return drawn(view(trace), intro, header_note)


def carried(text):
    """The data a page carries (its view), read back from the page."""
    start = text.index(DATA_OPENS) + len(DATA_OPENS)
    return json.loads(text[start:text.index("</script>", start)])


DATA_OPENS = '<script type="application/json" id="trace">'


def drawn(shown, intro=None, header_note=None):
    """The page of a view: everything on it comes from the view, so a page can be drawn again
    from the data it carries."""
    script = read("page.js")
    style = read("page.css")
    program = html.escape(shown["program"])
    total = len(shown["steps"])
    if intro is None:
        intro = ("A real run of the program, stopped by gdb before each line of its own code "
                 "runs: every frame with its variables and their bytes, the globals, the heap, "
                 "each pointer with what it points at, and what the program printed. Bytes the "
                 "program has not set yet show what they hold, marked <em>not set</em>. The "
                 "addresses are those of this run.")
    note = header_note or (f"Drawn by steptrace from a trace of a real run of {program}: do not "
                           "edit it here; trace the program again")
    return f"""<!DOCTYPE html>
<!-- {note} -->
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
<p class="intro">{intro}</p>
</header>
<main>
<div id="stepper" hidden>
<nav id="controls" aria-label="Steps">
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
ran last &middot; <span class="changed-sample">underlined</span> what it wrote</p>
<p id="ran-note" hidden></p>
<div id="source" role="region" tabindex="0" aria-label="Source"></div>
</section>
<section id="story-pane" aria-labelledby="story-title">
<h2 id="story-title">This step</h2>
<div id="story"></div>
</section>
<section id="memory" aria-labelledby="memory-title">
<h2 id="memory-title">Memory</h2>
<div id="drawing">
<section id="globals-place" aria-labelledby="globals-title">
<h3 id="globals-title">Globals and statics</h3>
<div id="globals"></div>
</section>
<section id="frames-place" aria-labelledby="frames-title">
<h3 id="frames-title">Frames</h3>
<div id="frames"></div>
</section>
<section id="heap-place" aria-labelledby="heap-title">
<h3 id="heap-title">The heap</h3>
<div id="heap"></div>
</section>
</div>
</section>
<section id="output-pane" aria-labelledby="output-title">
<h2 id="output-title">Output so far</h2>
<pre id="output"></pre>
</section>
</div>
<div id="announce" class="visually-hidden" role="status"></div>
</div>
<section id="every-step" aria-labelledby="every-step-title">
<p id="failure" role="alert" hidden></p>
<h2 id="every-step-title">Every step, in order</h2>
<p>Where its script runs, this page steps through the run one line at a time. Here, without
it, is each step as text: the line that ran and what it did, the line that runs next, what
memory holds with its addresses and bytes (whole at the first step, then what each step
changed and the frames it began), and what the step printed.</p>
<ol>
{steps_as_text(shown)}
</ol>
<h2>The sources</h2>
{sources_as_text(shown)}
<h2>Everything the program printed</h2>
<pre class="output">{html.escape(shown["output"]) or "(nothing)"}</pre>
</section>
</main>
{DATA_OPENS}{embedded_json(shown)}</script>
<script>{script}</script>
</body>
</html>
"""
