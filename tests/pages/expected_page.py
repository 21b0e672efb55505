"""What a step-through page must show at each of its steps, worked out from a steptrace trace's
own data (its frames, variables, bytes, heap, output and source lines), not by the code that
drew the page: the words of the story, the announcement and the text version; each variable's
title, badges, words and byte cells; the marked lines; the arrows; the output so far.

A run that ended by itself has one step more than its trace: the end, with no frames, after
the last line ran. The words are written for what the lesson's programs hold (records of
int32_t and char arrays, pointers, ints); for anything else they follow the same rules without
being written down by hand anywhere else.
"""

import re

DRAWN_TARGETS = ("variable", "global", "heap", "freed")  # a pointer's arrow ends in these


def page_steps(trace):
    """The steps the page shows: each step of the trace, then the end where the run ended by
    itself."""
    steps = [dict(step, end=False) for step in trace["steps"]]
    if trace["end"]["kind"] != "signal":
        steps.append({"file": None, "line": None, "frames": [], "globals": [], "heap": [],
                      "output": trace["output"], "end": True})
    return steps


def series(items):
    items = list(items)
    if not items:
        return ""
    return items[0] if len(items) == 1 else ", ".join(items[:-1]) + " and " + items[-1]


def quoted(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def upper_first(text):
    return text[:1].upper() + text[1:]


def code(trace, file, line):
    """A source line's code without its indent and its trailing // comment (a // inside a
    string or character literal is code)."""
    lines = trace["sources"].get(file, [])
    if not 0 < line <= len(lines):
        return ""
    text = lines[line - 1]
    found = re.match(r"""((?:[^"'/]|"(?:\\.|[^"\\])*"|'(?:\\.|[^'\\])*'|/(?!/))*)//""", text)
    return (found.group(1) if found else text).strip()


def line_called(file, line, here):
    return f"line {line}" if file == here else f"line {line} of {file}"


def offsets_said(offsets):
    runs = []
    for offset in offsets:
        if runs and runs[-1][-1] == offset - 1:
            runs[-1].append(offset)
        else:
            runs.append([offset])
    return ("byte " if len(offsets) == 1 else "bytes ") + series(
        str(run[0]) if len(run) == 1 else f"{run[0]} to {run[-1]}" for run in runs)


def target_said(target, step):
    kind = target["kind"]
    at = f"byte {target['offset']} of " if target.get("offset") else ""
    if kind == "variable":
        function = step["frames"][target["frame"]]["function"]
        return f"the address of {at}{target['variable']} in {function}'s frame"
    if kind == "global":
        static = f" (a static of {target['function']})" if target.get("function") else ""
        return f"the address of {at}{target['variable']}{static}"
    if kind in ("heap", "freed"):
        freed = ", which has been freed" if kind == "freed" else ""
        return f"the address of {at}heap block {target['block'] + 1}{freed}"
    if kind == "ended":
        return (f"the address of {at}{target['variable']} in {target['function']}'s frame, "
                "which has ended")
    if kind == "literal":
        return f"the address of the string literal {quoted(target['text'])}, in read-only memory"
    if kind == "function":
        return f"the address of the function {target['function']}"
    return "an address where no variable or heap block of this program lies"


def value_said(value, step, inner=False):
    """A value in words: 20; "John"; no=20, name="John" (braced inside another); null;
    0x7ffe..., the address of boy in main's frame."""
    if "pointer" in value:
        target = value.get("points_at") or {"kind": "unknown"}
        return "null" if target["kind"] == "null" else \
            f"{value['pointer']}, {target_said(target, step)}"
    if "refers_to" in value:
        target = value.get("points_at") or {"kind": "unknown"}
        if target.get("variable") and target["kind"] != "ended":
            return f"{value['value']} (it refers to {target['variable']})"
        return f"{value['value']} (it refers to {target_said(target, step)})"
    if "text" in value:
        ended = "" if value.get("terminated", True) else " (no terminator in its bytes)"
        return quoted(value["text"]) + ended
    if "fields" in value:
        said = ", ".join(f"{field['name']}={value_said(field, step, True)}"
                         for field in value["fields"])
        return "{" + said + "}" if inner else said
    if "members" in value:
        return " or ".join(f"{member['name']}={value_said(member, step, True)}"
                           for member in value["members"])
    if "elements" in value:
        items = [value_said(element, step, True) for element in value["elements"]]
        count = value["size"] // max(1, value["elements"][0]["size"]) if items else 0
        return "{" + ", ".join(items) + (", ..." if len(items) < count else "") + "}"
    return value.get("value", "")


def holds_said(variable, step):
    if not variable["set"]:
        return f"{variable['name']} is not set yet"
    return f"{variable['name']} holds {value_said(variable, step)}"


def block_holds(block, step):
    if block["freed"]:
        return "bytes that are no longer the program's"
    if "as" in block:
        said = value_said(block["as"], step)
        return "{" + said + "}" if "fields" in block["as"] else said
    return f"{block['size']} bytes"


def block_said(block, step):
    freed = ", freed" if block["freed"] else ""
    return (f"heap block {block['block'] + 1} ({block['size']} bytes from {block['by']}{freed}) "
            f"holds {block_holds(block, step)}")


def boxes(step):
    """Each variable and heap block of a step by what names it across steps (a frame by its
    function and where its stack is), with the page's key for its box."""
    found = {}
    for index, frame in enumerate(step["frames"]):
        for variable in frame["variables"]:
            found[("frame", frame["function"], frame["stack"], variable["name"])] = \
                (f"f{index}:{variable['name']}", variable, index)
    for variable in step["globals"]:
        found[("global", variable.get("function"), variable["name"])] = \
            (f"g{variable.get('function') or ''}:{variable['name']}", variable, None)
    for block in step["heap"]:
        found[("heap", block["block"])] = (f"h{block['block']}", block, None)
    return found


def state_said(step):
    """What the globals, each frame and the heap hold, a sentence each."""
    said = []
    if step["globals"]:
        said.append(f"Globals: {series(holds_said(v, step) for v in step['globals'])}.")
    for frame in step["frames"]:
        if frame["variables"]:
            said.append(f"In {frame['function']}'s frame, "
                        f"{series(holds_said(v, step) for v in frame['variables'])}.")
        else:
            said.append(f"{frame['function']}'s frame holds no variables.")
    if step["heap"]:
        said.append(f"On the heap, {series(block_said(b, step) for b in step['heap'])}.")
    return said


def lines_of(output):
    lines = output.split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    return lines


def so_far_said(output):
    lines = lines_of(output)
    if not lines:
        return "Nothing printed yet."
    count = "1 line" if len(lines) == 1 else f"{len(lines)} lines"
    return f"Printed so far: {count}, the last {quoted(lines[-1])}."


def told(trace, number):
    """What page step number says and marks: its story (the line that ran, what it did, what it
    printed, what runs next) as paragraphs of their kinds; the changed boxes with the bytes
    marked in each; the line that made the changes; the frames begun; the sheet's head."""
    steps = page_steps(trace)
    step = steps[number]
    total = len(steps)
    here = step["file"]
    said = {"changed": {}, "begun": set(), "by": None, "ran": None, "printed": "",
            "step": step}
    crashed = step.get("event") == "signal"
    if step["end"] or crashed:
        said["next"] = ("end-text", trace["end"]["message"])
    else:
        said["next"] = ("next-text", f"{upper_first(line_called(here, step['line'], here))} "
                                     f"runs next: {code(trace, here, step['line'])}")
    story = []
    if number == 0:
        story.append(("ran-text", "Nothing has run yet."))
    else:
        before = steps[number - 1]
        ran = (before["file"], before["line"])
        said["ran"] = said["by"] = ran
        if step["end"] and trace["end"]["kind"] == "step-limit":
            # The line it stands at has not run: the run was stopped before it.
            said["ran"] = said["by"] = None
            story.append(("ran-text", f"steptrace stopped the run here, with "
                                      f"{line_called(*ran, ran[0])} still to run."))
        elif step["end"]:
            story.append(("ran-text", f"{upper_first(line_called(*ran, ran[0]))} ran: "
                                      f"{code(trace, *ran)} Then main returned, and the program "
                                      "ended."))
            printed = trace["output"][len(before["output"]):]
            if lines_of(printed):
                said["printed"] = printed
                story.append(("printed-text", "Printed as it ended: " + ", then ".join(
                    quoted(line) for line in lines_of(printed)) + "."))
        else:
            story += what_ran(trace, before, step, said)
    story.append(said["next"])
    said["story"] = story
    said["moment"] = [said["next"][1]] + state_said(step) + [so_far_said(step["output"])]
    limited = step["end"] and trace["end"]["kind"] == "step-limit"
    ran_words = f"{line_called(*said['ran'], here)} ran" if said["ran"] is not None else \
        "the run was stopped at the step limit" if limited else "nothing has run yet"
    after = f"line {step['line']} runs next" if here else \
        "the program had not ended" if limited else "the program has ended"
    said["sheet"] = f"Step {number + 1} of {total}{', ' + here if here else ''}: {ran_words}, " \
                    f"{after}"
    return said


def what_ran(trace, before, step, said):
    """The story of a step after the first, before its line that runs next."""
    here = step["file"]
    ran = said["ran"]
    old, new = before["frames"], step["frames"]
    kept = 0
    while kept < min(len(old), len(new)) and \
            (old[kept]["function"], old[kept]["stack"]) == (new[kept]["function"],
                                                            new[kept]["stack"]):
        kept += 1
    story = []
    crashed = step.get("event") == "signal"
    head = upper_first(line_called(*ran, here))
    if crashed:
        head += f" was running when the program crashed: {code(trace, *ran)}"
    elif len(new) > kept and len(old) == kept:
        head += f" ran up to its call of {new[kept]['function']}: {code(trace, *ran)}"
    else:
        head += f" ran: {code(trace, *ran)}"
    story.append(("ran-text", head))
    for index in range(len(old) - 1, kept - 1, -1):
        story.append(("change-text", f"{old[index]['function']} returned, and its frame has "
                                     "ended."))
    if kept < len(old) and kept and not crashed:
        caller = old[kept - 1]
        if (caller["file"], caller["line"]) != (step["file"], step["line"]):
            said["by"] = (caller["file"], caller["line"])
            story.append(("change-text", f"Then {line_called(*said['by'], here)} of "
                                         f"{caller['function']} finished: "
                                         f"{code(trace, *said['by'])}"))
    returned = step.get("returned")
    if returned and returned.get("value") is not None:
        story.append(("change-text", f"{returned['function']} returned {returned['value']}."))
    for index in range(kept, len(new)):
        frame = new[index]
        said["begun"].add(index)
        parameters = [v for v in frame["variables"] if v["kind"] == "parameter"]
        if parameters:
            with_what = ("its parameter " if len(parameters) == 1 else "its parameters ") + \
                series(f"{v['name']} = {value_said(v, step)}" for v in parameters)
        else:
            with_what = "no parameters"
        story.append(("change-text", f"{frame['function']}'s frame begins, with {with_what}."))
    items = changes_said(before, step, said)
    if items:
        changer = "the crash" if crashed else line_called(*said["by"], here)
        story.append(("change-text", f"Changed by {changer}: " + "; ".join(items) + "."))
    if len(story) == 1:
        story.append(("change-text", "Nothing in memory changed."))
    printed = step["output"][len(before["output"]):] \
        if step["output"].startswith(before["output"]) else step["output"]
    if lines_of(printed):
        said["printed"] = printed
        story.append(("printed-text", f"Printed by {line_called(*ran, here)}: " + ", then ".join(
            quoted(line) for line in lines_of(printed)) + "."))
    return story


def changes_said(before, step, said):
    """What changed in memory, in words, and said["changed"]: each changed box's key with the
    offsets of its bytes that are marked (every byte of one that became set)."""
    was_seen = boxes(before)
    items = []
    for name, (key, now, frame_index) in boxes(step).items():
        was = was_seen.get(name)
        if name[0] == "heap":
            if was is None:
                items.append(f"heap block {now['block'] + 1} was made ({now['size']} bytes "
                             f"from {now['by']})")
                said["changed"][key] = {"bytes": set(), "new": True}
                continue
            was = was[1]
            if now["freed"]:
                if not was["freed"]:
                    items.append(f"heap block {now['block'] + 1} was freed: its memory is no "
                                 "longer the program's")
                    said["changed"][key] = {"bytes": set()}
                continue
            offsets, rewritten = marked(was, now, step)
            if offsets:
                items.append(f"heap block {now['block'] + 1} is now {block_holds(now, step)} "
                             f"({written_said(offsets, rewritten)})")
                said["changed"][key] = {"bytes": set(offsets), "same": set(rewritten)}
            continue
        if was is None:
            continue
        was = was[1]
        label = now["name"]
        if frame_index is not None and now["kind"] == "parameter":
            label += f" (a parameter of {step['frames'][frame_index]['function']})"
        offsets, rewritten = marked(was, now, step)
        if now["set"] and not was["set"]:
            offsets = list(range(len(now["bytes"] or [])))
            items.append(f"{label} is now set: it holds {value_said(now, step)}")
        elif differing(was, now):
            items.append(f"{label} is now {value_said(now, step)} "
                         f"({written_said(offsets, rewritten)})")
        elif rewritten and value_said(was, before) == value_said(now, step):
            items.append(f"{label} was written with the bytes it held, {value_said(now, step)} "
                         f"({offsets_said(rewritten)})")
        elif value_said(was, before) != value_said(now, step):
            items.append(f"{label} still holds the same bytes, now {value_said(now, step)}")
        else:
            continue
        said["changed"][key] = {"bytes": set(offsets), "same": set(rewritten)
                                if not (now["set"] and not was["set"]) else set()}
    return items


def marked(was, now, step):
    """The offsets of a box that a step marks, those that differ and those written where they
    already held that byte (the trace's runs written, over the box's own bytes), and the
    second, in order."""
    differ = set(differing(was, now))
    rewritten = set()
    if now.get("address") is not None and now.get("bytes") is not None:
        first = int(now["address"], 16)
        for run in step.get("written", []):
            start = int(run["address"], 16)
            rewritten |= {address - first for address in range(start, start + run["size"])
                          if first <= address < first + len(now["bytes"])}
    rewritten -= differ
    return sorted(differ | rewritten), sorted(rewritten)


def written_said(offsets, rewritten):
    if not rewritten:
        return offsets_said(offsets)
    return (f"{offsets_said(offsets)} written; {offsets_said(rewritten)} already held "
            + ("that value" if len(rewritten) == 1 else "those values"))


def differing(was, now):
    if was.get("bytes") is None or now.get("bytes") is None:
        return []
    return [offset for offset, (a, b) in enumerate(zip(was["bytes"], now["bytes"])) if a != b]


def story_text(said):
    return " ".join(text for _, text in said["story"])


def heard(trace, number, came_from):
    """The announcement at page step number, reached from step came_from (None: on opening)."""
    total = len(page_steps(trace))
    said = told(trace, number)
    head = f"Step {number + 1} of {total}. "
    moment = " ".join(said["moment"])
    if came_from is None:
        return head + moment
    if came_from == number - 1:
        return head + story_text(said)
    if came_from == number + 1:
        return head + "Went back one step. " + moment
    way = "back" if came_from > number else "on"
    return head + f"Went {way} from step {came_from + 1}. " + moment


# A box's bytes, cell by cell.


def labels_of(value):
    """The label above each byte: a field's name or an element's [index] at its first byte;
    "padding" at the first byte of each run of a record's bytes that no field holds; a union's
    members at its first."""
    labels, held = {}, set()
    for part in value.get("fields") or value.get("elements") or []:
        labels[part["offset"]] = part["name"] if "name" in part else f"[{part['index']}]"
        held.update(range(part["offset"], part["offset"] + part["size"]))
    if "fields" in value:
        for offset in range(value["size"]):
            if offset not in held and (offset == 0 or offset - 1 in held):
                labels[offset] = "padding"
    if "members" in value:
        labels[0] = " or ".join(member["name"] for member in value["members"])
    return labels, held


def chars_of(value, data):
    """The character under each byte of a text, up to and with its terminator, within the text's
    own bytes: \\0 for the terminator, . for a byte outside printable ASCII."""
    texts = [(0, value["size"])] if "text" in value else []
    texts += [(part["offset"], part["size"]) for part in value.get("fields", [])
              if "text" in part]
    chars = {}
    for start, size in texts:
        for offset in range(start, min(start + size, len(data))):
            byte = int(data[offset], 16)
            if byte == 0:
                chars[offset] = "\\0"
                break
            chars[offset] = chr(byte) if 32 <= byte < 127 else "."
    return chars


CHAR_SAID = {"\\0": "the terminator", ".": "not printable"}


def cells_of(value, data, changed, why_unset, same=()):
    """Each byte cell of a box: its label, hex digits, character, whether it is marked changed
    and not set, and the name a screen reader gives it."""
    labels, held = labels_of(value)
    chars = chars_of(value, data)
    cells = []
    for offset, hex_text in enumerate(data):
        said = [f"byte {offset}", hex_text]
        if "fields" in value and offset not in held:
            said.append("padding")
        if offset in chars:
            said.append(CHAR_SAID.get(chars[offset], chars[offset]))
        unset = why_unset(offset)
        if unset:
            said.append(unset)
        if offset in changed:
            said.append("written with the value it held" if offset in same else "changed")
        cells.append({"offset": offset, "label": labels.get(offset, ""), "hex": hex_text,
                      "char": chars.get(offset, ""), "changed": offset in changed,
                      "unset": bool(unset), "said": ", ".join(said)})
    return cells


def pointers_in(value, offset=0):
    """Each pointer in a value whose target has a box, with its offset in the value's bytes."""
    found = []
    target = value.get("points_at")
    if "pointer" in value and target and target["kind"] in DRAWN_TARGETS:
        found.append((offset, target))
    for part in value.get("fields", []) + value.get("members", []) + value.get("elements", []):
        found += pointers_in(part, offset + part["offset"])
    return found


def target_key(target):
    if target["kind"] == "variable":
        return f"f{target['frame']}:{target['variable']}"
    if target["kind"] == "global":
        return f"g{target.get('function') or ''}:{target['variable']}"
    return f"h{target['block']}"


def memory(trace, number):
    """The boxes page step number draws, by place: globals, frames (each with its title and
    whether it is new) and heap; each box with its key, title, badges, words and cells; and the
    arrows, each "key@offset" to "key@offset"."""
    said = told(trace, number)
    step = said["step"]
    here = step["file"]
    badge = "changed" if said["by"] is None else f"changed by {line_called(*said['by'], here)}"

    def box(key, variable):
        change = said["changed"].get(key)
        badges = [badge] if change else []
        if not variable["set"]:
            badges.append("not set yet")
        data = variable["bytes"]
        return {"key": key, "name": variable["name"],
                "title": f"{variable['name']}: {variable['type']}, {variable['size']} bytes"
                         + (f" at {variable['address']}" if variable.get("address") else ""),
                "badges": badges, "changed": bool(change), "not_set": not variable["set"],
                "says": holds_said(variable, step), "value": variable,
                "cells": None if data is None else cells_of(
                    variable, data, change["bytes"] if change else set(),
                    lambda _: "" if variable["set"] else "not set by the program",
                    change.get("same", ()) if change else ()),
                "more": None if data is None or len(data) >= variable["size"] else
                f"The first {len(data)} of its {variable['size']} bytes."}

    def block_box(key, block):
        change = said["changed"].get(key)
        if block["freed"]:
            badges = ["freed"]
        elif change:
            badges = ["new" if change.get("new") else badge]
        else:
            badges = []
        unchanged = set(block["unchanged"])
        data = block["bytes"]
        return {"key": key, "name": f"heap block {block['block'] + 1}",
                "title": f"heap block {block['block'] + 1}: {block['size']} bytes from "
                         f"{block['by']}, at {block['address']}",
                "badges": badges, "changed": bool(change) and not block["freed"],
                "not_set": False, "says": block_said(block, step),
                "value": block.get("as") or {"size": block["size"]},
                "cells": None if data is None else cells_of(
                    block.get("as") or {"size": block["size"]}, data,
                    change["bytes"] if change else set(),
                    lambda offset: "freed" if block["freed"] else
                    "as the allocator left it" if offset in unchanged else "",
                    change.get("same", ()) if change else ()),
                "more": None if data is None or len(data) >= block["size"] else
                f"The first {len(data)} of its {block['size']} bytes."}

    drawn = {
        "globals": [box(f"g{v.get('function') or ''}:{v['name']}", v) for v in step["globals"]],
        "frames": [{"function": frame["function"],
                    "title": f"{frame['function']}'s frame, at "
                             f"{line_called(frame['file'], frame['line'], here)}",
                    "new": index in said["begun"],
                    "variables": [box(f"f{index}:{v['name']}", v) for v in frame["variables"]]}
                   for index, frame in enumerate(step["frames"])],
        "heap": [block_box(f"h{b['block']}", b) for b in step["heap"]]}
    every = drawn["globals"] + [v for f in drawn["frames"] for v in f["variables"]] + \
        drawn["heap"]
    cells = {item["key"]: len(item["cells"] or []) for item in every}
    arrows = set()
    for item in every:
        for offset, target in pointers_in(item["value"]):
            to = target_key(target)
            if offset < cells[item["key"]] and target["offset"] < cells.get(to, 0):
                arrows.add((f"{item['key']}@{offset}", f"{to}@{target['offset']}"))
    drawn["arrows"] = arrows
    return drawn


def memory_text(trace, number):
    """The text version's memory of page step number: whole at the first step; after it, the
    boxes the step changed and those of the frames it began."""
    said = told(trace, number)
    step = said["step"]
    here = step["file"]
    only = None if number == 0 else set(said["changed"]) | {
        f"f{index}:{v['name']}" for index in said["begun"]
        for v in step["frames"][index]["variables"]}
    lines = []

    def add(heading, items):
        keys = [key for key, _ in items]
        if only is not None and not only & set(keys):
            return
        lines.append(heading)
        for key, (title, data) in items:
            if only is None or key in only:
                lines.append(title)
                if data is not None:
                    lines.append(f"    bytes: {' '.join(data)}")

    def variable_line(v):
        at = f" at {v['address']}" if v.get("address") else ""
        return f"  {holds_said(v, step)}: {v['type']}, {v['size']} bytes{at}", v["bytes"]

    if step["globals"]:
        add("Globals and statics",
            [(f"g{v.get('function') or ''}:{v['name']}", variable_line(v))
             for v in step["globals"]])
    for index, frame in enumerate(step["frames"]):
        add(f"{frame['function']}'s frame, at {line_called(frame['file'], frame['line'], here)}",
            [(f"f{index}:{v['name']}", variable_line(v)) for v in frame["variables"]])
    if step["heap"]:
        add("The heap", [(f"h{b['block']}", (f"  {block_said(b, step)}, at {b['address']}",
                                              b["bytes"])) for b in step["heap"]])
    return "\n".join(lines), only is None
