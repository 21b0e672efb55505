// Steps through a traced run: the source with the line that ran last and the line that runs
// next marked in words, what that line did, the frames with their variables (each record's
// bytes beside its fields' values, each pointer's address and an arrow to the first byte it
// points at, what changed marked), and the output so far. #step=N opens step N. Until it runs,
// the page holds every step as text.
"use strict";

const trace = JSON.parse(document.getElementById("trace").textContent);
const steps = trace.steps;
const svgNamespace = "http://www.w3.org/2000/svg";
let current = -1;
let sourceFile = null;

function byId(id) {
  return document.getElementById(id);
}

function make(tag, className, text) {
  const made = document.createElement(tag);
  if (className) {
    made.className = className;
  }
  if (text !== undefined) {
    made.textContent = text;
  }
  return made;
}

function lineName(file, line, here) {
  return file === here ? `line ${line}` : `line ${line} of ${file}`;
}

function showControls(step) {
  const active = document.activeElement;
  const last = steps.length - 1;
  byId("position").textContent = `Step ${current + 1} of ${steps.length}`;
  // Paper has no controls: each sheet says which step it is, and the line that ran.
  const ran = step.ran ? `${lineName(step.ran.file, step.ran.line, step.file)} ran` :
    "nothing has run yet";
  byId("sheet-head").textContent =
    `Step ${current + 1} of ${steps.length}, ${step.file}: ${ran}, line ${step.line} runs next`;
  byId("first").disabled = current === 0;
  byId("back").disabled = current === 0;
  byId("next").disabled = current === last;
  byId("last").disabled = current === last;
  const slider = byId("slider");
  slider.value = String(current + 1);
  slider.setAttribute("aria-valuetext",
    `Step ${current + 1} of ${steps.length}, line ${step.line} of ${step.file}`);
  // A button that has just been disabled would drop the focus to the page: it goes to the
  // button that still leads somewhere.
  if (active instanceof HTMLButtonElement && active.disabled) {
    const instead = byId({first: "next", back: "next", next: "back", last: "back"}[active.id]);
    (instead && !instead.disabled ? instead : slider).focus();
  }
}

function markLine(line, word) {
  line.classList.add(word === "next" ? "current" : "ran");
  const marker = line.querySelector(".marker");
  marker.textContent = marker.textContent ? `${marker.textContent}, ${word}` : word;
  if (word === "next") {
    line.setAttribute("aria-current", "step");
  }
}

function showSource(step) {
  const source = byId("source");
  if (sourceFile !== step.file) {
    sourceFile = step.file;
    byId("source-name").textContent = step.file;
    source.setAttribute("aria-label", `Source of ${step.file}`);
    const list = make("ol", "lines");
    trace.sources[step.file].forEach((text, index) => {
      const line = make("li", "line");
      line.dataset.line = index + 1;
      line.append(make("span", "marker", ""), make("span", "number", String(index + 1)),
        make("span", "code", text));
      list.append(line);
    });
    source.replaceChildren(list);
  }
  source.querySelectorAll(".line.current, .line.ran").forEach((line) => {
    line.classList.remove("current", "ran");
    line.removeAttribute("aria-current");
    line.querySelector(".marker").textContent = "";
  });
  const lineAt = (number) => source.querySelector(`.line[data-line="${number}"]`);
  const note = byId("ran-note");
  if (step.ran && step.ran.file === step.file) {
    markLine(lineAt(step.ran.line), "ran");
    note.hidden = true;
  } else {
    // The line that ran is in another file than the one shown, or nothing has run yet.
    note.textContent = step.ran ? step.ran_text : "";
    note.hidden = !step.ran;
  }
  markLine(lineAt(step.line), "next");
  scrollToNext();
}

