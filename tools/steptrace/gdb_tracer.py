"""Runs inside gdb (gdb -nx -batch -x gdb_tracer.py PROGRAM) and traces one run of PROGRAM: it
stops before each line of the program's own functions runs and records every frame with its
variables, the globals and statics, the heap blocks the program's own code allocated, and the
output so far; then how the run ended. It reads what to do from the JSON file named by
STEPTRACE_JOB and writes the trace (or why it refused) to the file the job names.

Only the standard library, gdb's own module and stores.py beside it (pure functions that read
an instruction's disassembly) are used: this file is gdb's, not the tool's.
"""

import functools
import json
import os
import pty
import re
import select
import shlex
import signal
import sys
import threading

import gdb

# stores.py lies beside this file, which gdb runs as a script.
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import stores  # noqa: E402  pylint: disable=wrong-import-position

BYTES_SHOWN = 256  # of a variable or a heap block: a bigger one shows its first bytes only
ELEMENTS_SHOWN = 64  # of an array
SYSTEM_PREFIXES = ("/usr/", "/lib/", "/lib64/", "/opt/")

with open(os.environ["STEPTRACE_JOB"], encoding="utf-8") as job_file:
    job = json.load(job_file)


class Refusal(Exception):
    """A run this tool cannot trace truly: it says why and what to do."""


@functools.lru_cache(maxsize=None)
def real(path):
    return os.path.realpath(path)


# Which files are the program's own: its sources and the files beside them (its headers), or
# where only an executable is given, the files of the executable's own debugging information
# outside the system's directories (own_functions finds them).
own_directories = {os.path.dirname(real(path)) for path in job["sources"]}
own_files = set()


def is_own(filename):
    if filename is None:
        return False
    path = real(filename)
    if own_directories:
        return os.path.dirname(path) in own_directories
    return path in own_files


def shown_name(filename):
    """A file as the trace names it: relative to where the tool was run, where it lies below."""
    path = real(filename)
    relative = os.path.relpath(path, job["directory"])
    return path if relative.startswith("..") else relative.replace(os.sep, "/")


def hexes(raw):
    return [f"{byte:02x}" for byte in raw]


def read_bytes(address, size):
    """Up to BYTES_SHOWN bytes at address, or None where memory there cannot be read."""
    try:
        return gdb.selected_inferior().read_memory(address, min(size, BYTES_SHOWN)).tobytes()
    except gdb.MemoryError:
        return None


# -- Where the program's code is, and its breakpoints ------------------------------------------


def own_functions():
    """(file, line of its declaration) of each function with debugging information in the
    program's own files, static ones included."""
    listing = gdb.execute("info functions -q -n", to_string=True)
    found = []
    current = None
    for text in listing.splitlines():
        heading = re.match(r"^File (.*):$", text)
        if heading:
            current = heading.group(1)
            continue
        entry = re.match(r"^(\d+):\s+(.*)$", text)
        if entry and current is not None and named(entry.group(2)):
            found.append((current, int(entry.group(1))))
    if not own_directories:
        executable = real(gdb.current_progspace().filename)
        # A file the listing names in the system's folders is not the program's: no need to
        # ask gdb where it is.
        found = [(file, line) for file, line in found if not file.startswith(SYSTEM_PREFIXES)]
        for file, line in found:
            symtab = symtab_of(file, line)
            if symtab is not None and real(symtab.objfile.filename) == executable and \
                    not real(symtab.fullname()).startswith(SYSTEM_PREFIXES):
                own_files.add(real(symtab.fullname()))
    return [(file, line) for file, line in found
            if symtab_of(file, line) is not None and is_own(symtab_of(file, line).fullname())]


def named(declaration):
    """Whether a function, as gdb's listing declares it ("int main(void);"), is one the job
    traces: every one, or those it names."""
    if not job.get("functions"):
        return True
    name = re.search(r"([A-Za-z_][\w:~]*)\s*\(", declaration)
    return name is not None and name.group(1).split("::")[-1] in job["functions"]


def symtab_of(filename, line):
    """The symbol table of a file named by gdb's listing, where it holds line."""
    try:
        return gdb.decode_line(f"'{filename}':{line}")[1][0].symtab
    except (gdb.error, TypeError, IndexError, AttributeError):
        return None


def function_block(file, line):
    """The block of the function declared at file:line, with its symbol table's line, or
    (None, None)."""
    try:
        sal = gdb.decode_line(f"'{file}':{line}")[1][0]
    except gdb.error:
        return None, None
    block = gdb.block_for_pc(sal.pc)
    while block is not None and block.function is None:
        block = block.superblock
    return block, sal


