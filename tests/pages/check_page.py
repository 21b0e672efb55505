"""Opens a step-through page in headless Chromium and steps through it with the arrow keys,
checking each step against a fresh trace of the same program, at 1280 x 900, 1280 x 800, 1000 x
800, a phone's 375 px and the ONE_VIEW sizes of phones and tablets: the step number, the line
that runs next and the line that ran (each marked in words, the next one inside the source
pane's visible box), the frames drawn, each pointer's address, words and arrow (which must start
inside its value's box and end inside the first byte it points at), every byte, character and
field-label cell of every record, each record's decoded fields, what changed since the step
before (marked and said, each mark underlined in its computed style), the announcement, and the
output so far. In a 1280 x 800 window the source pane, the frames and the output must all be in
view at every step; on a phone the controls must be in view while the frames are; at the
ONE_VIEW sizes the line that runs next, every frame and the Back and Next buttons are in the
window together without a scroll. Then it steps back, uses the buttons, the slider and the Home
and End keys, checks that the focus stays on a usable control at either end, that modified
arrows and arrows inside the source pane do not step, that #step=N opens step N without adding
to the history, and that the page scrolls no sideways, asked for nothing over the network and
logged no error. Once per page, at the first and a middle step, it measures the contrast of
every text in the frames, the source pane and the controls from computed colours (in WebKit
too), and it reads the accessibility tree (the buttons' names, the arrows
kept out, the marked line in), the page in forced colours, the page printed (one sheet, every
line, no controls, each sheet headed by its step and the line that ran), the page without its
script (scripts off, the script refused by the policy, a browser without replaceChildren: every
step as text with its addresses and bytes, #step=N landing on step N's), the index beside it,
its Content-Security-Policy, and a copy drawn from a trace whose source holds "<!--<script>".

Everything the page must show is worked out here from the trace's own bytes, fields and source
lines, not by the code that drew the page: a byte's two lowercase hex digits where it is known,
?? where it is not (a padding byte, or a variable not set yet); under a text field, the
character of each byte up to and with its terminator (shown as \\0, a byte outside printable
ASCII as .), and nothing elsewhere; above the bytes, each field's name at its first byte and
"padding" at the first byte of each run that no field holds; and in words, what the line that ran changed.

  check_page.py PAGE TRACE                the page must pass
  check_page.py --plant NAME PAGE TRACE   a copy of the page with the fault NAME planted (see
                                          PLANTS) must fail with the fault's message
  check_page.py --as-drawn --stage STAGE --until WORDS [--hostile-drawing-of NAME] PAGE TRACE
                                          how a planted fault checks its copy: the page as
                                          given, one stage, stopping at the failure it waits
                                          for (planted())
  check_page.py --webkit ...              the same in WebKit, where its driver reaches: no
                                          DevTools (no print, forced colours, accessibility
                                          tree, console, scripts off); a phone's viewport,
                                          narrower than its window can be, is a frame

Needs Debian's chromium, chromium-driver and python3-selenium. Where they are missing, it says
"SKIPPED: ..." (the test is then skipped), unless PERSON_REQUIRE_ALL_TESTS is set.
"""

import base64
import hashlib
import json
import os
import pathlib
import re
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
import draw_trace  # noqa: E402  (to draw a copy of the page from a changed trace)
import browsers  # noqa: E402
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import verdict  # noqa: E402
from skip_rule import skip  # noqa: E402

try:
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.action_chains import ActionChains
    from selenium.webdriver.common.by import By
    from selenium.webdriver.common.keys import Keys
    from selenium.common.exceptions import WebDriverException
except ImportError:
    webdriver = None  # main() says so; the list of faults needs no browser

webkit = False  # --webkit: WebKit's MiniBrowser, without Chromium's DevTools

failures = []
SHOWN_FAILURES = 60  # a fault in every cell of every step is said often enough by then
SIZES = [(1280, 900), (1280, 800), (1000, 800), (375, 800)]
# Phones and tablets, either way: the line that runs next and every frame in one view.
ONE_VIEW = [(375, 548), (390, 664), (768, 1024), (1024, 700)]
SIZES += ONE_VIEW
BUTTONS = {"first": "First", "back": "Back", "next": "Next", "last": "Last"}


class Seen(Exception):
    """The failure that --until waits for has been recorded: the walk stops there."""


until = None  # --until WORDS: stop at the first failure that holds them


def expect(condition, what):
    if not condition:
        failures.append(what)
        if until and until in what:
            raise Seen()


def start(width, height, profile, scripts=True):
    return browsers.start(width, height, profile, webkit, scripts)


def resize(driver, width, height):
    browsers.resize(driver, width, height, webkit)


# A phone's viewport in WebKit: the page in a frame of that size, at the window's top left.
FRAMED = """<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8"><title>framed</title>
<style>html, body {{ margin: 0; }} iframe {{ border: 0; display: block; }}</style></head>
<body><iframe id="view" title="the page" src="{page}" width="{width}" height="{height}"></iframe>
</body></html>
"""

def errors_seen(driver, where):
    if webkit:
        return  # no script runs before the page's in WebKit's driver
    for error in driver.execute_script("return window.errorsSeen || []"):
        expect(False, f"{where}: the page met the error {quoted(error)}")
    driver.execute_script("window.errorsSeen = []")


STATE = """
const box = (element) => {
  if (!element) return null;
  const r = element.getBoundingClientRect();
  return {top: r.top, bottom: r.bottom, left: r.left, right: r.right};
};
const inside = (x, y, r) => x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
const frames = [...document.querySelectorAll('.frame')].map(f => f.dataset.function);
const pointers = [...document.querySelectorAll('.value')].map(v => {
  const row = v.closest('.variable');
  const points = row.querySelector('.points');
  return {frame: +row.dataset.frame, name: row.dataset.name, pointer: v.dataset.pointer || '',
          text: v.textContent, points: points ? points.textContent : null};
});
const arrows = [...document.querySelectorAll('path.arrow')].map(p => {
  const area = p.ownerSVGElement.getBoundingClientRect();
  const end = p.getPointAtLength(p.getTotalLength());
  const begin = p.getPointAtLength(0);
  const [frame, variable, offset] = p.dataset.to.split(':');
  const [fromFrame, fromName] = p.dataset.from.split(':');
  const byte = document.querySelector(`.byte[data-frame="${frame}"]` +
      `[data-variable="${variable}"][data-offset="${offset}"] .hex`);
  const value = document.querySelector(`.variable[data-frame="${fromFrame}"]` +
      `[data-name="${fromName}"] .value`);
  return {from: p.dataset.from, to: p.dataset.to,
          inside: !!byte && inside(area.left + end.x, area.top + end.y,
                                   byte.getBoundingClientRect()),
          starts: !!value && inside(area.left + begin.x, area.top + begin.y,
                                    value.getBoundingClientRect())};
});
const cells = [...document.querySelectorAll('.byte')].map(c => {
  const part = (name) => {
    const found = c.querySelector('.' + name);
    return found ? found.textContent : null;
  };
  return {frame: c.dataset.frame, variable: c.dataset.variable, offset: c.dataset.offset,
          field: part('field'), hex: part('hex'), char: part('char'),
          changed: c.classList.contains('changed')};
});
const variables = [...document.querySelectorAll('.variable')].map(row => {
  const name = row.querySelector('.name');
  const badge = name && name.querySelector('.badge');
  const decoded = row.querySelector('.decoded');
  return {key: `${row.dataset.frame}:${row.dataset.name}`,
          title: name ? name.firstChild.textContent : '',
          changed: row.classList.contains('changed'), badge: badge ? badge.textContent : null,
          decoded: decoded ? decoded.textContent : null,
          fields: [...row.querySelectorAll('.field-value.changed')].map(f => f.dataset.field)};
});
// Every change mark and its computed underline (WebKit drops a shorthand it cannot read).
const marks = [...document.querySelectorAll(
    '.byte.changed .hex, .field-value.changed, .variable.changed .value, #output .printed, ' +
    '.changed-sample')].map(e => {
  const cell = e.closest('.byte, .variable');
  const what = e.closest('.byte') ? `byte ${cell.dataset.offset} of ${cell.dataset.variable}`
    : cell ? `the value of ${cell.dataset.name}` : e.id || e.className;
  return {what, line: getComputedStyle(e).textDecorationLine};
});
const source = document.getElementById('source');
const current = document.querySelector('#source .current');
const marked = [...document.querySelectorAll('#source .line')]
  .filter(l => l.querySelector('.marker') && l.querySelector('.marker').textContent)
  .map(l => ({line: +l.dataset.line, marker: l.querySelector('.marker').textContent,
              current: l.classList.contains('current'), ran: l.classList.contains('ran')}));
const paneBox = source.getBoundingClientRect();
const visible = {top: paneBox.top + source.clientTop,
                 bottom: paneBox.top + source.clientTop + source.clientHeight,
                 left: paneBox.left, right: paneBox.right};
const note = document.getElementById('ran-note');
const slider = document.getElementById('slider');
const story = [...document.querySelectorAll('#story p')].map(p => p.textContent);
return {position: document.getElementById('position').textContent,
        file: document.getElementById('source-name').textContent,
        line: current ? +current.dataset.line : 0, frames, pointers, arrows, cells, variables,
        marks,
        marked, story, note: note.hidden ? null : note.textContent,
        currentBox: box(current), paneVisible: visible,
        sourceCut: source.scrollWidth > source.clientWidth + 1,
        output: document.getElementById('output').textContent,
        announce: document.getElementById('announce').textContent,
        slider: {value: slider.value, text: slider.getAttribute('aria-valuetext')},
        hash: location.hash, scrollY: window.scrollY, height: window.innerHeight,
        panes: {'source pane': box(source), 'frames': box(document.getElementById('frames')),
                'output pane': box(document.getElementById('output'))},
        sideways: document.documentElement.scrollWidth > document.documentElement.clientWidth};
"""


# What the page must say, worked out from the raw trace.


def code(trace, file, line):
    """A source line's code without its indent and its trailing // comment (a // inside a
    string or character literal is code)."""
    text = trace["sources"][file][line - 1]
    found = re.match(r"""((?:[^"'/]|"(?:\\.|[^"\\])*"|'(?:\\.|[^'\\])*'|/(?!/))*)//""", text)
    return (found.group(1) if found else text).strip()


def words_for(variable):
    """A variable's value in words: a record's fields (text quoted), a pointer's target."""
    if not variable["known"]:
        return "not set yet"
    if "fields" in variable:
        return ", ".join(decoded(field) for field in variable["fields"])
    if "pointer" in variable:
        target = variable.get("points_at")
        if variable["pointer"] == 0:
            return "null"
        if target is None:
            return "points outside these frames"
        byte = "its first byte" if target["offset"] == 0 else f"byte {target['offset']}"
        return f"the address of {target['variable']}, {byte}"
    return variable["value"]


