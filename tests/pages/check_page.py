"""Opens a step-through page drawn by steptrace in headless Chromium (or WebKit) and steps
through it with the arrow keys, checking each step against the steptrace trace of the same run,
at 1280 x 900, a phone's 375 x 800 and the ONE_VIEW sizes of phones and tablets: the step
number, the slider, the ends of the run said on the buttons, the line that runs next and the
line that ran (each marked in words, or the line that ran named beside the source), the story
paragraph by paragraph, the globals, the frames (each titled, new ones marked) and the heap,
every variable's title, badges and words, every byte cell (its field label, hex digits,
character, whether it is marked changed and not set yet), each pointer's arrow (from its first
byte into the first byte it points at), what changed (each mark underlined in its computed
style), the announcement, and the output so far with what the step printed. On a phone the
controls must be in view while memory is; at the ONE_VIEW sizes the line that runs next and
the Back and Next buttons are in the window together, usable. Then it steps back, uses the
buttons, the slider and the Home and End keys, checks that the focus stays on the button
pressed at either end, that modified arrows and arrows inside the source pane do not step, that
#step=N opens step N without adding to the history, and that the page scrolls no sideways,
asked for nothing over the network and logged no error. Once per page it checks that the arrows
follow a change of layout, measures the contrast of every text in memory, the source pane, the
story and the controls from computed colours (in WebKit too), and reads the accessibility tree
(the buttons' names, the arrows kept out, the marked line in, every byte's name), the page in
forced colours, the page printed (one sheet, every line, no controls, each sheet headed by its
step and the line that ran), the page without its script (scripts off, the script refused by
the policy, a browser without replaceChildren: every step as text with its memory and what it
printed, #step=N landing on step N's), the index beside it, its Content-Security-Policy, and a
copy drawn from a trace whose source holds "<!--<script>". What check_views.py checks of every
steptrace page at its sizes (lines and frames in view, arrowheads before the digits, a resize
keeping the student's scroll, a script error) is left to it.

Everything the page must show is worked out from the trace's own data and source lines
(expected_page.py), not by the code that drew the page: a byte's two hex digits as the trace
read them, those of a variable not set yet too (marked not set); under a text, the character of
each byte up to and with its terminator within the text's bytes (\\0 for it, . outside
printable ASCII), and nothing elsewhere; above the bytes, each field's name at its first byte
and "padding" at the first byte of each run that no field holds; and in words, what the line
that ran changed.

  check_page.py PAGE TRACE                the page must pass; TRACE is steptrace's JSON trace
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
  check_page.py --list                    the planted faults: NAME PROGRAM BROWSER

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

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools"))
sys.path.insert(0, os.path.join(HERE, ".."))
sys.path.insert(0, HERE)
from steptrace import page as steptrace_page  # noqa: E402  (draws a page from a trace only)
import browsers  # noqa: E402
import expected_page as expected  # noqa: E402
from planted_page import rehash  # noqa: E402  (a changed page allowed by its policy again)
import verdict  # noqa: E402
from skip_rule import skip  # noqa: E402

try:
    from selenium import webdriver
    from selenium.webdriver.common.action_chains import ActionChains
    from selenium.webdriver.common.by import By
    from selenium.webdriver.common.keys import Keys
    from selenium.common.exceptions import WebDriverException
except ImportError:
    webdriver = None  # main() says so; the list of faults needs no browser

webkit = False  # --webkit: WebKit's MiniBrowser, without Chromium's DevTools

failures = []
SHOWN_FAILURES = 60  # a fault in every cell of every step is said often enough by then
SIZES = [(1280, 900), (375, 800)]
# Phones and tablets, either way: the line that runs next and the Back and Next buttons in one
# view.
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


def quoted(text):
    """A text as the page shows it, or that it is absent."""
    return "no such element" if text is None else json.dumps(text, ensure_ascii=False)


# What the page shows at a step, read in one call.
STATE = """
const box = (element) => {
  if (!element) return null;
  const r = element.getBoundingClientRect();
  return {top: r.top, bottom: r.bottom, left: r.left, right: r.right};
};
const inside = (x, y, r, slack) => !!r && x >= r.left - slack && x <= r.right + slack &&
  y >= r.top - 1 && y <= r.bottom + 1;
const text = (e) => e ? e.textContent : null;
// An element's own text, without its badges.
const own = (e) => e ? [...e.childNodes].filter(n => n.nodeType === 3).map(n => n.textContent)
  .join('').trim() : null;
const cell = (c) => ({key: c.dataset.key, offset: +c.dataset.offset,
  label: text(c.querySelector('.label')), hex: text(c.querySelector('.hex')),
  char: text(c.querySelector('.char')), changed: c.classList.contains('changed'),
  unset: c.classList.contains('unset'), said: c.getAttribute('aria-label'),
  role: c.getAttribute('role')});
const variable = (v) => {
  const name = v.querySelector(':scope > .name');
  return {key: v.dataset.key, title: own(name),
          badges: [...name.querySelectorAll('.badge')].map(b => b.textContent),
          changed: v.classList.contains('changed'), notSet: v.classList.contains('not-set'),
          says: text(v.querySelector(':scope > .says')),
          more: text(v.querySelector(':scope > .more')),
          unreadable: text(v.querySelector(':scope > .unreadable')),
          list: v.querySelector('.bytes')?.getAttribute('aria-label') ?? null,
          cells: [...v.querySelectorAll('.byte')].map(cell)};
};
const place = (id) => ({hidden: document.getElementById(id + '-place').hidden,
  items: [...document.querySelectorAll(`#${id} > .variable`)].map(variable)});