def line_starts(file, line):
    """The addresses where a line of the function declared at file:line begins to run: each
    start of a run of the line table's entries for one line, past the function's prologue."""
    block, sal = function_block(file, line)
    if block is None:
        return []
    entries = sorted((entry.pc, entry.line) for entry in sal.symtab.linetable()
                     if block.start <= entry.pc < block.end and entry.line > 0)
    body = past_prologue(file, block, entries)
    starts = []
    previous = None
    for pc, at in entries:
        if at != previous and pc >= body:
            starts.append(pc)
        previous = at
    return starts or [body]


def past_prologue(file, block, entries):
    """Where a function's body begins, as gdb's own "break FUNCTION" finds it; failing that,
    the second line of the line table, which is where a compiler without optimisation puts it."""
    try:
        probe = gdb.Breakpoint(f"'{file}':{block.function.name}", internal=True)
        addresses = [location.address for location in getattr(probe, "locations", [])]
        probe.delete()
        inside = [address for address in addresses if block.start <= address < block.end]
        if inside:
            return inside[0]
    except (gdb.error, RuntimeError):
        pass
    first_line = entries[0][1] if entries else None
    return next((pc for pc, at in entries if at != first_line), block.start)


# -- The program's output, read as it is printed ----------------------------------------------


class Output:
    """What the program has written to its terminal, drained by a thread of its own so that a
    long print never fills the terminal and stops the program."""

    def __init__(self):
        self.master, self.terminal = pty.openpty()
        self.lock = threading.Lock()
        self.data = b""
        # The thread takes none of gdb's signals: one that took its SIGCHLD would leave gdb
        # waiting for an inferior that has long stopped.
        thread = threading.Thread(target=self.drain_forever, daemon=True)
        blocking = getattr(gdb, "block_signals", None)
        if blocking is not None:
            with blocking():
                thread.start()
        else:
            everything = signal.valid_signals()
            before = signal.pthread_sigmask(signal.SIG_BLOCK, everything)
            try:
                thread.start()
            finally:
                signal.pthread_sigmask(signal.SIG_SETMASK, before)

    def drain(self):
        while select.select([self.master], [], [], 0)[0]:
            try:
                chunk = os.read(self.master, 65536)
            except OSError:
                return
            if not chunk:
                return
            self.data += chunk

    def drain_forever(self):
        while True:
            try:
                ready = select.select([self.master], [], [], 0.05)[0]
            except (OSError, ValueError):
                return
            if ready:
                with self.lock:
                    self.drain()

    def text(self):
        with self.lock:
            self.drain()
            return self.data.decode("utf-8", "replace").replace("\r\n", "\n")


# -- Registers of the calls this tool watches (the heap's, standard input's) ------------------

ARGUMENTS = {"x86-64": ("$rdi", "$rsi", "$rax"), "aarch64": ("$x0", "$x1", "$x0"),
             "arm": ("$r0", "$r1", "$r0")}
SYSCALL_FIRST = {"x86-64": "$rdi", "aarch64": "$x0", "arm": "$r0", "i386": "$ebx"}


def architecture():
    name = gdb.newest_frame().architecture().name()
    if "x86-64" in name:
        return "x86-64"
    if "aarch64" in name:
        return "aarch64"
    if name.startswith("arm"):
        return "arm"
    if "i386" in name:
        return "i386"
    return name


def register(name):
    return int(gdb.parse_and_eval(name)) & ((1 << 64) - 1)


# -- The heap ------------------------------------------------------------------------------------