def decoded(field):
    value = f'"{field["value"]}"' if field["text"] else f"{field['value']}"
    return f"{field['name']}={value}"


def series(items):
    return items[0] if len(items) == 1 else ", ".join(items[:-1]) + " and " + items[-1]


def as_said(variable, verb="holds"):
    name, value = variable["name"], words_for(variable)
    if value == "not set yet":
        return f"{name} is not set yet" if verb == "holds" else f"{name} not set yet"
    if "pointer" in variable and variable["pointer"] == 0:
        return f"{name} is null" if verb == "holds" else f"{name} {verb} null"
    if value == "points outside these frames":
        return f"{name} pointing outside these frames"
    return f"{name} {verb} {value}"


def shown_byte(variable, offset):
    byte = variable["bytes"][offset]
    return byte["value"] if variable["known"] and byte["known"] else None


def field_state(variable, field):
    return field["value"] if variable["known"] else None


def told(trace, number):
    """What step number's line did, in the words the page must use: the line that ran, what
    changed (and which cells), what was printed, the line that runs next, each frame's
    variables, and the moment as a whole."""
    steps = trace["steps"]
    step = steps[number]
    here = step["file"]

    def name(file, line):
        return f"line {line}" if file == here else f"line {line} of {file}"

    told = {"bytes": set(), "variables": {}, "fields": {}, "ran": None, "changes": [],
            "printed": None, "begun": set()}
    told["next"] = f"Line {step['line']} runs next: {code(trace, here, step['line'])}"
    frames_said = []
    for frame in step["frames"]:
        if frame["variables"]:
            frames_said.append(f"In {frame['function']}'s frame, "
                               f"{series([as_said(v) for v in frame['variables']])}.")
        else:
            frames_said.append(f"{frame['function']}'s frame holds no variables.")
    told["state"] = " ".join(frames_said)
    lines = step["output"].splitlines()
    so_far = (f'Printed so far: {len(lines)} line{"s" if len(lines) != 1 else ""}, the last '
              f'"{lines[-1]}".' if lines else "Nothing printed yet.")
    told["moment"] = f"{told['next']} {told['state']} {so_far}"
    if number == 0:
        told["ran"] = "Nothing has run yet."
        told["story"] = [told["ran"], told["next"]]
        return told
    before, after = steps[number - 1], step
    old, new = before["frames"], after["frames"]
    ran_at = (before["file"], before["line"])
    by = ran_at
    ran = name(*ran_at)
    ran = ran[0].upper() + ran[1:]
    if len(new) > len(old):
        ran += f" ran up to its call of {new[len(old)]['function']}: {code(trace, *ran_at)}"
    else:
        ran += f" ran: {code(trace, *ran_at)}"
    if len(new) < len(old):
        ran += " Then " + ", and ".join(f"{old[k]['function']} returned to {old[k - 1]['function']}"
                                         for k in range(len(old) - 1, len(new) - 1, -1))
        caller = old[len(new) - 1]
        if (caller["file"], caller["line"]) != (after["file"], after["line"]):
            by = (caller["file"], caller["line"])
            ran += f", which finished {name(*by)}: {code(trace, *by)}"
    told["ran"] = ran
    told["by"] = f"changed by {name(*by)}"
    changes = [f"{old[k]['function']}'s frame has ended."
               for k in range(len(old) - 1, len(new) - 1, -1)]
    for k in range(len(old), len(new)):
        told["begun"].add(k)
        parameters = [v for v in new[k]["variables"] if v["kind"] == "parameter"]
        if parameters:
            holding = ("its parameter " if len(parameters) == 1 else "its parameters ") + series(
                [as_said(v, "holding") for v in parameters])
        else:
            holding = "no parameters"
        changes.append(f"{new[k]['function']}'s frame begins, with {holding}.")
    items = []
    for f in range(min(len(old), len(new))):
        if old[f]["function"] != new[f]["function"]:
            continue
        was_by_name = {v["name"]: v for v in old[f]["variables"]}
        for variable in new[f]["variables"]:
            was = was_by_name.get(variable["name"])
            if was is None:
                continue
            key = f"{f}:{variable['name']}"
            if "bytes" in variable:
                offsets = [o for o in range(variable["size"])
                           if shown_byte(was, o) != shown_byte(variable, o)]
                fields = [field["name"]
                          for field, was_field in zip(variable["fields"], was["fields"])
                          if field_state(variable, field) != field_state(was, was_field)]
                if not offsets and not fields:
                    continue
                told["bytes"].update((str(f), variable["name"], str(o)) for o in offsets)
                told["fields"][key] = fields
                why = []
                if fields:
                    why.append(("its field " if len(fields) == 1 else "its fields ")
                               + series(fields) + " changed")
                if offsets:
                    runs = []
                    for o in offsets:
                        if runs and runs[-1][-1] == o - 1:
                            runs[-1].append(o)
                        else:
                            runs.append([o])
                    why.append(("byte " if len(offsets) == 1 else "bytes ") + series(
                        [str(r[0]) if len(r) == 1 else f"{r[0]} to {r[-1]}" for r in runs]))
                items.append(f"{variable['name']} is now {words_for(variable)} ({', '.join(why)})")
            elif "pointer" in variable:
                if (was["known"], was["pointer"]) == (variable["known"], variable["pointer"]):
                    continue
                items.append(f"{variable['name']} is now {words_for(variable)}")
            else:
                if (was["known"], was["value"]) == (variable["known"], variable["value"]):
                    continue
                items.append(f"{variable['name']} is now {words_for(variable)}")
            told["variables"][key] = told["by"]
    if items:
        changes.append(f"Changed by {name(*by)}: " + "; ".join(items) + ".")
    told["changes"] = changes or ["Nothing in memory changed."]
    new_output = (after["output"][len(before["output"]):]
                  if after["output"].startswith(before["output"]) else after["output"])
    if new_output:
        told["printed"] = new_output
        lines = new_output.split("\n")
        if lines[-1] == "":
            lines.pop()
        told["printed_said"] = (f"Printed by {name(*ran_at)}: "
                                + ", then ".join(f'"{line}"' for line in lines) + ".")
    told["story"] = ([told["ran"]] + told["changes"]
                     + ([told["printed_said"]] if new_output else []) + [told["next"]])
    return told


def heard(trace, number, came_from):
    """The announcement at step number, reached from step came_from (None: on opening)."""
    step = trace["steps"][number]
    said = told(trace, number)
    head = f"Step {number + 1} of {len(trace['steps'])}, in {step['file']}. "
    if came_from == number - 1:
        return head + " ".join(said["story"])
    if came_from is None:
        return head + said["moment"]
    if came_from == number + 1:
        return head + "Went back one step. " + said["moment"]
    way = "back" if came_from > number else "on"
    return head + f"Went {way} from step {came_from + 1}. " + said["moment"]


def changes(view, number):
    """What the announcement of a step must say changed: "NAME is now VALUE"."""
    if number == 0:
        return []
    said = []
    before = {(frame["function"], v["name"]): v["value"]
              for frame in view["steps"][number - 1]["frames"] for v in frame["variables"]}
    for frame in view["steps"][number]["frames"]:
        for variable in frame["variables"]:
            key = (frame["function"], variable["name"])
            if key in before and before[key] != variable["value"]:
                said.append(f"{variable['name']} is now {variable['value']}")
    return said


def expected_cells(variable):
    """The cells a record's bytes must show, by offset, straight from the trace: each as
    (field label, hex, character, why the hex reads so)."""
    held = set()
    for field in variable["fields"]:
        held.update(range(field["offset"], field["offset"] + field["size"]))
    labels = {field["offset"]: field["name"] for field in variable["fields"]}
    padding = [offset for offset in range(variable["size"]) if offset not in held]
    for offset in padding:
        if offset - 1 not in padding:
            labels.setdefault(offset, "padding")
    chars = {}
    if variable["known"]:
        for field in variable["fields"]:
            if not field["text"]:
                continue
            for offset in range(field["offset"], field["offset"] + field["size"]):
                value = variable["bytes"][offset]["value"]
                if value == 0:
                    chars[offset] = "\\0"
                    break
                chars[offset] = chr(value) if 32 <= value < 127 else "."
    cells = {}
    for offset, byte in enumerate(variable["bytes"]):
        if not variable["known"]:
            hex_text, why = "??", f"{variable['name']} is not set yet"
        elif offset not in held:
            hex_text, why = "??", "no field holds it: padding"
        elif not byte["known"]:
            hex_text, why = "??", "the trace does not know it"
        else:
            hex_text, why = f"{byte['value']:02x}", f"the trace reads {byte['value']}"
        cells[offset] = (labels.get(offset, ""), hex_text, chars.get(offset, ""), why)
    return cells


def quoted(text):
    """A cell's text as the page shows it (\\0 is the two characters), or that it is absent."""
    return "no such element" if text is None else f'"{text}"'


def check_cells(label, step, cells):
    """Every byte, character and field-label cell of every record against the trace."""
    found = {}
    order = {}
    for cell in cells:
        key = (cell["frame"], cell["variable"])
        order.setdefault(key, []).append(cell["offset"])
        found[(cell["frame"], cell["variable"], cell["offset"])] = cell
    expected_keys = set()
    for f, frame in enumerate(step["frames"]):
        where = f"{frame['function']}'s frame (frame {f})"
        for variable in frame["variables"]:
            if "bytes" not in variable:
                continue
            name = variable["name"]
            expect(len(variable["bytes"]) == variable["size"],
                   f"{label}: {where}, {name}: the trace has {len(variable['bytes'])} bytes of a "
                   f"{variable['size']}-byte record")
            offsets = [str(offset) for offset in range(len(variable["bytes"]))]
            shown_order = order.get((str(f), name), [])
            expect(shown_order == offsets,
                   f"{label}: {where}, {name}: the byte cells stand at offsets "
                   f"{', '.join(shown_order) or '(none)'}, expected {', '.join(offsets)}")
            for offset, (field, hex_text, char, why) in expected_cells(variable).items():
                key = (str(f), name, str(offset))
                expected_keys.add(key)
                cell = found.get(key)
                if cell is None:
                    continue  # already reported by the order of the cells
                at = f"{label}: {where}, {name}, offset {offset}"
                expect(cell["hex"] == hex_text,
                       f"{at}: the byte cell shows {quoted(cell['hex'])}, expected "
                       f"{quoted(hex_text)} ({why})")
                expect(cell["char"] == char,
                       f"{at}: the character cell shows {quoted(cell['char'])}, expected "
                       f"{quoted(char)}")
                expect(cell["field"] == field,
                       f"{at}: the field-label cell shows {quoted(cell['field'])}, expected "
                       f"{quoted(field)}")
    for key in sorted(set(found) - expected_keys):
        expect(False, f"{label}: a byte cell stands at frame {key[0]}, {key[1]}, offset {key[2]}, "
                      "where the trace has no byte of a record")


