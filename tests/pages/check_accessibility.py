"""Runs axe-core's WCAG 2.2 A and AA rules on the step-through pages in headless Chromium: at
the first, a middle and the last step of each page (moved to with the page's own Next button),
at 1280 x 900 and at a phone's 320 px width. Each violation is listed with the page, the step
and the width: axe's rule id, its impact, its help text and the first few elements it names.

axe-core is the one npm installs from tests/pages/package-lock.json (npm ci --prefix
tests/pages). Before it is put in a page, axe.min.js is checked against that lock: the tarball
with the lock's sha512 integrity is read from npm's cache, where npm ci leaves it, its hash is
computed here, and the axe.min.js inside it must be the installed one byte for byte. A changed
copy is refused. axe is put in the page through WebDriver, whose scripts the page's
Content-Security-Policy does not cover (a <script> element would be refused).

  check_accessibility.py --axe AXE_MIN_JS [--optional PAGE]... [--plant FAULT] PAGE...

--optional PAGE: checked too where it exists (a page still to be written), else said so.
--plant FAULT: instead of the check, makes sure it can fail: with the fault planted, the check
must report what the fault breaks, and without it, it must not (the control). The faults:
  unnamed_button  a copy of the first PAGE whose Back button has no text: "button-name"
  tampered_axe    a copy of axe.min.js with a line added: it must be refused
  overlay_over_frames  a copy of the first PAGE whose arrows' SVG spans the frames, over their
                  text: axe must leave them to review as "bgOverlap", which the check refuses

What axe leaves to review ("needs review", its incomplete results) is listed with its reasons;
those in LEFT_TO_REVIEW the page cannot remove, and any other reason fails the check.

Needs Debian's chromium, chromium-driver and python3-selenium, and axe-core installed by npm.
Where one is missing, it says "SKIPPED: ..." (the test is then skipped), unless
PERSON_REQUIRE_ALL_TESTS is set.
"""

import argparse
import base64
import hashlib
import io
import json
import os
import pathlib
import re
import shutil
import sys
import tarfile
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from skip_rule import skip  # noqa: E402
import verdict  # noqa: E402  (a planted fault judged by the check's own exit)

INSTALL_AXE = "npm ci --prefix tests/pages"
# axe's tags for the success criteria of WCAG 2.0, 2.1 and 2.2, levels A and AA.
TAGS = ["wcag2a", "wcag2aa", "wcag21a", "wcag21aa", "wcag22aa"]
SIZES = [(1280, 900), (320, 800)]
TARGETS_SHOWN = 3  # elements named for each violation


class Refused(Exception):
    """axe.min.js is not the file that the lock pins."""


def sha512_of(data):
    return "sha512-" + base64.b64encode(hashlib.sha512(data).digest()).decode("ascii")


def npm_caches():
    """Where npm keeps its cache, in the order npm looks: the configured one, then the home
    folder's (Windows: %LocalAppData%\\npm-cache)."""
    found = []
    if os.environ.get("npm_config_cache"):
        found.append(pathlib.Path(os.environ["npm_config_cache"]))
    found.append(pathlib.Path.home() / ".npm")
    if os.environ.get("LOCALAPPDATA"):
        found.append(pathlib.Path(os.environ["LOCALAPPDATA"]) / "npm-cache")
    return found