class Heap:
    """The blocks the program's own code asked for (malloc, calloc, realloc, new), in order."""

    def __init__(self):
        self.blocks = []

    def is_asked_by_program(self, frame):
        """Whether the allocator's caller is the program's own code, or operator new or delete
        called by it, or a template of the standard library inlined in it."""
        caller = frame.older()
        while caller is not None:
            name = caller.name() or ""
            sal = caller.find_sal()
            filename = sal.symtab.fullname() if sal.symtab else None
            if is_own(filename):
                return True
            if name.startswith(("operator new", "operator delete")) or (
                    filename is not None and filename.startswith("/usr/include/")):
                caller = caller.older()
                continue
            return False
        return False

    def find(self, address, live_only=True):
        for block in reversed(self.blocks):
            if block["address"] == address and (not live_only or not block["freed"]):
                return block
        return None

    def allocated(self, address, size, by):
        if address == 0:
            return
        raw = read_bytes(address, size) or b""
        self.blocks.append({"address": address, "size": size, "freed": False, "by": by,
                            "zeroed": by == "calloc", "start": raw, "written": set()})

    def freed(self, address):
        block = self.find(address)
        if block is not None:
            block["freed"] = True

    def wrote(self, address, size):
        """Bytes the program wrote, changed or not: a block's bytes among them are its own."""
        for block in self.blocks:
            if not block["freed"] and block["address"] <= address < \
                    block["address"] + block["size"]:
                start = address - block["address"]
                block["written"].update(range(start, min(start + size, block["size"])))

    def shown(self):
        shown = []
        for number, block in enumerate(self.blocks):
            raw = read_bytes(block["address"], block["size"])
            if raw is not None and not block["freed"]:
                # A byte the program has not written still holds what the allocator left.
                block["written"].update(offset for offset, byte in enumerate(raw)
                                        if offset >= len(block["start"])
                                        or byte != block["start"][offset])
            # Without watching every write, a byte that still holds what the allocator left
            # may have been written with that same value: such bytes are "unchanged", not unset.
            unchanged = [] if block["zeroed"] else [
                offset for offset in range(min(block["size"], BYTES_SHOWN))
                if offset not in block["written"]]
            shown.append({"block": number, "address": f"0x{block['address']:x}",
                          "size": block["size"], "bytes": hexes(raw) if raw is not None else None,
                          "freed": block["freed"], "by": block["by"],
                          "unchanged": unchanged})
        return shown


class AllocatorReturn(gdb.FinishBreakpoint):
    def __init__(self, frame, heap, registers, size, by, old):
        super().__init__(frame, internal=True)
        self.silent = True
        self.heap, self.registers = heap, registers
        self.size, self.by, self.old = size, by, old

    def stop(self):
        address = register(self.registers[2])
        kept = 0
        if self.old and address:
            before = self.heap.find(self.old)
            kept = min(before["size"], self.size) if before else 0
            self.heap.freed(self.old)
        self.heap.allocated(address, self.size, self.by)
        # What realloc moved is the program's own: its bytes count as written.
        if kept and self.heap.blocks:
            self.heap.blocks[-1]["written"].update(range(kept))
        return False

    def out_of_scope(self):
        pass


class AllocatorCall(gdb.Breakpoint):
    def __init__(self, name, heap, registers):
        super().__init__(name, internal=True)
        self.silent = True
        self.name, self.heap, self.registers = name, heap, registers

    @staticmethod
    def by(frame):
        """Who asked for a block: new (through operator new) or malloc."""
        caller = frame.older()
        return "new" if caller is not None and (caller.name() or "").startswith(
            "operator new") else "malloc"

    def stop(self):
        frame = gdb.newest_frame()
        if not self.heap.is_asked_by_program(frame):
            return False
        first, second = register(self.registers[0]), register(self.registers[1])
        if self.name == "free":
            self.heap.freed(first)
        elif self.name == "malloc":
            AllocatorReturn(frame, self.heap, self.registers, first, self.by(frame), 0)
        elif self.name == "calloc":
            AllocatorReturn(frame, self.heap, self.registers, first * second, "calloc", 0)
        elif self.name == "realloc":
            AllocatorReturn(frame, self.heap, self.registers, second, "realloc", first)
        return False


# -- The bytes the program writes ---------------------------------------------------------------
# A compare of memory before and after a line finds the bytes that changed; a byte written with
# the value it held (the terminator strcpy writes over a zero) is written all the same. So each
# instruction of the program's own functions that stores to memory, and each call of the C
# library's copying functions, is watched where the disassembly shows them (x86-64 and i386):
# it notes where it writes and how many bytes, and the program runs on.

MASK = (1 << 64) - 1


class Writes:
    """The stores noted since the last step: (the instruction's address, where, how many)."""

    def __init__(self):
        self.noted = []

    def taken(self, pc):
        """The bytes written before the program stopped at pc, as merged runs (address, size).
        A store at pc itself has not run yet: it belongs to the next step."""
        runs = sorted((address, size) for at, address, size in self.noted if at != pc)
        self.noted = [noted for noted in self.noted if noted[0] == pc]
        merged = []
        for address, size in runs:
            if merged and address <= merged[-1][0] + merged[-1][1]:
                end = max(merged[-1][0] + merged[-1][1], address + size)
                merged[-1] = (merged[-1][0], end - merged[-1][0])
            else:
                merged.append((address, size))
        return merged


def register_reader(frame):
    return lambda name: int(frame.read_register(name)) & MASK


