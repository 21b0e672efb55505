"""Steps through a step-through page in WebKit (Debian's MiniBrowser, under Xvfb and a D-Bus
session of its own) and listens to what WebKitGTK tells assistive technology over AT-SPI, as
Orca would: each press of Next must put exactly one new object into the page's live region (an
object:children-changed:add event on #announce, a status), whose text is that step's
announcement as expected_page.py works it out from steptrace's trace. WebKitGTK sends no
text-changed event for a live region whose text is replaced, so a page that only sets its text is
heard by no one.

  check_announcements.py PAGE TRACE                the page, as TRACE (steptrace's JSON) draws
                                                   it, must pass
  check_announcements.py --as-drawn PAGE TRACE     PAGE as given, not drawn from TRACE (how a
                                                   planted fault checks its copy)
  check_announcements.py --plant NAME PAGE TRACE   with the fault NAME planted it must fail:
      text_replaced        the announcement set as the live region's text: no event
      position_in_a_span   "Step N of M" in a span, which WebKit's tree leaves out

It reads WebKit's tree too, at the last step it pressed to: the position's "Step N of M", and
every box's bytes as list items named with their offsets, hex digits, characters and marks.

Needs webkit2gtk-driver, xvfb, dbus, at-spi2-core and python3-pyatspi. Where one is
missing, it says "SKIPPED: ..." (the test is then skipped), unless PERSON_REQUIRE_ALL_TESTS is
set.
"""

import json
import os
import pathlib
import shutil
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools"))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, ".."))
import expected_page as expected  # noqa: E402
from skip_rule import skip  # noqa: E402
import verdict  # noqa: E402  (a planted fault judged by the check's own exit)

STEPS_HEARD = 5  # Next pressed this many times: enough to hear a change, a call and a print
WAIT = 3.0  # seconds to wait for each step's event (five times that for WebKit's tree)
PLANTS = {
    "text_replaced": [('  byId("announce").replaceChildren(make("p", "", said));',
                       '  byId("announce").textContent = said;')],
    # WebKit leaves a span's text out of its tree, between the buttons.
    "position_in_a_span": [('<p id="position">', '<span id="position">'),
                           ('</p>\n<button type="button" id="next">',
                            '</span>\n<button type="button" id="next">')],
}
# What the check must say with each fault planted.
PLANT_WORDS = {"text_replaced": "0 new announcements",
               "position_in_a_span": "the position reads None"}


def attributes(accessible):
    try:
        return dict(a.split(":", 1) for a in accessible.getAttributes() if ":" in a)
    except Exception:  # pylint: disable=broad-except  (an object gone while asked)
        return {}


def text_of(accessible):
    try:
        text = accessible.queryText()
        return text.getText(0, -1)
    except Exception:  # pylint: disable=broad-except
        return None


def find(accessible, element_id):
    """The accessible of the element with this id, below accessible."""
    if attributes(accessible).get("id") == element_id:
        return accessible
    for index in range(accessible.childCount):
        child = accessible.getChildAtIndex(index)
        found = child is not None and find(child, element_id)
        if found:
            return found
    return None


def below(accessible, keep, found=None):
    """Every accessible below accessible (itself included) for which keep holds, in order."""
    found = [] if found is None else found
    if keep(accessible):
        found.append(accessible)
    for index in range(accessible.childCount):
        child = accessible.getChildAtIndex(index)
        if child is not None:
            below(child, keep, found)
    return found


def read_tree(app):
    """What WebKit's tree holds of the step shown: the position's text, and the name of every
    list item named as a byte."""
    position = find(app, "position")

    def is_byte(accessible):
        try:
            return (accessible.getRoleName() == "list item"
                    and (accessible.name or "").startswith("byte "))
        except Exception:  # pylint: disable=broad-except
            return False

    # Only below the memory pane: a walk of the whole tree asks WebKit too much at once on a
    # loaded machine, and AT-SPI then takes it for hung.
    memory = find(app, "memory")
    return (text_of(position) if position else None,
            [accessible.name for accessible in below(memory, is_byte)] if memory else [])


