"""Walks steptrace's pages in a browser, at every size a student reads them: a phone held
upright (375x548) and sideways (667x375), a tablet (768x1024), a desktop (1280x800) and a
window of 640x400 (a desktop's at 200% zoom). At each step it requires what a student needs to
see: the line that runs next in view, below the controls, with the line that ran (or its name
beside the source); on a short window the frames beside it; no frame cut and nothing wider than
the window; each arrowhead before the digits of its byte, not on them; and no script error. Once
a page: Next at the last step stays there; the arrow keys, Home and End step; a resize keeps the
student's own scroll of the source; #step=N opens step N; an error after start-up shows every
step as text and says what failed; in Chromium without scripts, every step is there as text;
printed, no controls but a head naming the step, and every line of the source; in forced
colours, the line that runs next marked in words.

  check_views.py [--webkit] PROGRAM...       each program's page, drawn by steptrace from a
                                             run of its own, must hold in Chromium (or WebKit)
  check_views.py [--webkit] --plant NAME PROGRAM
                                             the page of PROGRAM with the fault NAME of PLANTS
                                             planted must fail, saying its words
  check_views.py --list                      the names of PLANTS
  check_views.py --draw-into DIR PROGRAM...  only draws each program's page into DIR, with its
                                             trace (.json) beside it, for the checks that read
                                             pages (axe's, and the page against its trace)

A PROGRAM is a C or C++ source; a page (.html) is checked as it is.
"""

import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import time

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parents[1] / "tools"))
sys.path.insert(0, str(HERE.parent / "pages"))
sys.path.insert(0, str(HERE.parent))
import browsers  # noqa: E402  (the page checks' Chromium and WebKit)
from planted_page import rehash  # noqa: E402  (a changed page allowed by its policy again)
import verdict  # noqa: E402
from skip_rule import skip  # noqa: E402  (one rule for skipping)

SIZES = [(375, 548), (667, 375), (768, 1024), (1280, 800), (640, 400)]
SIDEWAYS = [(667, 375), (640, 400)]

failures = []


def expect(condition, what):
    if not condition:
        failures.append(what)


# What the check reads of the page at a step, in one call: boxes of what matters, in the
# viewport's coordinates.
VIEW = """
const box = (e) => { if (!e) return null; const r = e.getBoundingClientRect();
  return {top: r.top, bottom: r.bottom, left: r.left, right: r.right}; };
const source = document.getElementById('source');
const controls = document.getElementById('controls');
const note = document.getElementById('ran-note');
const arrows = [...document.querySelectorAll('svg.arrows path.arrow')].map((path) => {
  const length = path.getTotalLength();
  const end = path.getPointAtLength(length);
  const svg = path.ownerSVGElement.getBoundingClientRect();
  const [key, offset] = path.dataset.to.split('@');
  const hex = [...document.querySelectorAll('.byte')].find((cell) =>
    cell.dataset.key === key && cell.dataset.offset === offset);
  const digits = hex && hex.querySelector('.hex');
  const style = digits && getComputedStyle(digits);
  return {to: path.dataset.to, x: svg.left + end.x, y: svg.top + end.y, hex: box(digits),
          padding: style ? parseFloat(style.paddingLeft) + parseFloat(style.borderLeftWidth) : 0};
});
return {
  position: document.getElementById('position').textContent,
  width: innerWidth, height: innerHeight,
  scrollWidth: document.documentElement.scrollWidth,
  controls: box(controls), sticky: getComputedStyle(controls).position === 'sticky',
  source: box(source), next: box(source.querySelector('.line.current')),
  ran: box(source.querySelector('.line.ran')),
  note: note.hidden ? null : note.textContent,
  frames: [...document.querySelectorAll('.frame')].map((frame) => ({
    box: box(frame), cut: frame.scrollWidth > frame.clientWidth + 1,
    title: box(frame.querySelector('h4'))})),
  arrows,
  errors: window.errorsSeen || [],
};
"""


def within(inner, outer, slack=1):
    return inner["top"] >= outer["top"] - slack and inner["bottom"] <= outer["bottom"] + slack