class StoreWatch(gdb.Breakpoint):
    def __init__(self, pc, length, store, writes, wide):
        super().__init__(f"*0x{pc:x}", internal=True)
        self.silent = True
        self.pc, self.next_pc, self.store, self.writes = pc, pc + length, store, writes
        self.counter, self.target = ("rcx", "rdi") if wide else ("ecx", "edi")

    def stop(self):
        read = register_reader(gdb.newest_frame())
        parts, size, repeated = self.store
        if parts == "string":
            size *= read(self.counter) if repeated else 1
            address = read(self.target)
        else:
            address = stores.address_of(parts, read, self.next_pc)
        if size:
            self.writes.noted.append((self.pc, address & MASK, size))
        return False


def text_length(address):
    """The length of the text at address, up to its terminator (at most 64 KiB read)."""
    length = 0
    while length < 1 << 16:
        chunk = read_bytes(address + length, 64)
        if chunk is None:
            chunk = read_bytes(address + length, 1)
            if chunk is None:
                break
        end = chunk.find(b"\0")
        if end >= 0:
            return length + end
        length += len(chunk)
    return length


class CopyCall(gdb.Breakpoint):
    def __init__(self, pc, name, writes, wide):
        super().__init__(f"*0x{pc:x}", internal=True)
        self.silent = True
        self.pc, self.name, self.writes, self.wide = pc, name, writes, wide

    def stop(self):
        frame = gdb.newest_frame()
        read = register_reader(frame)
        if self.wide:
            a, b, n = read("rdi"), read("rsi"), read("rdx")
        else:  # i386: the arguments are on the stack at the call
            words = read_bytes(read("esp"), 12) or bytes(12)
            a, b, n = (int.from_bytes(words[at:at + 4], "little") for at in (0, 4, 8))
        address, size = stores.copied(self.name, a, b, n, text_length)
        if size:
            self.writes.noted.append((self.pc, address, size))
        return False


def watch_writes(functions, writes, arch):
    """A watch at each store and each copying call of the program's own functions."""
    if arch not in ("x86-64", "i386"):
        return
    wide = arch == "x86-64"
    disassembler = gdb.newest_frame().architecture()
    for file, line in functions:
        block, _ = function_block(file, line)
        if block is None or block.end <= block.start:
            continue
        for instruction in disassembler.disassemble(block.start, block.end - 1):
            asm, pc = instruction["asm"], instruction["addr"]
            store = stores.store_of(asm)
            if store is not None:
                StoreWatch(pc, instruction["length"], store, writes, wide)
            elif stores.call_of(asm):
                CopyCall(pc, stores.call_of(asm), writes, wide)


# -- Values, described whole ------------------------------------------------------------------


def type_name(value_type):
    return str(value_type)


def is_text(value_type):
    """Plain char holds text; signed and unsigned char, as int8_t and uint8_t, hold numbers."""
    return value_type.sizeof == 1 and str(value_type.unqualified()) == "char"


def described(value, address=None, part=False):
    """A value as data: its type and size, and by its kind its fields, members, elements, text,
    pointer or the value it refers to. A variable (not a part of one) has its address and bytes;
    a part has its offset in them."""
    value_type = value.type.strip_typedefs()
    if address is None:
        address = int(value.address) if value.address is not None else None
    size = value_type.sizeof
    shown = {"type": type_name(value.type), "size": size}
    raw = read_bytes(address, size) if address is not None else None
    if not part:
        shown["address"] = f"0x{address:x}" if address is not None else None
        shown["bytes"] = hexes(raw) if raw is not None else None
    code = value_type.code
    if code == gdb.TYPE_CODE_STRUCT:
        shown["fields"] = members(value, value_type, address)
    elif code == gdb.TYPE_CODE_UNION:
        shown["members"] = members(value, value_type, address)
    elif code == gdb.TYPE_CODE_ARRAY:
        element_type = value_type.target().strip_typedefs()
        count = size // element_type.sizeof if element_type.sizeof else 0
        if is_text(element_type):
            text = (raw or b"").split(b"\0")[0]
            shown["text"] = text.decode("utf-8", "replace")
            shown["terminated"] = raw is not None and len(text) < len(raw)
        else:
            shown["elements"] = [
                dict(described(value[index], address + index * element_type.sizeof, True),
                     index=index, offset=index * element_type.sizeof)
                for index in range(min(count, ELEMENTS_SHOWN))]
    elif code == gdb.TYPE_CODE_PTR:
        shown["pointer"] = f"0x{int(value) & ((1 << 64) - 1):x}"
        target = value_type.target().strip_typedefs()
        if target.code not in (gdb.TYPE_CODE_VOID, gdb.TYPE_CODE_FUNC) and target.sizeof:
            shown["target_type"] = str(value_type.target())
    elif code in (gdb.TYPE_CODE_REF, gdb.TYPE_CODE_RVALUE_REF):
        target = value.referenced_value()
        shown["refers_to"] = f"0x{int(target.address):x}"
        shown["value"] = short_text(target)
    elif code in (gdb.TYPE_CODE_INT, gdb.TYPE_CODE_CHAR) and size == 1 and \
            not is_text(value_type):
        shown["value"] = str(int(value))  # a signed or unsigned char holds a number
    else:
        shown["value"] = short_text(value)
    return shown