def listen(page, trace):
    """The announcements heard after each press of Next, as [(step, [texts])], and problems."""
    # pylint: disable=import-outside-toplevel
    import pyatspi
    import check_page
    from selenium.webdriver.common.by import By

    heard, problems = [], []
    tree = {}  # the step shown last, as read from WebKit's tree
    added = []
    lock = threading.Condition()

    def on_event(event):
        if attributes(event.source).get("id") != "announce":
            return
        child = event.any_data
        with lock:
            added.append(text_of(child) if child is not None else None)
            lock.notify_all()

    # AT-SPI gives up on a call that WebKit does not answer within 0.8 s ("The process appears
    # to be hung"), which a loaded machine can take: ten seconds, the first call fifteen.
    pyatspi.setTimeout(10000, 15000)
    pyatspi.Registry.registerEventListener(on_event, "object:children-changed:add")
    check_page.webkit = True
    profile = tempfile.mkdtemp()
    driver = check_page.start(1280, 900, profile)
    try:
        driver.get(pathlib.Path(page).resolve().as_uri())
        # WebKit builds its tree for assistive technology once one asks for it: the walk asks.
        announce = browser = None
        deadline = time.time() + 5 * WAIT
        while announce is None and time.time() < deadline:
            for app in pyatspi.Registry.getDesktop(0):
                if app is not None and "MiniBrowser" in (app.name or ""):
                    announce, browser = announce or find(app, "announce"), app
            if announce is None:
                time.sleep(0.5)
        if announce is None:
            problems.append("the page's #announce is not in WebKit's AT-SPI tree")
            return heard, problems, tree
        role = announce.getRoleName()
        if role != "status bar":
            problems.append(f"#announce is a {role} to AT-SPI, not a status")

        def press():
            try:
                total = len(expected.page_steps(trace))
                for number in range(1, min(STEPS_HEARD, total - 1) + 1):
                    with lock:
                        added.clear()
                    driver.find_element(By.ID, "next").click()
                    deadline = time.time() + WAIT
                    with lock:
                        while not added and time.time() < deadline:
                            lock.wait(deadline - time.time())
                    time.sleep(0.5)  # a second event would come by then
                    with lock:
                        heard.append((number, list(added)))
                tree["step"] = heard[-1][0] if heard else 0
            finally:
                pyatspi.Registry.stop()

        threading.Thread(target=press, daemon=True).start()
        pyatspi.Registry.start()
        # The tree is read once the events' loop has stopped, from this thread: read from the
        # pressing thread while the loop ran, WebKit's answers were at times taken for a hang.
        for _ in range(3):
            try:
                tree["position"], tree["bytes"] = read_tree(browser)
                break
            except Exception as error:  # pylint: disable=broad-except  (GLib's)
                tree["error"] = str(error)
                time.sleep(WAIT)
    finally:
        driver.quit()
        shutil.rmtree(profile, ignore_errors=True)
    return heard, problems, tree


def expected_bytes(trace, number):
    """The names of the step's bytes, box by box in the page's order (globals, frames, heap)."""
    import check_page  # pylint: disable=import-outside-toplevel
    return [cell["said"] for _, cell in check_page.byte_names(trace, number)]


def check(page, trace):
    # pylint: disable-next=import-outside-toplevel
    from selenium.common.exceptions import WebDriverException
    try:
        heard, failures, tree = listen(page, trace)
    except WebDriverException as error:
        # WebKitGTK's web process crashes now and then on a loaded machine: once more.
        print(f"WebKit failed ({str(error).strip() or 'no words'}); once more")
        heard, failures, tree = listen(page, trace)
    total = len(expected.page_steps(trace))
    if "step" in tree and "position" not in tree:
        failures.append(f"{pathlib.Path(page).name}: WebKit's tree could not be read: "
                        f"{tree['error']}")
    elif "step" in tree:
        label = f"{pathlib.Path(page).name} in WebKit's tree, step {tree['step'] + 1} of {total}"
        wanted = f"Step {tree['step'] + 1} of {total}"
        if tree["position"] != wanted:
            failures.append(f"{label}: the position reads {tree['position']!r}, not {wanted!r}")
        wanted = expected_bytes(trace, tree["step"])
        if tree["bytes"] != wanted:
            first = next((n for n, (a, b) in enumerate(zip(tree["bytes"], wanted)) if a != b),
                         min(len(tree["bytes"]), len(wanted)))
            failures.append(f"{label}: the tree holds {len(tree['bytes'])} bytes as list items, "
                            f"{len(wanted)} expected; the first that differs, number "
                            f"{first + 1}: {tree['bytes'][first:first + 1]} against "
                            f"{wanted[first:first + 1]}")
    for number, texts in heard:
        label = f"{pathlib.Path(page).name} in WebKit, step {number + 1} of {total}"
        wanted = expected.heard(trace, number, number - 1)
        if len(texts) != 1:
            failures.append(f"{label}: WebKit told assistive technology of {len(texts)} new "
                            f"announcements, not one: {texts}")
        elif texts[0] != wanted:
            failures.append(f"{label}: WebKit told assistive technology \"{texts[0]}\", expected "
                            f"\"{wanted}\"")
    if not heard and not failures:
        failures.append("no step was heard")
    return heard, failures


