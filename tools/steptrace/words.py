"""Every sentence a page says about a run, written once: the page's script shows what is
carried in the page's data, and the text version prints the same words."""

SIGNALS = {
    "SIGSEGV": "the program touched memory that is not its own",
    "SIGBUS": "the program touched memory in a way the machine cannot do",
    "SIGFPE": "the program did arithmetic that has no answer, such as a division by zero",
    "SIGABRT": "the program stopped itself (abort), often after a failed check such as assert",
    "SIGILL": "the program ran an instruction the machine does not have",
    "SIGTRAP": "the program stopped at a trap its code holds",
    "SIGKILL": "the program was killed from outside",
    "SIGTERM": "the program was asked from outside to end",
}
NEAR_NULL = 4096  # faults below this address are a null pointer read through


def plural(count, one, many=None):
    return f"{count} {one}" if count == 1 else f"{count} {many or one + 's'}"


def end_said(ended, program, max_steps):
    kind = ended["kind"]
    if kind == "signal":
        why = SIGNALS.get(ended["signal"], f"the program received the signal {ended['signal']}")
        address = ended.get("address")
        if address is not None and int(address, 16) < NEAR_NULL:
            why = ("the program read or wrote through a null pointer (at address "
                   f"{address}, which no program may touch)")
        elif address is not None:
            why += f" (at address {address})"
        status = (f" A shell reports its exit status as {ended['status']}."
                  if ended["status"] is not None else "")
        return (f"The program crashed at line {ended['line']} of {ended['file']}: {why}. "
                f"{ended['signal']} ended it there.{status}")
    if kind == "step-limit":
        return (f"The run was stopped after {plural(max_steps, 'step')}, steptrace's limit, "
                f"before line {ended['line']} of {ended['file']}; every step so far is here. "
                "To see more, raise the limit: steptrace --max-steps N.")
    said = f"The program ended with exit status {ended['status']}."
    if kind == "no-input" or ended.get("read_input"):
        said += (" It read its standard input and found nothing there (end of file): give it "
                 "input with steptrace --stdin FILE.")
    return said


# -- What a value holds, in words -------------------------------------------------------------


def joined(items):
    items = list(items)
    if not items:
        return ""
    return items[0] if len(items) == 1 else ", ".join(items[:-1]) + " and " + items[-1]


def capital(text):
    return text[:1].upper() + text[1:]


def line_name(file, line, here):
    """A line, named with its file where that is not the file of the step (here)."""
    return f"line {line}" if file == here else f"line {line} of {file}"


def byte_runs(offsets):
    """Offsets in words: byte 5, bytes 0 to 3, bytes 0 to 3 and 8."""
    runs = []
    for offset in offsets:
        if runs and runs[-1][1] == offset - 1:
            runs[-1][1] = offset
        else:
            runs.append([offset, offset])
    spans = [f"{a}" if a == b else f"{a} to {b}" for a, b in runs]
    return ("byte " if len(offsets) == 1 else "bytes ") + joined(spans)