def short_text(value):
    try:
        return value.format_string(max_elements=16, repeat_threshold=0)
    except gdb.error as error:
        return f"<{error}>"


def members(value, value_type, address):
    found = []
    for field in value_type.fields():
        if field.is_base_class or not hasattr(field, "bitpos") or field.name is None:
            continue
        offset = field.bitpos // 8
        item = dict(described(value[field.name], address + offset, True), name=field.name,
                    offset=offset)
        if field.bitsize:
            item["bits"] = field.bitsize
        found.append(item)
    return found


# -- Frames and globals -------------------------------------------------------------------------


def symbols_of(frame):
    """The frame's parameters and locals in scope, innermost block first, each name once; and
    its function's statics, which live as long as the program."""
    seen = set()
    found, statics = [], []
    block = frame.block()
    while block is not None:
        for symbol in block:
            if not (symbol.is_argument or symbol.is_variable) or symbol.name in seen:
                continue
            seen.add(symbol.name)
            if symbol.addr_class == gdb.SYMBOL_LOC_STATIC:
                statics.append(symbol)
            else:
                found.append(symbol)
        if block.function is not None:
            break
        block = block.superblock
    found.sort(key=lambda symbol: (not symbol.is_argument, symbol.line))
    return found, statics


def variable(frame, symbol, line, function=None):
    value = frame.read_var(symbol) if frame is not None else symbol.value()
    shown = {"name": symbol.name}
    shown.update(described(value))
    if function is not None:
        shown["function"] = function
    if frame is not None:
        shown["kind"] = "parameter" if symbol.is_argument else "local"
        # A local holds what the program put there once the line that declares it has run.
        shown["set"] = symbol.is_argument or line > symbol.line
    else:
        shown["kind"] = "static" if function else "global"
        shown["set"] = True
    return shown


class Memory:
    """What the tracer knows of the program's storage across steps: its globals and statics,
    and the frames that have ended, whose addresses a pointer may still hold."""

    def __init__(self):
        self.globals = {}  # (function or None, name) -> symbol
        self.order = []
        self.ended = []  # variables of ended frames, the latest first
        self.previous_frames = []
        self.was_set = {}

    def add_static(self, symbol, function):
        key = (function, symbol.name)
        if key not in self.globals:
            self.globals[key] = symbol
            self.order.append(key)

    def add_file_globals(self, pc):
        block = gdb.block_for_pc(pc)
        if block is None:
            return
        for scope in (block.global_block, block.static_block):
            for symbol in scope:
                if symbol.is_variable and not symbol.is_argument and symbol.symtab and \
                        is_own(symbol.symtab.fullname()):
                    self.add_static(symbol, None)

    def globals_now(self):
        shown = []
        for function, name in self.order:
            try:
                shown.append(variable(None, self.globals[(function, name)], 0, function))
            except gdb.error:
                continue
        return shown

    def frames_now(self):
        """The program's own frames, outermost (main) first, each with its variables."""
        frames = []
        frame = gdb.newest_frame()
        while frame is not None:
            sal = frame.find_sal()
            filename = sal.symtab.fullname() if sal.symtab else None
            if is_own(filename) and frame.name():
                symbols, statics = symbols_of(frame)
                for symbol in statics:
                    self.add_static(symbol, frame.name())
                stack = f"0x{int(frame.read_register('sp')) & ((1 << 64) - 1):x}"
                shown = [variable(frame, symbol, sal.line) for symbol in symbols]
                # Back at its declaration in a loop's header, a variable still holds what the
                # loop set: it was set one step ago and has not left its scope since.
                before = self.was_set.get((frame.name(), stack), set())
                for item in shown:
                    item["set"] = item["set"] or item["name"] in before
                frames.append({"function": frame.name(), "file": shown_name(filename),
                               "line": sal.line, "stack": stack, "variables": shown})
            if frame.name() == "main":
                break
            frame = frame.older()
        frames.reverse()
        self.note_ended(frames)
        return frames

    def note_ended(self, frames):
        self.was_set = {(frame["function"], frame["stack"]):
                        {item["name"] for item in frame["variables"] if item["set"]}
                        for frame in frames}
        live = {(frame["function"], frame["stack"]) for frame in frames}
        for frame in self.previous_frames:
            if (frame["function"], frame["stack"]) not in live:
                for shown in frame["variables"]:
                    if shown["address"] is None:
                        continue
                    self.ended.insert(0, {"function": frame["function"], "name": shown["name"],
                                          "address": int(shown["address"], 16),
                                          "size": shown["size"]})
        self.previous_frames = frames
        del self.ended[256:]


