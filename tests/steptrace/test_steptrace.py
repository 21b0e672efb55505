"""steptrace on a table of small programs (programs/), each run as a student runs it:
python3 tools/steptrace PROGRAM --json TRACE.json -o PAGE.html. Every trace must validate
against tools/steptrace/trace.schema.json; what it says is checked against a second source:
facts written down here by hand, the program's own output when it runs without the tool, and
gdb's own reading of the same memory at the same line (gdb_reads). Needs gdb, cc, c++ and
clang++, pytest and jsonschema (python3-jsonschema)."""

import json
import os
import pathlib
import re
import shutil
import subprocess
import sys

import jsonschema
import pytest

ROOT = pathlib.Path(__file__).resolve().parents[2]
PROGRAMS = pathlib.Path(__file__).resolve().parent / "programs"
SCHEMA = json.loads((ROOT / "tools/steptrace/trace.schema.json").read_text(encoding="utf-8"))
EXERCISE_4 = ROOT / "examples/exercises/returns_address_of_copy.cpp"


def steptrace(tmp_path, *arguments, environment=None):
    """Runs the tool from tmp_path, as a student runs it from the program's folder."""
    return subprocess.run([sys.executable, str(ROOT / "tools/steptrace"), *arguments],
                          cwd=tmp_path, capture_output=True, text=True, stdin=subprocess.DEVNULL,
                          env=dict(os.environ, **(environment or {})), timeout=600, check=False)


def traced(tmp_path, program, *options, environment=None):
    """The trace of a program of programs/ (copied beside the run), validated against the
    schema, with the page it wrote."""
    source = tmp_path / program
    shutil.copy(PROGRAMS / program, source)
    done = steptrace(tmp_path, program, "--json", "trace.json", "-o", "page.html", *options,
                     environment=environment)
    assert done.returncode == 0, f"steptrace {program} failed:\n{done.stderr}"
    trace = json.loads((tmp_path / "trace.json").read_text(encoding="utf-8"))
    jsonschema.validate(trace, SCHEMA, cls=jsonschema.Draft202012Validator)
    page = (tmp_path / "page.html").read_text(encoding="utf-8")
    assert page.startswith("<!DOCTYPE html>") and page.rstrip().endswith("</html>")
    return trace, page, done


def own_run(tmp_path, program, stdin=b""):
    """The program built and run without the tool: its output and exit status."""
    compiler = "c++" if program.endswith(".cpp") else "cc"
    executable = tmp_path / "own_run"
    subprocess.run([compiler, "-g", "-O0", "-o", str(executable), str(PROGRAMS / program)],
                   check=True, capture_output=True)
    done = subprocess.run([str(executable)], input=stdin, capture_output=True, check=False,
                          timeout=60)
    return done.stdout.decode(), done.returncode


def gdb_reads(executable, line_spec, expressions):
    """gdb's own reading of memory: at the first stop at line_spec, x/Nxb of each expression
    (SIZE, EXPRESSION), as lists of two-digit hex strings."""
    commands = ["-ex", f"break {line_spec}", "-ex", "run > /dev/null"]
    for size, expression in expressions:
        commands += ["-ex", f"echo @@{expression}\\n", "-ex", f"x/{size}xb {expression}"]
    done = subprocess.run(["gdb", "-nx", "-batch", *commands, str(executable)],
                          capture_output=True, text=True, stdin=subprocess.DEVNULL, check=False,
                          timeout=120)
    read = {}
    current = None
    for text in done.stdout.splitlines():
        if text.startswith("@@"):
            current = text[2:]
            read[current] = []
        elif current is not None and re.match(r"^0x[0-9a-f]+", text):
            read[current] += [byte[2:] for byte
                              in re.findall(r"0x[0-9a-f]{2}\b", text.split(":", 1)[1])]
    return read


def variable(step, name, frame=-1):
    return next(v for v in step["frames"][frame]["variables"] if v["name"] == name)


