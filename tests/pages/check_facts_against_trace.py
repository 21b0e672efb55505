"""The record's facts as tools/record_facts.cpp measures them (the compiler's sizeof and
offsetof, the bytes it copies out) against what gdb read of the same record in a trace of a real
run (the debug information's layout, the bytes in the process's memory): the record's size, its
fields in order with their offsets and sizes, the padding and where the fields end, and each
field's bytes and value once the record is set and, where the run changes it, at the end. Two
sources that share no code, so that a slip in either shows.

  check_facts_against_trace.py (--facts-program PROGRAM [--emulator E] | --facts-file FILE)
                               [--plant NAME] TRACE

The record is the first record variable of main's frame. Planted: each fault of PLANTS changes
one fact of a copy of record_facts' output, which the check must refuse, saying its words. Only
Python's standard library.
"""

import argparse
import json
import os
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools"))
sys.path.insert(0, os.path.join(HERE, ".."))
from skip_rule import skip  # noqa: E402
import verdict  # noqa: E402  (a planted fault judged by the check's own exit)

failures = []


def expect(condition, what):
    if not condition:
        failures.append(what)


def read_facts(text):
    return dict(line[5:].split("=", 1) for line in text.splitlines() if line.startswith("fact "))


def record_of(frame):
    return next((v for v in frame["variables"] if v.get("fields")), None)


def hex_of(record, field):
    return " ".join(f"{byte['value']:02x}"
                    for byte in record["bytes"][field["offset"]:field["offset"] + field["size"]])


def check(facts, trace):
    mains = [(number, step["frames"][0]) for number, step in enumerate(trace["steps"])
             if step["frames"] and step["frames"][0]["function"] == "main"]
    known = [(number, record_of(frame)) for number, frame in mains
             if record_of(frame) and record_of(frame)["known"]]
    if not known:
        raise SystemExit("the trace shows main with no record set")
    _, record = known[0]
    name = record["name"]
    expect(str(record["size"]) == facts["size"],
           f"{name} is {record['size']} bytes in gdb's reading, {facts['size']} by sizeof")
    fields = [field["name"] for field in record["fields"]]
    expect(" ".join(fields) == facts["fields"],
           f"{name}'s fields are {' '.join(fields)} in gdb's reading, {facts['fields']} in "
           "record_facts")
    held = set()
    for field in record["fields"]:
        f = field["name"]
        held.update(range(field["offset"], field["offset"] + field["size"]))
        for what in ("offset", "size"):
            expect(str(field[what]) == facts.get(f"{f}_{what}"),
                   f"{name}.{f}'s {what} is {field[what]} in gdb's reading, "
                   f"{facts.get(f'{f}_{what}')} in record_facts")
    padding = " ".join(str(offset) for offset in range(record["size"]) if offset not in held)
    expect(padding == facts["padding"],
           f"{name}'s padding is at offsets {padding or '(none)'} in gdb's reading, "
           f"{facts['padding'] or '(none)'} in record_facts")
    end = max(field["offset"] + field["size"] for field in record["fields"])
    expect(str(end) == facts["fields_end"],
           f"{name}'s fields end at byte {end} in gdb's reading, {facts['fields_end']} in "
           "record_facts")
    # The alignment: the largest of its fields', and each field at a multiple of its own.
    alignments = {field["name"]: int(facts.get(f"{field['name']}_alignment", 0))
                  for field in record["fields"]}
    expect(facts["alignment"] == str(max(alignments.values())),
           f"{name}'s alignment is {facts['alignment']} in record_facts, but its fields' largest "
           f"is {max(alignments.values())}")
    for field in record["fields"]:
        alignment = alignments[field["name"]]
        expect(alignment and field["offset"] % alignment == 0,
               f"{name}.{field['name']} starts at byte {field['offset']} in gdb's reading, not a "
               f"multiple of its alignment {alignment} in record_facts")
    order = "little" if facts["byte_order"] == "little-endian" else "big"
    # The other order: each element's bytes reversed (a text's characters are elements of one).
    for field in record["fields"]:
        f = field["name"]
        element = 1 if field.get("text") else field["size"]
        for when in ("before", "after"):
            little = facts.get(f"{f}_{when}_little_endian", "").split()
            other = [byte for start in range(0, len(little), element)
                     for byte in reversed(little[start:start + element])]
            expect(facts.get(f"{f}_{when}_big_endian", "").split() == other,
                   f"{name}.{f}'s bytes {when} the update in big-endian order are "
                   f"{facts.get(f'{f}_{when}_big_endian')} in record_facts, not its "
                   f"little-endian bytes {' '.join(little)} with each element reversed: "
                   f"{' '.join(other)}")
    # Set: each field's bytes, and no and name as the program sees them.
    for field in record["fields"]:
        f = field["name"]
        expect(hex_of(record, field) == facts.get(f"{f}_before_{order}_endian"),
               f"{name}.{f} holds {hex_of(record, field)} once set in the run, "
               f"{facts.get(f'{f}_before_{order}_endian')} in record_facts")
    said = {field["name"]: field.get("value") for field in record["fields"]}
    expect(str(said.get("no")) == facts["no_before"],
           f"{name}.no is {said.get('no')} once set in the run, {facts['no_before']} in "
           "record_facts")
    expect(said.get("name") == facts["name_before_text"],
           f"{name}.name is {said.get('name')!r} once set in the run, "
           f"{facts['name_before_text']!r} in record_facts")
    # At the end, where the run changed the record.
    last = record_of(mains[-1][1])
    if last["bytes"] != record["bytes"]:
        for field in last["fields"]:
            f = field["name"]
            expect(hex_of(last, field) == facts.get(f"{f}_after_{order}_endian"),
                   f"{name}.{f} holds {hex_of(last, field)} at the end of the run, "
                   f"{facts.get(f'{f}_after_{order}_endian')} in record_facts")
    return name, len(record["fields"])