# -- What a pointer points at --------------------------------------------------------------------


def read_only_ranges():
    """The address ranges of the program's read-only data, where its string literals live."""
    ranges = []
    for text in gdb.execute("info files", to_string=True).splitlines():
        found = re.match(r"\s*(0x[0-9a-f]+) - (0x[0-9a-f]+) is (\.rodata)\s*$", text)
        if found:
            ranges.append((int(found.group(1), 16), int(found.group(2), 16)))
    return ranges


def target_of(address, frames, globals_shown, heap_shown, memory, rodata):
    if address == 0:
        return {"kind": "null"}
    for index, frame in enumerate(frames):
        for shown in frame["variables"]:
            if shown["address"] is None:
                continue
            offset = address - int(shown["address"], 16)
            if 0 <= offset < shown["size"]:
                return {"kind": "variable", "frame": index, "variable": shown["name"],
                        "offset": offset}
    for shown in globals_shown:
        offset = address - int(shown["address"], 16)
        if 0 <= offset < shown["size"]:
            return {"kind": "global", "variable": shown["name"],
                    "function": shown.get("function"), "offset": offset}
    for block in reversed(heap_shown):
        offset = address - int(block["address"], 16)
        if 0 <= offset < max(block["size"], 1):
            return {"kind": "freed" if block["freed"] else "heap", "block": block["block"],
                    "offset": offset}
    for ended in memory.ended:
        offset = address - ended["address"]
        if 0 <= offset < ended["size"]:
            return {"kind": "ended", "function": ended["function"], "variable": ended["name"],
                    "offset": offset}
    for start, end in rodata:
        if start <= address < end:
            raw = read_bytes(address, BYTES_SHOWN) or b""
            return {"kind": "literal", "text": raw.split(b"\0")[0].decode("utf-8", "replace")}
    block = gdb.block_for_pc(address) if address < (1 << 63) else None
    if block is not None and block.function is not None and \
            int(block.function.value().address) == address:
        return {"kind": "function", "function": block.function.name}
    return {"kind": "unknown"}


def aim(shown, where):
    """Sets points_at on every pointer in a described value, its fields and elements."""
    if "pointer" in shown:
        shown["points_at"] = where(int(shown["pointer"], 16))
    if "refers_to" in shown:
        shown["points_at"] = where(int(shown["refers_to"], 16))
    for part in shown.get("fields", []) + shown.get("members", []) + shown.get("elements", []):
        aim(part, where)


class Return(gdb.FinishBreakpoint):
    """Where a call of the program's returns: notes the value it hands back, for the step
    after it."""

    def __init__(self, frame, run):
        super().__init__(frame, internal=True)
        self.silent = True
        self.function = frame.name()
        self.run = run

    def stop(self):
        try:
            value = self.return_value
            self.run.returned_now = {"function": self.function,
                                     "value": short_text(value) if value is not None else None}
        except gdb.error:
            self.run.returned_now = {"function": self.function, "value": None}
        return False

    def out_of_scope(self):
        pass


def frames_variables(frames):
    for frame in frames:
        yield from frame["variables"]


def pointers_in(shown):
    """A described value's pointers with a type to read their target as, its own included."""
    if "target_type" in shown:
        yield shown
    for part in shown.get("fields", []) + shown.get("members", []) + shown.get("elements", []):
        yield from pointers_in(part)


# -- The run ------------------------------------------------------------------------------------