def verified_axe(axe_file, package_dir, lock_file):
    """axe.min.js's text, once it is known to be the file in the tarball that the lock pins:
    raises Refused otherwise."""
    lock = json.loads(lock_file.read_text(encoding="utf-8"))
    pinned = lock.get("packages", {}).get("node_modules/axe-core")
    if not pinned or not str(pinned.get("integrity", "")).startswith("sha512-"):
        raise Refused(f"{lock_file} pins no axe-core with a sha512 integrity")
    version, integrity = pinned["version"], pinned["integrity"]
    installed = json.loads((package_dir / "package.json").read_text(encoding="utf-8"))
    if installed.get("version") != version:
        raise Refused(f"{package_dir} holds axe-core {installed.get('version')}, {lock_file.name} "
                      f"pins {version}: run {INSTALL_AXE}")
    digest = base64.b64decode(integrity[len("sha512-"):]).hex()
    # npm's cache keeps each tarball under the hex of its sha512 (content-v2/sha512/ab/cd/...).
    tarballs = [cache / "_cacache" / "content-v2" / "sha512" / digest[:2] / digest[2:4]
                / digest[4:] for cache in npm_caches()]
    tarball = next((path for path in tarballs if path.is_file()), None)
    if tarball is None:
        raise Refused(f"axe-core {version}'s tarball ({integrity}) is not in npm's cache (looked "
                      f"in {', '.join(str(path.parents[4]) for path in tarballs)}), so "
                      f"{axe_file} cannot be checked against {lock_file.name}: run "
                      f"{INSTALL_AXE}, which keeps it there")
    packed = tarball.read_bytes()
    if sha512_of(packed) != integrity:
        raise Refused(f"the tarball in npm's cache, {tarball}, has the hash {sha512_of(packed)}, "
                      f"not {lock_file.name}'s {integrity}")
    with tarfile.open(fileobj=io.BytesIO(packed), mode="r:gz") as archive:
        member = archive.extractfile("package/axe.min.js")
        expected = member.read()
    text = axe_file.read_bytes()
    if text != expected:
        raise Refused(f"{axe_file} (hash {sha512_of(text)}) is not the axe.min.js of axe-core "
                      f"{version}'s tarball (hash {sha512_of(expected)}), whose integrity "
                      f"{lock_file.name} pins: a changed copy is refused; reinstall with "
                      f"{INSTALL_AXE}")
    return version, text.decode("utf-8")


# The page's own stepper: where it stands ("Step N of M") and its Next button.
POSITION = """
const shown = document.getElementById('position');
const text = shown ? shown.textContent : '';
const found = /Step (\\d+) of (\\d+)/.exec(text);
return found ? [+found[1], +found[2]] : null;
"""
NEXT = """
return document.getElementById('next') ||
  [...document.querySelectorAll('button')].find(b => /^\\s*Next\\b/.test(b.textContent)) || null;
"""
RUN_AXE = """
const done = arguments[arguments.length - 1];
// Why axe could not decide: the messageKey its checks leave (color-contrast's "bgOverlap"), else
// the check's own message.
const reasons = (node) => [...node.any, ...node.all, ...node.none].map(check =>
  (check.data && check.data.messageKey) || `${check.id}: ${check.message}`);
axe.run(document, {runOnly: {type: 'tag', values: arguments[0]},
                   resultTypes: ['violations', 'incomplete']})
  .then(results => done({violations: results.violations.map(v => ({
      id: v.id, impact: v.impact, help: v.help,
      targets: v.nodes.map(n => n.target.map(String).join(' >>> '))})),
    incomplete: results.incomplete.flatMap(v => v.nodes.map(n => ({
      id: v.id, target: n.target.map(String).join(' >>> '), reasons: reasons(n)})))}))
  .catch(error => done({error: String(error && error.stack || error)}));
"""
# What axe leaves to a person ("needs review"), by the reason it gives. These the page cannot
# remove, and check_page.py measures the contrast of those texts itself from computed colours:
LEFT_TO_REVIEW = {
    # a text of one or two characters: a line number, a byte's hex digits
    "shortTextContent": r"",
    # a source line that the source pane's scrolled edge cuts (only those)
    "elmPartiallyObscured": r'^li\[data-line="\d+"\] > ',
    # a text outside the window
    "outsideViewport": r"",
}
# Any other reason fails: the page put it there (an element drawn over the text, "bgOverlap", as
# the arrows' SVG did when it spanned the frames; a background image or gradient; a text cut by
# an element over it), or it is one not seen before, to be looked at and named here.


def start_browser():
    # Imported here: the check of axe.min.js alone (tampered_axe) needs no browser.
    # pylint: disable=import-outside-toplevel
    try:
        from selenium import webdriver
        from selenium.webdriver.chrome.service import Service
    except ImportError:
        skip("python3-selenium is not installed (Debian: apt-get install python3-selenium)")
    browser = shutil.which("chromium") or shutil.which("chromium-browser")
    driver_path = shutil.which("chromedriver")
    if not browser or not driver_path:
        skip("chromium and chromium-driver are not installed (Debian: apt-get install chromium "
             "chromium-driver)")
    profile = tempfile.mkdtemp()
    options = webdriver.ChromeOptions()
    options.binary_location = browser
    for flag in ("--headless=new", "--disable-gpu", "--disable-dev-shm-usage", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update",
                 "--disable-sync", "--disable-quic", f"--user-data-dir={profile}",
                 "--window-size=1280,900"):
        options.add_argument(flag)
    # Chromium's sandbox does not start as root (a CI container); users run it with one.
    if hasattr(os, "geteuid") and os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    driver = webdriver.Chrome(service=Service(driver_path), options=options)
    driver.set_script_timeout(60)
    return driver, profile