// Scrolls the source pane, and only the pane, to put the line that runs next a third of the way
// down its own box. A line that wraps taller than a phone's strip makes the strip as tall.
function scrollToNext() {
  const source = byId("source");
  const next = source.querySelector(".line.current");
  source.style.minHeight = "";
  if (next.offsetHeight > source.clientHeight) {
    source.style.minHeight = `${next.offsetHeight + source.offsetHeight - source.clientHeight}px`;
  }
  const top = next.getBoundingClientRect().top - source.getBoundingClientRect().top -
    source.clientTop + source.scrollTop;
  source.scrollTop = Math.max(0, top - (source.clientHeight - next.offsetHeight) / 3);
}

// After a resize or a rotation the lines wrap anew and the boxes move: the line that runs next
// is scrolled back into view and the arrows are redrawn, in the next frame, so that no layout
// changes inside the observer's own call.
let relayout = 0;
function keepPlace() {
  if (!relayout) {
    relayout = requestAnimationFrame(() => {
      relayout = 0;
      scrollToNext();
      drawArrows(steps[current]);
    });
  }
}

function showStory(step) {
  const story = byId("story");
  story.replaceChildren(make("p", "ran-text", step.ran_text));
  step.change_texts.forEach((text) => story.append(make("p", "change-text", text)));
  if (step.printed_text) {
    story.append(make("p", "printed-text", step.printed_text));
  }
  story.append(make("p", "next-text", step.next_text));
}

function showRecord(row, frameIndex, variable, change) {
  const decoded = make("div", "decoded");
  if (!variable.known) {
    decoded.textContent = "not set yet";
  }
  variable.decoded.forEach((field, index) => {
    if (index) {
      decoded.append(", ");
    }
    const shown = make("span", "field-value", field.text);
    shown.dataset.field = field.name;
    if (change && change.fields.includes(field.name)) {
      shown.classList.add("changed");
    }
    decoded.append(shown);
  });
  row.append(decoded);
  // To a screen reader each byte is one list item that says where it is and what it holds
  // ("byte 4 of boy, name[0], 4a, J, changed"); the cells drawn for the eye are hidden from it.
  const bytes = make("div", "bytes");
  bytes.setAttribute("role", "list");
  bytes.setAttribute("aria-label", `${variable.name}'s bytes`);
  // Each field's label, and padding's, at its first byte, in the row draw_trace.py gave it:
  // a label that would run into the next one stands in a row below it.
  const labelAt = new Map(variable.labels.map((label) => [label.offset, label]));
  const rows = Math.max(1, ...variable.labels.map((label) => label.row + 1));
  if (rows > 1) {
    bytes.classList.add(`label-rows-${rows}`);
  }
  // Set through the style object, which the page's policy allows: how many cells share a row.
  bytes.style.setProperty("--bytes", String(variable.bytes.length));
  variable.bytes.forEach((hex, offset) => {
    const cell = make("span", "byte");
    cell.dataset.frame = frameIndex;
    cell.dataset.variable = variable.name;
    cell.dataset.offset = offset;
    if (change && change.bytes.includes(offset)) {
      cell.classList.add("changed");
    }
    const label = labelAt.get(offset);
    const field = make("span", "field", label ? label.text : "");
    if (label && label.row) {
      field.classList.add(`row-${label.row}`);
    }
    cell.append(field);
    cell.append(make("span", "hex", hex === null ? "??" : hex));
    cell.append(make("span", "char", variable.chars[offset] || ""));
    cell.querySelectorAll("span").forEach((part) => part.setAttribute("aria-hidden", "true"));
    cell.setAttribute("role", "listitem");
    cell.setAttribute("aria-label", byteSaid(variable, offset, hex,
      Boolean(change && change.bytes.includes(offset))));
    bytes.append(cell);
  });
  row.append(bytes);
}