class Run:
    def __init__(self):
        self.output = Output()
        self.heap = Heap()
        self.memory = Memory()
        self.steps = []
        self.stop = None
        self.exit_code = None
        self.read_stdin = False
        self.returned = {}
        self.rodata = []
        self.line_breakpoints = set()
        self.syscall_catchpoints = set()
        self.refusal = None
        self.writes = Writes()

    def on_stop(self, event):
        self.stop = event

    def on_exit(self, event):
        self.exit_code = getattr(event, "exit_code", None)

    def watch_returns(self):
        """A breakpoint where each newly called function of the program returns, which notes
        the value it hands back (a function of no value needs none)."""
        frame = gdb.newest_frame()
        while frame is not None and not is_own(frame.find_sal().symtab.fullname()
                                               if frame.find_sal().symtab else None):
            frame = frame.older()
        if frame is None or frame.name() == "main":
            return
        key = (frame.name(), int(frame.read_register("sp")))
        if key in self.returned:
            return
        self.returned[key] = True
        function = frame.function()
        if function is not None and function.type is not None and \
                function.type.target().code == gdb.TYPE_CODE_VOID:
            return
        try:
            Return(frame, self)
        except (gdb.error, ValueError):
            pass

    def record(self, event="line"):
        written = self.writes.taken(int(gdb.newest_frame().pc()))
        for address, size in written:
            self.heap.wrote(address, size)
        frames = self.memory.frames_now()
        globals_shown = self.memory.globals_now()
        heap_shown = self.heap.shown()

        def where(address):
            return target_of(address, frames, globals_shown, heap_shown, self.memory,
                             self.rodata)

        for frame in frames:
            for shown in frame["variables"]:
                aim(shown, where)
        for shown in globals_shown:
            aim(shown, where)
        self.read_heap_as_typed(frames, globals_shown, heap_shown, where)
        innermost = frames[-1] if frames else {"file": None, "line": None}
        step = {"file": innermost["file"], "line": innermost["line"], "frames": frames,
                "globals": globals_shown, "heap": heap_shown, "output": self.output.text()}
        if event != "line":
            step["event"] = event
        if written:
            step["written"] = [{"address": f"0x{address:x}", "size": size}
                               for address, size in written]
        returned = getattr(self, "returned_now", None)
        if returned is not None:
            step["returned"] = returned
            self.returned_now = None
        self.steps.append(step)
        return step

    def read_heap_as_typed(self, frames, globals_shown, heap_shown, where):
        """Each heap block read as what the first pointer to its start points at: a record,
        a number, or as many of them as the block holds. A block's own pointers may type
        another block, as a list's do."""
        pending = list(frames_variables(frames)) + list(globals_shown)
        typed = set()
        while pending:
            shown = pending.pop(0)
            for pointer in pointers_in(shown):
                target = pointer.get("points_at") or {}
                # Freed memory is the allocator's again: what it holds is no record's.
                if target.get("kind") != "heap" or target.get("offset") or \
                        target["block"] in typed:
                    continue
                block = heap_shown[target["block"]]
                try:
                    as_type = gdb.parse_and_eval(f"({pointer['target_type']} *)0").type.target()
                    count = block["size"] // as_type.sizeof if as_type.sizeof else 0
                    if count < 1:
                        continue
                    if count > 1:
                        as_type = as_type.array(count - 1)
                    element = gdb.parse_and_eval(f"*({as_type.pointer()}){block['address']}")
                    block["as"] = described(element, int(block["address"], 16), True)
                except gdb.error:
                    continue
                typed.add(target["block"])
                aim(block["as"], where)
                pending.append(block["as"])

    def start(self):
        gdb.events.stop.connect(self.on_stop)
        gdb.events.exited.connect(self.on_exit)
        gdb.execute("set inferior-tty " + os.ttyname(self.output.terminal))
        arguments = " ".join(shlex.quote(argument) for argument in job["arguments"])
        stdin = job["stdin"] or os.devnull
        # Stopped at the program's first instruction, where its code has its final addresses.
        gdb.execute("starti " + arguments + " < " + shlex.quote(stdin), to_string=True)
        functions = own_functions()
        for file, line in functions:
            for pc in line_starts(file, line):
                breakpoint = gdb.Breakpoint(f"*0x{pc:x}", internal=True)
                breakpoint.silent = True
                self.line_breakpoints.add(breakpoint.number)
        if not self.line_breakpoints:
            gdb.execute("kill", to_string=True)
            raise Refusal("has no debugging information of its own functions: build it with "
                          "-g -O0, or give steptrace its source files")
        self.arch = architecture()
        watch_writes(functions, self.writes, self.arch)
        self.catch_the_unfollowable()
        if not job["stdin"] and self.arch in SYSCALL_FIRST:
            self.catch("read", "readv")
        registers = ARGUMENTS.get(self.arch)
        if registers:
            for name in ("malloc", "calloc", "realloc", "free"):
                try:
                    AllocatorCall(name, self.heap, registers)
                except gdb.error:
                    pass
        self.heap_watched = registers is not None

    def catch(self, *names):
        for name in names:
            try:
                gdb.execute(f"catch syscall {name}", to_string=True)
            except gdb.error:
                continue
            self.syscall_catchpoints.add(gdb.breakpoints()[-1].number)

    def catch_the_unfollowable(self):
        before = {breakpoint.number for breakpoint in gdb.breakpoints()}
        for command in ("catch fork", "catch vfork"):
            gdb.execute(command, to_string=True)
        self.catch("clone", "clone3")
        self.unfollowable = {breakpoint.number for breakpoint in gdb.breakpoints()} - before
        self.syscall_catchpoints -= self.unfollowable

    def go(self):
        self.start()
        first = True
        while True:
            self.stop = None
            gdb.execute("continue", to_string=True)
            if gdb.selected_inferior().pid == 0:
                break
            event = self.stop
            if isinstance(event, gdb.SignalEvent):
                self.record("signal")
                return self.signal_end(event.stop_signal)
            numbers = {breakpoint.number for breakpoint in getattr(event, "breakpoints", [])
                       if breakpoint.is_valid()}
            if numbers & self.unfollowable:
                gdb.execute("kill", to_string=True)
                at = self.steps[-1] if self.steps else None
                where = f" (at line {at['line']} of {at['file']})" if at else ""
                raise Refusal(f"starts another thread or process{where}: steptrace follows one "
                              "thread of one process. Trace a program that does neither")
            if numbers & self.syscall_catchpoints:
                if register(SYSCALL_FIRST[self.arch]) == 0:
                    self.read_stdin = True
                continue
            if not numbers & self.line_breakpoints:
                continue
            if first:
                self.rodata = read_only_ranges()
                self.memory.add_file_globals(int(gdb.newest_frame().pc()))
                first = False
            if len(self.steps) >= job["max_steps"]:
                gdb.execute("kill", to_string=True)
                return {"kind": "step-limit", "status": None, "signal": None,
                        "file": self.steps[-1]["file"], "line": self.steps[-1]["line"],
                        "limit": job["max_steps"]}
            self.record()
            self.watch_returns()
        return {"kind": "no-input" if self.read_stdin else "exit",
                "status": self.exit_code if self.exit_code is not None else 0,
                "signal": None, "file": None, "line": None}

    def signal_end(self, name):
        step = self.steps[-1]
        fault = None
        if name in ("SIGSEGV", "SIGBUS"):
            try:
                fault = int(gdb.parse_and_eval("$_siginfo._sifields._sigfault.si_addr"))
            except gdb.error:
                fault = None
        number = signal_number(name)
        gdb.execute("kill", to_string=True)
        end = {"kind": "signal", "signal": name,
               "status": 128 + number if number else None,
               "file": step["file"], "line": step["line"]}
        if fault is not None:
            end["address"] = f"0x{fault & ((1 << 64) - 1):x}"
        return end


