"""The lesson's step-through pages in docs/, drawn by steptrace from its traces of real runs
(python3 tools/lesson trace writes them), and the check that the committed pages are what
fresh traces draw.

  pages.py write ROOT TRACE...   rewrite docs/<program>.html and docs/index.html
  pages.py check ROOT TRACE...   fail where a page was changed by hand, or differs from
                                        what the traces draw in more than what the run's
                                        machine decides

What the machine decides: the addresses (the stack moves with the environment), so a pointer's
value and bytes, and the bytes of a variable the program has not set yet (what the loader and
the C library left there). A trace that is missing (gdb could not make it) makes the check say
"SKIPPED: ...", unless PERSON_REQUIRE_ALL_TESTS is set.
"""

import html
import json
import os
import re
import sys

# Run as a script from tools/lesson/: the tools are one folder up.
sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from skip_rule import skip  # noqa: E402  (one rule for skipping)
from steptrace import page as steptrace_page  # noqa: E402
from steptrace.words import joined, key_of_variable  # noqa: E402

INTRO = ("A real run of the Debug build, stopped by gdb before each line of its functions runs. "
         "Frames are boxes; a pointer holds an address, and its arrow ends at the first byte it "
         "points at; bytes the program has not set yet show what happened to be there, marked "
         "<em>not set</em>. The addresses come from the run that drew this page: your own "
         "debugger may show other numbers. <a href=\"index.html\">All the step-through "
         "pages</a>")
REGENERATE = "regenerate it with cmake --build --preset dev --target update_docs"


def note(program):
    return (f"Drawn by tools/steptrace from a trace of a real run of {program}: do not edit it "
            f"here; {REGENERATE}")


def load(paths):
    traces = {}
    for path in paths:
        with open(path, encoding="utf-8") as trace_file:
            trace = json.load(trace_file)
        traces[trace["program"]] = trace
    return traces


def drawn(shown):
    return steptrace_page.drawn(shown, INTRO, note(html.escape(shown["program"])))


# The index of the pages, as self-contained as they are.

INDEX_STYLE = """* { box-sizing: border-box; }
body { margin: 0 auto; padding: 0.5rem 1rem; max-width: 48rem;
       font: 1rem/1.5 system-ui, sans-serif; color: #1b1b1b; background: #fff; }
h1 { font-size: 1.4rem; }
a { color: #0645ad; }
li { margin: 0.4rem 0; }
code { font-family: ui-monospace, "DejaVu Sans Mono", monospace; }
"""


def index_page(views):
    items = []
    for program, shown in views.items():
        functions = []
        for step in shown["steps"]:
            for frame in step.get("frames", []):
                if frame["function"] not in functions:
                    functions.append(frame["function"])
        name = html.escape(program)
        items.append(f'<li><a href="{name}.html"><code>{name}</code>, step by step</a>: '
                     f'{len(shown["steps"])} steps through {html.escape(joined(functions))}</li>')
    listed = "\n".join(items)
    return f"""<!DOCTYPE html>
<!-- Drawn by tools/lesson/pages.py, with a link to each step-through page: do not edit it here;
     {REGENERATE} -->
<html lang="en">
<head>
<meta charset="utf-8">
<meta http-equiv="Content-Security-Policy" content="{steptrace_page.policy(None, INDEX_STYLE)}">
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
THIS_RUNS = "(this run's)"


def without_addresses(text):
    """The text with each address written as the order in which it first appears: another run's
    addresses read the same, but a pointer shown at another address than its target's does not."""
    seen = {}
    return ADDRESS.sub(lambda match: f"0x?{seen.setdefault(match.group(0), len(seen))}", text)