def quoted(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def where_text(target, step):
    """Where a pointer points, in words."""
    kind = target["kind"]
    offset = target.get("offset", 0)
    at = "" if not offset else f"byte {offset} of "
    if kind == "null":
        return "null"
    if kind == "variable":
        frame = step["frames"][target["frame"]]
        return f"the address of {at}{target['variable']} in {frame['function']}'s frame"
    if kind == "global":
        owner = f" (a static of {target['function']})" if target.get("function") else ""
        return f"the address of {at}{target['variable']}{owner}"
    if kind == "heap":
        return f"the address of {at}heap block {target['block'] + 1}"
    if kind == "freed":
        return f"the address of {at}heap block {target['block'] + 1}, which has been freed"
    if kind == "ended":
        return (f"the address of {at}{target['variable']} in {target['function']}'s frame, "
                "which has ended")
    if kind == "literal":
        return f"the address of the string literal {quoted(target['text'])}, in read-only memory"
    if kind == "function":
        return f"the address of the function {target['function']}"
    return "an address where no variable or heap block of this program lies"


def value_text(shown, step, depth=0):
    """What a value holds, in words: 20, "John", {no=20, name="John"}, null."""
    if "pointer" in shown:
        target = shown.get("points_at") or {"kind": "unknown"}
        if target["kind"] == "null":
            return "null"
        return f"{shown['pointer']}, {where_text(target, step)}"
    if "refers_to" in shown:
        target = shown.get("points_at") or {"kind": "unknown"}
        name = target.get("variable")
        return (f"{shown['value']} (it refers to {name})" if name and target["kind"] != "ended"
                else f"{shown['value']} (it refers to {where_text(target, step)})")
    if "text" in shown:
        return quoted(shown["text"]) + ("" if shown.get("terminated", True)
                                        else " (no terminator in its bytes)")
    if "fields" in shown:
        inner = ", ".join(f"{part['name']}={value_text(part, step, depth + 1)}"
                          for part in shown["fields"])
        return "{" + inner + "}" if depth else inner
    if "members" in shown:
        return " or ".join(f"{part['name']}={value_text(part, step, depth + 1)}"
                           for part in shown["members"])
    if "elements" in shown:
        items = [value_text(part, step, depth + 1) for part in shown["elements"]]
        shown_count = shown["size"] // max(1, shown["elements"][0]["size"]) \
            if shown["elements"] else 0
        more = ", ..." if len(items) < shown_count else ""
        return "{" + ", ".join(items) + more + "}"
    return shown.get("value", "")


def holds(variable, step):
    """A variable and what it holds: "x holds 1", "p holds null", "i is not set yet"."""
    if not variable["set"]:
        return f"{variable['name']} is not set yet"
    return f"{variable['name']} holds {value_text(variable, step)}"


def block_text(block, step):
    if block["freed"]:
        held = "bytes that are no longer the program's"
    elif "as" in block:
        held = value_text(block["as"], step)
        if "fields" in block["as"]:
            held = "{" + held + "}"
    else:
        held = f"{block['size']} bytes"
    state = ", freed" if block["freed"] else ""
    return f"heap block {block['block'] + 1} ({block['size']} bytes from {block['by']}{state}) " \
           f"holds {held}"


# -- What each step says -------------------------------------------------------------------------


def code_of(trace, file, line):
    """A source line's code, without its indent and its trailing // comment."""
    lines = trace["sources"].get(file, [])
    return without_comment(lines[line - 1]) if 0 < line <= len(lines) else ""


def without_comment(text):
    quote = None
    index = 0
    while index < len(text):
        char = text[index]
        if quote:
            if char == "\\":
                index += 1
            elif char == quote:
                quote = None
        elif char in "\"'":
            quote = char
        elif text.startswith("//", index):
            return text[:index].strip()
        index += 1
    return text.strip()


def printed_lines(text):
    lines = text.split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    return lines


def key_of_variable(frame_index, name):
    return f"f{frame_index}:{name}"


def key_of_global(variable):
    return f"g{variable.get('function') or ''}:{variable['name']}"


def key_of_block(number):
    return f"h{number}"


def by_key(step):
    """Every variable and heap block of a step, each by its key in the step (the page's name
    for its box) and by one that names it across steps (a frame by where its stack is)."""
    found = {}
    for index, frame in enumerate(step["frames"]):
        for variable in frame["variables"]:
            found[("frame", index, frame["function"], frame["stack"], variable["name"])] = \
                ("variable", variable, key_of_variable(index, variable["name"]), index)
    for variable in step["globals"]:
        found[("global", variable.get("function"), variable["name"])] = \
            ("global", variable, key_of_global(variable), None)
    for block in step["heap"]:
        found[("heap", block["block"])] = ("heap", block, key_of_block(block["block"]), None)
    return found


def changed_bytes(was, now):
    if was.get("bytes") is None or now.get("bytes") is None:
        return []
    return [offset for offset, (a, b) in enumerate(zip(was["bytes"], now["bytes"])) if a != b]


def written_bytes(box, step):
    """The offsets of a box's bytes that the program wrote since the step before, whether they
    changed or not (where the trace says what was written)."""
    if box.get("address") is None or box.get("bytes") is None:
        return set()
    start, size = int(box["address"], 16), len(box["bytes"])
    offsets = set()
    for run in step.get("written", []):
        address = int(run["address"], 16)
        offsets.update(range(max(address, start) - start,
                             min(address + run["size"], start + size) - start))
    return offsets


def as_written(offsets, same):
    """The bytes a change wrote, in words, with those that already held what was written."""
    if not same:
        return byte_runs(offsets)
    held = "that value" if len(same) == 1 else "those values"
    return f"{byte_runs(offsets)} written; {byte_runs(same)} already held {held}"


def step_words(trace, number):
    """The words of step number: the line that ran and what it did (frames begun and ended,
    a value returned, what changed, what was printed), the line that runs next, the moment as
    a whole, and which bytes changed (for the page to mark)."""
    steps = trace["steps"]
    step = steps[number]
    here = step["file"]
    said = {"ran": None, "ran_text": "Nothing has run yet.", "change_texts": [],
            "printed": "", "printed_text": "", "changes": [], "begun": []}
    crashed = step.get("event") == "signal"
    said["next_text"] = (f"{capital(line_name(here, step['line'], here))} runs next: "
                         f"{code_of(trace, here, step['line'])}") if not crashed else \
        trace["end"]["message"]
    if number == 0:
        said["story"] = " ".join([said["ran_text"], said["next_text"]])
        said["moment"] = moment(step, said)
        return said
    previous = steps[number - 1]
    ran = {"file": previous["file"], "line": previous["line"]}
    said["ran"] = ran
    code = code_of(trace, ran["file"], ran["line"])
    before, after = previous["frames"], step["frames"]
    text = capital(line_name(ran["file"], ran["line"], here))
    common = 0
    while common < min(len(before), len(after)) and \
            (before[common]["function"], before[common]["stack"]) == \
            (after[common]["function"], after[common]["stack"]):
        common += 1
    if crashed:
        text += f" was running when the program crashed: {code}"
    elif len(after) > common and len(before) == common:
        text += f" ran up to its call of {after[common]['function']}: {code}"
    else:
        text += f" ran: {code}"
    texts = []
    by = ran  # the line that made the changes
    for index in range(len(before) - 1, common - 1, -1):
        texts.append(f"{before[index]['function']} returned, and its frame has ended.")
    if common < len(before) and common and not crashed:
        # Back in the caller, the rest of the line that called runs: it stores what came back.
        caller = before[common - 1]
        if (caller["file"], caller["line"]) != (step["file"], step["line"]):
            by = {"file": caller["file"], "line": caller["line"]}
            texts.append(f"Then {line_name(by['file'], by['line'], here)} of "
                         f"{caller['function']} finished: "
                         f"{code_of(trace, by['file'], by['line'])}")
    returned = step.get("returned")
    if returned and returned.get("value") is not None:
        texts.append(f"{returned['function']} returned {returned['value']}.")
    for index in range(common, len(after)):
        frame = after[index]
        parameters = [v for v in frame["variables"] if v["kind"] == "parameter"]
        if parameters:
            word = "parameter" if len(parameters) == 1 else "parameters"
            with_what = f"its {word} " + joined(
                f"{v['name']} = {value_text(v, step)}" for v in parameters)
        else:
            with_what = "no parameters"
        said["begun"].append(index)
        texts.append(f"{frame['function']}'s frame begins, with {with_what}.")
    old = by_key(previous)
    items = []
    for key, (kind, now, shown_key, frame_index) in by_key(step).items():
        was_entry = old.get(key)
        if kind == "heap" and was_entry is None:
            items.append(f"heap block {now['block'] + 1} was made ({now['size']} bytes from "
                         f"{now['by']})")
            said["changes"].append({"key": shown_key, "bytes": [], "new": True})
            continue
        if was_entry is None:
            continue
        was = was_entry[1]
        changed = changed_bytes(was, now)
        same = sorted(written_bytes(now, step) - set(changed))
        offsets = sorted(set(changed) | set(same))
        became_set = False
        if kind == "heap":
            if now["freed"] and not was["freed"]:
                items.append(f"heap block {now['block'] + 1} was freed: its memory is no longer "
                             "the program's")
                said["changes"].append({"key": shown_key, "bytes": [], "freed": True})
                continue
            if now["freed"] or not offsets:
                continue
            items.append(f"heap block {now['block'] + 1} is now "
                         f"{block_text(now, step).split(' holds ', 1)[1]} "
                         f"({as_written(offsets, same)})")
        else:
            became_set = now["set"] and not was["set"]
            if not offsets and not became_set and value_text(was, previous) == \
                    value_text(now, step):
                continue
            label = now["name"]
            if kind == "variable" and now["kind"] == "parameter":
                label += f" (a parameter of {after[frame_index]['function']})"
            if became_set:
                # Every byte is now the program's; which of them happen to differ from what
                # was there before depends on what the machine left there, not on the line.
                offsets = list(range(len(now.get("bytes") or [])))
                items.append(f"{label} is now set: it holds {value_text(now, step)}")
            elif changed:
                items.append(f"{label} is now {value_text(now, step)} "
                             f"({as_written(offsets, same)})")
            elif same and value_text(was, previous) == value_text(now, step):
                items.append(f"{label} was written with the bytes it held, "
                             f"{value_text(now, step)} ({byte_runs(same)})")
            else:
                items.append(f"{label} still holds the same bytes, now "
                             f"{value_text(now, step)}")
        change = {"key": shown_key, "bytes": offsets}
        if same and not became_set:
            change["same"] = same
        said["changes"].append(change)
    if items:
        changer = "the crash" if crashed else line_name(by["file"], by["line"], here)
        texts.append(f"Changed by {changer}: " + "; ".join(items) + ".")
    if not texts:
        texts.append("Nothing in memory changed.")
    said["change_texts"] = texts
    old_output = previous["output"]
    printed = step["output"][len(old_output):] if step["output"].startswith(old_output) \
        else step["output"]
    lines = printed_lines(printed)
    if lines:
        said["printed"] = printed
        said["printed_text"] = (f"Printed by {line_name(ran['file'], ran['line'], here)}: "
                                + ", then ".join(quoted(line) for line in lines) + ".")
    said["ran_text"] = text
    said["by"] = by
    said["story"] = " ".join([text] + texts + ([said["printed_text"]] if lines else [])
                             + [said["next_text"]])
    said["moment"] = moment(step, said)
    return said


def state(step):
    """What each frame, the globals and the heap hold, in words."""
    return " ".join(state_sentences(step))


def state_sentences(step):
    said = []
    if step["globals"]:
        said.append("Globals: " + joined(holds(v, step) for v in step["globals"]) + ".")
    for frame in step["frames"]:
        if frame["variables"]:
            said.append(f"In {frame['function']}'s frame, "
                        f"{joined(holds(v, step) for v in frame['variables'])}.")
        else:
            said.append(f"{frame['function']}'s frame holds no variables.")
    if step["heap"]:
        said.append("On the heap, " + joined(block_text(b, step) for b in step["heap"]) + ".")
    return said


def moment(step, said):
    """The step as it stands, for a listener who did not come from the step before."""
    parts = [said["next_text"], state(step)]
    lines = printed_lines(step["output"])
    if lines:
        count = "1 line" if len(lines) == 1 else f"{len(lines)} lines"
        parts.append(f"Printed so far: {count}, the last {quoted(lines[-1])}.")
    else:
        parts.append("Nothing printed yet.")
    return " ".join(parts)


def ending_words(trace):
    """The last view of a run that ended by itself: no frames, the end's words."""
    ended = trace["end"]
    last = trace["steps"][-1] if trace["steps"] else None
    said = {"ran": None, "change_texts": [], "printed": "", "printed_text": "", "changes": [],
            "begun": [], "next_text": ended["message"]}
    if ended["kind"] == "step-limit":
        said["ran_text"] = (f"steptrace stopped the run here, with "
                            f"{line_name(last['file'], last['line'], last['file'])} still to "
                            "run.")
        said["story"] = said["moment"] = f"{said['ran_text']} {ended['message']}"
        return said
    if last is not None:
        said["ran"] = {"file": last["file"], "line": last["line"]}
        said["ran_text"] = (f"{capital(line_name(last['file'], last['line'], last['file']))} "
                            f"ran: {code_of(trace, last['file'], last['line'])} Then main "
                            "returned, and the program ended.")
        printed = trace["output"][len(last["output"]):]
        lines = printed_lines(printed)
        if lines:
            said["printed"] = printed
            said["printed_text"] = "Printed as it ended: " + ", then ".join(
                quoted(line) for line in lines) + "."
    else:
        said["ran_text"] = "The program ended before any line of its own code ran."
    said["story"] = " ".join([said["ran_text"]] + ([said["printed_text"]] if said["printed"]
                                                   else []) + [ended["message"]])
    said["moment"] = said["story"]
    return said
