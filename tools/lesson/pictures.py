"""The README's memory pictures of a real run (the blocks "gen picture"), drawn from the
lesson's reading of a trace (lesson.traces): frames as boxes, main's on top, and each pointer as
an arrow that runs up a gutter on the left into the first byte it points at. Bytes that no field
holds, and those of a variable not yet set, are drawn as ??."""

WIDTH = 64  # the inside of a frame's box, in characters, where its rows are no wider


def find_step(trace, file, line):
    for number, step in enumerate(trace["steps"]):
        if step["file"] == file and step["line"] == line:
            return number
    raise SystemExit(f"{trace['program']} never stops at {file}:{line}")


# A variable as a picture shows it: no raw bytes that mean nothing (padding, variables not yet
# set), and pointers as what they point at.


def byte_cells(variable):
    cells = []
    for byte in variable["bytes"]:
        cells.append(f"{byte['value']:02x}" if byte["known"] else None)
    return cells


def text_under(variable):
    """The characters under a record's text fields, up to and with the terminator."""
    under = [None] * variable["size"]
    if not variable["known"]:
        return under
    for field in variable["fields"]:
        if not field["text"]:
            continue
        for offset in range(field["offset"], field["offset"] + field["size"]):
            value = variable["bytes"][offset]["value"]
            if value == 0:
                under[offset] = "\\0"
                break
            under[offset] = chr(value) if 32 <= value < 127 else "."
    return under


def pointer_text(variable):
    if not variable["known"]:
        return "not set yet"
    if variable["pointer"] == 0:
        return "null"
    target = variable.get("points_at")
    if target is None:
        return "points outside these frames"
    where = "its first byte" if target["offset"] == 0 else f"byte {target['offset']}"
    return f"the address of {target['variable']}, {where}"


def record_value(variable):
    """A record's fields as C++ would spell their values: no=10, name="tilvane"."""
    if not variable["known"]:
        return "not set yet"
    return ", ".join(f"{field['name']}={field_text(field)}" for field in variable["fields"])


def field_text(field):
    return f'"{field["value"]}"' if field["text"] else str(field["value"])


def shown_variable(variable):
    shown = {
        "name": variable["name"],
        "type": variable["type"],
        "kind": variable["kind"],
        "address": f"0x{variable['address']:x}",
        "size": variable["size"],
        "known": variable["known"],
    }
    if "bytes" in variable:
        shown["bytes"] = byte_cells(variable)
        shown["chars"] = text_under(variable)
        shown["fields"] = variable["fields"]
        shown["value"] = record_value(variable)
    elif "pointer" in variable:
        shown["value"] = pointer_text(variable)
        if variable["known"]:
            shown["pointer"] = "null" if variable["pointer"] == 0 else f"0x{variable['pointer']:x}"
        if variable["known"] and variable["pointer"] != 0:
            shown["points_at"] = variable.get("points_at")
        shown["null"] = variable["known"] and variable["pointer"] == 0
    else:
        shown["value"] = variable["value"] if variable["known"] else "not set yet"
    return shown


BORDER = "border"
GAP = ""