def comparable(shown):
    """What a page says that does not depend on the machine that ran it: every step with its
    values and sentences written out, the bytes of pointers and of values not set yet, and the
    byte runs said of an address, masked; then the addresses in their order."""
    values, texts = steptrace_page.resolved_values(shown), shown["texts"]

    def masked(item, of_this_run=False, not_set=False):
        # What a value not set yet holds, a pointer's value among it, is what the machine left.
        not_set = not_set or item.get("set") is False
        of_this_run = of_this_run or not_set or "pointer" in item
        out = {}
        for key, value in item.items():
            if key == "says":
                out[key] = said(texts[value])
            elif key in steptrace_page.Tables.PARTS:
                out[key] = [masked(part, of_this_run, not_set) for part in value]
            elif key == "as":
                out[key] = masked(value, of_this_run, not_set)
            elif of_this_run and key in ("bytes", "value", "text", "terminated", "unset") or \
                    not_set and key in ("pointer", "points_at"):
                out[key] = THIS_RUNS
            else:
                out[key] = value
        return out

    def said(text):
        # Which of an address's bytes changed depends on the address.
        return re.sub(r"(0x[0-9a-f]+[^;()]*) \(bytes? [^)]*\)", rf"\1 {THIS_RUNS}", text)

    steps = []
    for step in shown["steps"]:
        step = dict(steptrace_page.DEFAULTS, **step)
        # Which bytes of a pointer changed depends on the addresses it held.
        pointers = {key_of_variable(index, values[v]["name"])
                    for index, frame in enumerate(step.get("frames", []))
                    for v in frame["variables"] if "pointer" in values[v]}
        step["changes"] = [dict(change, bytes=THIS_RUNS, **({"same": THIS_RUNS}
                                                           if "same" in change else {}))
                           if change["key"] in pointers else change
                           for change in step["changes"]]
        written = {}
        for key, value in step.items():
            if key == "frames":
                value = [dict(frame, variables=[masked(values[v]) for v in frame["variables"]])
                         for frame in value]
            elif key in ("globals", "heap"):
                value = [masked(values[v]) for v in value]
            elif key.endswith("_text") or key == "so_far":
                value = None if value is None else said(texts[value])
            elif key in ("change_texts", "state"):
                value = [said(texts[t]) for t in value]
            written[key] = value
        steps.append(written)
    rest = {key: value for key, value in shown.items()
            if key not in ("steps", "values", "texts", "shapes")}
    return without_addresses(json.dumps({"steps": steps, **rest}, indent=1, sort_keys=True))


def read(path):
    with open(path, encoding="utf-8") as page_file:
        return page_file.read()


def main():
    if len(sys.argv) < 4 or sys.argv[1] not in ("write", "check"):
        raise SystemExit(__doc__)
    mode, root, paths = sys.argv[1], sys.argv[2], sys.argv[3:]
    missing = [path for path in paths if not os.path.exists(path)]
    if missing:
        why = f"no trace was made: {', '.join(missing)}"
        if mode == "write":
            raise SystemExit(why)
        skip(why)
    views = {program: steptrace_page.view(trace) for program, trace in load(paths).items()}
    failures = []
    for program, fresh in views.items():
        path = os.path.join(root, "docs", f"{program}.html")
        committed = read(path) if os.path.exists(path) else None
        carried = redrawn = None
        if committed is not None:
            try:
                carried = steptrace_page.carried(committed)
                redrawn = drawn(carried)
            except (ValueError, KeyError, TypeError, IndexError):
                carried = None  # not data a page of steptrace's carries
        if mode == "write":
            # A page that says what the fresh one says is left as it stands.
            if carried is None or redrawn != committed or \
                    comparable(carried) != comparable(fresh):
                with open(path, "w", encoding="utf-8", newline="\n") as page_file:
                    page_file.write(drawn(fresh))
            continue
        if committed is None:
            failures.append(f"docs/{program}.html is missing: the traces draw it. Write it: "
                            f"{REGENERATE} (see HACKING.md).")
        elif carried is None or redrawn != committed:
            failures.append(f"docs/{program}.html was changed by hand: it is not the page its "
                            f"own data draws. Draw it again: {REGENERATE} (see HACKING.md).")
        elif comparable(carried) != comparable(fresh):
            failures.append(f"docs/{program}.html is stale: a fresh trace of {program} draws "
                            f"another page. Regenerate it: {REGENERATE} (see HACKING.md).")
    index = index_page(views)
    path = os.path.join(root, "docs", "index.html")
    if mode == "write":
        if not os.path.exists(path) or read(path) != index:
            with open(path, "w", encoding="utf-8", newline="\n") as page_file:
                page_file.write(index)
    elif not os.path.exists(path) or read(path) != index:
        failures.append(f"docs/index.html is missing or stale: {REGENERATE} (see HACKING.md).")
    print(f"{len(views) + 1} pages drawn")
    if failures:
        raise SystemExit("\n\n".join(failures))


if __name__ == "__main__":
    main()