def global_named(step, name):
    return next(v for v in step["globals"] if v["name"] == name)


def line_of(program, text):
    """The number of the line of programs/PROGRAM that holds text: the tests name lines by
    their code, so that a program may be reformatted."""
    lines = (PROGRAMS / program).read_text(encoding="utf-8").splitlines()
    return next(number for number, line in enumerate(lines, 1) if text in line)


def steps_at(trace, program, text):
    """The steps stopped before the line of program that holds text."""
    line = line_of(program, text)
    return [step for step in trace["steps"] if step["line"] == line]


def little_endian(value, size=4):
    return [f"{byte:02x}" for byte in value.to_bytes(size, "little", signed=True)]


# -- The table of programs -------------------------------------------------------------------


def test_swap_through_addresses(tmp_path):
    trace, page, _ = traced(tmp_path, "swap.c")
    # A static function is stepped into; its parameters point at main's variables.
    inside = steps_at(trace, "swap.c", "*a = *b;")[0]
    assert [f["function"] for f in inside["frames"]] == ["main", "swap"]
    x, y = variable(inside, "x", 0), variable(inside, "y", 0)
    a, b = variable(inside, "a"), variable(inside, "b")
    assert (a["pointer"], b["pointer"]) == (x["address"], y["address"])
    assert a["points_at"] == {"kind": "variable", "frame": 0, "variable": "x", "offset": 0}
    assert len(a["bytes"]) == 8 and a["bytes"] == little_endian(int(a["pointer"], 16), 8)
    # After the swap, main's own variables hold each other's values, byte for byte.
    after = steps_at(trace, "swap.c", "printf")[0]
    assert variable(after, "x")["bytes"] == little_endian(2)
    assert variable(after, "y")["bytes"] == little_endian(1)
    assert "returned" not in after  # swap returns no value
    output, status = own_run(tmp_path, "swap.c")
    assert (trace["output"], trace["end"]["kind"], trace["end"]["status"]) == (output, "exit",
                                                                              status)
    assert f"Line {line_of('swap.c', '*b = kept;')} ran: *b = kept;" in page


def test_swap_bytes_match_gdbs_own_reading(tmp_path):
    trace, _, _ = traced(tmp_path, "swap.c")
    executable = tmp_path / "swap"
    subprocess.run(["cc", "-g", "-O0", "-o", str(executable), str(tmp_path / "swap.c")],
                   check=True)
    # Addresses differ from run to run (the environment moves the stack): what lies there
    # does not.
    end = line_of("swap.c", "*b = kept;") + 1
    read = gdb_reads(executable, f"swap.c:{end}", [(4, "a"), (4, "b"), (4, "&kept")])
    at_end = [step for step in trace["steps"] if step["line"] == end][0]
    assert read["a"] == variable(at_end, "x", 0)["bytes"]
    assert read["b"] == variable(at_end, "y", 0)["bytes"]
    assert read["&kept"] == variable(at_end, "kept")["bytes"]


def written_offsets(step, box):
    """The offsets of a box's bytes in the step's runs written."""
    start = int(box["address"], 16)
    return sorted({address - start for run in step.get("written", [])
                   for address in range(int(run["address"], 16),
                                        int(run["address"], 16) + run["size"])
                   if start <= address < start + len(box["bytes"])})


