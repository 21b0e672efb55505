"""Opens a step-through page in headless Chromium and steps through it with the arrow keys,
checking each step against a fresh trace of the same program: the step number, the current
line, the frames drawn, each pointer's value or arrow (whose end must lie inside the first byte
it points at), every byte, character and field-label cell of every record, and the output so
far. Then it steps back, uses the buttons, and checks that the page scrolls no sideways at a
phone's width, asked for nothing over the network and logged no error.

The cells a record must show are worked out here from the trace's own bytes and fields, not by
the code that drew the page: a byte's two lowercase hex digits where it is known, ?? where it
is not (a padding byte, or a variable not set yet); under a text field, the character of each
byte up to and with its terminator (shown as \0, a byte outside printable ASCII as .), and
nothing elsewhere; and above the bytes, each field's name at its first byte and "padding" at
the first byte that no field holds.

  check_page.py PAGE TRACE

Needs Debian's chromium, chromium-driver and python3-selenium. Where they are missing, it says
"SKIPPED: ..." (the test is then skipped), unless PERSON_REQUIRE_ALL_TESTS is set.
"""

import json
import os
import pathlib
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
import draw_trace  # noqa: E402  (the page's values as the trace gives them)
from lesson import skip  # noqa: E402

try:
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.by import By
    from selenium.webdriver.common.keys import Keys
except ImportError:
    skip("python3-selenium is not installed")

BROWSER = shutil.which("chromium") or shutil.which("chromium-browser")
DRIVER = shutil.which("chromedriver")
if not BROWSER or not DRIVER:
    skip("chromium and chromium-driver are not installed")

failures = []
SHOWN_FAILURES = 60  # a fault in every cell of every step is said often enough by then


def expect(condition, what):
    if not condition:
        failures.append(what)


def start(width, height, profile):
    options = webdriver.ChromeOptions()
    options.binary_location = BROWSER
    for flag in ("--headless=new", "--disable-gpu", "--disable-dev-shm-usage", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update",
                 "--disable-sync", "--disable-quic", f"--user-data-dir={profile}",
                 f"--window-size={width},{height}"):
        options.add_argument(flag)
    # Chromium's sandbox does not start as root (a CI container); users run it with one.
    if hasattr(os, "geteuid") and os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    options.set_capability("goog:loggingPrefs", {"browser": "ALL", "performance": "ALL"})
    driver = webdriver.Chrome(service=Service(DRIVER), options=options)
    # A window is never narrower than the browser allows (500 px): a phone's width is emulated.
    driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                           {"width": width, "height": height, "deviceScaleFactor": 1,
                            "mobile": width < 600})
    return driver


STATE = """
const frames = [...document.querySelectorAll('.frame')].map(f => f.dataset.function);
const pointers = [...document.querySelectorAll('.value')].map(v => {
  const row = v.closest('.variable');
  return {frame: +row.dataset.frame, name: row.dataset.name, pointer: v.dataset.pointer || '',
          text: v.textContent};
});
const arrows = [...document.querySelectorAll('path.arrow')].map(p => {
  const end = p.getPointAtLength(p.getTotalLength());
  const box = p.ownerSVGElement.getBoundingClientRect();
  const [frame, variable, offset] = p.dataset.to.split(':');
  const byte = document.querySelector(`.byte[data-frame="${frame}"]` +
      `[data-variable="${variable}"][data-offset="${offset}"] .hex`).getBoundingClientRect();
  const x = box.left + end.x, y = box.top + end.y;
  return {from: p.dataset.from, to: p.dataset.to,
          inside: x >= byte.left && x <= byte.right && y >= byte.top && y <= byte.bottom};
});
const cells = [...document.querySelectorAll('.byte')].map(c => {
  const part = (name) => {
    const found = c.querySelector('.' + name);
    return found ? found.textContent : null;
  };
  return {frame: c.dataset.frame, variable: c.dataset.variable, offset: c.dataset.offset,
          field: part('field'), hex: part('hex'), char: part('char')};
});
const current = document.querySelector('#source .current');
return {position: document.getElementById('position').textContent,
        file: document.getElementById('source-name').textContent,
        line: current ? +current.dataset.line : 0, frames, pointers, arrows, cells,
        output: document.getElementById('output').textContent,
        announce: document.getElementById('announce').textContent,
        sideways: document.documentElement.scrollWidth > document.documentElement.clientWidth};
"""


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
    if padding:
        labels.setdefault(padding[0], "padding")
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


def check_step(state, number, step, total, where, view, walked):
    label = f"{where}, step {number + 1}"
    # Announced changes are those since the step shown before, which the walk forward shows.
    if walked:
        for change in changes(view, number):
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
    expect(state["announce"].startswith(f"Step {number + 1} of {total}: {step['file']} line "
                                        f"{step['line']}."),
           f"{label}: announces \"{state['announce']}\"")
    expect(not state["sideways"], f"{label}: the page scrolls sideways")
    check_cells(label, step, state["cells"])
    drawn = {(p["frame"], p["name"]): p for p in state["pointers"]}
    arrows = {a["from"]: a for a in state["arrows"]}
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


def run(page, trace, width, height):
    profile = tempfile.mkdtemp()
    driver = start(width, height, profile)
    where = f"{pathlib.Path(page).name} at {width} px"
    try:
        url = pathlib.Path(page).resolve().as_uri()
        driver.get(url)
        shown_width = driver.execute_script("return window.innerWidth")
        expect(shown_width == width, f"{where}: the page is {shown_width} px wide")
        steps = trace["steps"]
        view = draw_trace.view(trace)
        body = driver.find_element(By.TAG_NAME, "body")

        def check(number, walked=False):
            check_step(driver.execute_script(STATE), number, steps[number], len(steps), where,
                       view, walked)

        for number in range(len(steps)):
            if number:
                body.send_keys(Keys.ARROW_RIGHT)
            check(number, walked=True)
        body.send_keys(Keys.ARROW_RIGHT)  # past the last step: stays there
        check(len(steps) - 1)
        body.send_keys(Keys.ARROW_LEFT)
        check(len(steps) - 2)
        driver.find_element(By.ID, "back").click()
        check(len(steps) - 3)
        driver.find_element(By.ID, "next").click()
        check(len(steps) - 2)

        for entry in driver.get_log("browser"):
            if entry["level"] in ("SEVERE", "WARNING"):
                failures.append(f"{where}: the console says {entry['message']}")
        for entry in driver.get_log("performance"):
            message = json.loads(entry["message"])["message"]
            # Only the page's own requests: the browser's other tabs make theirs.
            params = message.get("params", {})
            if (message["method"] == "Network.requestWillBeSent"
                    and params.get("documentURL") == url):
                asked = params["request"]["url"]
                expect(asked == url, f"{where}: the page asked for {asked}")
    finally:
        driver.quit()
        shutil.rmtree(profile, ignore_errors=True)


def main():
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    page, trace_path = sys.argv[1], sys.argv[2]
    if not os.path.exists(trace_path):
        skip(f"no trace was made: {trace_path}")
    with open(trace_path, encoding="utf-8") as trace_file:
        trace = json.load(trace_file)
    run(page, trace, 1280, 900)
    run(page, trace, 375, 800)
    if failures:
        shown = failures[:SHOWN_FAILURES]
        if len(failures) > len(shown):
            shown.append(f"... and {len(failures) - len(shown)} more")
        raise SystemExit("\n".join(shown))
    print(f"{len(trace['steps'])} steps of {page} match the trace")


if __name__ == "__main__":
    main()