const frames = [...document.querySelectorAll('#frames > .frame')].map(f => ({
  function: f.dataset.function, title: own(f.querySelector('h4')),
  badges: [...f.querySelectorAll('h4 .badge')].map(b => b.textContent),
  isNew: f.classList.contains('new'), empty: text(f.querySelector(':scope > .empty')),
  variables: [...f.querySelectorAll(':scope > .variable')].map(variable)}));
const byteAt = (at) => {
  const [key, offset] = at.split('@');
  return [...document.querySelectorAll('.byte')].find(c =>
    c.dataset.key === key && c.dataset.offset === offset);
};
const arrows = [...document.querySelectorAll('#drawing svg.arrows path.arrow')].map(p => {
  const area = p.ownerSVGElement.getBoundingClientRect();
  const begin = p.getPointAtLength(0);
  const end = p.getPointAtLength(p.getTotalLength());
  const from = byteAt(p.dataset.from), to = byteAt(p.dataset.to);
  // The head ends at its byte's left edge, a little before the box of its digits.
  return {from: p.dataset.from, to: p.dataset.to,
          starts: inside(area.left + begin.x, area.top + begin.y, box(from), 1),
          ends: inside(area.left + end.x, area.top + end.y,
                       box(to && to.querySelector('.hex')), 3)};
});
// Every change mark and its computed underline (WebKit drops a declaration it cannot read).
const marks = [...document.querySelectorAll(
    '.byte.changed .hex, .variable.changed .says, #output .printed, .changed-sample')].map(e => {
  const byte = e.closest('.byte'), holder = e.closest('.variable');
  const what = byte ? `byte ${byte.dataset.offset} of ${byte.dataset.key}`
    : holder ? `the words of ${holder.dataset.key}` : e.id || e.className;
  return {what, line: getComputedStyle(e).textDecorationLine};
});
const source = document.getElementById('source');
const current = source.querySelector('.line.current');
const ran = source.querySelector('.line.ran');
const marked = [...source.querySelectorAll('.line')]
  .filter(l => l.querySelector('.marker') && l.querySelector('.marker').textContent)
  .map(l => [+l.dataset.line, l.querySelector('.marker').textContent]);
const paneBox = source.getBoundingClientRect();
const visible = {top: paneBox.top + source.clientTop,
                 bottom: paneBox.top + source.clientTop + source.clientHeight,
                 left: paneBox.left, right: paneBox.right};
const note = document.getElementById('ran-note');
const slider = document.getElementById('slider');
const printed = document.querySelector('#output .printed');
return {position: text(document.getElementById('position')),
        file: text(document.getElementById('source-name')),
        line: current ? +current.dataset.line : null, marked,
        story: [...document.querySelectorAll('#story p')].map(p => [p.className, p.textContent]),
        note: note.hidden ? null : note.textContent,
        currentBox: box(current), ranBox: box(ran), paneVisible: visible,
        sourceCut: source.scrollWidth > source.clientWidth + 1,
        globals: place('globals'), heap: place('heap'), frames,
        framesHidden: document.getElementById('frames-place').hidden,
        arrows, marks,
        output: text(document.getElementById('output')), printed: text(printed),
        announce: text(document.getElementById('announce')),
        announcements: document.getElementById('announce').children.length,
        ends: Object.fromEntries(['first', 'back', 'next', 'last'].map(id =>
          [id, document.getElementById(id)?.getAttribute('aria-disabled') ?? null])),
        slider: {value: slider.value, text: slider.getAttribute('aria-valuetext')},
        sideways: document.documentElement.scrollWidth > document.documentElement.clientWidth};
