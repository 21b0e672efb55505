# Traces a run of a Debug program under gdb and writes what it saw as JSON: at a breakpoint on
# each statement line of the functions named, the frames (function, file, line), each local
# and parameter (name, type, address, size, value; a record's bytes and fields; a pointer's
# target), and the output the program had printed so far.
#
#   TRACE_ROOT=<project root> TRACE_OUTPUT=<trace.json> TRACE_FUNCTIONS=main,update_person \
#   gdb -nx -batch -x trace_program.py <program>
#
# The program's standard output is a pseudo-terminal, so that each line arrives as it is
# printed. Bytes that no field holds (padding), and those of a variable whose declaration has
# not run yet, are recorded but marked unknown ("known": false): they hold whatever was there.
# Only the standard library and gdb's own module are used.

import json
import os
import pty

import gdb

root = os.path.realpath(os.environ["TRACE_ROOT"])
functions = os.environ["TRACE_FUNCTIONS"].split(",")


def relative(filename):
    return os.path.relpath(os.path.realpath(filename), root).replace(os.sep, "/")


def function_lines(name):
    """The lines of a function's body that hold code, from gdb's line table."""
    symbol = gdb.lookup_global_symbol(name)
    if symbol is None:
        raise gdb.GdbError("no function " + name)
    start = int(symbol.value().address)
    block = gdb.block_for_pc(start)
    while block.function is None:
        block = block.superblock
    symtab = symbol.symtab
    lines = set()
    for entry in symtab.linetable():
        if block.start <= entry.pc < block.end and entry.line > symbol.line:
            lines.add(entry.line)
    return symtab.filename, sorted(lines)


def field_value(value):
    """A field's value: a number, or a character array's text up to its terminator."""
    value_type = value.type.strip_typedefs()
    if value_type.code == gdb.TYPE_CODE_ARRAY:
        raw = bytes(int(value[i]) & 0xFF for i in range(value_type.sizeof))
        return raw.split(b"\0")[0].decode("ascii", "replace")
    return int(value)


def record_fields(value, known):
    """Each field of a struct: name, type, offset, size, and value where it is set."""
    value_type = value.type.strip_typedefs()
    return [
        {
            "name": field.name,
            "type": str(field.type),
            "text": field.type.strip_typedefs().code == gdb.TYPE_CODE_ARRAY,
            "offset": field.bitpos // 8,
            "size": field.type.sizeof,
            "value": field_value(value[field.name]) if known else None,
        }
        for field in value_type.fields()
    ]


def variables_of(frame):
    """The frame's parameters and locals, innermost block first, each once."""
    seen = set()
    found = []
    block = frame.block()
    while block is not None:
        for symbol in block:
            if (symbol.is_argument or symbol.is_variable) and symbol.name not in seen:
                seen.add(symbol.name)
                found.append(symbol)
        if block.function is not None:
            break
        block = block.superblock
    # Parameters first, then locals in the order they are declared.
    found.sort(key=lambda symbol: (not symbol.is_argument, symbol.line))
    return found


def describe(frame, symbol, line):
    value = frame.read_var(symbol)
    value_type = value.type.strip_typedefs()
    address = int(value.address)
    size = value_type.sizeof
    # A local holds its value only once the line that declares it has run.
    known = symbol.is_argument or line > symbol.line
    raw = gdb.selected_inferior().read_memory(address, size).tobytes()
    variable = {
        "name": symbol.name,
        "kind": "parameter" if symbol.is_argument else "local",
        "type": str(value.type),
        "address": address,
        "size": size,
        "known": known,
    }
    if value_type.code == gdb.TYPE_CODE_STRUCT:
        fields = record_fields(value, known)
        held = set()
        for field in fields:
            held.update(range(field["offset"], field["offset"] + field["size"]))
        variable["fields"] = fields
        variable["bytes"] = [
            {"value": byte, "known": known and offset in held} for offset, byte in enumerate(raw)
        ]
    elif value_type.code == gdb.TYPE_CODE_PTR:
        variable["pointer"] = int(value) if known else None
    else:
        variable["value"] = str(value) if known else None
    return variable


def frames_now():
    """The frames from main inwards, each with its variables."""
    frames = []
    frame = gdb.newest_frame()
    while frame is not None:
        sal = frame.find_sal()
        name = frame.name()
        frames.append(
            {
                "function": name,
                "file": relative(sal.symtab.filename) if sal.symtab else None,
                "line": sal.line,
                "variables": [describe(frame, symbol, sal.line) for symbol in variables_of(frame)],
            }
        )
        if name == "main":
            break
        frame = frame.older()
    frames.reverse()
    return frames


def points_at(frames, address):
    """Which variable a pointer's address falls in: frame index, name and offset."""
    for index, frame in enumerate(frames):
        for variable in frame["variables"]:
            offset = address - variable["address"]
            if 0 <= offset < variable["size"]:
                return {"frame": index, "variable": variable["name"], "offset": offset}
    return None


master, terminal = pty.openpty()
os.set_blocking(master, False)
output = b""


def read_output():
    global output
    while True:
        try:
            chunk = os.read(master, 4096)
        except (BlockingIOError, OSError):
            return
        if not chunk:
            return
        output += chunk


gdb.execute("set pagination off")
gdb.execute("set confirm off")
gdb.execute("set inferior-tty " + os.ttyname(terminal))
sources = {}
for function in functions:
    filename, lines = function_lines(function)
    with open(filename, encoding="utf-8") as source:
        sources[relative(filename)] = source.read().splitlines()
    for line in lines:
        gdb.execute("break {}:{}".format(filename, line), to_string=True)

steps = []
gdb.execute("run", to_string=True)
while gdb.selected_inferior().pid != 0:
    read_output()
    frames = frames_now()
    for frame in frames:
        for variable in frame["variables"]:
            if variable.get("pointer"):
                variable["points_at"] = points_at(frames, variable["pointer"])
    steps.append(
        {
            "file": frames[-1]["file"],
            "line": frames[-1]["line"],
            "frames": frames,
            "output": output.decode("utf-8", "replace").replace("\r\n", "\n"),
        }
    )
    gdb.execute("continue", to_string=True)
read_output()

trace = {
    "program": os.path.basename(gdb.current_progspace().filename),
    "sources": sources,
    "steps": steps,
    "final_output": output.decode("utf-8", "replace").replace("\r\n", "\n"),
}
with open(os.environ["TRACE_OUTPUT"], "w", encoding="utf-8") as out:
    json.dump(trace, out, indent=1)
    out.write("\n")