// A byte in words: its offset, the field that holds it and which of the field's bytes it is, its
// hex digits, the character it stands for, and whether the line that ran changed it.
function byteSaid(variable, offset, hex, changed) {
  const field = variable.fields.find((f) => offset >= f.offset && offset < f.offset + f.size);
  let where = "padding";
  if (field && field.text) {
    where = `${field.name}[${offset - field.offset}]`;
  } else if (field) {
    where = field.size === 1 ? field.name : `${field.name}'s byte ${offset - field.offset}`;
  }
  const said = [`byte ${offset} of ${variable.name}`, where, hex === null ? "not known" : hex];
  const char = variable.chars[offset];
  if (char) {
    said.push({"\\0": "the terminator", ".": "not printable"}[char] || char);
  }
  if (changed) {
    said.push("changed");
  }
  return said.join(", ");
}

function showFrames(step) {
  const frames = byId("frames");
  frames.replaceChildren();
  const changes = new Map(step.changes.map((change) => [`${change.frame}:${change.variable}`,
    change]));
  step.frames.forEach((frame, frameIndex) => {
    const box = make("div", "frame");
    box.dataset.function = frame.function;
    const title = make("h3", "", `${frame.function}'s frame, at ${frame.file} line ${frame.line}`);
    if (step.begun.includes(frameIndex)) {
      box.classList.add("new");
      title.append(" ", make("span", "badge",
        `new: called by ${lineName(step.ran.file, step.ran.line, step.file)}`));
    }
    box.append(title);
    frame.variables.forEach((variable) => {
      const row = make("div", "variable");
      row.dataset.frame = frameIndex;
      row.dataset.name = variable.name;
      const change = changes.get(`${frameIndex}:${variable.name}`);
      const name = make("div", "name",
        `${variable.name}: ${variable.type}, ${variable.size} bytes at ${variable.address}`);
      if (change) {
        row.classList.add("changed");
        name.append(" ", make("span", "badge",
          `changed by ${lineName(step.by.file, step.by.line, step.file)}`));
      }
      row.append(name);
      if (variable.bytes) {
        showRecord(row, frameIndex, variable, change);
      } else if ("null" in variable) {
        const value = make("span", "value", variable.known ? variable.pointer : "??");
        if (variable.points_at) {
          value.dataset.pointer = "target";
        } else if (variable.null) {
          value.dataset.pointer = "null";
        }
        const pointer = make("div", "pointer");
        pointer.append(value);
        if (!variable.null) {
          pointer.append(" ", make("span", "points", variable.value));
        }
        row.append(pointer);
      } else {
        row.append(make("span", "value", variable.value));
      }
      box.append(row);
    });
    frames.append(box);
  });
}

// Each pointer's arrow, from inside its value's box to the first byte it points at. Drawn last,
// once everything that moves the layout is in place, and again whenever the frames' box changes.
function drawArrows(step) {
  const frames = byId("frames");
  frames.querySelector("svg")?.remove();
  const area = frames.getBoundingClientRect();
  const svg = document.createElementNS(svgNamespace, "svg");
  svg.setAttribute("aria-hidden", "true");
  svg.setAttribute("focusable", "false");
  // The SVG's own box is the gutter, so that it lies over no text; the arrows reach past it.
  svg.setAttribute("width", Math.max(1, parseFloat(getComputedStyle(frames).paddingLeft)));
  svg.setAttribute("height", frames.scrollHeight);
  svg.innerHTML =
    '<defs><marker id="head" viewBox="0 0 10 10" refX="9" refY="5" markerWidth="7" ' +
    'markerHeight="7" orient="auto"><path d="M0,0 L10,5 L0,10 z"/></marker></defs>';
  step.frames.forEach((frame, frameIndex) => {
    frame.variables.forEach((variable) => {
      if (!variable.points_at) {
        return;
      }
      const target = variable.points_at;
      const from = frames.querySelector(
        `.variable[data-frame="${frameIndex}"][data-name="${variable.name}"] .value`);
      const to = frames.querySelector(`.byte[data-frame="${target.frame}"]` +
        `[data-variable="${target.variable}"][data-offset="${target.offset}"] .hex`);
      const start = from.getBoundingClientRect();
      const end = to.getBoundingClientRect();
      const sx = start.left + Math.min(4, start.width / 2) - area.left;
      const sy = start.top + start.height / 2 - area.top;
      const ex = end.left + Math.min(5, end.width / 2) - area.left;
      const ey = end.top + end.height / 2 - area.top;
      const bend = Math.min(sx, ex) - 24;
      const path = document.createElementNS(svgNamespace, "path");
      path.setAttribute("class", "arrow");
      path.setAttribute("d", `M${sx},${sy} C${bend},${sy} ${bend},${ey} ${ex},${ey}`);
      path.setAttribute("marker-end", "url(#head)");
      path.dataset.from = `${frameIndex}:${variable.name}`;
      path.dataset.to = `${target.frame}:${target.variable}:${target.offset}`;
      svg.append(path);
    });
  });
  frames.append(svg);
}