def draw_picture(trace, file, line):
    step = trace["steps"][find_step(trace, file, line)]
    shown = {"frames": [{"function": frame["function"], "file": frame["file"],
                         "line": frame["line"],
                         "variables": [shown_variable(v) for v in frame["variables"]]}
                        for frame in step["frames"]]}
    # Each pointer with a target gets a gutter column: its key, then where it points.
    arrows = {(f, v["name"]): (v["points_at"]["frame"], v["points_at"]["variable"])
              for f, frame in enumerate(shown["frames"]) for v in frame["variables"]
              if v.get("points_at")}
    gutter = 2 * len(arrows) + 3

    rows = []  # BORDER, GAP, or the text inside a frame's box
    bytes_row = {}  # (frame, variable) -> the row of its bytes
    pointer_row = {}  # (frame, pointer) -> its row
    for f, frame in enumerate(shown["frames"]):
        if f:
            rows.append(GAP)
        rows.append(BORDER)
        where = f"line {frame['line']}"
        if frame["file"] != file:
            where += f" of {frame['file']}"
        rows.append(f"{frame['function']}'s frame, at {where}")
        for variable in frame["variables"]:
            key = (f, variable["name"])
            if "bytes" in variable:
                title = f"{variable['name']}: {variable['type']}, {variable['size']} bytes"
                if not variable["known"]:
                    title += ", not set yet"
                rows.append(title)
                bytes_row[key] = len(rows)
                rows.append("  " + " ".join(c if c else "??" for c in variable["bytes"]))
                chars = " ".join(f"{c or '':2}" for c in variable["chars"]).rstrip()
                if chars:
                    rows.append("  " + chars)
                rows.extend("  " + labels for labels in field_labels(variable))
            else:
                pointer_row[key] = len(rows)
                rows.append(f"{variable['name']}: {variable['type']}, {variable['value']}")
        rows.append(BORDER)

    # Lay out every row, then draw each arrow: along its pointer's row into the gutter, up or
    # down the gutter, and along the record's row into its first byte.
    # A frame is as wide as its widest row needs, and no narrower than WIDTH.
    width = max([WIDTH] + [gutter + len(text) for text in rows if text not in (BORDER, GAP)])
    grid = []
    for text in rows:
        if text == BORDER:
            grid.append(list("+" + "-" * (width + 2) + "+"))
        elif text == GAP:
            grid.append(list(" " * (width + 4)))
        else:
            grid.append(list("| " + " " * gutter + f"{text:{width - gutter}}" + " |"))
    for column, (key, target) in enumerate(arrows.items()):
        x = 3 + 2 * column
        start, end = pointer_row[key], bytes_row[target]
        for y in range(min(start, end) + 1, max(start, end)):
            grid[y][x] = "|"
        grid[start][x:2 + gutter - 1] = "+" + "-" * (gutter - x)
        grid[end][x:2 + gutter + 1] = "+" + "-" * (gutter + 1 - x) + ">"
    source_line = trace["sources"][file][line - 1].strip()
    caption = f"{trace['program']}, stopped at {file} line {line}: {source_line}"
    return "\n".join([caption, ""] + ["".join(row).rstrip() for row in grid])


def label_places(labels):
    """Labels (column, text) with the row each goes in: the first row where it begins at least
    one space after the label before it, so that no two run together. A label wider than its
    cells runs on over the next ones where no label begins there."""
    ends = []  # where each row's last label ends
    placed = []
    for column, text in sorted(labels):
        row = next((n for n, end in enumerate(ends) if end < column), len(ends))
        if row == len(ends):
            ends.append(0)
        ends[row] = column + len(text)
        placed.append((column, text, row))
    return placed


def label_rows(labels):
    """The rows of text that label_places lays the labels out in."""
    rows = []
    for column, text, row in label_places(labels):
        if row == len(rows):
            rows.append("")
        rows[row] = f"{rows[row]:{column}}{text}"
    return rows


def field_label_places(variable):
    """Each field's label and one for each run of padding, as (offset, text, row), the rows as
    a picture lays them out under cells of three characters."""
    held = set()
    labels = []
    for field in variable["fields"]:
        labels.append((field["offset"], field["name"]))
        held.update(range(field["offset"], field["offset"] + field["size"]))
    labels += [(offset, "padding") for offset in range(variable["size"])
               if offset not in held and (offset == 0 or offset - 1 in held)]
    return [(column // 3, text, row)
            for column, text, row in label_places([(3 * at, text) for at, text in labels])]


def field_labels(variable):
    """The rows of a record's labels in a picture, under its bytes."""
    return label_rows([(3 * offset, text) for offset, text, _ in field_label_places(variable)])