def check_changes(label, trace, number, state):
    """The cells and values marked as changed are those the trace changed since the step
    before, each variable with the words of the line that changed it."""
    said = told(trace, number)
    marked = {(c["frame"], c["variable"], c["offset"]) for c in state["cells"] if c["changed"]}

    def spell(keys):
        return ", ".join(f"{v} byte {o} (frame {f})" for f, v, o in sorted(keys)) or "none"

    expect(marked == said["bytes"],
           f"{label}: marks the bytes {spell(marked)} as changed; the trace changed "
           f"{spell(said['bytes'])}")
    shown = {v["key"]: v for v in state["variables"]}
    changed = {key for key, v in shown.items() if v["changed"]}
    expect(changed == set(said["variables"]),
           f"{label}: marks the variables {sorted(changed) or 'none'} as changed; the trace "
           f"changed {sorted(said['variables']) or 'none'}")
    for key, words in said["variables"].items():
        badge = shown.get(key, {}).get("badge")
        expect(badge == words, f"{label}: {key} is marked {quoted(badge)}, expected \"{words}\"")
        fields = shown.get(key, {}).get("fields")
        if key in said["fields"]:
            expect(fields == said["fields"][key],
                   f"{label}: {key}'s decoded fields marked as changed are {fields}, expected "
                   f"{said['fields'][key]}")


def check_values(label, step, state):
    """Each record's fields decoded, each pointer's address (the digits of its target's
    address) and its words."""
    shown = {v["key"]: v for v in state["variables"]}
    drawn = {(p["frame"], p["name"]): p for p in state["pointers"]}
    address_of = {(f, v["name"]): v["address"]
                  for f, frame in enumerate(step["frames"]) for v in frame["variables"]}
    for f, frame in enumerate(step["frames"]):
        for variable in frame["variables"]:
            key = f"{f}:{variable['name']}"
            row = shown.get(key)
            if row is None:
                expect(False, f"{label}: {key} is not drawn")
                continue
            title = f"{variable['name']}: {variable['type']}, {variable['size']} bytes at " \
                    f"0x{variable['address']:x}"
            expect(row["title"].strip() == title,
                   f"{label}: {key}'s title reads {quoted(row['title'])}, expected \"{title}\"")
            if "fields" in variable:
                expect(row["decoded"] == words_for(variable),
                       f"{label}: {variable['name']}'s decoded value reads "
                       f"{quoted(row['decoded'])}, expected \"{words_for(variable)}\"")
            elif "pointer" in variable:
                pointer = drawn.get((f, variable["name"]), {})
                if not variable["known"]:
                    number = "??"
                elif variable["pointer"] == 0:
                    number = "null"
                else:
                    number = f"0x{variable['pointer']:x}"
                expect(pointer.get("text") == number,
                       f"{label}: {variable['name']}'s value box reads "
                       f"{quoted(pointer.get('text'))}, expected \"{number}\"")
                target = variable.get("points_at")
                if variable["known"] and variable["pointer"] and target:
                    aimed = address_of[(target["frame"], target["variable"])] + target["offset"]
                    expect(variable["pointer"] == aimed and number == f"0x{aimed:x}",
                           f"{label}: {variable['name']} reads {number}, but "
                           f"{target['variable']} + {target['offset']} is at 0x{aimed:x}")
                words = None if variable["known"] and variable["pointer"] == 0 \
                    else words_for(variable)
                expect(pointer.get("points") == words,
                       f"{label}: {variable['name']} says {quoted(pointer.get('points'))}, "
                       f"expected {quoted(words)}")


def check_source(label, trace, number, state):
    """The line that runs next and the line that ran, each marked in words; the line that runs
    next inside the pane's visible box; no line cut off at the side."""
    steps = trace["steps"]
    step = steps[number]
    expected = {step["line"]: "next"}
    note = None
    if number:
        before = steps[number - 1]
        if before["file"] == step["file"]:
            expected[before["line"]] = ("ran, next" if before["line"] == step["line"] else "ran")
        else:
            note = told(trace, number)["ran"]
    marked = {m["line"]: m["marker"] for m in state["marked"]}
    expect(marked == expected,
           f"{label}: the source marks the lines {marked or 'none'}, expected {expected} (the "
           "line that runs next and the line that ran, in words)")
    expect(state["note"] == note,
           f"{label}: the note of the line that ran in another file reads {quoted(state['note'])},"
           f" expected {quoted(note)}")
    line, pane = state["currentBox"], state["paneVisible"]
    expect(line is not None and line["top"] >= pane["top"] - 1
           and line["bottom"] <= pane["bottom"] + 1,
           f"{label}: the line that runs next, line {step['line']}, lies outside the source pane's "
           f"visible box (the line at {line and round(line['top'])} to "
           f"{line and round(line['bottom'])} px, the pane shows {round(pane['top'])} to "
           f"{round(pane['bottom'])} px)")
    expect(not state["sourceCut"],
           f"{label}: the source pane scrolls sideways: a line of {step['file']} is cut off")


def check_step(state, number, trace, where, came_from, size):
    steps = trace["steps"]
    step = steps[number]
    total = len(steps)
    label = f"{where}, step {number + 1}"
    said = told(trace, number)
    # Announced changes are those since the step shown before, which the walk forward shows.
    if came_from == number - 1:
        for change in changes(draw_trace.view(trace), number):
            expect(change in state["announce"],
                   f"{label}: the announcement \"{state['announce']}\" leaves out {change}")
    expect(state["position"] == f"Step {number + 1} of {total}",
           f"{label}: shows \"{state['position']}\"")
    expect((state["file"], state["line"]) == (step["file"], step["line"]),
           f"{label}: marks {state['file']} line {state['line']}, not {step['file']} line "
           f"{step['line']}")
    expect(state["frames"] == [f["function"] for f in step["frames"]],
           f"{label}: draws the frames {state['frames']}")
    expect(state["output"] == step["output"], f"{label}: shows the output {state['output']!r}")
    expect(state["announce"].startswith(f"Step {number + 1} of {total}, in {step['file']}. "),
           f"{label}: announces \"{state['announce']}\"")
    # The line that runs next is heard once (twice only where the line that ran has its number).
    times = len(re.findall(rf"\bline {step['line']}\b", state["announce"], re.I))
    ran_too = number and steps[number - 1]["line"] == step["line"]
    expect(times == 1 or (ran_too and times == 2),
           f"{label}: the announcement says \"line {step['line']}\" {times} times: "
           f"\"{state['announce']}\"")
    expected_announcement = heard(trace, number, came_from)
    expect(state["announce"] == expected_announcement,
           f"{label}: the announcement is \"{state['announce']}\", expected "
           f"\"{expected_announcement}\"")
    expect(state["story"] == said["story"],
           f"{label}: the page tells the step as {state['story']}, expected {said['story']}")
    valuetext = f"Step {number + 1} of {total}, line {step['line']} of {step['file']}"
    expect(state["slider"] == {"value": str(number + 1), "text": valuetext},
           f"{label}: the slider stands at {state['slider']}, expected {number + 1} and "
           f"\"{valuetext}\"")
    expect(not state["sideways"], f"{label}: the page scrolls sideways")
    for mark in state["marks"]:
        expect(mark["line"] == "underline",
               f"{label}: the change mark on {mark['what']} is not underlined (its computed "
               f"text-decoration-line is {quoted(mark['line'])})")
    check_cells(label, step, state["cells"])
    check_changes(label, trace, number, state)
    check_values(label, step, state)
    check_source(label, trace, number, state)
    if size == (1280, 800):
        expect(state["scrollY"] == 0, f"{label}: the page has scrolled to {state['scrollY']} px")
        # Each in view by 40 px at least (a few lines), or whole.
        for pane, rect in state["panes"].items():
            seen = rect and min(rect["bottom"], state["height"]) - max(rect["top"], 0)
            expect(rect and seen >= min(40, rect["bottom"] - rect["top"]),
                   f"{label}: the {pane} is out of view (at {rect and round(rect['top'])} to "
                   f"{rect and round(rect['bottom'])} px in a window {state['height']} px high)")
    arrows = {a["from"]: a for a in state["arrows"]}
    drawn = {(p["frame"], p["name"]): p for p in state["pointers"]}
    for f, frame in enumerate(step["frames"]):
        for variable in frame["variables"]:
            if "pointer" not in variable:
                continue
            key = f"{f}:{variable['name']}"
            shown = drawn.get((f, variable["name"]))
            target = variable.get("points_at")
            if variable["known"] and variable["pointer"] == 0:
                expect(shown and shown["pointer"] == "null" and shown["text"] == "null",
                       f"{label}: {variable['name']} is null, but reads {shown}")
                expect(key not in arrows, f"{label}: a null {variable['name']} has an arrow")
            elif variable["known"] and target:
                to = f"{target['frame']}:{target['variable']}:{target['offset']}"
                arrow = arrows.get(key)
                expect(arrow and arrow["to"] == to,
                       f"{label}: {variable['name']} has no arrow to {to} ({arrow})")
                expect(arrow and arrow["inside"],
                       f"{label}: the arrow of {variable['name']} ends outside byte {to}")
                expect(arrow and arrow["starts"],
                       f"{label}: the arrow of {variable['name']} starts outside its pointer's "
                       "value box")


def position(driver):
    return driver.execute_script("return document.getElementById('position').textContent")


def active(driver):
    return driver.execute_script(
        "const a = document.activeElement;"
        "return a ? (a.id ? `${a.tagName.toLowerCase()}#${a.id}` : a.tagName.toLowerCase())"
        " + (a.disabled ? ' (disabled)' : '') : 'nothing';")