# Each changes one fact of record_facts' output, as a slip in it would.
PLANTS = {
    "size_one_more": (r"^fact size=(\d+)$", lambda m: f"fact size={int(m.group(1)) + 1}",
                      "bytes in gdb's reading"),
    "fields_swapped": (r"^fact fields=(\S+) (\S+)", lambda m: f"fact fields={m.group(2)} "
                       f"{m.group(1)}", "fields are"),
    "offset_of_name_off": (r"^fact name_offset=(\d+)$",
                           lambda m: f"fact name_offset={int(m.group(1)) + 1}",
                           ".name's offset is"),
    "size_of_name_off": (r"^fact name_size=(\d+)$",
                         lambda m: f"fact name_size={int(m.group(1)) - 1}", ".name's size is"),
    # No padding said where there is some, and byte 0 where there is none (a wider name).
    "padding_elsewhere": (r"^fact padding=.*$", lambda m: "fact padding=" if m.group(0) !=
                          "fact padding=" else "fact padding=0", "padding is at"),
    "fields_end_one_short": (r"^fact fields_end=(\d+)$",
                             lambda m: f"fact fields_end={int(m.group(1)) - 1}",
                             "fields end at byte"),
    "no_bytes_in_the_other_order": (
        r"^fact no_before_little_endian=(.*)$",
        lambda m: f"fact no_before_little_endian={' '.join(reversed(m.group(1).split()))}",
        ".no holds"),
    "no_value_off": (r"^fact no_before=(-?\d+)$", lambda m: f"fact no_before={int(m.group(1)) + 1}",
                     ".no is"),
    "name_text_cut": (r"^fact name_before_text=(.+).$",
                      lambda m: f"fact name_before_text={m.group(1)}", ".name is"),
    "alignment_as_the_size": (r"^fact alignment=\d+$",
                              lambda m: "fact alignment=16", "alignment is 16 in record_facts"),
    "big_endian_as_little": (
        r"^fact no_after_big_endian=.*$", lambda m: "fact no_after_big_endian=0a 00 00 00",
        "in big-endian order are"),
    "name_after_unchanged": (
        r"^fact name_after_little_endian=.*$",
        lambda m: "fact name_after_little_endian=00 00 00 00 00 00 00 00 00 00",
        "at the end of the run"),
}


def main():
    if sys.argv[1:] == ["--list"]:
        for fault in PLANTS:
            print(fault, "facts")
        return
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n", 1)[0])
    parser.add_argument("--facts-program")
    parser.add_argument("--emulator", default="")
    parser.add_argument("--facts-file")
    parser.add_argument("--plant", choices=sorted(PLANTS))
    parser.add_argument("trace")
    args = parser.parse_args()
    if not os.path.exists(args.trace):
        skip(f"no trace was made: {args.trace}")
    if args.facts_file:
        with open(args.facts_file, encoding="utf-8") as handle:
            text = handle.read()
    else:
        command = args.emulator.split(";") if args.emulator else []
        text = subprocess.run(command + [args.facts_program], capture_output=True, text=True,
                              check=True).stdout
    if args.plant:
        # The check, as its test runs it, on record_facts' output with one fact changed.
        pattern, change, words = PLANTS[args.plant]
        changed, count = re.subn(pattern, change, text, count=1, flags=re.M)
        if count != 1:
            raise SystemExit(f"the planted fault {args.plant} finds no line /{pattern}/ in "
                             "record_facts' output")
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "facts.txt")
            with open(path, "w", encoding="utf-8") as handle:
                handle.write(changed)
            verdict.fails_saying(args.plant, [sys.executable, os.path.abspath(__file__),
                                              "--facts-file", path, args.trace], words)
        return
    with open(args.trace, encoding="utf-8") as handle:
        trace = json.load(handle)
    name, count = check(read_facts(text), trace)
    if failures:
        raise SystemExit(f"{args.trace} against record_facts:\n" + "\n".join(failures))
    print(f"{name}'s size, {count} fields, padding and bytes in {trace['program']}'s run, as gdb "
          "read them, are record_facts' measures")


if __name__ == "__main__":
    main()