def test_bytes_written_with_the_value_they_held(tmp_path):
    trace, page, _ = traced(tmp_path, "rewrites.c")
    # What C says each line writes, whether the bytes change or not: "Jane" and its terminator
    # (5 bytes, of which J and the terminator were there), the 4 bytes of an int, then the
    # bytes memset is told to clear.
    after_copy = steps_at(trace, "rewrites.c", "    same = 7;")[0]
    name = variable(after_copy, "name")
    assert written_offsets(after_copy, name) == [0, 1, 2, 3, 4]
    assert name["bytes"][:5] == ["4a", "61", "6e", "65", "00"]
    after_same = steps_at(trace, "rewrites.c", "memset(name, 0, 4);")[0]
    assert written_offsets(after_same, variable(after_same, "same")) == [0, 1, 2, 3]
    after_clear = steps_at(trace, "rewrites.c", "memset(name, 0, sizeof name);")[0]
    assert written_offsets(after_clear, variable(after_clear, "name")) == [0, 1, 2, 3]
    at_return = steps_at(trace, "rewrites.c", "return same - 7;")[0]
    assert written_offsets(at_return, variable(at_return, "name")) == list(range(10))
    copy_line = line_of("rewrites.c", 'strcpy(name, "Jane");')
    assert (f"Changed by line {copy_line}: name is now &quot;Jane&quot; (bytes 0 to 4 written; "
            "bytes 0 and 4 already held those values).") in page
    assert (f"Changed by line {copy_line + 1}: same was written with the bytes it held, 7 "
            "(bytes 0 to 3).") in page


@pytest.mark.parametrize("asm, registers, expected", [
    # (the instruction as gdb shows it, registers, (address, bytes) it writes or None)
    ("movl   $0x14,-0x20(%rbp)", {"rbp": 0x1000}, (0xfe0, 4)),
    ("movq   $0x6e686f4a,-0x1c(%rbp)", {"rbp": 0x1000}, (0xfe4, 8)),
    ("movw   $0x0,-0x14(%rbp)", {"rbp": 0x1000}, (0xfec, 2)),
    ("mov    %rsi,(%rax)", {"rax": 0x2004}, (0x2004, 8)),
    ("mov    %ax,-0xe(%rbp)", {"rbp": 0x1000}, (0xff2, 2)),
    ("movb   $0x41,(%rax,%rdx,1)", {"rax": 0x2000, "rdx": 3}, (0x2003, 1)),
    ("mov    %ecx,0x8(%rax,%rdx,4)", {"rax": 0x2000, "rdx": 2}, (0x2010, 4)),
    ("mov    %eax,0x2e53(%rip)        # 0x4028 <counter>", {}, (0x11d5 + 0x2e53, 4)),
    ("movsd  %xmm0,0x2e4b(%rip)        # 0x4030 <ratio>", {}, (0x11d5 + 0x2e4b, 8)),
    ("movss  %xmm0,-0xc(%rbp)", {"rbp": 0x1000}, (0xff4, 4)),
    ("movups %xmm0,-0x30(%rbp)", {"rbp": 0x1000}, (0xfd0, 16)),
    ("vmovdqu %ymm0,(%rdi)", {"rdi": 0x3000}, (0x3000, 32)),
    ("addq   $0x1,-0x8(%rbp)", {"rbp": 0x1000}, (0xff8, 8)),
    ("sete   -0x1(%rbp)", {"rbp": 0x1000}, (0xfff, 1)),
    ("fstpt  -0x30(%rbp)", {"rbp": 0x1000}, (0xfd0, 10)),
    ("lock xadd %eax,(%rdx)", {"rdx": 0x2000}, (0x2000, 4)),
    ("mov    %eax,0x804a01c", {}, (0x804a01c, 4)),
    ("mov    %edx,-0x10(%ebp)", {"ebp": 0x1000}, (0xff0, 4)),
    # Loads, addresses, compares and no-ops touch memory without writing it.
    ("movsd  0xe43(%rip),%xmm0        # 0x2020", {}, None),
    ("movzwl -0xe(%rbp),%eax", {}, None),
    ("lea    -0x50(%rbp),%rax", {}, None),
    ("cmpl   $0x0,-0x4(%rbp)", {}, None),
    ("cvtss2sd -0xc(%rbp),%xmm0", {}, None),
    ("push   %rbp", {}, None),
    ("nopw   0x0(%rax,%rax,1)", {}, None),
    ("call   0x1030 <printf@plt>", {}, None),
    ("mov    %rax,%fs:0x28", {}, None),
])
def test_what_an_instruction_writes(asm, registers, expected):
    sys.path.insert(0, str(ROOT / "tools/steptrace"))
    import stores  # pylint: disable=import-outside-toplevel

    store = stores.store_of(asm)
    if expected is None:
        assert store is None
        return
    parts, size, _ = store
    assert (stores.address_of(parts, registers.__getitem__, 0x11d5), size) == expected


