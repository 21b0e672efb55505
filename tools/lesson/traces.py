"""The trace fixture: a real run of one of the lesson's programs under gdb, made by
steptrace, and the trace as the lesson's pictures and facts read it."""

import json
import os
import re
import subprocess


from skip_rule import skip  # one rule for skipping, shared with the checks


# The trace fixture: a real run under gdb.


def trace(args):
    """A trace of a run of one of the lesson's programs, stopped in the functions named, made by
    steptrace and written as the pictures and pages read it (lesson_trace)."""
    if not args.gdb or args.gdb.endswith("-NOTFOUND"):
        skip("gdb was not found (Debian: apt-get install gdb)")
    probe = subprocess.run([args.gdb, "-nx", "-batch", "-ex", "python print('gdb has Python')"],
                           capture_output=True, text=True, check=False)
    if "gdb has Python" not in probe.stdout + probe.stderr:
        skip(f"{args.gdb} has no Python:\n{probe.stdout}{probe.stderr}")
    if os.path.exists(args.output):
        os.remove(args.output)
    os.makedirs(os.path.dirname(os.path.abspath(args.output)), exist_ok=True)
    from steptrace import trace as steptrace  # pylint: disable=import-outside-toplevel
    try:
        traced = steptrace.trace(args.program, [], directory=args.root,
                                 name=os.path.basename(args.program),
                                 functions=args.functions.split(","),
                                 environment=dict(os.environ, STEPTRACE_GDB=args.gdb))
    except steptrace.TraceError as error:
        if re.search(r"Operation not permitted|Could not trace the inferior process", str(error)):
            skip(f"gdb cannot start a program here (no ptrace):\n{error}")
        raise SystemExit(f"tracing {args.program} failed:\n{error}") from error
    with open(args.output, "w", encoding="utf-8") as out:
        json.dump(lesson_trace(traced), out, indent=1)
        out.write("\n")
    if args.steptrace_output:
        # steptrace's own trace, which the step-through pages are drawn from.
        with open(args.steptrace_output, "w", encoding="utf-8") as out:
            json.dump(traced, out, indent=1, ensure_ascii=False)
            out.write("\n")
    print(f"traced {args.program} into {args.output}")


def lesson_trace(traced):
    """A steptrace trace as the lesson's pictures and pages read it: addresses and bytes as
    numbers; a record's bytes each marked known where the program set it and a field holds it
    (padding is never known); a field's value as a number or its text; a pointer's value, and
    what it points at where that is a variable of a frame."""
    steps = []
    for step in traced["steps"]:
        frames = [{"function": frame["function"], "file": frame["file"], "line": frame["line"],
                   "variables": [lesson_variable(v) for v in frame["variables"]]}
                  for frame in step["frames"]]
        steps.append({"file": step["file"], "line": step["line"], "frames": frames,
                      "output": step["output"]})
    from steptrace import page  # pylint: disable=import-outside-toplevel

    return {"program": traced["program"], "sources": traced["sources"], "steps": steps,
            "final_output": traced["output"],
            "steps_on_its_page": len(page.view(traced)["steps"])}


def lesson_variable(shown):
    known = shown["set"]
    variable = {"name": shown["name"], "kind": shown["kind"], "type": shown["type"],
                "address": int(shown["address"], 16), "size": shown["size"], "known": known}
    if "fields" in shown:
        fields = [{"name": field["name"], "type": field["type"], "text": "text" in field,
                   "offset": field["offset"], "size": field["size"],
                   "value": (field["text"] if "text" in field else int(field["value"]))
                   if known else None}
                  for field in shown["fields"]]
        held = {offset for field in fields
                for offset in range(field["offset"], field["offset"] + field["size"])}
        variable["fields"] = fields
        variable["bytes"] = [{"value": int(byte, 16), "known": known and offset in held}
                             for offset, byte in enumerate(shown["bytes"])]
    elif "pointer" in shown:
        variable["pointer"] = int(shown["pointer"], 16) if known else None
        target = shown.get("points_at") or {}
        if variable["pointer"]:
            variable["points_at"] = ({key: target[key] for key in ("frame", "variable", "offset")}
                                     if target.get("kind") == "variable" else None)
    else:
        variable["value"] = shown.get("value") if known else None
    return variable
