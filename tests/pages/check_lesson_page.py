"""Reads docs/lesson.html, the README as a page, as a student opens it: in Chromium (or WebKit)
on a phone held upright (375x667) and sideways (667x375) and on a desktop (1280x800), the page
no wider than the window; every answer folded when the page opens; every code block that
scrolls reachable from the keyboard; and every link to a file of the project (from docs/) to a
file that is there.

  check_lesson_page.py [--webkit] PAGE [FOLDER]   FOLDER: where the page's links start
                                                  (default: the page's own)
  check_lesson_page.py [--webkit] --plant NAME PAGE   a copy of PAGE with the fault NAME of
                                                      PLANTS must fail, saying its words
  check_lesson_page.py --list                         the names of PLANTS
"""

import pathlib
import sys
import tempfile
import urllib.parse

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parents[1] / "tools"))
sys.path.insert(0, str(HERE.parent))
import browsers  # noqa: E402
from planted_page import rehash  # noqa: E402
import verdict  # noqa: E402
from skip_rule import skip  # noqa: E402

SIZES = [(375, 667), (667, 375), (1280, 800)]

READ = """
const pres = [...document.querySelectorAll('pre')];
return {width: innerWidth, scrollWidth: document.documentElement.scrollWidth,
        open: [...document.querySelectorAll('details')].filter((d) => d.open).length,
        details: document.querySelectorAll('details').length,
        unreachable: pres.filter((p) => p.scrollWidth > p.clientWidth + 1 &&
                                        p.tabIndex < 0).length,
        links: [...document.querySelectorAll('a[href]')].map((a) => a.getAttribute('href'))};
"""


def links_to_missing_files(folder, links):
    missing = []
    for link in links:
        target = urllib.parse.urlsplit(link)
        if target.scheme or target.netloc or not target.path:
            continue  # another site, or a place on this page
        if not (folder / urllib.parse.unquote(target.path)).exists():
            missing.append(link)
    return missing


def check(page, folder, webkit):
    failures = []
    with tempfile.TemporaryDirectory() as profile:
        driver = browsers.start(1280, 800, profile, webkit)
        try:
            for width, height in SIZES:
                browsers.resize(driver, width, height, webkit)
                driver.get(page.as_uri())
                seen = driver.execute_script(READ)
                where = f"{page.name} at {width}x{height}"
                if seen["scrollWidth"] > seen["width"] + 1:
                    failures.append(f"{where}: the page is {seen['scrollWidth']} px wide, wider "
                                    f"than the window's {seen['width']}")
                if seen["unreachable"]:
                    failures.append(f"{where}: {seen['unreachable']} code blocks scroll but the "
                                    "keyboard cannot reach them (no tabindex)")
                if seen["open"] or not seen["details"]:
                    failures.append(f"{where}: {seen['open']} of {seen['details']} answers are "
                                    "open when the page opens, not folded")
        finally:
            driver.quit()
    for link in links_to_missing_files(folder, seen["links"]):
        failures.append(f"{page.name}: the link {link} leads to no file")
    return failures


# Faults planted in a copy of the page, each of which check() must report in its own words.
PLANTS = {
    "code_pushes_the_page_wide": ("pre { background: #f6f6f6;",
                                  "pre { overflow-x: visible !important; background: #f6f6f6;",
                                  "wider than the window"),
    "answers_open": ("<details>", "<details open>", "answers are open when the page opens"),
    "link_from_the_root": ('href="../BUILDING.md', 'href="BUILDING.md', "leads to no file"),
}


def main(arguments):
    if arguments == ["--list"]:
        print("\n".join(PLANTS))
        return
    webkit, arguments = browsers.chosen(arguments, skip)
    if arguments[:1] == ["--plant"]:
        name, page = arguments[1], pathlib.Path(arguments[2]).resolve()
        old, new, words = PLANTS[name]
        text = page.read_text(encoding="utf-8")
        if old not in text:
            raise SystemExit(f"the fault {name} finds nothing to change in {page}")
        with tempfile.TemporaryDirectory() as folder:
            copy = pathlib.Path(folder) / page.name
            copy.write_text(rehash(text.replace(old, new, 1)), encoding="utf-8")
            # Its links are read from the page's own folder, where they lead.
            command = [sys.executable, __file__] + (["--webkit"] if webkit else []) + [
                str(copy), str(page.parent)]
            verdict.fails_saying(name, command, words)
        return
    if len(arguments) not in (1, 2):
        raise SystemExit(__doc__)
    page = pathlib.Path(arguments[0]).resolve()
    folder = pathlib.Path(arguments[1]).resolve() if len(arguments) == 2 else page.parent
    failures = check(page, folder, webkit)
    if failures:
        raise SystemExit("\n".join(failures))
    print(f"{page.name} reads at {len(SIZES)} sizes in {'WebKit' if webkit else 'Chromium'}")


if __name__ == "__main__":
    main(sys.argv[1:])