def test_what_a_string_store_and_a_copying_call_write():
    sys.path.insert(0, str(ROOT / "tools/steptrace"))
    import stores  # pylint: disable=import-outside-toplevel

    assert stores.store_of("rep stos %rax,%es:(%rdi)") == ("string", 8, True)
    assert stores.store_of("stos   %al,%es:(%rdi)") == ("string", 1, False)
    lengths = {0x100: 4, 0x200: 7}.__getitem__
    assert [stores.call_of(asm) for asm in ("call   0x1040 <memset@plt>",
                                            "call   0x1050 <strcpy@plt>",
                                            "call   0x1060 <puts@plt>")] == [
        "memset", "strcpy", None]
    assert stores.copied("strcpy", 0x100, 0x200, 0, lengths) == (0x100, 8)
    assert stores.copied("strcat", 0x100, 0x200, 0, lengths) == (0x104, 8)
    assert stores.copied("memcpy", 0x100, 0x200, 3, lengths) == (0x100, 3)


def test_a_list_on_the_heap(tmp_path):
    trace, page, _ = traced(tmp_path, "heap_list.c")
    at_printf = steps_at(trace, "heap_list.c", "printf")[0]
    first = variable(at_printf, "first")
    blocks = at_printf["heap"]
    assert [(b["size"], b["by"], b["freed"]) for b in blocks] == [(16, "malloc", False)] * 2
    assert first["points_at"] == {"kind": "heap", "block": 1, "offset": 0}
    newer = blocks[1]["as"]["fields"]
    assert [(f["name"], f.get("value")) for f in newer] == [("value", "2"), ("next", None)]
    assert newer[1]["points_at"] == {"kind": "heap", "block": 0, "offset": 0}
    assert blocks[0]["as"]["fields"][1]["points_at"] == {"kind": "null"}
    # A write to the heap is told as one; a free marks the block freed.
    assert (f"Changed by line {line_of('heap_list.c', 'made->value = i;')}: heap block 1 is now "
            "{value=1") in page
    last = trace["steps"][-1]
    assert [b["freed"] for b in last["heap"]] == [True, True]
    assert variable(last, "first")["points_at"]["kind"] == "freed"
    executable = tmp_path / "list"
    subprocess.run(["cc", "-g", "-O0", "-o", str(executable), str(tmp_path / "heap_list.c")],
                   check=True)
    read = gdb_reads(executable, f"heap_list.c:{line_of('heap_list.c', 'printf')}",
                     [(16, "first"), (16, "first->next")])
    assert read["first"] == blocks[1]["bytes"] and read["first->next"] == blocks[0]["bytes"]


def test_a_block_grown_by_realloc(tmp_path):
    trace, _, _ = traced(tmp_path, "grows.c")
    step = steps_at(trace, "grows.c", "numbers[999] = 7;")[0]
    first, grown = step["heap"]
    assert (first["by"], first["size"], first["freed"]) == ("calloc", 8, True)
    assert (grown["by"], grown["size"], grown["freed"]) == ("realloc", 4000, False)
    assert variable(step, "numbers")["points_at"] == {"kind": "heap", "block": 1, "offset": 0}
    # What realloc moved is the program's: numbers[1] is 5, and not "as the allocator left it".
    assert grown["bytes"][4:8] == little_endian(5)
    assert not set(range(8)) & set(grown["unchanged"]) and len(grown["bytes"]) == 256
    assert [b["freed"] for b in trace["steps"][-1]["heap"]] == [True, True]