"""


def check_boxes(label, place, shown, wanted):
    """The boxes of one place (the globals, a frame, the heap) against what the trace holds."""
    keys = [item["key"] for item in shown]
    expect(keys == [item["key"] for item in wanted],
           f"{label}: {place} draws the boxes {keys or 'none'}, expected "
           f"{[item['key'] for item in wanted] or 'none'}")
    found = {item["key"]: item for item in shown}
    for item in wanted:
        box = found.get(item["key"])
        if box is None:
            continue
        at = f"{label}: {item['name']}"
        expect(box["title"] == item["title"],
               f"{at}'s title reads {quoted(box['title'])}, expected {quoted(item['title'])}")
        expect(box["badges"] == item["badges"],
               f"{at} is marked {box['badges'] or 'with nothing'}, expected "
               f"{item['badges'] or 'nothing'}")
        expect(box["changed"] == item["changed"],
               f"{at} is {'' if box['changed'] else 'not '}marked as changed; the trace "
               f"{'changed' if item['changed'] else 'did not change'} it")
        expect(box["notSet"] == item["not_set"],
               f"{at} is {'' if box['notSet'] else 'not '}marked not set; the trace has it "
               f"{'not ' if item['not_set'] else ''}set")
        expect(box["says"] == item["says"],
               f"{at}'s value in words reads {quoted(box['says'])}, expected "
               f"{quoted(item['says'])}")
        expect(box["more"] == item["more"],
               f"{at}: under its bytes {quoted(box['more'])}, expected {quoted(item['more'])}")
        if item["cells"] is None:
            expect(box["unreadable"] == "Its memory cannot be read.",
                   f"{at}: its memory, which the trace could not read, is shown as "
                   f"{quoted(box['unreadable'])}")
            continue
        check_cells(at, box["cells"], item)


def check_cells(at, cells, item):
    """Every byte cell of a box: its place, label, hex digits, character and marks."""
    offsets = [cell["offset"] for cell in cells]
    wanted = list(range(len(item["cells"])))
    expect(offsets == wanted and all(cell["key"] == item["key"] for cell in cells),
           f"{at}: the byte cells stand at offsets {offsets or 'none'}, expected {wanted}")
    marked, should = [], []
    for cell, want in zip(cells, item["cells"]):
        where = f"{at}, byte {want['offset']}"
        for part, why in (("hex", "as the trace read it"), ("char", "its character"),
                          ("label", "its field label")):
            expect(cell[part] == want[part],
                   f"{where}: the {part} cell shows {quoted(cell[part])}, expected "
                   f"{quoted(want[part])} ({why})")
        expect(cell["unset"] == want["unset"],
               f"{where} is {'' if cell['unset'] else 'not '}marked not set by the program")
        if cell["changed"]:
            marked.append(want["offset"])
        if want["changed"]:
            should.append(want["offset"])
    expect(marked == should,
           f"{at}: marks the bytes {marked or 'none'} as changed; the trace changed "
           f"{should or 'none'}")


def check_memory(label, trace, number, state):
    drawn = expected.memory(trace, number)
    for place in ("globals", "heap"):
        hidden = state[place]["hidden"]
        expect(hidden == (not drawn[place]),
               f"{label}: the place of the {place} is {'hidden' if hidden else 'shown'}, with "
               f"{len(drawn[place])} in the trace")
        check_boxes(label, f"the {place}", state[place]["items"], drawn[place])
    expect(state["framesHidden"] == (not drawn["frames"]),
           f"{label}: the place of the frames is "
           f"{'hidden' if state['framesHidden'] else 'shown'}, with {len(drawn['frames'])} "
           "frames in the trace")
    functions = [frame["function"] for frame in state["frames"]]
    expect(functions == [frame["function"] for frame in drawn["frames"]],
           f"{label}: draws the frames {functions}, expected "
           f"{[frame['function'] for frame in drawn['frames']]}")
    for shown, frame in zip(state["frames"], drawn["frames"]):
        at = f"{label}: {frame['function']}'s frame"
        expect(shown["title"] == frame["title"],
               f"{at} is titled {quoted(shown['title'])}, expected {quoted(frame['title'])}")
        badges = ["new"] if frame["new"] else []
        expect(shown["badges"] == badges and shown["isNew"] == frame["new"],
               f"{at} is marked {shown['badges'] or 'with nothing'}, expected "
               f"{badges or 'nothing'}")
        empty = None if frame["variables"] else "No variables."
        expect(shown["empty"] == empty, f"{at} says {quoted(shown['empty'])} of its variables")
        check_boxes(label, f"{frame['function']}'s frame", shown["variables"],
                    frame["variables"])
    arrows = {(arrow["from"], arrow["to"]) for arrow in state["arrows"]}
    for start, end in sorted(drawn["arrows"] - arrows):
        expect(False, f"{label}: the pointer at {start} has no arrow to {end}")
    for start, end in sorted(arrows - drawn["arrows"]):
        expect(False, f"{label}: an arrow goes from {start} to {end}, where the trace has no "
                      "pointer to it")
    for arrow in state["arrows"]:
        expect(arrow["starts"], f"{label}: the arrow from {arrow['from']} starts outside its "
                                "pointer's first byte")
        expect(arrow["ends"], f"{label}: the arrow from {arrow['from']} ends outside byte "
                              f"{arrow['to']}")
    # A pointer's address is its target's, as the trace has them both.
    step = expected.page_steps(trace)[number]
    for frame in step["frames"]:
        for variable in frame["variables"]:
            target = variable.get("points_at") or {}
            if variable["set"] and "pointer" in variable and target.get("kind") == "variable":
                aimed = step["frames"][target["frame"]]["variables"]
                address = next(int(v["address"], 16) for v in aimed
                               if v["name"] == target["variable"]) + target["offset"]
                expect(int(variable["pointer"], 16) == address,
                       f"{label}: {variable['name']} holds {variable['pointer']}, but "
                       f"{target['variable']} + {target['offset']} is at {address:#x}")


def check_source(label, trace, number, state):
    """The line that runs next and the line that ran, each marked in words (the line that ran
    named beside the source where it is in another file, or out of the strip's view); the line
    that runs next inside the pane's visible box; no line cut off at the side."""
    said = expected.told(trace, number)
    step = said["step"]
    ran = said["ran"]
    steps = expected.page_steps(trace)
    shown_file = step["file"] or (steps[number - 1]["file"] if number else None)
    expect(state["file"] == shown_file,
           f"{label}: the source shown is {quoted(state['file'])}, expected {quoted(shown_file)}")
    wanted = {}
    if ran and ran[0] == shown_file:
        wanted[ran[1]] = "ran"
    if step["line"] is not None:
        wanted[step["line"]] = "ran, next" if wanted.get(step["line"]) else "next"
    marked = dict(state["marked"])
    expect(marked == wanted,
           f"{label}: the source marks the lines {marked or 'none'}, expected {wanted} (the "
           "line that runs next and the line that ran, in words)")
    ran_text = said["story"][0][1]
    pane = state["paneVisible"]

    def seen(line):
        return line is not None and line["top"] >= pane["top"] - 1 and \
            line["bottom"] <= pane["bottom"] + 1

    if ran and ran[0] != shown_file:
        expect(state["note"] == ran_text,
               f"{label}: beside the source, the line that ran in another file is named "
               f"{quoted(state['note'])}, expected {quoted(ran_text)}")
    elif state["note"] is not None:
        expect(state["note"] == ran_text and not seen(state["ranBox"]),
               f"{label}: beside the source stands {quoted(state['note'])}, with the line that "
               "ran in the strip's view")
    if step["line"] is not None:
        line = state["currentBox"]
        expect(seen(line),
               f"{label}: the line that runs next, line {step['line']}, lies outside the source "
               f"pane's visible box (the line at {line and round(line['top'])} to "
               f"{line and round(line['bottom'])} px, the pane shows {round(pane['top'])} to "
               f"{round(pane['bottom'])} px)")
    expect(not state["sourceCut"],
           f"{label}: the source pane scrolls sideways: a line of {shown_file} is cut off")


def check_step(state, number, trace, where, came_from):
    steps = expected.page_steps(trace)
    step = steps[number]
    total = len(steps)
    label = f"{where}, step {number + 1}"
    said = expected.told(trace, number)
    expect(state["position"] == f"Step {number + 1} of {total}",
           f"{label}: shows {quoted(state['position'])}")
    ends = {"first": number == 0, "back": number == 0, "next": number == total - 1,
            "last": number == total - 1}
    ends = {key: str(value).lower() for key, value in ends.items()}
    expect(state["ends"] == ends,
           f"{label}: the buttons say they lead nowhere as {state['ends']}, expected {ends}")
    valuetext = f"Step {number + 1} of {total}" + (
        f", line {step['line']} of {step['file']}" if step["file"] else ", the end")
    slider = state["slider"]
    expect(slider == {"value": str(number + 1), "text": valuetext},
           f"{label}: the slider stands at {slider['value']} ({quoted(slider['text'])}), "
           f"expected {number + 1} ({quoted(valuetext)})")
    story = [list(part) for part in said["story"]]
    expect(state["story"] == story,
           f"{label}: the page tells the step as {state['story']}, expected {story}")
    announced = expected.heard(trace, number, came_from)
    expect(state["announce"] == announced,
           f"{label}: the announcement is {quoted(state['announce'])}, expected "
           f"{quoted(announced)}")
    expect(state["announcements"] == 1,
           f"{label}: the live region holds {state['announcements']} paragraphs, not one new one")
    # The line that runs next is heard as often as the words worked out from the trace say it.
    if step["line"] is not None:
        pattern = rf"\bline {step['line']}\b"
        times = len(re.findall(pattern, state["announce"] or "", re.I))
        wanted = len(re.findall(pattern, announced, re.I))
        expect(times == wanted,
               f"{label}: the announcement says \"line {step['line']}\" {times} times, not "
               f"{wanted}: {quoted(state['announce'])}")
    expect(state["output"] == step["output"],
           f"{label}: shows the output {quoted(state['output'])}, expected "
           f"{quoted(step['output'])}")
    printed = said["printed"] or None
    expect(state["printed"] == printed,
           f"{label}: marks {quoted(state['printed'])} as printed by this step, expected "
           f"{quoted(printed)}")
    expect(not state["sideways"], f"{label}: the page scrolls sideways")
    for mark in state["marks"]:
        expect(mark["line"] == "underline",
               f"{label}: the change mark on {mark['what']} is not underlined (its computed "
               f"text-decoration-line is {quoted(mark['line'])})")
    check_memory(label, trace, number, state)
    check_source(label, trace, number, state)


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
        # A button that leads nowhere keeps the focus, as a button in use.
        focused = active(driver)
        end = "last" if button == "next" else "first"
        expect(focused == f"button#{button}",
               f"{where}: after the {end} {name}, the focus is on {focused}, not on the "
               f"{name} button")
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
    """What a screen reader gets: plain button names, no arrows, the step's number, the marked
    line as a list item."""
    for key, name in BUTTONS.items():
        node = accessibility_node(driver, f"#{key}")
        got = node and node.get("name", {}).get("value")
        expect(got == name, f"{where}: the {name} button is named {quoted(got)}, not \"{name}\"")
    node = accessibility_node(driver, "#drawing svg.arrows")
    expect(node is None or node.get("ignored"),
           f"{where}: the arrows' SVG is in the accessibility tree "
           f"(as {node and node.get('role', {}).get('value')}); what they point at is in words")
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


def byte_step(trace):
    """The first page step where a byte changed, where the bytes' names are read."""
    return next((number for number in range(len(expected.page_steps(trace)))
                 if any(change["bytes"] for change in
                        expected.told(trace, number)["changed"].values())), None)


def byte_names(trace, number):
    """Every byte's name at page step number, box by box in the page's order, with the name of
    the list that holds it."""
    drawn = expected.memory(trace, number)
    every = drawn["globals"] + [v for f in drawn["frames"] for v in f["variables"]] + \
        drawn["heap"]
    return [(item, cell) for item in every for cell in item["cells"] or []]


def check_byte_names(driver, where, trace):
    """At the first step where a byte changed, each byte of each box is one list item named
    with its offset, hex digits, character and marks, in a list named for its box; the cells
    drawn for the eye are kept out of the tree."""
    number = byte_step(trace)
    expect(number is not None, f"{where}: no step changes a byte, to read the bytes' names at")
    if number is None:
        return
    driver.execute_script(f"location.hash = '#step={number + 1}'")
    settled(driver)
    lists = set()
    for item, cell in byte_names(trace, number):
        if item["key"] not in lists:
            lists.add(item["key"])
            node = accessibility_node(driver, f'.variable[data-key="{item["key"]}"] .bytes')
            name = node and node.get("name", {}).get("value")
            expect(name == f"{item['name']}'s bytes",
                   f"{where}, step {number + 1}: the bytes of {item['name']} are a list named "
                   f"{quoted(name)}, not \"{item['name']}'s bytes\"")
        node = accessibility_node(driver, f'.byte[data-key="{item["key"]}"]'
                                          f'[data-offset="{cell["offset"]}"]')
        name = node and node.get("name", {}).get("value")
        role = node and node.get("role", {}).get("value")
        label = f"{where}, step {number + 1}: byte {cell['offset']} of {item['name']}"
        expect(role == "listitem" and name == cell["said"],
               f"{label} is in the accessibility tree as {role} named {quoted(name)}, not as a "
               f"list item named \"{cell['said']}\"")
        expect(not (node and node.get("childIds")),
               f"{label}: its drawn cells (its hex digits, its character) are read out on their "
               "own, beside its name")


def check_forced_colours(driver, where, trace):
    number = byte_step(trace)
    driver.execute_script(f"location.hash = '#step={(number or 0) + 1}'")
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
           f"{where}: no changed byte to look at in forced colours (at step {(number or 0) + 1})")
    if looks["changed"] is not None:
        expect(looks["changed"][0] != "none" and "underline" in looks["changed"][1],
               f"{where}: in forced colours a changed byte is drawn with outline and decoration "
               f"{looks['changed']}, not outlined and underlined")