function showOutput(step) {
  const output = byId("output");
  output.replaceChildren(step.output.slice(0, step.output.length - step.printed.length));
  if (step.printed) {
    output.append(make("span", "printed", step.printed));
  }
}

// What a listener is told: one step on, what the line that ran did; otherwise where the run
// stands, and from where the listener came.
function announce(from) {
  const step = steps[current];
  // The line that runs next is named once, by the step's own words.
  let said = `Step ${current + 1} of ${steps.length}, in ${step.file}. `;
  if (from < 0) {
    said += step.moment;
  } else if (from === current - 1) {
    said += step.story;
  } else if (from === current + 1) {
    said += `Went back one step. ${step.moment}`;
  } else {
    said += `Went ${from > current ? "back" : "on"} from step ${from + 1}. ${step.moment}`;
  }
  // A new paragraph each time, not new text in the old one: WebKitGTK tells assistive
  // technology of an object added to a live region, and of no change of its text.
  byId("announce").replaceChildren(make("p", "", said));
}

function go(index) {
  const to = Math.max(0, Math.min(index, steps.length - 1));
  if (to === current) {
    return;
  }
  const from = current;
  current = to;
  const step = steps[current];
  showControls(step);
  showSource(step);
  showStory(step);
  showFrames(step);
  showOutput(step);
  drawArrows(step);
  announce(from);
  const address = `#step=${current + 1}`;
  if ((from >= 0 || location.hash) && location.hash !== address) {
    history.replaceState(null, "", address);
  }
}

function stepInAddress() {
  const found = /^#step=(\d+)$/.exec(location.hash);
  return found ? Number(found[1]) - 1 : 0;
}

function start() {
  byId("every-step").hidden = true;
  byId("stepper").hidden = false;
  byId("first").addEventListener("click", () => go(0));
  byId("back").addEventListener("click", () => go(current - 1));
  byId("next").addEventListener("click", () => go(current + 1));
  byId("last").addEventListener("click", () => go(steps.length - 1));
  byId("slider").addEventListener("input", (event) => go(Number(event.target.value) - 1));
  document.addEventListener("keydown", (event) => {
    const modified = event.altKey || event.ctrlKey || event.metaKey || event.shiftKey;
    if (modified || event.defaultPrevented) {
      return;
    }
    // Whatever uses these keys itself keeps them: the slider, the source pane, a text field.
    if (event.target instanceof Element &&
        event.target.closest("input, textarea, select, [contenteditable], #source")) {
      return;
    }
    const moves = {ArrowRight: current + 1, ArrowLeft: current - 1, Home: 0,
      End: steps.length - 1};
    if (!(event.key in moves)) {
      return;
    }
    event.preventDefault();
    go(moves[event.key]);
  });
  window.addEventListener("hashchange", () => go(stepInAddress()));
  const watcher = new ResizeObserver(keepPlace);
  ["frames", "source"].forEach((id) => watcher.observe(byId(id)));
  window.addEventListener("resize", keepPlace);
  go(stepInAddress());
}

// Where the browser lacks what the steps need, the page is left as it is: every step as text.
if (typeof Element.prototype.replaceChildren === "function" &&
    typeof Element.prototype.closest === "function" && "ResizeObserver" in window &&
    "requestAnimationFrame" in window && "replaceState" in history) {
  start();
}