def test_recursion(tmp_path):
    trace, _, _ = traced(tmp_path, "recursion.c")
    depths = [len(step["frames"]) for step in trace["steps"]]
    assert max(depths) == 4
    deepest = trace["steps"][depths.index(4)]
    assert [variable(deepest, "n", f)["value"] for f in (1, 2, 3)] == ["3", "2", "1"]
    assert [s["returned"]["value"] for s in trace["steps"] if "returned" in s] == ["1", "2", "6"]
    assert trace["output"] == "6\n"


def test_only_the_functions_named(tmp_path):
    trace, _, _ = traced(tmp_path, "recursion.c", "--functions", "main")
    assert {f["function"] for step in trace["steps"] for f in step["frames"]} == {"main"}
    assert trace["output"] == "6\n"


def test_a_crash_is_the_last_step(tmp_path):
    trace, page, done = traced(tmp_path, "null_crash.c")
    line = line_of("null_crash.c", "*nowhere = 5;")
    last = trace["steps"][-1]
    assert (last["event"], last["line"]) == ("signal", line)
    end = trace["end"]
    assert (end["kind"], end["signal"], end["status"], end["line"]) == ("signal", "SIGSEGV",
                                                                         139, line)
    assert "read or wrote through a null pointer" in end["message"]
    assert trace["output"] == "before\n"
    assert f"Line {line} was running when the program crashed" in page
    assert end["message"] in done.stdout


@pytest.mark.parametrize("given, output, kind, status", [
    (None, "no number\n", "no-input", 1),
    ("21\n", "twice 21 is 42\n", "exit", 0),
])
def test_standard_input(tmp_path, given, output, kind, status):
    options = []
    if given is not None:
        (tmp_path / "input.txt").write_text(given, encoding="utf-8")
        options = ["--stdin", "input.txt"]
    trace, _, _ = traced(tmp_path, "reads_input.c", *options)
    assert (trace["output"], trace["end"]["kind"], trace["end"]["status"]) == (output, kind,
                                                                              status)
    assert (own_run(tmp_path, "reads_input.c", (given or "").encode())) == (output, status)
    if given is None:
        assert "steptrace --stdin FILE" in trace["end"]["message"]


def test_the_step_limit_keeps_the_steps_so_far(tmp_path):
    trace, page, _ = traced(tmp_path, "endless.c", "--max-steps", "50")
    assert len(trace["steps"]) == 50
    assert trace["end"]["kind"] == "step-limit" and trace["end"]["limit"] == 50
    assert "--max-steps N" in trace["end"]["message"] and "--max-steps N" in page
    counts = [variable(step, "count")["value"]
              for step in steps_at(trace, "endless.c", "count++;")]
    assert counts == [str(n) for n in range(len(counts))]


def test_a_cxx_reference(tmp_path):
    trace, _, _ = traced(tmp_path, "reference.cpp")
    inside = steps_at(trace, "reference.cpp", "counted = counted + 1;")[0]
    inside = trace["steps"][trace["steps"].index(inside) + 1]
    counted, total = variable(inside, "counted"), variable(inside, "total", 0)
    assert counted["refers_to"] == total["address"]
    assert counted["points_at"] == {"kind": "variable", "frame": 0, "variable": "total",
                                    "offset": 0}
    assert (counted["value"], total["value"]) == ("42", "42")


