"""Each checker, made unable to fail, lets its planted faults through: in a copy of the project
whose dev tree is built, each row of MUTATIONS changes one checker (its failing exit skipped, or
its comparison made to hold always), runs that checker's planted faults with ctest, and requires
at least one of them to fail; then the checker is put back. A row whose planted faults all pass
with the checker unable to fail names a checker whose faults do not depend on its verdict.

  checkers_can_fail.py ROOT BUILD     ROOT: a copy of the project (it is changed and restored);
                                      BUILD: its dev tree, configured and built

Only Python's standard library; CI runs it (step 17 of .ci/run).
"""

import os
import pathlib
import subprocess
import sys

TRACE_FAULTS = (r"^trace\.planted\.[a-z_]+_"
                r"(boy_never_known|callee_frame_after_return|main_frame_last)$")
# (checker, what it says, what it is made to say, a regular expression of its planted faults'
# tests): each change must fit its checker once.
MUTATIONS = [
    ("tools/lesson/cli.py",
     '    if failures:\n        raise SystemExit("\\n\\n".join(collapsed(failures)))\n',
     '    if False:\n        raise SystemExit("\\n\\n".join(collapsed(failures)))\n',
     r"^lesson\.planted\.(bytes_|picture_|regenerated_)"),
    ("tests/pages/check_page.py", "    if failures:\n        shown = failures[:SHOWN_FAILURES]",
     "    if False:\n        shown = failures[:SHOWN_FAILURES]",
     r"^docs\.planted\.(focus_to_body|no_index|lines_cut)$"),
    ("tests/pages/check_page.py", "def expect(condition, what):\n    if not condition:",
     "def expect(condition, what):\n    if False:",
     r"^docs\.planted\.(focus_to_body|history_grows)$"),
    ("tests/pages/check_trace.py", '    if failures:\n        raise SystemExit(f"{trace_path}',
     '    if False:\n        raise SystemExit(f"{trace_path}', TRACE_FAULTS),
    ("tests/pages/check_trace.py", "def expect(condition, what):\n    if not condition:",
     "def expect(condition, what):\n    if False:", TRACE_FAULTS),
    ("tests/pages/check_facts_against_trace.py",
     '    if failures:\n        raise SystemExit(f"{args',
     '    if False:\n        raise SystemExit(f"{args', r"^trace\.planted\.facts_"),
    ("tests/pages/check_facts_against_trace.py",
     "def expect(condition, what):\n    if not condition:",
     "def expect(condition, what):\n    if False:", r"^trace\.planted\.facts_"),
    ("tests/pages/check_announcements.py", '    if failures:\n        raise SystemExit("\\n".join',
     '    if False:\n        raise SystemExit("\\n".join', r"_announcement_as_text$"),
    ("tests/pages/check_accessibility.py", "    if problems or found:", "    if False:",
     r"^docs\.planted\.accessibility_(unnamed_button|overlay_over_frames)$"),
    ("tests/pages/check_worksheet.py",
     '        sys.exit(f"{page_path}: {len(failures)} problem(s) in print")',
     '        pass', r"^lesson\.planted\.worksheet_(style|command|small|without)"),
    ("tests/lesson/check_commands.py", '        print("\\n".join(failures))\n        sys.exit(1)',
     '        print("\\n".join(failures))', r"^lesson\.planted\.(readme_|building_|hacking_)"),
    ("tests/lesson/check_rendering.py", "    return 1 if failed else 0", "    return 0",
     r"^lesson\.planted\.(marker_at_line_start|text_in_html_block)$"),
    ("tests/lesson/check_exercise_commands.py", '            sys.exit("\\n".join(failures))',
     "            pass", r"^lesson\.planted\.(added_exercise|program_not|target_no)"),
    ("tests/check_fault_coverage.py", '    if wrong:\n        raise SystemExit("\\n".join(wrong))',
     '    if False:\n        raise SystemExit("\\n".join(wrong))',
     r"^checks\.planted\.(unlisted|checker_without)"),
    ("tests/check_skip_rule.py", '    if wrong:\n        raise SystemExit("\\n".join(wrong))',
     '    if False:\n        raise SystemExit("\\n".join(wrong))',
     r"^checks\.planted\.old_python_reading$"),
    ("tests/end_to_end/run_demo.cmake",
     '        message(FATAL_ERROR "${what} differs (${file})',
     '        message(STATUS "${what} differs (${file})',
     r"\.planted\.output_with_a_line_changed$"),
    ("tests/end_to_end/run_demo.cmake", "    if(NOT actual_bytes STREQUAL expected_bytes)",
     "    if(FALSE)", r"\.planted\.output_with_a_line_changed$"),
    ("tests/platform/check_install.cmake",
     '    message(FATAL_ERROR "the install put', '    message(STATUS "the install put',
     r"^install\.planted\.another_program$"),
    ("tools/lesson/pages.py", '    if failures:\n        raise SystemExit("\\n\\n".join(failures))',
     '    if False:\n        raise SystemExit("\\n\\n".join(failures))',
     r"^lesson\.planted\.page_(changed_by_hand|pointer_elsewhere)$"),
]


def main():
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    root, build = pathlib.Path(sys.argv[1]), sys.argv[2]
    wrong = []
    for checker, old, new, tests in MUTATIONS:
        path = root / checker
        text = path.read_text(encoding="utf-8")
        if text.count(old) != 1:
            wrong.append(f"{checker}: {old!r} is there {text.count(old)} times, not once: the "
                         "checker has changed, and so must its row of MUTATIONS")
            continue
        path.write_text(text.replace(old, new), encoding="utf-8")
        try:
            done = subprocess.run(["ctest", "--test-dir", build, "-C", "Debug", "-R", tests,
                                   "--no-tests=error", f"-j{len(os.sched_getaffinity(0))}"],
                                  capture_output=True, text=True, check=False)
        finally:
            path.write_text(text, encoding="utf-8")
        said = done.stdout + done.stderr
        if done.returncode == 0 or "tests failed" not in said:
            wrong.append(f"{checker} made unable to fail ({new.strip()!r}), and its planted "
                         f"faults /{tests}/ still pass:\n{said[-1500:]}")
        else:
            summary = next(line for line in said.splitlines() if "tests failed" in line)
            print(f"{checker} made unable to fail ({new.strip().splitlines()[0]!r}): {summary}")
    if wrong:
        raise SystemExit("\n".join(wrong))
    print(f"each of {len(MUTATIONS)} ways to make a checker unable to fail fails its planted "
          "faults")


if __name__ == "__main__":
    main()