def check_keys(driver, where, total):
    """Focus at either end, the keys that step and those that must not, the slider."""
    buttons = {key: driver.find_elements(By.ID, key) for key in BUTTONS}
    for key, name in BUTTONS.items():
        expect(buttons[key], f"{where}: the page has no {name} button")
    if not all(buttons.values()):
        return
    body = driver.find_element(By.TAG_NAME, "body")
    body.send_keys(Keys.HOME)
    expect(position(driver) == f"Step 1 of {total}", f"{where}: Home goes to {position(driver)}")
    body.send_keys(Keys.END)
    expect(position(driver) == f"Step {total} of {total}",
           f"{where}: End goes to {position(driver)}")
    # Next, pressed with the keyboard until the last step: the focus stays on a button in use;
    # and Back likewise to the first.
    body.send_keys(Keys.HOME)
    for button, name, reached in (("next", "Next", total), ("back", "Back", 1)):
        driver.find_element(By.ID, button).send_keys(Keys.ENTER)
        for _ in range(total - 2):
            driver.switch_to.active_element.send_keys(Keys.ENTER)
        expect(position(driver) == f"Step {reached} of {total}",
               f"{where}: pressing {name} {total - 1} times reaches \"{position(driver)}\"")
        focused = active(driver)
        end = "last" if button == "next" else "first"
        expect(focused.startswith("button#") and "disabled" not in focused,
               f"{where}: after the {end} {name}, the focus is on {focused}, not on a button in "
               "use")
    # Last and First.
    driver.find_element(By.ID, "last").click()
    expect(position(driver) == f"Step {total} of {total}",
           f"{where}: Last goes to {position(driver)}")
    driver.find_element(By.ID, "first").click()
    expect(position(driver) == f"Step 1 of {total}",
           f"{where}: First goes to {position(driver)}")
    # An arrow with a modifier is the browser's or the reader's, not the page's.
    driver.find_element(By.ID, "next").click()
    for modifier, name in ((Keys.ALT, "Alt"), (Keys.CONTROL, "Ctrl"), (Keys.SHIFT, "Shift"),
                           (Keys.META, "Meta")):
        for key, key_name in ((Keys.ARROW_RIGHT, "ArrowRight"), (Keys.ARROW_LEFT, "ArrowLeft")):
            driver.execute_script("document.activeElement.blur()")
            ActionChains(driver).key_down(modifier).send_keys(key).key_up(modifier).perform()
            expect(position(driver) == f"Step 2 of {total}",
                   f"{where}: {name}+{key_name} stepped the run from step 2 to "
                   f"\"{position(driver)}\"")
            if position(driver) != f"Step 2 of {total}":
                driver.execute_script("location.hash = '#step=2'")
    # The source pane keeps its keys to scroll with, and can be reached with Tab.
    pane = driver.find_element(By.ID, "source")
    expect(pane.get_attribute("tabindex") == "0",
           f"{where}: the source pane is not focusable (tabindex {pane.get_attribute('tabindex')})")
    expect(bool(pane.get_attribute("aria-label")), f"{where}: the source pane has no name")
    driver.execute_script("document.getElementById('source').focus()")
    for key, key_name in ((Keys.ARROW_RIGHT, "ArrowRight"), (Keys.ARROW_LEFT, "ArrowLeft"),
                          (Keys.END, "End"), (Keys.HOME, "Home")):
        driver.switch_to.active_element.send_keys(key)
        expect(position(driver) == f"Step 2 of {total}",
               f"{where}: {key_name} in the source pane stepped the run to \"{position(driver)}\"")
        if position(driver) != f"Step 2 of {total}":
            driver.execute_script("location.hash = '#step=2'")
    # The slider moves one step per arrow key.
    slider = driver.find_element(By.ID, "slider")
    slider.send_keys(Keys.ARROW_RIGHT)
    expect(position(driver) == f"Step 3 of {total}",
           f"{where}: ArrowRight on the slider at step 2 goes to \"{position(driver)}\"")
    expect(active(driver) == "input#slider",
           f"{where}: after ArrowRight on the slider, the focus is on {active(driver)}")


def check_address(driver, url, where, total):
    """#step=N opens step N; stepping keeps the address in step and adds no history."""
    number = min(9, total)
    # A tab of its own, whose history holds nothing yet (a tab keeps at most 50 entries).
    first_tab = driver.current_window_handle
    driver.switch_to.new_window("tab")
    driver.get(f"{url}#step={number}")
    expect(position(driver) == f"Step {number} of {total}",
           f"{where}: #step={number} opens \"{position(driver)}\"")
    length = driver.execute_script("return history.length")
    body = driver.find_element(By.TAG_NAME, "body")
    body.send_keys(Keys.ARROW_LEFT)
    body.send_keys(Keys.ARROW_LEFT)
    body.send_keys(Keys.ARROW_RIGHT)
    hash_now = driver.execute_script("return location.hash")
    expect(hash_now == f"#step={number - 1}",
           f"{where}: at step {number - 1} the address ends in \"{hash_now}\"")
    grown = driver.execute_script("return history.length") - length
    expect(grown == 0, f"{where}: three steps added {grown} history entries")
    driver.close()
    driver.switch_to.window(first_tab)


def accessibility_node(driver, selector):
    root = driver.execute_cdp_cmd("DOM.getDocument", {"depth": 0})["root"]["nodeId"]
    node = driver.execute_cdp_cmd("DOM.querySelector", {"nodeId": root, "selector": selector})
    if not node.get("nodeId"):
        return None
    tree = driver.execute_cdp_cmd("Accessibility.getPartialAXTree",
                                  {"nodeId": node["nodeId"], "fetchRelatives": False})
    return tree["nodes"][0] if tree["nodes"] else None


def accessibility_node_by_id(driver, node_id):
    """A node of Chromium's accessibility tree by its own id (a child of one found above)."""
    tree = driver.execute_cdp_cmd("Accessibility.getFullAXTree", {})
    return next((node for node in tree["nodes"] if node["nodeId"] == node_id), None)


def check_accessibility_tree(driver, where):
    """What a screen reader gets: plain button names, no arrows, the marked line as a list
    item that says "next"."""
    for key, name in BUTTONS.items():
        node = accessibility_node(driver, f"#{key}")
        got = node and node.get("name", {}).get("value")
        expect(got == name, f"{where}: the {name} button is named {quoted(got)}, not \"{name}\"")
    node = accessibility_node(driver, "#frames svg")
    expect(node is None or node.get("ignored"),
           f"{where}: the arrows' SVG is in the accessibility tree "
           f"(as {node and node.get('role', {}).get('value')}); its relations are in words")
    # The step's number, as a paragraph whose text the tree holds.
    node = accessibility_node(driver, "#position")
    shown = driver.execute_script("return document.getElementById('position').textContent")
    children = node and node.get("childIds") or []
    texts = [accessibility_node_by_id(driver, child) for child in children]
    said = "".join(text.get("name", {}).get("value", "") for text in texts if text)
    expect(node is not None and not node.get("ignored") and said == shown,
           f"{where}: the step's number \"{shown}\" is in the accessibility tree as "
           f"{quoted(said)} (ignored: {node and node.get('ignored')})")
    node = accessibility_node(driver, "#source .current")
    role = node and node.get("role", {}).get("value")
    expect(node is not None and not node.get("ignored") and role == "listitem",
           f"{where}: the line that runs next is in the accessibility tree as {role} "
           f"(ignored: {node and node.get('ignored')}), not as a list item")


def byte_said(variable, offset, changed):
    """A record's byte as a screen reader must get it, from the trace: "byte 4 of boy, name[0],
    4a, J, changed"."""
    _, hex_text, char, _ = expected_cells(variable)[offset]
    where = "padding"
    for field in variable["fields"]:
        at = offset - field["offset"]
        if 0 <= at < field["size"]:
            where = (f"{field['name']}[{at}]" if field["text"] else field["name"]
                     if field["size"] == 1 else f"{field['name']}'s byte {at}")
    said = [f"byte {offset} of {variable['name']}", where,
            "not known" if hex_text == "??" else hex_text]
    if char:
        said.append({"\\0": "the terminator", ".": "not printable"}.get(char, char))
    if changed:
        said.append("changed")
    return ", ".join(said)


def check_byte_names(driver, where, trace):
    """At the first step where a byte changed, each byte of each record is one list item named
    with its offset, field, hex digits, character and whether it changed; the cells drawn for
    the eye are kept out of the tree."""
    steps = trace["steps"]
    number = next((n for n in range(len(steps)) if told(trace, n)["bytes"]), None)
    expect(number is not None, f"{where}: no step changes a byte, to read the bytes' names at")
    if number is None:
        return
    driver.execute_script(f"location.hash = '#step={number + 1}'")
    settled(driver)
    changed = told(trace, number)["bytes"]
    for f, frame in enumerate(steps[number]["frames"]):
        for variable in frame["variables"]:
            if "bytes" not in variable:
                continue
            for offset in range(variable["size"]):
                cell = (f'.byte[data-frame="{f}"][data-variable="{variable["name"]}"]'
                        f'[data-offset="{offset}"]')
                node = accessibility_node(driver, cell)
                name = node and node.get("name", {}).get("value")
                role = node and node.get("role", {}).get("value")
                expected = byte_said(variable, offset,
                                     (str(f), variable["name"], str(offset)) in changed)
                label = f"{where}, step {number + 1}: byte {offset} of {variable['name']}"
                expect(role == "listitem" and name == expected,
                       f"{label} is in the accessibility tree as {role} named {quoted(name)}, "
                       f"not as a list item named \"{expected}\"")
                expect(not (node and node.get("childIds")),
                       f"{label}: its drawn cells (its hex digits, its character) are read out on "
                       "their own, beside its name")


def check_forced_colours(driver, where):
    driver.execute_script("location.hash = '#step=2'")
    driver.execute_cdp_cmd("Emulation.setEmulatedMedia",
                           {"features": [{"name": "forced-colors", "value": "active"}]})
    try:
        looks = driver.execute_script("""
            // The colour a line is seen on: its own background, or the first one behind it.
            const seen = (element) => {
              for (let e = element; e; e = e.parentElement) {
                const colour = getComputedStyle(e).backgroundColor;
                if (!/^rgba\\(.*, 0\\)$/.test(colour) && colour !== 'transparent') return colour;
              }
              return 'the canvas';
            };
            const current = document.querySelector('#source .current');
            const plain = document.querySelector('#source .line:not(.current):not(.ran)');
            const changed = document.querySelector('.byte.changed .hex');
            const style = changed && getComputedStyle(changed);
            return {forced: matchMedia('(forced-colors: active)').matches,
                    current: current && seen(current), plain: plain && seen(plain),
                    changed: style && [style.outlineStyle, style.textDecorationLine]};""")
    finally:
        driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {"features": []})
    expect(looks["forced"], f"{where}: forced colours could not be emulated")
    expect(looks["current"] != looks["plain"],
           f"{where}: in forced colours the line that runs next has the background "
           f"{looks['current']}, as every other line has")
    expect(looks["changed"] is not None,
           f"{where}: no changed byte to look at in forced colours (the check stands at step 2)")
    if looks["changed"] is not None:
        expect(looks["changed"][0] != "none" and "underline" in looks["changed"][1],
               f"{where}: in forced colours a changed byte is drawn with outline and decoration "
               f"{looks['changed']}, not outlined and underlined")