def test_globals_statics_unions_and_arrays(tmp_path):
    trace, _, _ = traced(tmp_path, "globals_union.c")
    step = steps_at(trace, "globals_union.c", "return 0;")[0]
    assert global_named(step, "calls")["value"] == "2"
    seen = global_named(step, "seen")
    assert (seen["kind"], seen["function"], seen["value"]) == ("static", "counted", "2")
    assert global_named(step, "greeting")["points_at"] == {"kind": "literal", "text": "hi"}
    grid = global_named(step, "grid")
    assert [[e["value"] for e in row["elements"]] for row in grid["elements"]] == [["1", "2"],
                                                                                   ["3", "4"]]
    w = variable(step, "w")
    assert w["bytes"] == ["04", "03", "02", "01"]
    number, raw = w["members"]
    assert number["value"] == str(0x01020304)
    assert [e["value"] for e in raw["elements"]] == ["4", "3", "2", "1"]
    assert [e["value"] for e in variable(step, "xy")["elements"]] == ["7", "8"]
    executable = tmp_path / "globals"
    subprocess.run(["cc", "-g", "-O0", "-o", str(executable), str(tmp_path / "globals_union.c")],
                   check=True)
    read = gdb_reads(executable, f"globals_union.c:{line_of('globals_union.c', 'return 0;')}",
                     [(16, "&grid"), (4, "&w"), (8, "&xy")])
    assert (read["&grid"], read["&w"], read["&xy"]) == (grid["bytes"], w["bytes"],
                                                        variable(step, "xy")["bytes"])


def test_new_and_delete(tmp_path):
    trace, _, _ = traced(tmp_path, "new_delete.cpp")
    step = steps_at(trace, "new_delete.cpp", "delete[] numbers;")[0]
    point, numbers = step["heap"]
    assert (point["by"], point["size"], numbers["size"]) == ("new", 8, 12)
    assert [f["value"] for f in point["as"]["fields"]] == ["3", "4"]
    assert [e["value"] for e in numbers["as"]["elements"]] == ["1", "2", "3"]
    assert [b["freed"] for b in trace["steps"][-1]["heap"]] == [True, True]


def test_an_executable_built_with_g(tmp_path):
    executable = tmp_path / "swap"
    subprocess.run(["cc", "-g", "-O0", "-o", str(executable), str(PROGRAMS / "swap.c")],
                   check=True)
    done = steptrace(tmp_path, "swap", "--json", "trace.json", "--", "ignored", "arguments")
    assert done.returncode == 0, done.stderr
    trace = json.loads((tmp_path / "trace.json").read_text(encoding="utf-8"))
    jsonschema.validate(trace, SCHEMA, cls=jsonschema.Draft202012Validator)
    assert trace["output"] == "x=2 y=1\n" and (tmp_path / "swap.html").exists()


# -- Exercise 4 of the lesson, as each compiler makes it -------------------------------------


@pytest.mark.parametrize("compiler", ["c++", "clang++"])
def test_exercise_4_shows_the_ended_frame(tmp_path, compiler):
    shutil.copytree(EXERCISE_4.parent, tmp_path / "examples/exercises")
    shutil.copytree(ROOT / "src", tmp_path / "src")
    done = steptrace(tmp_path, "examples/exercises/returns_address_of_copy.cpp", "--json",
                     "trace.json",
                     environment={"CXX": compiler})
    assert done.returncode == 0, done.stderr
    trace = json.loads((tmp_path / "trace.json").read_text(encoding="utf-8"))
    jsonschema.validate(trace, SCHEMA, cls=jsonschema.Draft202012Validator)
    page = (tmp_path / "returns_address_of_copy.html").read_text(encoding="utf-8")
    # Inside the call, p is the copy: a variable of update_person_by_value's own frame, at the
    # address the function then returns.
    inside = [step for step in trace["steps"] if len(step["frames"]) == 2]
    p = variable(inside[0], "p")
    assert inside[0]["frames"][1]["function"].startswith("update_person_by_value")
    # Back in main, result holds that address, now of a frame that has ended, to the end of
    # the run; and the run ends as the program does, with the status it returns.
    after = [step for step in trace["steps"][trace["steps"].index(inside[-1]) + 1:]
             if step["frames"]]
    assert after
    for step in after[1:]:
        result = variable(step, "result")
        assert result["pointer"] == p["address"], step["line"]
        assert result["points_at"] == {"kind": "ended", "function": "update_person_by_value",
                                       "variable": "p", "offset": 0}, step["line"]
    assert trace["end"]["kind"] == "exit" and trace["end"]["status"] == 0
    assert "which has ended" in page