def signal_number(name):
    found = getattr(signal, name, None)
    return int(found) if found is not None else None


def trace_it():
    for setting in ("pagination off", "confirm off", "debuginfod enabled off",
                    "print pretty off", "breakpoint pending off"):
        try:
            gdb.execute("set " + setting, to_string=True)
        except gdb.error:
            pass
    run = Run()
    try:
        end = run.go()
    except Refusal as refusal:
        return {"refused": str(refusal)}
    end["read_input"] = run.read_stdin
    end["heap_watched"] = run.heap_watched
    sources = {}
    for step in run.steps:
        for frame in step["frames"]:
            if frame["file"] not in sources:
                path = frame["file"] if os.path.isabs(frame["file"]) else \
                    os.path.join(job["directory"], frame["file"])
                try:
                    with open(path, encoding="utf-8", errors="replace") as source:
                        sources[frame["file"]] = source.read().splitlines()
                except OSError:
                    sources[frame["file"]] = []
    return {"steps": run.steps, "sources": sources, "end": end,
            "output": run.output.text()}


with open(job["result"], "w", encoding="utf-8") as result_file:
    try:
        # Written whole by the C encoder, which json.dump to a file would not use.
        result_file.write(json.dumps(trace_it()))
    except Exception as error:  # pylint: disable=broad-except
        import traceback  # pylint: disable=import-outside-toplevel
        json.dump({"failed": f"{type(error).__name__}: {error}",
                   "where": traceback.format_exc()}, result_file)