def check_step(state, where):
    viewport = {"top": 0, "bottom": state["height"], "left": 0, "right": state["width"]}
    expect(state["scrollWidth"] <= state["width"] + 1,
           f"{where}: the page is {state['scrollWidth']} px wide, wider than the window's "
           f"{state['width']}")
    for error in state["errors"]:
        expect(False, f"{where}: the page met the error {error!r}")
    below_controls = dict(viewport, top=state["controls"]["bottom"] if state["sticky"] else 0)
    if state["next"]:
        expect(within(state["next"], state["source"]),
               f"{where}: the line that runs next is outside the source strip's view")
        expect(within(state["next"], below_controls),
               f"{where}: the line that runs next is not in the window's view (under the "
               "controls, or below the window)")
    if state["ran"] is not None or state["note"] is not None:
        expect(state["note"] is not None or within(state["ran"], state["source"]),
               f"{where}: the line that ran is out of the source strip's view, and nothing "
               "beside the source names it")
    for number, frame in enumerate(state["frames"]):
        expect(frame["box"]["left"] >= -1 and frame["box"]["right"] <= state["width"] + 1
               and not frame["cut"], f"{where}: frame {number + 1} is cut")
    if (state["width"], state["height"]) in SIDEWAYS and state["next"] and state["frames"]:
        innermost = state["frames"][-1]["title"]
        expect(within(innermost, viewport),
               f"{where}: the line that runs next and the innermost frame are not in one view")
    for arrow in state["arrows"]:
        if arrow["hex"] is None:
            expect(False, f"{where}: an arrow to {arrow['to']} ends at no byte")
            continue
        digits = arrow["hex"]["left"] + arrow["padding"]
        expect(arrow["hex"]["left"] - 3 <= arrow["x"] <= digits + 0.5 and
               arrow["hex"]["top"] <= arrow["y"] <= arrow["hex"]["bottom"],
               f"{where}: the arrowhead to {arrow['to']} ends at x={arrow['x']:.1f}, not "
               f"between its byte's edge ({arrow['hex']['left']:.1f}) and its digits "
               f"({digits:.1f})")


def position(driver):
    return driver.execute_script("return document.getElementById('position').textContent")


def settle(driver):
    # Two frames: the script's relayout runs in the next animation frame; then a little more,
    # for a loaded machine's browser, until two frames see the same layout.
    driver.execute_script("""
        const frame = () => new Promise((done) => requestAnimationFrame(() => done()));
        const shape = () => JSON.stringify([innerWidth, innerHeight,
          document.getElementById('panes').getBoundingClientRect().height]);
        return (async () => {
          await frame(); await frame();
          for (let tries = 0; tries < 20; tries += 1) {
            const before = shape();
            await frame();
            if (shape() === before) return;
          }
        })();""")


def walk(driver, page, width, height, name, webkit):
    from selenium.webdriver.common.by import By  # pylint: disable=import-outside-toplevel
    from selenium.webdriver.common.keys import Keys  # pylint: disable=import-outside-toplevel

    browsers.resize(driver, width, height, webkit)
    driver.get(page.as_uri())
    total = int(driver.execute_script("return document.getElementById('slider').max"))
    label = f"{name} at {width}x{height}"
    expect(driver.execute_script("return !document.getElementById('stepper').hidden && "
                                 "document.getElementById('every-step').hidden"),
           f"{label}: the stepper did not start")
    next_button = driver.find_element(By.ID, "next")
    for number in range(1, total + 1):
        settle(driver)
        check_step(driver.execute_script(VIEW), f"{label}, step {number} of {total}")
        if number < total:
            # Pressed as a student presses it: scrolled to it first, as a finger must.
            driver.execute_script("arguments[0].scrollIntoView({block: 'nearest'})", next_button)
            next_button.click()
    # Enter, twice, on what has the focus after pressing Next into the last step: the run stays
    # there.
    driver.switch_to.active_element.send_keys(Keys.ENTER)
    driver.switch_to.active_element.send_keys(Keys.ENTER)
    settle(driver)
    expect(position(driver) == f"Step {total} of {total}",
           f"{label}: Enter on Next at the last step moved to {position(driver)!r}")