def planted(plant, page, trace_path):
    """The check, run as its test runs it on a copy of the page drawn with the fault planted,
    must fail saying the fault's words."""
    import check_page  # pylint: disable=import-outside-toplevel
    with open(trace_path, encoding="utf-8") as trace_file:
        text = check_page.drawn_from(page, json.load(trace_file))
    for old, new in PLANTS[plant]:
        if text.count(old) != 1:
            raise SystemExit(f"the planted fault {plant} finds {old!r} {text.count(old)} times")
        text = text.replace(old, new)
    folder = tempfile.mkdtemp()
    try:
        drawn = os.path.join(folder, os.path.basename(page))
        pathlib.Path(drawn).write_text(check_page.rehash(text), encoding="utf-8")
        verdict.fails_saying(plant, [sys.executable, os.path.abspath(__file__), "--as-drawn",
                                     drawn, trace_path], PLANT_WORDS[plant])
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def main():
    arguments = sys.argv[1:]
    plant = None
    if len(arguments) == 4 and arguments[0] == "--plant":
        plant, arguments = arguments[1], arguments[2:]
        if plant not in PLANTS:
            raise SystemExit(f"no planted fault {plant}: the faults are {', '.join(PLANTS)}")
    # A planted fault's copy of the page, already drawn (planted() above).
    as_drawn = arguments[:1] == ["--as-drawn"]
    if as_drawn:
        arguments = arguments[1:]
    if len(arguments) != 2:
        raise SystemExit(__doc__)
    page, trace_path = arguments
    try:
        import pyatspi  # noqa: F401  pylint: disable=import-outside-toplevel,unused-import
        import selenium  # noqa: F401  pylint: disable=import-outside-toplevel,unused-import
    except ImportError:
        skip("python3-pyatspi or python3-selenium is not installed (Debian: apt-get install "
             "python3-pyatspi at-spi2-core dbus python3-selenium)")
    import check_page  # pylint: disable=import-outside-toplevel
    if not check_page.browsers.WEBKIT_BROWSER or not check_page.browsers.WEBKIT_DRIVER:
        skip("WebKit's MiniBrowser and WebKitWebDriver are not installed (Debian: apt-get install "
             "webkit2gtk-driver)")
    for tool, package in (("dbus-run-session", "dbus"), ("Xvfb", "xvfb")):
        if not shutil.which(tool):
            skip(f"{tool} is missing (Debian: apt-get install {package})")
    if not os.path.exists(trace_path):
        skip(f"no trace was made: {trace_path}")
    if plant:
        planted(plant, page, trace_path)
        return
    # A D-Bus session and a display of its own, so that the accessibility bus is this run's (its
    # address is a property of the display's root window, which runs side by side on one display
    # would overwrite). Its own runtime folder too: the accessibility bus's socket is kept there,
    # and runs side by side would share one in the home folder.
    if not os.environ.get("PERSON_ANNOUNCEMENTS_BUS"):
        os.environ["PERSON_ANNOUNCEMENTS_BUS"] = "1"
        os.environ["XDG_RUNTIME_DIR"] = tempfile.mkdtemp()
        os.execvp("dbus-run-session", ["dbus-run-session", "--", sys.executable,
                                       os.path.abspath(__file__)] + sys.argv[1:])
    import own_display  # pylint: disable=import-outside-toplevel
    own_display.start()
    with open(trace_path, encoding="utf-8") as trace_file:
        trace = json.load(trace_file)
    text = pathlib.Path(page).read_text(encoding="utf-8") if as_drawn else \
        check_page.drawn_from(page, trace)
    folder = tempfile.mkdtemp()
    try:
        drawn = os.path.join(folder, os.path.basename(page))
        pathlib.Path(drawn).write_text(text, encoding="utf-8")
        heard, failures = check(drawn, trace)
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    if failures:
        raise SystemExit("\n".join(failures))
    print(f"WebKit told assistive technology each of {len(heard)} steps of {page} once, as the "
          "trace says")


if __name__ == "__main__":
    main()