def pages_in(pdf):
    return len(re.findall(rb"/Type\s*/Page(?![a-zA-Z])", pdf))


def check_print(driver, where, trace):
    """Printed, each step is one sheet (A4 and US Letter) with every source line and no
    controls, headed by its step and the line that ran."""
    total = len(trace["steps"])
    body = driver.find_element(By.TAG_NAME, "body")
    body.send_keys(Keys.HOME)
    for number in range(total):
        if number:
            body.send_keys(Keys.ARROW_RIGHT)
        label = f"{where}, printed, step {number + 1}"
        driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {"media": "print"})
        try:
            looks = driver.execute_script("""
                const source = document.getElementById('source');
                const head = document.getElementById('sheet-head');
                const controls = [...document.querySelectorAll('nav, button, input')]
                  .filter(c => c.getClientRects().length).map(c => c.id || c.tagName);
                return {controls,
                        head: head && head.getClientRects().length ? head.textContent : null,
                        clipped: source.scrollHeight > source.clientHeight + 1 ||
                                           source.scrollWidth > source.clientWidth + 1};""")
        finally:
            driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {"media": ""})
        expect(not looks["controls"], f"{label}: prints its controls {looks['controls']}")
        step = trace["steps"][number]
        if number:
            before = trace["steps"][number - 1]
            ran = (f"line {before['line']}" if before["file"] == step["file"]
                   else f"line {before['line']} of {before['file']}") + " ran"
        else:
            ran = "nothing has run yet"
        head = (f"Step {number + 1} of {total}, {step['file']}: {ran}, line {step['line']} "
                "runs next")
        expect(looks["head"] == head,
               f"{label}: the sheet does not name its step and the line that ran: its head "
               f"reads {quoted(looks['head'])}, expected \"{head}\"")
        expect(not looks["clipped"], f"{label}: the source pane clips some of its lines")
        for paper, (width, height) in (("A4", (8.27, 11.69)), ("Letter", (8.5, 11))):
            pdf = base64.b64decode(driver.execute_cdp_cmd(
                "Page.printToPDF", {"paperWidth": width, "paperHeight": height})["data"])
            sheets = pages_in(pdf)
            expect(sheets == 1, f"{label}: on {paper} paper it takes {sheets} pages, not one")


def settled(driver):
    """Waits for two frames to be drawn: what follows a change of layout has run by then."""
    driver.execute_async_script(
        "const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(done));")


def check_relayout(driver, trace, where):
    """The arrows follow a change of layout made after the step was drawn: the window made
    narrower at a step with an arrow, then wide again; and the line that runs next stays in the
    source pane's view when the window goes from wide to a phone's and back at the step whose
    line is furthest down (the console's errors, a ResizeObserver loop among them, are read at
    the end of the run)."""
    steps = trace["steps"]
    with_arrow = [number for number, step in enumerate(steps)
                  if any(v.get("points_at") for f in step["frames"] for v in f["variables"])]
    far_down = max(range(len(steps)), key=lambda number: steps[number]["line"])
    changes = [(far_down, size) for size in ((375, 548), (1280, 900))]
    if with_arrow:
        changes = [(with_arrow[0], size) for size in ((1000, 800), (1280, 900))] + changes
    for number, (width, height) in changes:
        driver.execute_script(f"location.hash = '#step={number + 1}'")
        settled(driver)
        resize(driver, width, height)
        settled(driver)
        state = driver.execute_script(STATE)
        label = f"{where}, step {number + 1}, the window then made {width} x {height}"
        errors_seen(driver, label)
        line, pane = state["currentBox"], state["paneVisible"]
        expect(line is not None and line["top"] >= pane["top"] - 1
               and line["bottom"] <= pane["bottom"] + 1,
               f"{label}: the line that runs next, line {steps[number]['line']}, lies outside the "
               f"source pane's visible box (the line at {line and round(line['top'])} to "
               f"{line and round(line['bottom'])} px, the pane shows {round(pane['top'])} to "
               f"{round(pane['bottom'])} px)")
        for arrow in state["arrows"]:
            name = arrow["from"].split(":")[1]
            expect(arrow["starts"], f"{label}: the arrow of {name} starts outside its pointer's "
                                    "value box")
            expect(arrow["inside"], f"{label}: the arrow of {name} ends outside byte "
                                    f"{arrow['to']}")


# The contrast of every text in the frames, the source pane and the controls, worked out from
# computed colours as WCAG 2.2 defines it (axe cannot: it leaves the frames to a person). Each
# text's colour is laid over the backgrounds of its element and of every element up to the
# canvas (white), each element's opacity taken as a group's, as a browser paints them; the
# ratio is that of the two relative luminances, (L1 + 0.05) / (L2 + 0.05). Disabled buttons
# are exempt (WCAG 1.4.3: inactive components).
CONTRAST = """
const parse = (text) => {
  const found = /rgba?\\(([\\d.]+),? ([\\d.]+),? ([\\d.]+)(?:,? \\/? ?([\\d.]+%?))?\\)/.exec(text);
  if (!found) return null;
  let alpha = found[4] === undefined ? 1 : parseFloat(found[4]);
  if (found[4] && found[4].endsWith('%')) alpha /= 100;
  return [+found[1] / 255, +found[2] / 255, +found[3] / 255, alpha];
};
// Premultiplied colours: a over b.
const over = (a, b) => a.map((channel, i) => channel + b[i] * (1 - a[3]));
const premultiplied = (c) => [c[0] * c[3], c[1] * c[3], c[2] * c[3], c[3]];
const luminance = (c) => {
  const lin = c.slice(0, 3).map(v => v <= 0.04045 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4);
  return 0.2126 * lin[0] + 0.7152 * lin[1] + 0.0722 * lin[2];
};
const describe = (e) => {
  const parts = [];
  for (let at = e; at && at !== document.body; at = at.parentElement) {
    let part = at.tagName.toLowerCase() + (at.id ? '#' + at.id : '') +
      [...at.classList].map(c => '.' + c).join('');
    for (const [key, value] of Object.entries(at.dataset)) part += `[data-${key}="${value}"]`;
    parts.unshift(part);
    if (at.id) break;
  }
  return parts.join(' > ');
};
const unknown = [];
const seen = (e, withText) => {
  let painted = null;  // the group of the element below on the way up, painted
  for (let at = e; at; at = at.parentElement) {
    const style = getComputedStyle(at);
    if (style.backgroundImage !== 'none') unknown.push(describe(at));
    let group = premultiplied(parse(style.backgroundColor) || [0, 0, 0, 0]);
    if (painted) group = over(painted, group);
    else if (withText) group = over(premultiplied(parse(style.color)), group);
    painted = group.map(channel => channel * parseFloat(style.opacity));
  }
  return over(painted, [1, 1, 1, 1]);
};
const texts = [];
for (const area of arguments[0]) {
  for (const root of document.querySelectorAll(area)) {
    for (const e of [root, ...root.querySelectorAll('*')]) {
      if (e.closest('svg')) continue;
      const own = [...e.childNodes].filter(n => n.nodeType === 3 && n.textContent.trim());
      if (!own.length || !e.getClientRects().length) continue;
      const style = getComputedStyle(e);
      if (style.visibility !== 'visible' || parseFloat(style.opacity) === 0) continue;
      if (e.closest('button:disabled')) continue;
      const size = parseFloat(style.fontSize);
      const large = size >= 24 || (size >= 18.66 && parseInt(style.fontWeight, 10) >= 700);
      const fg = luminance(seen(e, true)), bg = luminance(seen(e, false));
      const ratio = (Math.max(fg, bg) + 0.05) / (Math.min(fg, bg) + 0.05);
      texts.push({area, what: describe(e), text: own.map(n => n.textContent.trim()).join(' '),
                  ratio, needs: large ? 3 : 4.5, colour: style.color});
    }
  }
}
return {texts, unknown: [...new Set(unknown)]};
"""
CONTRAST_AREAS = ["#frames", "#source", "nav"]


