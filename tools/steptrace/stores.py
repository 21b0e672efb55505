"""Which bytes an instruction of the program writes, read from its disassembly as gdb prints it
(x86-64 and i386, AT&T syntax), so that a byte written with the value it already held counts as
written too: a compare of memory before and after a line sees only the bytes that changed.

An instruction stores where its last operand is memory and its kind writes there (a move, an
arithmetic or shift on memory, set<cc>, pop, the x87 and SSE stores, the string stores); how many
bytes, from its suffix or its source register. A call of the C library's copying functions
(memcpy, strcpy, ...) writes what its arguments say. Pure functions: gdb_tracer.py asks them at
each such instruction, with the registers of the moment."""

import re

# The memory operand of AT&T syntax: segment:displacement(base,index,scale), or an address.
MEMORY = re.compile(r"(?:%(?P<segment>[a-z]s):)?(?P<disp>-?0x[0-9a-f]+|-?\d+)?"
                    r"\((?P<base>%[a-z0-9]+)?(?:,(?P<index>%[a-z0-9]+)(?:,(?P<scale>[1248]))?)?\)"
                    r"|^(?:%(?P<abs_segment>[a-z]s):)?(?P<absolute>0x[0-9a-f]+)$")
PREFIXES = {"lock", "rep", "repz", "repe", "repnz", "repne", "notrack", "bnd", "data16", "addr32"}
SUFFIX_SIZES = {"b": 1, "w": 2, "l": 4, "q": 8}
# Integer instructions that write their memory operand, without their size suffix.
INTEGER_STORES = {"mov", "add", "sub", "and", "or", "xor", "adc", "sbb", "shl", "shr", "sal",
                  "sar", "rol", "ror", "rcl", "rcr", "xchg", "cmpxchg", "xadd", "bts", "btr",
                  "btc", "inc", "dec", "neg", "not", "pop"}
# SSE and AVX stores: the bytes they write, where no register says (None: the register's).
VECTOR_STORES = {"movss": 4, "movd": 4, "extractps": 4, "movsd": 8, "movq": 8, "movlps": 8,
                 "movhps": 8, "movlpd": 8, "movhpd": 8, "movnti": None, "movaps": None,
                 "movups": None, "movapd": None, "movupd": None, "movdqa": None, "movdqu": None,
                 "movntps": None, "movntpd": None, "movntdq": None, "pextrb": 1, "pextrw": 2,
                 "pextrd": 4, "pextrq": 8}
# x87 stores: s single or short, l double or long, t extended, ll 64-bit integer.
X87_STORES = {"fsts": 4, "fstps": 4, "fstl": 8, "fstpl": 8, "fstpt": 10, "fists": 2,
              "fistps": 2, "fistl": 4, "fistpl": 4, "fistpll": 8, "fisttps": 2, "fisttpl": 4,
              "fisttpll": 8, "fnstcw": 2, "fstcw": 2, "fnstsw": 2, "stmxcsr": 4}
REGISTER_SIZES = [(re.compile(r"%[abcd]l$|%[abcd]h$|%(sil|dil|bpl|spl)$|%r\d+[bl]$"), 1),
                  (re.compile(r"%[abcd]x$|%(si|di|bp|sp)$|%r\d+w$"), 2),
                  (re.compile(r"%e[abcd]x$|%e(si|di|bp|sp)$|%r\d+d$"), 4),
                  (re.compile(r"%r[abcd]x$|%r(si|di|bp|sp)$|%r\d+$"), 8),
                  (re.compile(r"%xmm\d+$"), 16), (re.compile(r"%ymm\d+$"), 32),
                  (re.compile(r"%zmm\d+$"), 64)]
# The C library's functions that copy into memory the program names: (destination, how much),
# from their arguments a, b, n and the length of a text (len).
COPIES = {"memcpy": "a n", "memmove": "a n", "memset": "a n", "__memcpy_chk": "a n",
          "__memmove_chk": "a n", "__memset_chk": "a n", "strncpy": "a n", "__strncpy_chk": "a n",
          "strcpy": "a len(b)+1", "stpcpy": "a len(b)+1", "__strcpy_chk": "a len(b)+1",
          "strcat": "a+len(a) len(b)+1", "__strcat_chk": "a+len(a) len(b)+1"}