def once(driver, page, name, webkit):
    from selenium.webdriver.common.by import By  # pylint: disable=import-outside-toplevel
    from selenium.webdriver.common.keys import Keys  # pylint: disable=import-outside-toplevel

    browsers.resize(driver, 1280, 800, webkit)
    total = None
    # #step=N opens step N.
    driver.get(page.as_uri() + "#step=2")
    settle(driver)
    total = int(driver.execute_script("return document.getElementById('slider').max"))
    expect(position(driver) == f"Step 2 of {total}",
           f"{name}: #step=2 opened {position(driver)!r}")
    # The keys: right and left arrows, End and Home, pressed on the page.
    body = driver.find_element(By.TAG_NAME, "body")
    for key, wanted in ((Keys.ARROW_RIGHT, 3), (Keys.ARROW_LEFT, 2), (Keys.END, total),
                        (Keys.HOME, 1)):
        body.send_keys(key)
        settle(driver)
        expect(position(driver) == f"Step {wanted} of {total}",
               f"{name}: after {key!r} the page shows {position(driver)!r}, not step {wanted}")
    # A resize keeps the student's own scroll of the source strip: scrolled to its top at the
    # last line's step (the one before the end), whose line is further down.
    driver.execute_script(f"location.hash = '#step={max(1, total - 1)}'")
    settle(driver)
    browsers.resize(driver, 375, 548, webkit)
    settle(driver)
    driver.execute_script("document.getElementById('source').scrollTop = 0")
    browsers.resize(driver, 390, 560, webkit)
    time.sleep(0.5)
    settle(driver)
    kept = driver.execute_script("return document.getElementById('source').scrollTop")
    expect(kept == 0, f"{name}: a resize scrolled the source strip from the student's place "
                      f"to {kept}")
    # An error after start-up, in the page's own script: the story's box made unusable, then
    # First pressed (from the last step). Every step as text, and what failed.
    driver.execute_script("document.getElementById('story').replaceChildren = null;")
    driver.find_element(By.ID, "first").click()
    time.sleep(0.3)
    shown = driver.execute_script(
        "return [document.getElementById('every-step').hidden, "
        "document.getElementById('stepper').hidden, "
        "document.getElementById('failure').textContent]")
    expect(shown[0] is False and shown[1] is True and "replaceChildren" in shown[2],
           f"{name}: after a script error the page shows {shown!r}, not every step as text "
           "with what failed")
    browsers.resize(driver, 1280, 800, webkit)
    items = driver.find_elements(By.CSS_SELECTOR, "#every-step li")
    expect(len(items) == total, f"{name}: the text version has {len(items)} steps of {total}")
    if not webkit:
        on_paper(driver, page, name)


# Print as Chromium lays it out for paper, and forced colours (a high-contrast theme).
PAPER = """
const shown = (id) => getComputedStyle(document.getElementById(id)).display !== 'none';
const source = document.getElementById('source');
const current = source.querySelector('.line.current .marker');
return {controls: shown('controls'), head: shown('sheet-head') ?
          document.getElementById('sheet-head').textContent : null,
        clipped: source.scrollHeight > source.clientHeight + 1,
        marker: current ? current.textContent : null};
"""


def on_paper(driver, page, name):
    driver.get(page.as_uri() + "#step=2")
    settle(driver)
    driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {"media": "print"})
    try:
        paper = driver.execute_script(PAPER)
    finally:
        driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {"media": ""})
    expect(not paper["controls"] and (paper["head"] or "").startswith("Step 2 of ") and
           not paper["clipped"], f"{name}: printed, step 2 shows {paper!r}: the controls hidden, "
                                 "a head naming the step and every line of the source expected")
    driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {
        "features": [{"name": "forced-colors", "value": "active"}]})
    try:
        forced = driver.execute_script(PAPER)
    finally:
        driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {"features": []})
    expect(forced["marker"] == "next", f"{name}: in forced colours the line that runs next is "
                                       f"marked {forced['marker']!r}, not in the word next")


def without_scripts(pages, profile):
    """In Chromium with scripts turned off: every step as text, and no stepper."""
    from selenium.webdriver.common.by import By  # pylint: disable=import-outside-toplevel

    driver = browsers.start(1280, 800, profile, False, scripts=False)
    try:
        for page in pages:
            driver.get(page.as_uri())
            total = int(driver.execute_script("return document.getElementById('slider').max"))
            items = [item for item in driver.find_elements(By.CSS_SELECTOR, "#every-step li")
                     if item.is_displayed()]
            expect(len(items) == total and not driver.find_element(By.ID, "stepper")
                   .is_displayed(), f"{page.name} without scripts: {len(items)} of {total} "
                                    "steps shown as text")
    finally:
        driver.quit()