def check_contrast(driver, where, total):
    """At the first and a middle step: every text in the frames, the source pane and the
    controls at 4.5:1 against what lies behind it (3:1 where it is large)."""
    for number in sorted({1, (total + 1) // 2}):
        driver.execute_script(f"location.hash = '#step={number}'")
        settled(driver)
        label = f"{where}, step {number}"
        found = driver.execute_script(CONTRAST, CONTRAST_AREAS)
        expect(found["texts"], f"{label}: no text found to measure the contrast of")
        areas_seen = {text["area"] for text in found["texts"]}
        expect(areas_seen == set(CONTRAST_AREAS),
               f"{label}: the contrast was measured in {sorted(areas_seen)} only")
        for what in found["unknown"]:
            failures.append(f"{label}: {what} has a background image: its contrast cannot be "
                            "worked out from colours")
        for text in found["texts"]:
            expect(text["ratio"] >= text["needs"],
                   f"{label}: the contrast of {text['what']} ({quoted(text['text'][:40])}, "
                   f"{text['colour']}) is {text['ratio']:.2f}:1, under {text['needs']}:1")


def check_page_once(driver, page, trace, where):
    """Checks made once per page at 1280 x 900."""
    check_relayout(driver, trace, where)
    check_contrast(driver, where, len(trace["steps"]))
    if webkit:
        return  # what follows asks Chromium's DevTools
    check_accessibility_tree(driver, where)
    check_byte_names(driver, where, trace)
    check_forced_colours(driver, where)
    check_print(driver, where, trace)
    text = pathlib.Path(page).read_text(encoding="utf-8")
    found = re.search(r'<meta http-equiv="Content-Security-Policy" content="([^"]*)"', text)
    policy = found.group(1) if found else ""
    for rule in ("default-src 'none'", "base-uri 'none'", "form-action 'none'"):
        expect(rule in policy,
               f"{where}: the page's Content-Security-Policy \"{policy}\" lacks {rule}")


def memory_said(step):
    """A step's frames as the text without the script must give them: each variable's address,
    and a record's bytes or a pointer's address beside what it holds."""
    lines = []
    for frame in step["frames"]:
        lines.append(f"{frame['function']}'s frame, at {frame['file']} line {frame['line']}")
        for variable in frame["variables"]:
            title = (f"  {variable['name']}: {variable['type']}, {variable['size']} bytes at "
                     f"0x{variable['address']:x}")
            if "bytes" in variable:
                cells = expected_cells(variable)
                lines.append(f"{title}: {words_for(variable)}")
                lines.append("    bytes: " + " ".join(cells[offset][1]
                                                     for offset in range(variable["size"])))
            elif "pointer" in variable and not variable["known"]:
                lines.append(f"{title}: ?? (not set yet)")
            elif "pointer" in variable and variable["pointer"] == 0:
                lines.append(f"{title}: null")
            elif "pointer" in variable:
                lines.append(f"{title}: 0x{variable['pointer']:x} ({words_for(variable)})")
            else:
                lines.append(f"{title}: {words_for(variable)}")
    return "\n".join(lines)


# Where the script does not run: turned off; refused by the Content-Security-Policy (its hash no
# longer the script's); or run in a browser without what it needs, where it must leave the page.
WITHOUT_SCRIPT = [("without scripts", {"scripts": False}),
                  ("with its script refused", {"refused": True}),
                  ("where replaceChildren is missing",
                   {"prelude": "delete Element.prototype.replaceChildren;"})]


def check_without_scripts(page, trace):
    for how, options in WITHOUT_SCRIPT:
        # WebKit's driver neither turns scripts off nor runs one before the page's.
        if not webkit or options.get("refused"):
            check_text_only(page, trace, how, **options)


def check_text_only(page, trace, how, scripts=True, refused=False, prelude=None):
    """No controls, every step as text, in order, with its addresses and bytes; and #step=N
    lands on step N's text."""
    where = f"{pathlib.Path(page).name} {how}"
    steps = trace["steps"]
    number = min(9, len(steps))
    folder = tempfile.mkdtemp()
    profile = tempfile.mkdtemp()
    try:
        opened = page
        if refused:
            opened = os.path.join(folder, pathlib.Path(page).name)
            text = pathlib.Path(page).read_text(encoding="utf-8")
            other = base64.b64encode(hashlib.sha256(b"another script").digest()).decode("ascii")
            pathlib.Path(opened).write_text(
                re.sub(r"script-src 'sha256-[^']*'", f"script-src 'sha256-{other}'", text,
                       count=1), encoding="utf-8")
        driver = start(1280, 900, profile, scripts=scripts)
        try:
            if prelude:
                driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": prelude})
            driver.get(f"{pathlib.Path(opened).resolve().as_uri()}#step={number}")
            looks = driver.execute_script("""
                const shown = (e) => !!e && e.getClientRects().length > 0;
                const target = document.getElementById(arguments[0]);
                return {controls: [...document.querySelectorAll('button, input, #frames, #source')]
                          .filter(shown).map(c => c.id || c.tagName),
                        landed: shown(target) ? target.getBoundingClientRect().top : null,
                        scrollY: window.scrollY,
                        steps: [...document.querySelectorAll('#every-step li')].filter(shown)
                          .map(li => ({title: li.querySelector('h3')?.textContent,
                                       story: li.querySelector('.story')?.textContent,
                                       state: li.querySelector('.state')?.textContent,
                                       memory: li.querySelector('.memory')?.textContent,
                                       output: li.querySelector('.output')?.textContent}))};""",
                f"step={number}")
        finally:
            driver.quit()
    finally:
        shutil.rmtree(profile, ignore_errors=True)
        shutil.rmtree(folder, ignore_errors=True)
    expect(not looks["controls"], f"{where}: the controls and empty boxes show: "
                                  f"{looks['controls']}")
    expect(len(looks["steps"]) == len(steps),
           f"{where}: the page shows {len(looks['steps'])} steps as text, not {len(steps)}")
    if looks["steps"]:
        expect(looks["landed"] is not None and abs(looks["landed"]) <= 2 and looks["scrollY"] > 0,
               f"{where}: #step={number} does not land on step {number}'s text (its top at "
               f"{looks['landed']} px, the page scrolled to {looks['scrollY']} px)")
    for number, (shown, step) in enumerate(zip(looks["steps"], steps)):
        label = f"{where}, step {number + 1}"
        said = told(trace, number)
        expected = {"title": f"Step {number + 1} of {len(steps)}: {step['file']} line "
                             f"{step['line']}",
                    "story": " ".join(said["story"]), "state": said["state"],
                    "memory": memory_said(step),
                    "output": step["output"] or "Nothing printed yet."}
        for piece, text in expected.items():
            expect(shown[piece] == text,
                   f"{label}: its {piece} reads {quoted(shown[piece])}, expected \"{text}\"")


def check_index(page, url_of):
    """The index beside the page links to it, and is as self-contained as the page."""
    index = pathlib.Path(page).resolve().parent / "index.html"
    where = f"{index.parent.name}/index.html"
    if not index.exists():
        expect(False, f"{where} is missing: nothing links the step-through pages")
        return
    text = index.read_text(encoding="utf-8")
    expect(f'href="{pathlib.Path(page).name}"' in text,
           f"{where} has no link to {pathlib.Path(page).name}")
    found = re.search(r'<meta http-equiv="Content-Security-Policy" content="([^"]*)"', text)
    policy = found.group(1) if found else ""
    for rule in ("default-src 'none'", "base-uri 'none'", "form-action 'none'"):
        expect(rule in policy, f"{where}: its Content-Security-Policy \"{policy}\" lacks {rule}")
    url_of(index)


# What can end or confuse the embedded data's script element or a comment, one on each of the
# source's first lines: a comment's end, a script's end in either case and with an attribute, a
# CDATA section's end, a style's end, the line and paragraph separators that old JavaScript
# refused in a string, and last an HTML comment that opens a script (last, as a --> after it
# would undo what it does to the script element).
HOSTILE = ["-->", "</script x", "</SCRIPT>", "<![CDATA[ ]]>", "</style>", "\u2028\u2029",
           "<!--<script>"]


def check_hostile_source(trace, plant):
    """A copy drawn from a trace whose source lines hold HOSTILE must still step, and show them."""
    changed = json.loads(json.dumps(trace))
    file = changed["steps"][0]["file"]
    for number, text in enumerate(HOSTILE):
        changed["sources"][file][number] += f" // {text}"
    folder = tempfile.mkdtemp()
    try:
        path = os.path.join(folder, "hostile.html")
        text = draw_trace.page(changed)
        if plant:
            text = plant.edit_hostile(text)
        pathlib.Path(path).write_text(text, encoding="utf-8")
        profile = tempfile.mkdtemp()
        driver = start(1280, 900, profile)
        try:
            driver.get(pathlib.Path(path).as_uri())
            driver.find_element(By.TAG_NAME, "body").send_keys(Keys.ARROW_RIGHT)
            looks = driver.execute_script("""
                const lines = [...Array(arguments[0]).keys()].map(n => document.querySelector(
                    `#source .line[data-line="${n + 1}"] .code`)?.textContent ?? null);
                return {position: document.getElementById('position')?.textContent, lines};""",
                len(HOSTILE))
        finally:
            driver.quit()
            shutil.rmtree(profile, ignore_errors=True)
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    total = len(trace["steps"])
    shown = ", ".join(text for text in HOSTILE if text.isprintable())
    expect(looks["position"] == f"Step 2 of {total}",
           f"a page whose source holds {shown} does not step: after "
           f"ArrowRight it shows {quoted(looks['position'])}")
    for number, line in enumerate(looks["lines"]):
        expect(line == changed["sources"][file][number],
               f"a page whose source holds {HOSTILE[number]!r} on line {number + 1} shows "
               f"{quoted(line)} there")


def run(page, trace, width, height, once, walk=True):
    """Walks every step of the page at width x height (unless walk is false: a planted fault
    of the checks made once needs no walk), then, where once is true, makes those checks."""
    profile = tempfile.mkdtemp()
    driver = start(width, height, profile)
    where = f"{pathlib.Path(page).name} at {width} x {height}"
    urls = []
    try:
        url = pathlib.Path(page).resolve().as_uri()
        urls.append(url)
        driver.get(url)
        shown_width = driver.execute_script("return window.innerWidth")
        if webkit and shown_width > width:
            # MiniBrowser's window is no narrower than 447 px: a phone's viewport is a frame of
            # its size, in which the page lays itself out as in a phone's window.
            where += f" (in a frame: WebKit's window is no narrower than {shown_width} px)"
            framed = pathlib.Path(page).with_name(f"framed-{width}x{height}.html")
            framed.write_text(FRAMED.format(page=pathlib.Path(page).name, width=width,
                                            height=height), encoding="utf-8")
            urls.append(framed.resolve().as_uri())
            driver.get(urls[-1])
            driver.switch_to.frame(driver.find_element(By.ID, "view"))
            shown_width = driver.execute_script("return window.innerWidth")
        expect(shown_width == width, f"{where}: the page is {shown_width} px wide")
        steps = trace["steps"]
        body = driver.find_element(By.TAG_NAME, "body")

        def check(number, came_from):
            state = driver.execute_script(STATE)
            check_step(state, number, trace, where, came_from, (width, height))
            if (width, height) in ONE_VIEW:
                check_one_view(driver, f"{where}, step {number + 1}")
            if width < 600:
                check_phone(driver, f"{where}, step {number + 1}")

        if walk:
            check(0, None)
            for number in range(1, len(steps)):
                body.send_keys(Keys.ARROW_RIGHT)
                check(number, number - 1)
            body.send_keys(Keys.ARROW_RIGHT)  # past the last step: stays there
            check(len(steps) - 1, len(steps) - 2)
            body.send_keys(Keys.ARROW_LEFT)
            check(len(steps) - 2, len(steps) - 1)
            driver.find_element(By.ID, "back").click()
            check(len(steps) - 3, len(steps) - 2)
            driver.find_element(By.ID, "next").click()
            check(len(steps) - 2, len(steps) - 3)
            body.send_keys(Keys.HOME)
            check(0, len(steps) - 2)
            if (width, height) == SIZES[0]:  # the keys and the address, at one size
                check_keys(driver, where, len(steps))
                check_address(driver, url, where, len(steps))
        if once:
            check_page_once(driver, page, trace, where)
            check_index(page, lambda index: (urls.append(index.as_uri()),
                                             driver.get(index.as_uri())))

        errors_seen(driver, where)  # those of the walk and of the checks made once
        for entry in [] if webkit else driver.get_log("browser"):
            expect(entry["level"] not in ("SEVERE", "WARNING"),
                   f"{where}: the console says {entry['message']}")
        for entry in [] if webkit else driver.get_log("performance"):
            message = json.loads(entry["message"])["message"]
            # Only the page's own requests: the browser's other tabs make theirs.
            params = message.get("params", {})
            if (message["method"] == "Network.requestWillBeSent"
                    and params.get("documentURL", "").split("#")[0] in urls):
                asked = params["request"]["url"].split("#")[0]
                expect(asked in urls, f"{where}: the page asked for {asked}")
    finally:
        driver.quit()
        shutil.rmtree(profile, ignore_errors=True)


def check_one_view(driver, label):
    """As the step opens, without a scroll: the line that runs next, every frame, and the Back and
    Next buttons (usable, not covered) all inside the window."""
    looks = driver.execute_script("""
        const box = (e) => { const r = e.getBoundingClientRect();
                             return {top: r.top, bottom: r.bottom, left: r.left, right: r.right}; };
        const usable = (e) => { const r = e.getBoundingClientRect();
          const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
          return !!hit && (hit === e || e.contains(hit)); };
        const parts = [['the line that runs next', document.querySelector('#source .current')]];
        document.querySelectorAll('.frame').forEach(f =>
          parts.push([`${f.dataset.function}'s frame`, f]));
        ["back", "next"].forEach(id =>
          parts.push([`the ${id} button`, document.getElementById(id)]));
        return {width: innerWidth, height: innerHeight, scrollY,
                parts: parts.map(([what, e]) => ({what, box: e && box(e),
                  usable: !!e && (e.tagName !== 'BUTTON' || usable(e))}))};""")
    for part in looks["parts"]:
        r = part["box"]
        expect(r is not None and r["top"] >= -1 and r["bottom"] <= looks["height"] + 1
               and r["left"] >= -1 and r["right"] <= looks["width"] + 1 and part["usable"],
               f"{label}: {part['what']} is not in the one view (at {r and round(r['top'])} to "
               f"{r and round(r['bottom'])} px in a window {looks['height']} px high, the page "
               f"scrolled {looks['scrollY']} px{'' if part['usable'] else ', covered'})")


def check_phone(driver, label):
    """With the frames scrolled into view, the controls are in view too, and usable."""
    looks = driver.execute_script("""
        document.getElementById('memory').scrollIntoView();
        const next = document.getElementById('next').getBoundingClientRect();
        const frames = document.getElementById('frames').getBoundingClientRect();
        const x = next.left + next.width / 2, y = next.top + next.height / 2;
        const hit = document.elementFromPoint(x, y);
        const result = {next: [next.top, next.bottom], frames: [frames.top, frames.bottom],
                        height: innerHeight,
                        usable: !!hit && hit.closest('#next') !== null};
        window.scrollTo(0, 0);
        return result;""")
    expect(looks["usable"] and looks["next"][0] >= 0 and looks["next"][1] <= looks["height"],
           f"{label}: with the frames in view (at {round(looks['frames'][0])} px), the Next "
           f"button is out of view or covered (at {round(looks['next'][0])} to "
           f"{round(looks['next'][1])} px in a window {looks['height']} px high)")


# Planted faults: each a change to a copy of the page (or of what stands beside it), which the
# check must catch with the message given. The page's script and style are re-hashed into its
# Content-Security-Policy after the change, so that it runs as changed.


class Plant:
    """A fault planted in a copy of PROGRAM's page, the stage of the check that must catch it
    (a window size, "once": the checks made once per page, "noscript", "hostile": the copy
    drawn from a source that holds <!--<script>), and the words its failure must hold."""

    def __init__(self, name, program, stage, message, edits=(), drop_index=False, hostile=None,
                 browser="chromium"):
        self.name, self.program, self.stage, self.message = name, program, stage, message
        self.edits, self.drop_index, self.hostile = edits, drop_index, hostile
        self.browser = browser  # the one it is seen in: chromium, or webkit (--webkit)

    def edit(self, text):
        for old, new in self.edits:
            count = text.count(old)
            if count != 1:
                raise SystemExit(f"the planted fault {self.name} finds {old!r} {count} times in "
                                 "the page, not once: the page has changed, and so must the fault")
            text = text.replace(old, new)
        return rehash(text)

    def edit_hostile(self, text):
        return rehash(self.hostile(text)) if self.hostile else text


def rehash(text):
    def digest(body):
        return base64.b64encode(hashlib.sha256(body.encode("utf-8")).digest()).decode("ascii")

    script = re.findall(r"<script>(.*?)</script>", text, re.S)
    style = re.findall(r"<style>(.*?)</style>", text, re.S)
    if script:
        text = re.sub(r"script-src 'sha256-[^']*'", f"script-src 'sha256-{digest(script[-1])}'",
                      text, count=1)
    if style:
        text = re.sub(r"style-src 'sha256-[^']*'", f"style-src 'sha256-{digest(style[0])}'",
                      text, count=1)
    return text


def unescaped_json(text):
    """The page as a generator that escapes only </ would have drawn it."""
    start = text.index('<script type="application/json" id="trace">')
    end = text.index("</script>", start)
    data = text[start:end].replace("\\u003c", "<").replace("\\u003e", ">").replace("\\u0026", "&")
    return text[:start] + data.replace("</", "<\\/") + text[end:]


def comments_escaped_only(text):
    """The page as a generator that escapes only <!-- would have drawn it."""
    start = text.index('<script type="application/json" id="trace">')
    end = text.index("</script>", start)
    data = text[start:end].replace("\\u003c", "<").replace("\\u003e", ">").replace("\\u0026", "&")
    return text[:start] + data.replace("<!--", "\\u003c!--") + text[end:]


PLANTS = {plant.name: plant for plant in [
    Plant("scroll_from_body", "by_value_demo", "1280x800",
          "lies outside the source pane's visible box",
          [("const top = next.getBoundingClientRect().top - source.getBoundingClientRect().top -\n"
            "    source.clientTop + source.scrollTop;\n"
            "  source.scrollTop = Math.max(0, top - (source.clientHeight - next.offsetHeight) / "
            "3);",
            "const marked = next;\n"
            "  source.scrollTop = marked.offsetTop - source.clientHeight / 3;")]),
    Plant("arrows_before_output", "person_demo", "once",
          "starts outside its pointer's value box",
          [("  drawArrows(step);\n  announce(from);", "  announce(from);"),
           ("  showOutput(step);\n", "  drawArrows(step);\n  showOutput(step);\n"),
           ("      drawArrows(steps[current]);\n", "")]),
    Plant("focus_to_body", "person_demo", "1280x900", "after the last Next, the focus is on body",
          [("  if (active instanceof HTMLButtonElement && active.disabled) {",
            "  if (false) {")]),
    Plant("modifier_arrows", "person_demo", "1280x900", "Alt+ArrowRight stepped the run",
          [("const modified = event.altKey || event.ctrlKey || event.metaKey || event.shiftKey;",
            "const modified = false;")]),
    Plant("source_pane_arrows", "person_demo", "1280x900",
          "ArrowRight in the source pane stepped the run",
          [('"input, textarea, select, [contenteditable], #source"',
            '"input, textarea, select, [contenteditable]"')]),
    Plant("position_hidden_from_the_tree", "by_value_demo", "once", "the step's number \"Step",
          [('<p id="position">', '<p id="position" aria-hidden="true">')]),
    Plant("source_pane_unfocusable", "person_demo", "1280x900", "the source pane is not focusable",
          [('<div id="source" role="region" tabindex="0"', '<div id="source" role="region"')]),
    Plant("json_escaped_as_before", "person_demo", "hostile",
          "a page whose source holds -->, </script x", hostile=unescaped_json),
    Plant("json_escapes_only_comments", "by_value_demo", "hostile",
          "a page whose source holds -->, </script x", hostile=comments_escaped_only),
    Plant("csp_without_base_uri", "person_demo", "once", "lacks base-uri 'none'",
          [("; base-uri 'none'; form-action 'none'\">", "\">")]),
    Plant("arrows_not_hidden", "person_demo", "once",
          "the arrows' SVG is in the accessibility tree",
          [('  svg.setAttribute("aria-hidden", "true");\n', "")]),
    Plant("lines_as_spans", "person_demo", "once",
          "the line that runs next is in the accessibility tree as",
          [('const list = make("ol", "lines");', 'const list = make("div", "lines");'),
           ('const line = make("li", "line");', 'const line = make("span", "line");')]),
    Plant("arrow_symbols_in_buttons", "person_demo", "once",
          "the Next button is named \"Next →\", not \"Next\"",
          [('id="next">Next</button>', 'id="next">Next &rarr;</button>')]),
    Plant("announce_changes_only", "person_demo", "1280x900", "the announcement is",
          [("    said += step.story;", '    said += step.change_texts.join(" ");')]),
    Plant("announce_back_as_forward", "person_demo", "1280x900",
          "step 15: the announcement is",
          [("said += `Went back one step. ${step.moment}`;", "said += step.story;")]),
    Plant("announce_without_output", "person_demo", "1280x900", "step 4: the announcement is",
          [("    said += step.story;", '    said += step.story.replace(step.printed_text, "");')]),
    Plant("controls_without_script", "person_demo", "noscript", "without scripts: the controls",
          [('<div id="stepper" hidden>', '<div id="stepper">')]),
    Plant("no_steps_without_script", "person_demo", "noscript",
          "without scripts: the page shows 0 steps as text",
          [('<section id="every-step"', '<section id="no-steps"')]),
    Plant("every_step_in_noscript", "person_demo", "noscript",
          "with its script refused: the page shows 0 steps as text",
          [('<section id="every-step" aria-labelledby', '<noscript><section id="every-step" '
            'aria-labelledby'),
           ("</ol>\n</section>\n</main>", "</ol>\n</section></noscript>\n</main>")]),
    Plant("no_feature_check", "by_value_demo", "noscript",
          "where replaceChildren is missing: the page shows 0 steps as text",
          [('if (typeof Element.prototype.replaceChildren === "function" &&', "if (true ||")]),
    Plant("step_text_without_id", "person_demo", "noscript",
          "without scripts: #step=9 does not land on step 9's text",
          [('<li id="step=9">', '<li id="step-9">')]),
    Plant("printed_with_controls", "person_demo", "once", "prints its controls",
          [("  nav, #frames svg, .keys { display: none !important; }\n", "")]),
    Plant("resize_loses_the_line", "person_demo", "once",
          "the window then made 375 x 548: the line that runs next",
          [("      scrollToNext();\n      drawArrows", "      drawArrows")]),
    Plant("phone_strip_too_tall", "by_value_demo", "375x548", "is not in the one view",
          [("  #source { max-height: 5.2em; }", "  #source { max-height: 12em; }")]),
    Plant("short_tablet_story_above_frames", "by_value_demo", "1024x700",
          "is not in the one view",
          [('  #panes { grid-template-areas: "source memory" "story memory" "output memory"; }\n',
            "")]),
    Plant("resize_observer_loop", "person_demo", "once",
          "the page met the error \"ResizeObserver loop completed",
          [("    relayout = requestAnimationFrame(() => {",
            "    relayout = ((draw) => draw())(() => {"),
           ('  frames.querySelector("svg")?.remove();\n', ""),
           ("#frames svg { position: absolute;", "#frames svg { position: static;")]),
    Plant("sheet_unnamed", "person_demo", "once",
          "the sheet does not name its step and the line that ran",
          [("  #sheet-head { display: block; margin: 0 0 0.2rem; font-weight: 700; }\n", "")]),
    Plant("printed_on_two_pages", "by_value_demo", "once", "pages, not one",
          [("  body { max-width: none; padding: 0; font-size: 9pt; }",
            "  body { max-width: none; padding: 0; font-size: 14pt; }"),
           ("  #source { max-height: none; overflow: visible; font-size: 7pt; }",
            "  #source { max-height: none; overflow: visible; font-size: 12pt; }")]),
    Plant("forced_colours_lose_the_line", "person_demo", "once",
          "in forced colours the line that runs next has the background",
          [("  .line.current { forced-color-adjust: none; background: Highlight; "
            "color: HighlightText; }\n", "")]),
    Plant("pale_frame_label", "person_demo", "once",
          'span.field ("no", rgb(170, 170, 170)) is 2.26:1, under 4.5:1',
          [("height: 1rem; color: #4a4a4a;", "height: 1rem; color: #aaa;")]),
    Plant("pale_line_numbers", "by_value_demo", "once",
          '> span.number ("1", rgb(150, 150, 150)) is 2.74:1, under 4.5:1',
          [(".line .number { text-align: right; color: #4a4a4a; }",
            ".line .number { text-align: right; color: #969696; }")], browser="webkit"),
    Plant("announce_line_twice", "person_demo", "1280x900",
          "step 1: the announcement says \"line ",
          [("let said = `Step ${current + 1} of ${steps.length}, in ${step.file}. `;",
            "let said = `Step ${current + 1} of ${steps.length}: ${step.file} line "
            "${step.line}. `;")]),
    Plant("byte_unnamed", "by_value_demo", "once",
          "is in the accessibility tree as listitem named \"\", not as a list item named",
          [('    cell.setAttribute("aria-label", byteSaid(variable, offset, hex,\n'
            '      Boolean(change && change.bytes.includes(offset))));\n', "")]),
    Plant("bytes_read_as_digits", "person_demo", "once",
          "its drawn cells (its hex digits, its character) are read out on their own",
          [('    cell.querySelectorAll("span").forEach((part) => part.setAttribute("aria-hidden", '
            '"true"));\n', "")]),
    Plant("no_index", "person_demo", "once", "index.html is missing", drop_index=True),
    Plant("underline_dropped", "person_demo", "1280x900", "is not underlined",
          [("                     text-decoration-line: underline; text-decoration-thickness: 2px;",
            "                     text-decoration-line: underline 2px;")]),
    # In WebKit: a declaration it drops in every version (Debian 12's WebKitGTK dropped the
    # shorthand "text-decoration: underline 2px" too; Debian 13's takes it).
    Plant("underline_dropped_in_webkit", "person_demo", "1280x900", "is not underlined",
          [("                     text-decoration-line: underline; text-decoration-thickness: 2px;",
            "                     text-decoration-line: underline 2px;")], browser="webkit"),
    Plant("lines_unlabelled", "person_demo", "1280x900", "the source marks the lines",
          [("marker.textContent = marker.textContent ? `${marker.textContent}, ${word}` : word;",
            "")]),
    Plant("changes_unmarked", "person_demo", "1280x900", "as changed; the trace changed",
          [('      cell.classList.add("changed");\n', "")]),
    Plant("values_not_decoded", "person_demo", "1280x900", "'s decoded value reads",
          [('const shown = make("span", "field-value", field.text);',
            'const shown = make("span", "field-value", "");')]),
    Plant("pointer_without_address", "person_demo", "1280x900", "p's value box reads",
          [('make("span", "value", variable.known ? variable.pointer : "??")',
            'make("span", "value", variable.known ? variable.value : "??")')]),
    Plant("lines_cut", "person_demo", "1280x900", "the source pane scrolls sideways",
          [(".line .code { white-space: pre-wrap; overflow-wrap: anywhere; }",
            ".line .code { white-space: pre; }")]),
    Plant("output_below_the_fold", "by_value_demo", "1280x800", "the output pane is out of view",
          [("#source { max-height: max(11rem, calc(100vh - 27rem));",
            "#source { max-height: none;")]),
    Plant("phone_controls_scroll_away", "person_demo", "375x800", "the Next button is out of view",
          [("nav { position: sticky;", "nav { position: static;")]),
    Plant("address_ignored", "person_demo", "1280x900", "#step=9 opens \"Step 1 of",
          [("go(stepInAddress());\n", "go(0);\n")]),
    Plant("history_grows", "person_demo", "1280x900", "history entries",
          [("history.replaceState(", "history.pushState(")]),
    # One for each comparison of a step that a weaker one would let through: the story whole,
    # not its first sentence; the character cells, not only the bytes; the arrow's target and
    # its end, not only that there is an arrow.
    Plant("story_without_printed_line", "person_demo", "1280x900", "the page tells the step as",
          [('    story.append(make("p", "printed-text", step.printed_text));\n', "")]),
    Plant("character_cells_blank", "person_demo", "1280x900", "the character cell shows",
          [('cell.append(make("span", "char", variable.chars[offset] || ""));',
            'cell.append(make("span", "char", ""));')]),
    Plant("arrow_to_the_next_byte", "person_demo", "1280x900", "has no arrow to",
          [('[data-variable="${target.variable}"][data-offset="${target.offset}"] .hex`);',
            '[data-variable="${target.variable}"][data-offset="${target.offset + 1}"] .hex`);'),
           ("path.dataset.to = `${target.frame}:${target.variable}:${target.offset}`;",
            "path.dataset.to = `${target.frame}:${target.variable}:${target.offset + 1}`;")]),
    Plant("arrow_ends_beside_its_byte", "person_demo", "1280x900", "ends outside byte",
          [("const ex = end.left + Math.min(5, end.width / 2) - area.left;",
            "const ex = end.right + 12 - area.left;")]),
    Plant("no_last_button", "person_demo", "1280x900", "the page has no Last button",
          [('<button type="button" id="last">Last</button>', ""),
           ('byId("last").disabled = current === last;', ""),
           ('byId("last").addEventListener("click", () => go(steps.length - 1));', "")]),
]}


STAGES = [f"{width}x{height}" for width, height in SIZES] + ["once", "noscript", "hostile"]


def check(page, trace, stages=STAGES, plant=None):
    for number, (width, height) in enumerate(SIZES):
        once = number == 0 and "once" in stages
        walk = f"{width}x{height}" in stages
        if once or walk:
            before = len(failures)
            try:
                run(page, trace, width, height, once, walk)
            except WebDriverException as error:
                if not webkit:
                    raise
                # WebKitGTK's web process crashes now and then on a loaded machine; a page that
                # makes it crash does so again, and fails the second run.
                print(f"WebKit failed at {width} x {height} ({str(error).strip() or 'no words'}"
                      "); that size again")
                del failures[before:]
                run(page, trace, width, height, once, walk)
    if "noscript" in stages:
        check_without_scripts(page, trace)
    if "hostile" in stages:
        check_hostile_source(trace, plant)


def planted(name, page, trace_path):
    """Checks a copy of the page with the fault planted, as the check of the page runs: in a
    process of its own, which must fail, saying the fault's message. It walks only the stage
    that must see the fault, and stops at the first failure that says the message (--until),
    through the same exit as any failing check."""
    plant = PLANTS.get(name)
    if plant is None:
        raise SystemExit(f"no planted fault {name}: the faults are {', '.join(PLANTS)}")
    folder = tempfile.mkdtemp()
    try:
        copy = os.path.join(folder, os.path.basename(page))
        text = pathlib.Path(page).read_text(encoding="utf-8")
        pathlib.Path(copy).write_text(plant.edit(text), encoding="utf-8")
        index = os.path.join(os.path.dirname(page), "index.html")
        if os.path.exists(index) and not plant.drop_index:
            shutil.copy(index, folder)
        command = [sys.executable, os.path.abspath(__file__)] + (["--webkit"] if webkit else [])
        command += ["--as-drawn", "--stage", plant.stage, "--until", plant.message]
        if plant.hostile:
            command += ["--hostile-drawing-of", name]
        verdict.fails_saying(name, command + [copy, trace_path], plant.message)
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def main():
    arguments = sys.argv[1:]
    if arguments == ["--list"]:
        # For ctest's list of tests: each planted fault and the program whose page it is in.
        for fault in PLANTS.values():
            print(fault.name, fault.program, fault.browser)
        return
    global webkit
    webkit, arguments = browsers.chosen(arguments, skip)
    plant = None
    if len(arguments) == 4 and arguments[0] == "--plant":
        plant, arguments = arguments[1], arguments[2:]
    # How a planted fault runs this check on its copy of the page (planted() above): the page as
    # given, not drawn afresh; one stage; stopping at the failure it waits for; and, for the
    # copy drawn from a hostile source, drawn as the fault would draw it.
    global until
    as_drawn, stages, hostile_plant = False, STAGES, None
    while arguments[:1] in (["--as-drawn"], ["--stage"], ["--until"], ["--hostile-drawing-of"]):
        option = arguments.pop(0)
        if option == "--as-drawn":
            as_drawn = True
        elif option == "--stage":
            stages = [arguments.pop(0)]
        elif option == "--until":
            until = arguments.pop(0)
        else:
            hostile_plant = PLANTS[arguments.pop(0)]
    if len(arguments) != 2:
        raise SystemExit(__doc__)
    page, trace_path = arguments
    if not os.path.exists(trace_path):
        skip(f"no trace was made: {trace_path}")
    with open(trace_path, encoding="utf-8") as trace_file:
        trace = json.load(trace_file)
    # The browser opens this trace's drawing of the page, with this trace's addresses, beside
    # the committed index. That the committed page is this drawing, addresses aside, is checked
    # once, by docs.pages_are_drawn_from_a_real_run (draw_trace.py check-pages).
    fresh = pathlib.Path(page).read_text(encoding="utf-8") if as_drawn else draw_trace.page(trace)
    folder = tempfile.mkdtemp()
    drawn = os.path.join(folder, os.path.basename(page))
    pathlib.Path(drawn).write_text(fresh, encoding="utf-8")
    index = os.path.join(os.path.dirname(page), "index.html")
    if os.path.exists(index):
        shutil.copy(index, folder)
    try:
        if plant:
            planted(plant, drawn, trace_path)
            return
        try:
            check(drawn, trace, stages, hostile_plant)
        except Seen:
            pass  # the failure waited for: the check fails below, as any check does
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    if failures:
        shown = failures[:SHOWN_FAILURES]
        if len(failures) > len(shown):
            shown.append(f"... and {len(failures) - len(shown)} more")
        raise SystemExit("\n".join(shown))
    print(f"{len(trace['steps'])} steps of {page} match the trace")


if __name__ == "__main__":
    main()