# -- What the tool refuses, and how ------------------------------------------------------------


@pytest.mark.parametrize("arguments, words", [
    (["does_not_compile.c"], r"does_not_compile\.c:3:\d+: error: .*missing(.|\n)*steptrace: "
                             r"\S*does_not_compile\.c does not compile: the compiler's message "
                             r"is above"),
    (["starts_a_thread.c"], r"starts another thread or process \(at line 13 of "
                            r"starts_a_thread\.c\): steptrace follows one thread of one process"),
    (["no_such_program.c"], r"steptrace: there is no file no_such_program\.c: name a C or C\+\+ "
                            r"source"),
    (["swap.c", "--max-steps", "0"], r"--max-steps takes a number of steps, 1 or more"),
])
def test_refusals_name_the_file_and_leave_no_page(tmp_path, arguments, words):
    for name in ("does_not_compile.c", "starts_a_thread.c", "swap.c"):
        shutil.copy(PROGRAMS / name, tmp_path / name)
    extra = ["-pthread"] if arguments[0] == "starts_a_thread.c" else []
    done = steptrace(tmp_path, *arguments, "-o", "page.html", "--json", "trace.json",
                     environment={"CC": " ".join(["cc"] + extra)})
    assert done.returncode != 0
    assert re.search(words, done.stderr), done.stderr
    assert not (tmp_path / "page.html").exists() and not (tmp_path / "trace.json").exists()
    assert not [p for p in tmp_path.iterdir() if p.name.startswith(".steptrace-")]


def test_the_text_version_escapes_the_source(tmp_path):
    _, page, _ = traced(tmp_path, "recursion.c")
    text = page[page.index('<section id="every-step"'):page.index('<script type="application')]
    assert "if (n &lt;= 1)" in text and "if (n <= 1)" not in text


# -- The README's own command -----------------------------------------------------------------


def readme_section(title):
    text = (ROOT / "README.md").read_text(encoding="utf-8")
    start = text.index(f"\n## {title}\n")
    end = text.find("\n## ", start + 1)
    return text[start:end]


def test_the_readmes_command_does_what_it_says(tmp_path):
    section = readme_section("Trace your own program")
    command = re.search(r"```\n(python3 tools/steptrace [^\n]*)\n```", section).group(1)
    for part in ("tools", "src", "examples/exercises"):
        shutil.copytree(ROOT / part, tmp_path / part,
                        ignore=shutil.ignore_patterns("__pycache__"))
    done = subprocess.run(command.split(), cwd=tmp_path, capture_output=True, text=True,
                          stdin=subprocess.DEVNULL, timeout=600, check=False)
    assert done.returncode == 0, done.stderr
    page_name = re.search(r"It writes `([^`]+)`", section).group(1)
    page = (tmp_path / page_name).read_text(encoding="utf-8")
    said = [" ".join(quote.split()) for quote in re.findall(r'"([^"]+)"', section)]
    # What the README quotes of the page is on it, as GCC (c++ here) and as Clang build the
    # program, and the command says how the run ended.
    assert said and all(quote in page for quote in said), said
    assert "The program ended with exit status 0." in done.stdout, done.stdout
    clang = subprocess.run(command.split(), cwd=tmp_path, capture_output=True, text=True,
                           stdin=subprocess.DEVNULL, timeout=600, check=False,
                           env=dict(os.environ, CXX="clang++"))
    assert clang.returncode == 0, clang.stderr
    page = (tmp_path / page_name).read_text(encoding="utf-8")
    assert all(quote in page for quote in said), said