def check_page(driver, axe_text, version, page, label=None):
    """Every violation of the page at each size and chosen step, and what axe left to review, as
    lines, and what was run."""
    label = label or page.name
    url = page.resolve().as_uri()
    found, review, problems, runs = [], [], [], 0
    for width, height in SIZES:
        # A window is never narrower than the browser allows (500 px): a phone's is emulated.
        driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                               {"width": width, "height": height, "deviceScaleFactor": 1,
                                "mobile": width < 600})
        driver.get(url)
        shown_width = driver.execute_script("return window.innerWidth")
        if shown_width != width:
            problems.append(f"{label} at {width} px: the page is {shown_width} px wide")
        driver.execute_script(axe_text)
        loaded = driver.execute_script("return typeof axe === 'object' ? axe.version : null")
        if loaded != version:
            problems.append(f"{label}: axe-core {version} did not load in the page (axe.version "
                            f"is {loaded})")
            return found, review, problems, runs
        position = driver.execute_script(POSITION)
        if position is None:
            stops = [None]  # no stepper: the page as it is
        else:
            total = position[1]
            stops = sorted({1, (total + 1) // 2, total})
        for stop in stops:
            where = f"{label}, {'the page' if stop is None else f'step {stop} of {total}'}, " \
                    f"{width} px"
            if stop is not None and not walk_to(driver, stop, total, where, problems):
                break
            result = driver.execute_async_script(RUN_AXE, TAGS)
            runs += 1
            if "error" in result:
                problems.append(f"{where}: axe failed: {result['error']}")
                continue
            for item in result["incomplete"]:
                reasons = ", ".join(item["reasons"]) or "(no reason given)"
                kept = all(reason in LEFT_TO_REVIEW
                           and re.search(LEFT_TO_REVIEW[reason], item["target"])
                           for reason in item["reasons"])
                review.append({"where": where, "id": item["id"], "kept": kept and item["reasons"],
                               "line": f"{where}: {item['id']} needs review ({reasons}) -- "
                                       f"{item['target']}"})
            for violation in result["violations"]:
                targets = violation["targets"]
                named = ", ".join(targets[:TARGETS_SHOWN])
                if len(targets) > TARGETS_SHOWN:
                    named += f" and {len(targets) - TARGETS_SHOWN} more"
                found.append({"where": where, "id": violation["id"],
                              "line": f"{where}: {violation['id']} ({violation['impact']}): "
                                      f"{violation['help']} -- {named}"})
    return found, review, problems, runs


def walk_to(driver, stop, total, where, problems):
    """Presses the page's Next button until it shows the step: False where it cannot."""
    while True:
        position = driver.execute_script(POSITION)
        if position == [stop, total]:
            return True
        if position is None or position[0] > stop:
            problems.append(f"{where}: the page shows {position}, not step {stop}")
            return False
        button = driver.execute_script(NEXT)
        if button is None or not button.is_enabled():
            problems.append(f"{where}: no Next button to press at step {position[0]}")
            return False
        button.click()
        if driver.execute_script(POSITION) == position:
            problems.append(f"{where}: pressing Next at step {position[0]} did not move on")
            return False


def unname_back_button(text):
    """The page with its Back button's text (and any name given by an attribute) removed."""
    button = re.search(r'<button\b[^>]*\bid="back"[^>]*>.*?</button>', text, re.S)
    if not button:
        return None
    opening = re.match(r"<button\b[^>]*>", button.group(0)).group(0)
    opening = re.sub(r'\s(aria-label|aria-labelledby|title)="[^"]*"', "", opening)
    return text[:button.start()] + opening + "</button>" + text[button.end():]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n", 1)[0])
    parser.add_argument("--axe", required=True, type=pathlib.Path,
                        help="axe-core's axe.min.js in tests/pages/node_modules")
    parser.add_argument("--optional", action="append", default=[], type=pathlib.Path)
    parser.add_argument("--plant", choices=("unnamed_button", "tampered_axe",
                                            "overlay_over_frames"))
    parser.add_argument("pages", nargs="+", type=pathlib.Path)
    args = parser.parse_args()

    package_dir = args.axe.parent
    lock_file = package_dir.parent.parent / "package-lock.json"
    if not args.axe.is_file():
        skip(f"axe-core is not installed ({args.axe} is missing): run {INSTALL_AXE}")
    if not lock_file.is_file():
        raise SystemExit(f"{lock_file} is missing: axe-core cannot be checked against it")

    if args.plant:
        plant(args.plant, args.axe, package_dir, lock_file, args.pages[0])
        return

    try:
        version, axe_text = verified_axe(args.axe, package_dir, lock_file)
    except Refused as refused:
        raise SystemExit(f"refused: {refused}") from None

    for page in args.pages:
        if not page.is_file():
            raise SystemExit(f"no such page: {page}")
    pages = list(args.pages)
    notes = []
    for page in args.optional:
        if page.is_file():
            pages.append(page)
        else:
            notes.append(f"{page.name} is not there yet: not checked")

    driver, profile = start_browser()
    try:
        found, review, problems, runs = [], [], [], 0
        for page in pages:
            page_found, page_review, page_problems, page_runs = check_page(
                driver, axe_text, version, page)
            found += page_found
            review += page_review
            problems += page_problems
            runs += page_runs
    finally:
        driver.quit()
        shutil.rmtree(profile, ignore_errors=True)
    for note in notes:
        print(note)
    print(f"axe-core left {len(review)} items to review in {runs} runs:")
    for item in review:
        print(f"  {item['line']}")
    removable = [item["line"] for item in review if not item["kept"]]
    problems += [f"{line}: a reason the page can remove (not one of "
                 f"{', '.join(LEFT_TO_REVIEW)})" for line in removable]
    if problems or found:
        lines = problems + [item["line"] for item in found]
        raise SystemExit(f"{len(found)} accessibility violations and {len(removable)} items "
                         f"left to review that the page can remove (axe-core {version}, "
                         f"{', '.join(TAGS)}) in {runs} runs:\n" + "\n".join(lines))
    print(f"axe-core {version} ({', '.join(TAGS)}) found no violation in {runs} runs: "
          f"{', '.join(page.name for page in pages)}, at the first, a middle and the last step, "
          f"at {' and '.join(f'{w} px' for w, _ in SIZES)}")


OVERLAY = ('  svg.setAttribute("width", Math.max(1, parseFloat(getComputedStyle(drawing).'
           'paddingLeft)));',
           '  svg.setAttribute("width", drawing.scrollWidth);')


def plant(name, axe, package_dir, lock_file, page):
    """The check, run as its test runs it on a planted copy, must fail saying the fault's words:
    tampered_axe, a changed copy of axe.min.js beside its package and lock, refused;
    unnamed_button, the Back button without a name, a button-name violation; and
    overlay_over_frames, the arrows' SVG as wide as the frames, over their text, which axe then
    leaves to review for a reason the page can remove (bgOverlap)."""
    # pylint: disable-next=import-outside-toplevel
    from check_page import rehash
    with tempfile.TemporaryDirectory() as copy:
        copy = pathlib.Path(copy)
        planted = copy / page.name
        text = page.read_text(encoding="utf-8")
        if name == "tampered_axe":
            tampered_package = copy / "pages" / "node_modules" / package_dir.name
            shutil.copytree(package_dir, tampered_package)
            shutil.copy(lock_file, copy / "pages" / lock_file.name)
            axe = tampered_package / axe.name
            axe.write_bytes(axe.read_bytes() + b"\nwindow.changed = true;\n")
            words = "refused: "
        elif name == "unnamed_button":
            text = unname_back_button(text)
            if text is None:
                raise SystemExit(f"cannot plant unnamed_button: {page} has no <button "
                                 "id=\"back\">")
            words = ": button-name ("
        else:
            if text.count(OVERLAY[0]) != 1:
                raise SystemExit(f"cannot plant overlay_over_frames: {page} does not size the "
                                 f"arrows' SVG with {OVERLAY[0].strip()!r} once")
            text = rehash(text.replace(*OVERLAY))
            words = "(bgOverlap)"
        planted.write_text(text, encoding="utf-8")
        verdict.fails_saying(name, [sys.executable, os.path.abspath(__file__), "--axe", str(axe),
                                    str(planted)], words)


if __name__ == "__main__":
    main()