def pages_in(pdf):
    return len(re.findall(rb"/Type\s*/Page(?![a-zA-Z])", pdf))


def check_print(driver, where, trace):
    """Printed, each step is one sheet (A4 and US Letter) with every source line and no
    controls, headed by its step and the line that ran."""
    total = len(expected.page_steps(trace))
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
        head = expected.told(trace, number)["sheet"]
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
    narrower at each step with an arrow, then wide again (the console's errors, a
    ResizeObserver loop among them, are read at the end of the run)."""
    with_arrow = [number for number in range(len(expected.page_steps(trace)))
                  if expected.memory(trace, number)["arrows"]]
    for number in sorted(set(with_arrow[:1] + with_arrow[-1:])):
        for width, height in ((1000, 800), (375, 800), (1280, 900)):
            driver.execute_script(f"location.hash = '#step={number + 1}'")
            settled(driver)
            resize(driver, width, height)
            settled(driver)
            state = driver.execute_script(STATE)
            label = f"{where}, step {number + 1}, the window then made {width} x {height}"
            errors_seen(driver, label)
            for arrow in state["arrows"]:
                expect(arrow["starts"], f"{label}: the arrow from {arrow['from']} starts outside "
                                        "its pointer's first byte")
                expect(arrow["ends"], f"{label}: the arrow from {arrow['from']} ends outside "
                                      f"byte {arrow['to']}")
            expect(len(state["arrows"]) == len(expected.memory(trace, number)["arrows"]),
                   f"{label}: {len(state['arrows'])} arrows are drawn")


# The contrast of every text in memory, the source pane, the story and the controls, worked out
# from computed colours as WCAG 2.2 defines it (axe cannot: it leaves the frames to a person).
# Each text's colour is laid over the backgrounds of its element and of every element up to the
# canvas (white), each element's opacity taken as a group's, as a browser paints them; the
# ratio is that of the two relative luminances, (L1 + 0.05) / (L2 + 0.05). A button that
# leads nowhere is exempt (WCAG 1.4.3: inactive components).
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
      if (e.closest('button:disabled, button[aria-disabled="true"]')) continue;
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
CONTRAST_AREAS = ["#memory", "#source", "#story", "nav"]


def check_contrast(driver, where, total):
    """At the first and a middle step: every text in memory, the source pane, the story and
    the controls at 4.5:1 against what lies behind it (3:1 where it is large)."""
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
    check_contrast(driver, where, len(expected.page_steps(trace)))
    if webkit:
        return  # what follows asks Chromium's DevTools
    check_accessibility_tree(driver, where)
    check_byte_names(driver, where, trace)
    check_forced_colours(driver, where, trace)
    check_print(driver, where, trace)
    text = pathlib.Path(page).read_text(encoding="utf-8")
    found = re.search(r'<meta http-equiv="Content-Security-Policy" content="([^"]*)"', text)
    policy = found.group(1) if found else ""
    for rule in ("default-src 'none'", "base-uri 'none'", "form-action 'none'"):
        expect(rule in policy,
               f"{where}: the page's Content-Security-Policy \"{policy}\" lacks {rule}")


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
    """No controls, every step as text, in order, with its story, its memory (whole at the first
    step, then what the step changed and the frames it began) and what it printed; everything
    the program printed; and #step=N lands on step N's text."""
    where = f"{pathlib.Path(page).name} {how}"
    steps = expected.page_steps(trace)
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
                const said = (li, selector) => li.querySelector(selector)?.textContent ?? null;
                const outputs = [...document.querySelectorAll('#every-step > pre.output')];
                return {controls: [...document.querySelectorAll(
                          'button, input, #frames, #source, #stepper')]
                          .filter(shown).map(c => c.id || c.tagName),
                        landed: shown(target) ? target.getBoundingClientRect().top : null,
                        failure: shown(document.getElementById('failure')) ?
                          document.getElementById('failure').textContent : null,
                        scrollY: window.scrollY,
                        bottom: window.scrollY + innerHeight >=
                          document.documentElement.scrollHeight - 1,
                        printed: outputs.length ? outputs[outputs.length - 1].textContent : null,
                        steps: [...document.querySelectorAll('#every-step li')].filter(shown)
                          .map(li => ({title: said(li, 'h3'), story: said(li, '.story'),
                                       heading: [...li.querySelectorAll('p')]
                                         .filter(p => !p.classList.contains('story'))
                                         .map(p => p.textContent),
                                       memory: said(li, '.memory'),
                                       output: said(li, '.output')}))};""",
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
    # Nothing failed: the script did not run, or left the page as it was.
    expect(looks["failure"] is None, f"{where}: the page says {quoted(looks['failure'])}")
    if looks["steps"]:
        # At its top, or below it where the page has no more to scroll.
        landed = looks["landed"]
        expect(landed is not None and looks["scrollY"] > 0 and
               (abs(landed) <= 2 or (landed > 0 and looks["bottom"])),
               f"{where}: #step={number} does not land on step {number}'s text (its top at "
               f"{landed} px, the page scrolled to {looks['scrollY']} px)")
        everything = trace["output"] or "(nothing)"
        expect(looks["printed"] == everything,
               f"{where}: under everything the program printed stands {quoted(looks['printed'])}"
               f", expected {quoted(everything)}")
    for number, (shown, step) in enumerate(zip(looks["steps"], steps)):
        label = f"{where}, step {number + 1}"
        said = expected.told(trace, number)
        memory, whole = expected.memory_text(trace, number)
        place = f"{step['file']} line {step['line']}" if step["file"] else "the end"
        headings = ([("Memory:" if whole else "What it changed:")] if memory else []) + \
            (["Printed by this step:"] if said["printed"] else [])
        wanted = {"title": f"Step {number + 1} of {len(steps)}: {place}",
                  "story": expected.story_text(said), "heading": headings,
                  "memory": memory or None, "output": said["printed"] or None}
        for piece, text in wanted.items():
            expect(shown[piece] == text,
                   f"{label}: its {piece} reads {quoted(shown[piece])}, expected {quoted(text)}")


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
        text = steptrace_page.page(changed)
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
                return {position: document.getElementById('position')?.textContent,
                        stepper: !document.getElementById('stepper')?.hidden, lines};""",
                len(HOSTILE))
        finally:
            driver.quit()
            shutil.rmtree(profile, ignore_errors=True)
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    total = len(expected.page_steps(trace))
    shown = ", ".join(text for text in HOSTILE if text.isprintable())
    expect(looks["position"] == f"Step 2 of {total}" and looks["stepper"],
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
        total = len(expected.page_steps(trace))
        body = driver.find_element(By.TAG_NAME, "body")

        def check(number, came_from):
            state = driver.execute_script(STATE)
            check_step(state, number, trace, where, came_from)
            if (width, height) in ONE_VIEW:
                check_one_view(driver, f"{where}, step {number + 1}")
            if width < 600:
                check_phone(driver, f"{where}, step {number + 1}")

        if walk:
            check(0, None)
            for number in range(1, total):
                body.send_keys(Keys.ARROW_RIGHT)
                check(number, number - 1)
            body.send_keys(Keys.ARROW_RIGHT)  # past the last step: stays there
            check(total - 1, total - 2)
            body.send_keys(Keys.ARROW_LEFT)
            check(total - 2, total - 1)
            driver.find_element(By.ID, "back").click()
            check(total - 3, total - 2)
            driver.find_element(By.ID, "next").click()
            check(total - 2, total - 3)
            body.send_keys(Keys.HOME)
            check(0, total - 2)
            if (width, height) == SIZES[0]:  # the keys and the address, at one size
                check_keys(driver, where, total)
                check_address(driver, url, where, total)
        if once:
            check_page_once(driver, page, trace, where)
            # A page that links to an index of the pages (the lesson's) has one beside it.
            if 'href="index.html"' in pathlib.Path(page).read_text(encoding="utf-8"):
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
    """As the step opens, without a scroll: the line that runs next and the Back and Next
    buttons (usable, not covered) all inside the window."""
    looks = driver.execute_script("""
        const box = (e) => { const r = e.getBoundingClientRect();
                             return {top: r.top, bottom: r.bottom, left: r.left, right: r.right}; };
        const usable = (e) => { const r = e.getBoundingClientRect();
          const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
          return !!hit && (hit === e || e.contains(hit)); };
        // At the end, where no frame is left, no line runs next.
        const parts = document.querySelector('.frame') ?
          [['the line that runs next', document.querySelector('#source .current')]] : [];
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
    Plant("scroll_from_body", "by_value_demo", "375x800",
          "lies outside the source pane's visible box",
          [("      source.scrollTop = Math.max(0, top - (room - (bottom - top)) / 3);",
            "      source.scrollTop = next.offsetTop - room / 3;"),
           ("  source.scrollTop = Math.max(0, nextTop - (room - next.offsetHeight) / 3);",
            "  source.scrollTop = next.offsetTop - room / 3;")]),
    # Drawn before the step's boxes are, and not again when they move: the arrows of the step
    # before.
    Plant("arrows_before_memory", "person_demo", "1280x900", "has no arrow to",
          [("  showMemory(step);\n  showOutput(step);\n  drawArrows();\n",
            "  drawArrows();\n  showMemory(step);\n  showOutput(step);\n"),
           ('  watcher.observe(byId("drawing"));\n', "")]),
    Plant("focus_to_body", "person_demo", "1280x900", "after the last Next, the focus is on body",
          [('byId(id).setAttribute("aria-disabled", String(end)));',
            'byId(id).setAttribute("aria-disabled", String(end)) || (byId(id).disabled = end));')]),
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
          [("    said += storyOf(step);",
            '    said += step.change_texts.map((text) => texts[text]).join(" ");')]),
    Plant("announce_back_as_forward", "person_demo", "1280x900",
          "step 16: the announcement is",
          [("said += `Went back one step. ${moment}`;", "said += storyOf(step);")]),
    Plant("announce_without_output", "person_demo", "1280x900", "step 4: the announcement is",
          [("    said += storyOf(step);",
            "    said += storyOf(step).replace(` ${texts[step.printed_text]}`, \"\");")]),
    Plant("announce_as_text", "by_value_demo", "1280x900",
          "the live region holds 0 paragraphs, not one new one",
          [('  byId("announce").replaceChildren(make("p", "", said));',
            '  byId("announce").textContent = said;')]),
    Plant("controls_without_script", "person_demo", "noscript", "without scripts: the controls",
          [('<div id="stepper" hidden>', '<div id="stepper">')]),
    Plant("no_steps_without_script", "person_demo", "noscript",
          "without scripts: the page shows 0 steps as text",
          [('<section id="every-step"', '<section id="no-steps"')]),
    Plant("every_step_in_noscript", "person_demo", "noscript",
          "with its script refused: the page shows 0 steps as text",
          [('<section id="every-step" aria-labelledby', '<noscript><section id="every-step" '
            'aria-labelledby'),
           ("</pre>\n</section>\n</main>", "</pre>\n</section></noscript>\n</main>")]),
    Plant("no_feature_check", "by_value_demo", "noscript",
          "where replaceChildren is missing: the page says \"The step-through stopped working",
          [('if (typeof Element.prototype.replaceChildren === "function" &&', "if (true ||")]),
    Plant("step_text_without_id", "person_demo", "noscript",
          "without scripts: #step=9 does not land on step 9's text",
          [('<li id="step=9">', '<li id="step-9">')]),
    Plant("resize_observer_loop", "person_demo", "once",
          "the page met the error \"ResizeObserver loop completed",
          [("    relayout = requestAnimationFrame(guarded(() => {",
            "    relayout = ((draw) => draw())(guarded(() => {"),
           ('  drawing.querySelector("svg.arrows")?.remove();\n', ""),
           ("#drawing svg.arrows { position: absolute;",
            "#drawing svg.arrows { position: static;")]),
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
          'span.label ("no", rgb(170, 170, 170)) is 2.26:1, under 4.5:1',
          [("height: 0.9rem; color: #4a4a4a;", "height: 0.9rem; color: #aaa;")]),
    Plant("pale_line_numbers", "by_value_demo", "once",
          '> span.number ("1", rgb(150, 150, 150)) is 2.74:1, under 4.5:1',
          [(".line .number { text-align: right; color: #4a4a4a; }",
            ".line .number { text-align: right; color: #969696; }")], browser="webkit"),
    Plant("announce_line_twice", "person_demo", "1280x900",
          "step 1: the announcement says \"line ",
          [("let said = `Step ${current + 1} of ${steps.length}. `;",
            "let said = `Step ${current + 1} of ${steps.length}, line ${step.line}. `;")]),
    Plant("byte_unnamed", "by_value_demo", "once",
          "is in the accessibility tree as listitem named \"\", not as a list item named",
          [('    cell.setAttribute("aria-label", said.join(", "));\n', "")]),
    Plant("bytes_read_as_digits", "person_demo", "once",
          "its drawn cells (its hex digits, its character) are read out on their own",
          [('    cell.querySelectorAll("span").forEach((part) => part.setAttribute("aria-hidden", '
            '"true"));\n', "")]),
    Plant("no_index", "person_demo", "once", "index.html is missing", drop_index=True),
    # The changed bytes' underline (the words' has an indent of its own).
    Plant("underline_dropped", "person_demo", "1280x900", "is not underlined",
          [(" " * 21 + "text-decoration-line: underline; text-decoration-thickness: 2px; }",
            " " * 21 + "text-decoration-line: underline 2px; }")]),
    # In WebKit: a declaration it drops in every version (Debian 12's WebKitGTK dropped the
    # shorthand "text-decoration: underline 2px" too; Debian 13's takes it).
    Plant("underline_dropped_in_webkit", "person_demo", "1280x900", "is not underlined",
          [(" " * 21 + "text-decoration-line: underline; text-decoration-thickness: 2px; }",
            " " * 21 + "text-decoration-line: underline 2px; }")], browser="webkit"),
    Plant("lines_unlabelled", "person_demo", "1280x900", "the source marks the lines",
          [("marker.textContent = marker.textContent ? `${marker.textContent}, ${word}` : word;",
            "")]),
    Plant("changes_unmarked", "person_demo", "1280x900", "as changed; the trace changed",
          [('      cell.classList.add("changed");\n', "")]),
    Plant("unset_bytes_unmarked", "by_value_demo", "1280x900",
          "is not marked not set by the program",
          [('      cell.classList.add("unset");\n', "")]),
    Plant("values_not_decoded", "person_demo", "1280x900", "'s value in words reads",
          [('box.append(name, make("div", "says", texts[variable.says]));',
            'box.append(name, make("div", "says", ""));')]),
    # The line that made a change is the caller's, where a call's value was stored on return.
    Plant("changed_by_the_line_that_ran", "person_demo", "1280x900",
          "is marked ['changed by line 14 of src/person.cpp'], expected ['changed by line 15']",
          [("  const by = step.by ? {file: fileOf(step.by[0]), line: step.by[1]} : ranOf(step);",
            "  const by = ranOf(step);")]),
    # The last step, after main returned, is the end, not a line.
    Plant("end_as_a_line", "person_demo", "1280x900",
          'step 17: the slider stands at 17 ("Step 17 of 17, line null of null")',
          [('(here ? `, line ${step.line} of ${here}` : ", the end"));',
            '`, line ${step.line} of ${here}`);')]),
    Plant("lines_cut", "person_demo", "1280x900", "the source pane scrolls sideways",
          [(".line .code { white-space: pre-wrap; overflow-wrap: anywhere; }",
            ".line .code { white-space: pre; }")]),
    Plant("phone_controls_scroll_away", "person_demo", "375x800", "the Next button is out of view",
          [("nav { position: sticky;", "nav { position: static;")]),
    Plant("address_ignored", "person_demo", "1280x900", "#step=9 opens \"Step 1 of",
          [("  go(stepInAddress(), false);\n", "  go(0, false);\n")]),
    Plant("history_grows", "person_demo", "1280x900", "history entries",
          [("history.replaceState(", "history.pushState(")]),
    # One for each comparison of a step that a weaker one would let through: the story whole,
    # not its first sentence; the character cells, not only the bytes; the arrow's target and
    # its end, not only that there is an arrow.
    Plant("story_without_printed_line", "person_demo", "1280x900", "the page tells the step as",
          [('    story.append(make("p", "printed-text", texts[step.printed_text]));\n', "")]),
    Plant("character_cells_blank", "person_demo", "1280x900", "the char cell shows",
          [('make("span", "char", chars.get(offset) || "")', 'make("span", "char", "")')]),
    Plant("arrow_to_the_next_byte", "person_demo", "1280x900", "has no arrow to",
          [('`[data-offset="${target.offset}"] .hex`);',
            '`[data-offset="${target.offset + 1}"] .hex`);'),
           ("path.dataset.to = `${to}@${target.offset}`;",
            "path.dataset.to = `${to}@${target.offset + 1}`;")]),
    Plant("arrow_ends_beside_its_byte", "person_demo", "1280x900", "ends outside byte",
          [("const ex = stop.left - area.left - 2;", "const ex = stop.right + 12 - area.left;")]),
    Plant("no_last_button", "person_demo", "1280x900", "the page has no Last button",
          [('<button type="button" id="last">Last</button>', ""),
           ('forEach(([id, end]) => byId(id).setAttribute(',
            'forEach(([id, end]) => byId(id) && byId(id).setAttribute('),
           ('    byId(id).addEventListener("click",', '    byId(id)?.addEventListener("click",')]),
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


def drawn_from(page, trace):
    """The page as this trace draws it, with this trace's addresses, and the committed page's
    own introduction and note at its top. That the committed page is what its own data draws
    is checked by the lesson's check of its pages."""
    text = pathlib.Path(page).read_text(encoding="utf-8")
    intro = re.search(r'<p class="intro">(.*?)</p>\n</header>', text, re.S)
    note = re.search(r"\A<!DOCTYPE html>\n<!-- (.*?) -->\n", text, re.S)
    return steptrace_page.page(trace, intro and intro.group(1), note and note.group(1))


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
    fresh = pathlib.Path(page).read_text(encoding="utf-8") if as_drawn else \
        drawn_from(page, trace)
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
    print(f"{len(expected.page_steps(trace))} steps of {page} match the trace")


if __name__ == "__main__":
    main()