CALL = re.compile(r"call[lq]?\s+(?:0x[0-9a-f]+\s+)?<(?P<name>[\w.]+?)(?:@plt)?(?:\+\d+)?>")


def register_size(name):
    for pattern, size in REGISTER_SIZES:
        if pattern.match(name):
            return size
    return None


def split(asm):
    """The mnemonic and the operands of an instruction, its prefixes and comment left out."""
    text = asm.split("#", 1)[0].strip()
    words = text.split(None, 1)
    while words and words[0] in PREFIXES:
        words = words[1].split(None, 1) if len(words) > 1 else []
    if not words:
        return "", []
    operands = re.findall(r"[^,(]*\([^)]*\)|[^,]+", words[1]) if len(words) > 1 else []
    return words[0], [operand.strip() for operand in operands]


def store_of(asm):
    """(the memory operand's parts, the bytes written) of an instruction that writes memory, or
    None. A string store (stos, movs) is ("string", unit): rep repeats it %rcx times at %rdi."""
    mnemonic, operands = split(asm)
    if not operands:
        return None
    repeated = asm.split(None, 1)[0] in ("rep", "repz", "repe", "repnz", "repne")
    for string in ("stos", "movs"):
        if mnemonic.startswith(string) and "%es:" in operands[-1]:
            unit = SUFFIX_SIZES.get(mnemonic[len(string):]) or register_size(operands[0])
            return ("string", unit, repeated) if unit else None
    memory = MEMORY.search(operands[-1]) if "(" in operands[-1] or \
        re.fullmatch(r"(%[a-z]s:)?0x[0-9a-f]+", operands[-1]) else None
    if memory is None or (memory.group("segment") or memory.group("abs_segment")) in ("fs", "gs"):
        return None  # a register, or a thread's own memory
    if mnemonic.startswith("v") and mnemonic[1:] in VECTOR_STORES:
        mnemonic = mnemonic[1:]
    size = None
    if mnemonic in X87_STORES:
        size = X87_STORES[mnemonic]
    elif mnemonic in VECTOR_STORES and len(operands) >= 2:
        size = VECTOR_STORES[mnemonic] or register_size(operands[0])
    elif re.fullmatch(r"set[a-z]+", mnemonic) and len(operands) == 1:
        size = 1
    else:
        base = mnemonic
        if base not in INTEGER_STORES and base[:-1] in INTEGER_STORES and \
                base[-1] in SUFFIX_SIZES:
            base, size = base[:-1], SUFFIX_SIZES[base[-1]]
        if base not in INTEGER_STORES:
            return None
        if base == "pop" and len(operands) != 1:
            return None
        if size is None:
            registers = [register_size(operand) for operand in operands[:-1]]
            size = next((found for found in registers if found), None)
        if size is None and base == "pop":
            return None
    if not size:
        return None
    return (memory.groupdict(), size, False)


def address_of(parts, read_register, next_pc):
    """Where a memory operand points, with read_register(name) giving a register's value."""
    if parts.get("absolute"):
        return int(parts["absolute"], 16)
    address = int(parts["disp"], 0) if parts.get("disp") else 0
    if parts.get("base"):
        base = parts["base"].lstrip("%")
        address += next_pc if base in ("rip", "eip") else read_register(base)
    if parts.get("index"):
        address += read_register(parts["index"].lstrip("%")) * int(parts.get("scale") or 1)
    return address


def call_of(asm):
    """The C library's copying function an instruction calls (see COPIES), or None."""
    found = CALL.search(asm)
    return found.group("name") if found and found.group("name") in COPIES else None


def copied(name, a, b, n, length):
    """(destination, bytes) that the call name(a, b, n) writes; length(address) reads a text's
    length."""
    where, how_much = COPIES[name].split()
    destination = a + length(a) if where == "a+len(a)" else a
    size = n if how_much == "n" else length(b) + 1
    return destination, size