def check(pages, webkit, sizes=SIZES):
    from selenium.common.exceptions import WebDriverException  # pylint: disable=C0415

    profile = tempfile.mkdtemp()
    drivers = [browsers.start(1280, 800, profile, webkit)]

    def attempt(action, label):
        before = len(failures)
        try:
            action(drivers[0])
        except WebDriverException as error:
            if not webkit:
                raise
            # WebKitGTK's web process crashes now and then on a loaded machine; a page that
            # makes it crash does so again, in a browser of its own, and fails the second run.
            print(f"WebKit failed {label} ({str(error).strip() or 'no words'}); once more")
            del failures[before:]
            try:
                drivers[0].quit()
            except WebDriverException:
                pass
            drivers[0] = browsers.start(1280, 800, profile, webkit)
            action(drivers[0])

    try:
        for page in pages:
            name = f"{page.name} in {'WebKit' if webkit else 'Chromium'}"
            for width, height in sizes:
                attempt(lambda driver, w=width, h=height: walk(driver, page, w, h, name, webkit),
                        f"on {name} at {width}x{height}")
            attempt(lambda driver: once(driver, page, name, webkit), f"on {name}, once")
    finally:
        drivers[0].quit()
    try:
        if not webkit:
            without_scripts(pages, profile)
    finally:
        shutil.rmtree(profile, ignore_errors=True)


# Faults planted in a copy of a page, each of which check() must report in its own words.
PLANTS = {
    "next_walks_back": (
        'const ends = {first: current === 0',
        'if (current === steps.length - 1) {\n    byId("back").focus();\n  }\n  const ends = '
        '{first: current === 0', "Enter on Next at the last step moved"),
    "resize_scrolls_the_source": (
        '      relayout = 0;\n      drawArrows();',
        '      relayout = 0;\n      scrollToLines(byId("source"), null, '
        'byId("source").querySelector(".line.current"));\n      drawArrows();',
        "a resize scrolled the source strip"),
    "arrowhead_on_the_digits": (
        'const ex = stop.left - area.left - 2;', 'const ex = stop.left - area.left + 14;',
        "not between its byte's edge"),
    "print_shows_the_controls": (
        "nav, svg.arrows, .keys { display: none !important; }", "svg.arrows { display: none; }",
        "printed, step 2 shows"),
    "error_leaves_nothing": (
        'function fail(error) {\n', 'function fail(error) {\n  return;\n',
        "after a script error the page shows"),
}


def planted(name, page, webkit):
    old, new, words = PLANTS[name]
    text = page.read_text(encoding="utf-8")
    if old not in text:
        raise SystemExit(f"the fault {name} finds nothing to change in {page}")
    with tempfile.TemporaryDirectory() as folder:
        copy = pathlib.Path(folder) / page.name
        copy.write_text(rehash(text.replace(old, new, 1)), encoding="utf-8")
        command = [sys.executable, __file__] + (["--webkit"] if webkit else []) + [str(copy)]
        verdict.fails_saying(name, command, words)


def pages_of(programs, folder):
    """Each program's page, drawn by steptrace into folder (a page given is taken as it is)."""
    pages = []
    for program in programs:
        path = pathlib.Path(program).resolve()
        if path.suffix == ".html":
            pages.append(path)
            continue
        page = pathlib.Path(folder).resolve() / (path.stem + ".html")
        # The trace beside it, for the checks that read a page against its trace.
        done = subprocess.run([sys.executable, str(HERE.parents[1] / "tools/steptrace"),
                               str(path), "-o", str(page), "--json",
                               str(page.with_suffix(".json"))], capture_output=True, text=True,
                              stdin=subprocess.DEVNULL, check=False, cwd=folder)
        if done.returncode != 0:
            raise SystemExit(f"steptrace could not trace {program}:\n{done.stderr}")
        pages.append(page)
    return pages


def main(arguments):
    if arguments == ["--list"]:
        print("\n".join(PLANTS))
        return
    if arguments[:1] == ["--draw-into"]:
        os.makedirs(arguments[1], exist_ok=True)
        for page in pages_of(arguments[2:], arguments[1]):
            print(f"drew {page}")
        return
    webkit, arguments = browsers.chosen(arguments, skip)
    folder = tempfile.mkdtemp(prefix="steptrace-views-")
    try:
        if arguments[:1] == ["--plant"]:
            planted(arguments[1], pages_of(arguments[2:3], folder)[0], webkit)
            return
        if not arguments:
            raise SystemExit(__doc__)
        pages = pages_of(arguments, folder)
        check(pages, webkit)
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    if failures:
        shown = failures[:60] + ([f"... and {len(failures) - 60} more"] if len(failures) > 60
                                 else [])
        raise SystemExit("\n".join(shown))
    print(f"{len(pages)} pages hold at {len(SIZES)} sizes in "
          f"{'WebKit' if webkit else 'Chromium'}")


if __name__ == "__main__":
    main(sys.argv[1:])
