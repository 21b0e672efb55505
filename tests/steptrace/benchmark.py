"""steptrace's benchmark: what tracing costs against gdb's own stepping, how big the page is,
and how long a step takes to draw. A report, not a test: it judges nothing.

  python3 tests/steptrace/benchmark.py [--runs N] [--no-browser]

On programs/bench_loop.c (about 850 steps), built once with cc -g -O0:
- tracing: python3 tools/steptrace on the executable, page and JSON written, against gdb
  -batch running `step` as many times from main (step_loop below), each the median wall time
  of N runs, taken in turn; and their ratio;
- the page's size in bytes, and per 1,000 steps;
- drawing: in headless Chromium (Selenium), the time each press of Next takes, the script's
  work and the layout it forces, as median and largest over every step.
"""

import argparse
import json
import os
import pathlib
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = pathlib.Path(__file__).resolve().parents[2]
PROGRAM = pathlib.Path(__file__).resolve().parent / "programs" / "bench_loop.c"
STEP_LOOP = """
import os
import gdb
gdb.execute("set pagination off")
gdb.execute("break main", to_string=True)
gdb.execute("run > /dev/null", to_string=True)
for _ in range(int(os.environ["BENCH_STEPS"])):
    if gdb.selected_inferior().pid == 0:
        break
    gdb.execute("step", to_string=True)
"""


def wall(command, environment=None):
    start = time.monotonic()
    subprocess.run(command, check=True, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, env=dict(os.environ, **(environment or {})))
    return time.monotonic() - start


def drawing_times(page):
    from selenium import webdriver  # pylint: disable=import-outside-toplevel

    options = webdriver.ChromeOptions()
    for argument in ("--headless=new", "--no-sandbox", "--disable-gpu"):
        options.add_argument(argument)
    driver = webdriver.Chrome(options=options)
    try:
        driver.set_window_size(1280, 800)
        driver.get(page.as_uri())
        return driver.execute_script("""
            const times = [];
            const next = document.getElementById("next");
            const total = Number(document.getElementById("slider").max);
            for (let step = 1; step < total; step += 1) {
              const start = performance.now();
              next.click();
              document.body.getBoundingClientRect();
              times.push(performance.now() - start);
            }
            return times;""")
    finally:
        driver.quit()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--no-browser", action="store_true")
    args = parser.parse_args()
    with tempfile.TemporaryDirectory(prefix="steptrace-bench-") as work:
        work = pathlib.Path(work)
        executable = work / "bench_loop"
        subprocess.run(["cc", "-g", "-O0", "-o", str(executable), str(PROGRAM)], check=True)
        (work / "step_loop.py").write_text(STEP_LOOP, encoding="utf-8")
        page, trace_file = work / "bench_loop.html", work / "bench_loop.json"
        tracing = [sys.executable, str(ROOT / "tools/steptrace"), str(executable), "-o",
                   str(page), "--json", str(trace_file), "--max-steps", "100000"]
        wall(tracing)
        steps = len(json.loads(trace_file.read_text(encoding="utf-8"))["steps"])
        stepping = ["gdb", "-nx", "-batch", "-x", str(work / "step_loop.py"), str(executable)]
        traced, stepped = [], []
        for _ in range(args.runs):
            traced.append(wall(tracing))
            stepped.append(wall(stepping, {"BENCH_STEPS": str(steps)}))
        size = page.stat().st_size
        print(f"program: {PROGRAM.name}, {steps} steps; {args.runs} runs each, median wall time")
        print(f"steptrace:        {statistics.median(traced):.2f} s")
        print(f"gdb's own steps:  {statistics.median(stepped):.2f} s")
        print(f"ratio:            {statistics.median(traced) / statistics.median(stepped):.2f}"
              " (goal: at most 2)")
        print(f"page:             {size} bytes, {size * 1000 // steps} bytes per 1,000 steps "
              "(goal: under 1,000,000)")
        if not args.no_browser:
            times = drawing_times(page)
            print(f"drawing a step:   median {statistics.median(times):.1f} ms, largest "
                  f"{max(times):.1f} ms, in headless Chromium at 1280x800 (goal: under 16 ms)")


if __name__ == "__main__":
    main()
