// Steps through a traced run: the source with the line that ran last and the line that runs
// next marked in words, what that line did, the globals, frames and heap with every variable's
// bytes (each pointer with an arrow to the byte it points at, what changed marked), and the
// output so far. #step=N opens step N. Every sentence comes with the page's data; this script
// only places them. Until it runs, and if it fails, the page holds every step as text.
"use strict";

const data = JSON.parse(document.getElementById("trace").textContent);
// A step leaves out what most steps hold: put back here, once.
const defaults = {event: "line", globals: [], heap: [], changes: [], begun: [], change_texts: [],
  printed_text: null, printed: 0, state: []};
// Where a step stands (its innermost frame's line) and the line that ran before it (where the
// step before stood) are not kept either.
const steps = data.steps.map((step) => Object.assign({}, defaults, step));
steps.forEach((step, index) => {
  const innermost = step.frames[step.frames.length - 1];
  step.file = innermost ? innermost.file : null;
  step.line = innermost ? innermost.line : null;
  const before = steps[index - 1];
  // Stopped at the step limit, the line it stood at has not run.
  step.stopped = step.event === "end" && data.end.kind === "step-limit";
  step.ran = before && !step.stopped ? [before.file, before.line] : null;
});
// Each value whole: its shape (what does not change from step to step) and its parts, each
// kept once in the page's data, put back.
const whole = new Map();
function wholeValue(index) {
  if (!whole.has(index)) {
    const item = data.values[index];
    const done = Object.assign({}, item.shape === undefined ? {} : data.shapes[item.shape], item);
    ["fields", "members", "elements"].forEach((key) => {
      if (done[key]) {
        done[key] = done[key].map(wholeValue);
      }
    });
    if (done.as !== undefined) {
      done.as = wholeValue(done.as);
    }
    whole.set(index, done);
  }
  return whole.get(index);
}
const texts = data.texts;
const files = data.files;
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

function fileOf(index) {
  return index === null ? null : files[index];
}

// The line that ran before a step, as {file, line}, or null at the first step.
function ranOf(step) {
  return step.ran ? {file: fileOf(step.ran[0]), line: step.ran[1]} : null;
}

function showControls(step) {
  const last = steps.length - 1;
  const here = fileOf(step.file);
  const ran = ranOf(step);
  byId("position").textContent = `Step ${current + 1} of ${steps.length}`;
  // Paper has no controls: each sheet says which step it is, and the line that ran.
  const ranWords = ran ? `${lineName(ran.file, ran.line, here)} ran`
    : step.stopped ? "the run was stopped at the step limit" : "nothing has run yet";
  const next = here ? `line ${step.line} runs next`
    : step.stopped ? "the program had not ended" : "the program has ended";
  byId("sheet-head").textContent =
    `Step ${current + 1} of ${steps.length}${here ? `, ${here}` : ""}: ${ranWords}, ${next}`;
  // A button that leads nowhere says so but keeps the focus: Enter on Next at the last step
  // does nothing, rather than moving the focus to Back and walking back.
  const ends = {first: current === 0, back: current === 0, next: current === last,
    last: current === last};
  Object.entries(ends).forEach(([id, end]) => byId(id).setAttribute("aria-disabled", String(end)));
  const slider = byId("slider");
  slider.value = String(current + 1);
  slider.setAttribute("aria-valuetext", `Step ${current + 1} of ${steps.length}` +
    (here ? `, line ${step.line} of ${here}` : ", the end"));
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
  const ran = ranOf(step);
  const file = fileOf(step.file) || (ran && ran.file) || sourceFile || files[0];
  if (sourceFile !== file) {
    sourceFile = file;
    byId("source-name").textContent = file;
    source.setAttribute("aria-label", `Source of ${file}`);
    const list = make("ol", "lines");
    (data.sources[files.indexOf(file)] || []).forEach((text, index) => {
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
  const ranHere = ran && ran.file === file && lineAt(ran.line);
  if (ranHere) {
    markLine(ranHere, "ran");
  }
  // The line that ran is named beside the source where it is not in the file shown.
  note.textContent = ran && !ranHere ? texts[step.ran_text] : "";
  note.hidden = !(ran && !ranHere);
  const next = step.file !== null && lineAt(step.line);
  if (next) {
    markLine(next, "next");
  }
  scrollToLines(source, ranHere || null, next || ranHere || null);
  // The line that ran, where it is out of the strip's view, is named beside it instead.
  if (ranHere && !inView(ranHere, source)) {
    note.textContent = texts[step.ran_text];
    note.hidden = false;
  }
}

// Whether an element is whole in the part of a scrolling box that shows (its borders and
// scroll bar aside), and in the window.
function inView(element, box) {
  const outer = box.getBoundingClientRect();
  const inner = element.getBoundingClientRect();
  const top = Math.max(0, outer.top + box.clientTop);
  const bottom = Math.min(window.innerHeight, outer.top + box.clientTop + box.clientHeight);
  return inner.top >= top - 1 && inner.bottom <= bottom + 1;
}

// Where memory scrolls in a box of its own (a short window), the innermost frame, where the
// program is, is brought into that box's view; the window itself does not move.
function keepInnermostInView() {
  const memory = byId("memory");
  const frames = memory.querySelectorAll(".frame");
  if (!frames.length || memory.scrollHeight <= memory.clientHeight) {
    return;
  }
  const innermost = frames[frames.length - 1];
  const top = innermost.getBoundingClientRect().top - memory.getBoundingClientRect().top +
    memory.scrollTop;
  if (!inView(innermost, memory)) {
    memory.scrollTop = Math.max(0, top - 4);
  }
}

// Scrolls the source strip, and only the strip, so that the line that runs next and the one
// that ran are both in its view where they fit, the next one a third of the way down where
// they do not. Done when the step changes only: a resize keeps the student's own scroll.
function scrollToLines(source, ran, next) {
  if (!next) {
    return;
  }
  const box = source.getBoundingClientRect();
  const topOf = (line) => line.getBoundingClientRect().top - box.top - source.clientTop +
    source.scrollTop;
  const nextTop = topOf(next);
  const room = source.clientHeight;
  if (ran && ran !== next) {
    const ranTop = topOf(ran);
    const top = Math.min(ranTop, nextTop);
    const bottom = Math.max(ranTop + ran.offsetHeight, nextTop + next.offsetHeight);
    if (bottom - top <= room) {
      source.scrollTop = Math.max(0, top - (room - (bottom - top)) / 3);
      return;
    }
  }
  source.scrollTop = Math.max(0, nextTop - (room - next.offsetHeight) / 3);
}

// After a step the student asked for, the line that runs next is brought into the window's
// view, below the bar of controls that stays at the top of a small screen.
function keepNextInView() {
  const next = byId("source").querySelector(".line.current");
  if (!next) {
    return;
  }
  const bar = byId("controls").getBoundingClientRect();
  const top = getComputedStyle(byId("controls")).position === "sticky" ? bar.bottom : 0;
  const line = next.getBoundingClientRect();
  if (line.top < top) {
    window.scrollBy(0, line.top - top - 8);
  } else if (line.bottom > window.innerHeight) {
    window.scrollBy(0, line.bottom - window.innerHeight + 8);
  }
}

function showStory(step) {
  const story = byId("story");
  story.replaceChildren(make("p", "ran-text", texts[step.ran_text]));
  step.change_texts.forEach((text) => story.append(make("p", "change-text", texts[text])));
  if (step.printed_text !== null) {
    story.append(make("p", "printed-text", texts[step.printed_text]));
  }
  story.append(make("p", step.event === "line" ? "next-text" : "end-text",
    texts[step.next_text]));
}

// The step's words in order, as the text version gives them.
function storyOf(step) {
  return [step.ran_text].concat(step.change_texts,
    step.printed_text === null ? [] : [step.printed_text], [step.next_text])
    .map((text) => texts[text]).join(" ");
}

function changeFor(step, key) {
  return step.changes.find((change) => change.key === key);
}

// The labels under a value's bytes: each field or element at its first byte, and padding
// where no field lies.
function labelsOf(shown) {
  const labels = new Map();
  const parts = shown.fields || shown.elements || [];
  const held = new Set();
  parts.forEach((part) => {
    labels.set(part.offset, part.name !== undefined ? part.name : `[${part.index}]`);
    for (let at = part.offset; at < part.offset + part.size; at += 1) {
      held.add(at);
    }
  });
  if (shown.fields) {
    for (let at = 0; at < shown.size; at += 1) {
      if (!held.has(at) && (at === 0 || held.has(at - 1))) {
        labels.set(at, "padding");
      }
    }
  }
  if (shown.members) {
    labels.set(0, shown.members.map((member) => member.name).join(" or "));
  }
  return {labels, held, padded: Boolean(shown.fields)};
}

// The characters under a text's bytes, up to its terminator.
function charsOf(shown, bytes) {
  const chars = new Map();
  // Each text's own bytes, [start, size]: one without a terminator stops at its end, not in
  // the padding or the next field.
  const texts = [];
  if (shown.text !== undefined) {
    texts.push([0, shown.size]);
  }
  (shown.fields || []).forEach((part) => {
    if (part.text !== undefined) {
      texts.push([part.offset, part.size]);
    }
  });
  texts.forEach(([start, size]) => {
    for (let at = start; at < Math.min(bytes.length, start + size); at += 1) {
      const value = parseInt(bytes[at], 16);
      if (value === 0) {
        chars.set(at, "\\0");
        break;
      }
      chars.set(at, value >= 32 && value < 127 ? String.fromCharCode(value) : ".");
    }
  });
  return chars;
}

function showBytes(box, key, shown, bytes, change, unset) {
  if (!bytes) {
    box.append(make("p", "unreadable", "Its memory cannot be read."));
    return;
  }
  const {labels, held, padded} = labelsOf(shown);
  const chars = charsOf(shown, bytes);
  const row = make("div", "bytes");
  row.setAttribute("role", "list");
  row.setAttribute("aria-label", `${box.dataset.name}'s bytes`);
  bytes.forEach((hex, offset) => {
    const cell = make("span", "byte");
    cell.dataset.key = key;
    cell.dataset.offset = offset;
    const changed = Boolean(change && change.bytes.includes(offset));
    if (changed) {
      cell.classList.add("changed");
    }
    const notSet = unset(offset);
    if (notSet) {
      cell.classList.add("unset");
    }
    const label = labels.get(offset);
    cell.append(make("span", "label", label || ""), make("span", "hex", hex),
      make("span", "char", chars.get(offset) || ""));
    cell.querySelectorAll("span").forEach((part) => part.setAttribute("aria-hidden", "true"));
    cell.setAttribute("role", "listitem");
    const said = [`byte ${offset}`, hex];
    if (padded && !held.has(offset)) {
      said.push("padding");
    }
    if (chars.get(offset)) {
      said.push({"\\0": "the terminator", ".": "not printable"}[chars.get(offset)] ||
        chars.get(offset));
    }
    if (notSet) {
      said.push(notSet);
    }
    if (changed) {
      said.push((change.same || []).includes(offset) ? "written with the value it held" :
        "changed");
    }
    cell.setAttribute("aria-label", said.join(", "));
    row.append(cell);
  });
  box.append(row);
  if (bytes.length < shown.size) {
    box.append(make("p", "more", `The first ${bytes.length} of its ${shown.size} bytes.`));
  }
}

function showVariable(place, step, key, variable, badge) {
  const box = make("div", "variable");
  box.dataset.key = key;
  box.dataset.name = variable.name;
  const change = changeFor(step, key);
  const name = make("div", "name",
    `${variable.name}: ${variable.type}, ${variable.size} bytes` +
    (variable.address ? ` at ${variable.address}` : ""));
  if (change) {
    box.classList.add("changed");
    name.append(" ", make("span", "badge", badge));
  }
  if (!variable.set) {
    box.classList.add("not-set");
    name.append(" ", make("span", "badge unset-badge", "not set yet"));
  }
  box.append(name, make("div", "says", texts[variable.says]));
  showBytes(box, key, variable, variable.bytes, change, () =>
    (variable.set ? "" : "not set by the program"));
  place.append(box);
}

function changedBadge(step) {
  const by = step.by ? {file: fileOf(step.by[0]), line: step.by[1]} : ranOf(step);
  return by ? `changed by ${lineName(by.file, by.line, fileOf(step.file))}` : "changed";
}

function globalKey(variable) {
  return `g${variable.function || ""}:${variable.name}`;
}

function showMemory(step) {
  const globals = byId("globals");
  globals.replaceChildren();
  step.globals.forEach((index) => {
    const variable = wholeValue(index);
    const key = globalKey(variable);
    showVariable(globals, step, key, variable, changedBadge(step));
  });
  byId("globals-place").hidden = step.globals.length === 0;

  const frames = byId("frames");
  frames.replaceChildren();
  step.frames.forEach((frame, frameIndex) => {
    const box = make("div", "frame");
    box.dataset.function = frame.function;
    const title = make("h4", "", `${frame.function}'s frame, at ` +
      lineName(fileOf(frame.file), frame.line, fileOf(step.file)));
    if (step.begun.includes(frameIndex)) {
      box.classList.add("new");
      title.append(" ", make("span", "badge", "new"));
    }
    box.append(title);
    if (!frame.variables.length) {
      box.append(make("p", "empty", "No variables."));
    }
    frame.variables.forEach((index) => {
      const variable = wholeValue(index);
      const key = `f${frameIndex}:${variable.name}`;
      showVariable(box, step, key, variable, changedBadge(step));
    });
    frames.append(box);
  });
  byId("frames-place").hidden = step.frames.length === 0;

  const heap = byId("heap");
  heap.replaceChildren();
  step.heap.forEach((index) => {
    const block = wholeValue(index);
    const key = `h${block.block}`;
    const change = changeFor(step, key);
    const box = make("div", "variable block");
    box.dataset.key = key;
    box.dataset.name = `heap block ${block.block + 1}`;
    const name = make("div", "name", `heap block ${block.block + 1}: ${block.size} bytes ` +
      `from ${block.by}, at ${block.address}`);
    if (block.freed) {
      box.classList.add("freed");
      name.append(" ", make("span", "badge freed-badge", "freed"));
    } else if (change) {
      box.classList.add("changed");
      name.append(" ", make("span", "badge", change.new ? "new" : changedBadge(step)));
    }
    box.append(name, make("div", "says", texts[block.says]));
    const unchanged = new Set(block.unchanged);
    showBytes(box, key, block.as || {size: block.size}, block.bytes, change, (offset) =>
      (block.freed ? "freed" : (unchanged.has(offset) ? "as the allocator left it" : "")));
    heap.append(box);
  });
  byId("heap-place").hidden = step.heap.length === 0;
}

// The box a pointer's target is drawn in, where it is drawn.
function drawnKey(target) {
  if (target.kind === "variable") {
    return `f${target.frame}:${target.variable}`;
  }
  if (target.kind === "global") {
    return globalKey({function: target.function, name: target.variable});
  }
  if (target.kind === "heap" || target.kind === "freed") {
    return `h${target.block}`;
  }
  return null;
}

// Every pointer in a value, with the offset of its bytes in the value's own.
function pointersOf(shown, offset, found) {
  if (shown.points_at && shown.pointer !== undefined) {
    found.push({offset, target: shown.points_at});
  }
  (shown.fields || []).concat(shown.members || [], shown.elements || []).forEach((part) =>
    pointersOf(part, offset + part.offset, found));
  return found;
}

// Each pointer's arrow: from its first byte, out into the gutter on the left, and into the
// byte it points at, its head ending at that byte's edge so that it covers no digit.
function drawArrows() {
  const drawing = byId("drawing");
  drawing.querySelector("svg.arrows")?.remove();
  const area = drawing.getBoundingClientRect();
  const svg = document.createElementNS(svgNamespace, "svg");
  svg.setAttribute("class", "arrows");
  svg.setAttribute("aria-hidden", "true");
  svg.setAttribute("focusable", "false");
  // The SVG's own box is the gutter, so that it lies over no text; the arrows reach past it
  // (it lets them overflow).
  svg.setAttribute("width", Math.max(1, parseFloat(getComputedStyle(drawing).paddingLeft)));
  svg.setAttribute("height", drawing.scrollHeight);
  svg.innerHTML =
    '<defs><marker id="head" viewBox="0 0 10 10" refX="10" refY="5" markerWidth="6" ' +
    'markerHeight="6" orient="auto" markerUnits="userSpaceOnUse"><path d="M0,0 L10,5 L0,10 z"/>' +
    "</marker></defs>";
  let lane = 0;
  drawing.querySelectorAll(".variable").forEach((box) => {
    const key = box.dataset.key;
    const shown = valueOfKey(key);
    if (!shown) {
      return;
    }
    pointersOf(shown.as || shown, 0, []).forEach(({offset, target}) => {
      const to = drawnKey(target);
      const from = drawing.querySelector(`.byte[data-key='${cssQuoted(key)}']` +
        `[data-offset="${offset}"]`);
      const end = to && drawing.querySelector(`.byte[data-key='${cssQuoted(to)}']` +
        `[data-offset="${target.offset}"] .hex`);
      if (!from || !end) {
        return;
      }
      const start = from.getBoundingClientRect();
      const stop = end.getBoundingClientRect();
      const sx = start.left - area.left;
      const sy = start.top + start.height / 2 - area.top;
      const ex = stop.left - area.left - 2;
      const ey = stop.top + stop.height / 2 - area.top;
      const bend = Math.max(2, Math.min(sx, ex) - 10 - 4 * (lane % 4));
      lane += 1;
      const path = document.createElementNS(svgNamespace, "path");
      path.setAttribute("class", "arrow");
      path.setAttribute("d", `M${sx},${sy} C${bend},${sy} ${bend},${ey} ${ex},${ey}`);
      path.setAttribute("marker-end", "url(#head)");
      path.dataset.from = `${key}@${offset}`;
      path.dataset.to = `${to}@${target.offset}`;
      svg.append(path);
    });
  });
  drawing.append(svg);
}

function cssQuoted(text) {
  return text.replace(/\\/g, "\\\\").replace(/'/g, "\\'");
}

function valueOfKey(key) {
  const step = steps[current];
  if (key[0] === "h") {
    return step.heap.map(wholeValue).find((block) => `h${block.block}` === key);
  }
  if (key[0] === "g") {
    return step.globals.map(wholeValue).find((variable) =>
      globalKey(variable) === key);
  }
  const [frameIndex, name] = [Number(key.slice(1, key.indexOf(":"))),
    key.slice(key.indexOf(":") + 1)];
  const frame = step.frames[frameIndex];
  return frame && frame.variables.map(wholeValue)
    .find((variable) => variable.name === name);
}

function showOutput(step) {
  const output = byId("output");
  const before = data.output.slice(0, step.output - step.printed);
  output.replaceChildren(before);
  if (step.printed) {
    output.append(make("span", "printed", data.output.slice(step.output - step.printed,
      step.output)));
  }
}

// What a listener is told: one step on, what the line that ran did; otherwise where the run
// stands, and from where the listener came.
function announce(from) {
  const step = steps[current];
  const moment = [step.next_text].concat(step.state, [step.so_far]).map((text) => texts[text])
    .join(" ");
  let said = `Step ${current + 1} of ${steps.length}. `;
  if (from < 0) {
    said += moment;
  } else if (from === current - 1) {
    said += storyOf(step);
  } else if (from === current + 1) {
    said += `Went back one step. ${moment}`;
  } else {
    said += `Went ${from > current ? "back" : "on"} from step ${from + 1}. ${moment}`;
  }
  // A new paragraph each time, not new text in the old one: WebKitGTK tells assistive
  // technology of an object added to a live region, and of no change of its text.
  byId("announce").replaceChildren(make("p", "", said));
}

function go(index, asked) {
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
  showMemory(step);
  showOutput(step);
  drawArrows();
  keepInnermostInView();
  announce(from);
  if (asked) {
    keepNextInView();
  }
  const address = `#step=${current + 1}`;
  if ((from >= 0 || location.hash) && location.hash !== address) {
    history.replaceState(null, "", address);
  }
}

function stepInAddress() {
  const found = /^#step=(\d+)$/.exec(location.hash);
  return found ? Number(found[1]) - 1 : 0;
}

// A failure after start-up leaves the text of every step, and says what failed.
function fail(error) {
  byId("stepper").hidden = true;
  byId("every-step").hidden = false;
  const failure = byId("failure");
  failure.hidden = false;
  failure.textContent = `The step-through stopped working (${error}), so here is every step ` +
    "as text.";
}

function guarded(action) {
  return (...args) => {
    try {
      action(...args);
    } catch (error) {
      fail(error && error.message ? error.message : String(error));
    }
  };
}

let relayout = 0;
function keepArrows() {
  if (!relayout) {
    relayout = requestAnimationFrame(guarded(() => {
      relayout = 0;
      drawArrows();
    }));
  }
}

function start() {
  window.addEventListener("error", (event) => fail(event.message));
  byId("every-step").hidden = true;
  byId("stepper").hidden = false;
  const moves = {first: () => 0, back: () => current - 1, next: () => current + 1,
    last: () => steps.length - 1};
  Object.entries(moves).forEach(([id, where]) => {
    byId(id).addEventListener("click", guarded(() => go(where(), true)));
  });
  byId("slider").addEventListener("input", guarded((event) =>
    go(Number(event.target.value) - 1, false)));
  document.addEventListener("keydown", guarded((event) => {
    const modified = event.altKey || event.ctrlKey || event.metaKey || event.shiftKey;
    if (modified || event.defaultPrevented) {
      return;
    }
    // Whatever uses these keys itself keeps them: the slider, the source strip, a text field.
    if (event.target instanceof Element &&
        event.target.closest("input, textarea, select, [contenteditable], #source")) {
      return;
    }
    const keys = {ArrowRight: current + 1, ArrowLeft: current - 1, Home: 0,
      End: steps.length - 1};
    if (!(event.key in keys)) {
      return;
    }
    event.preventDefault();
    go(keys[event.key], true);
  }));
  window.addEventListener("hashchange", guarded(() => go(stepInAddress(), false)));
  const watcher = new ResizeObserver(keepArrows);
  watcher.observe(byId("drawing"));
  window.addEventListener("resize", keepArrows);
  go(stepInAddress(), false);
}

// Where the browser lacks what the steps need, the page is left as it is: every step as text.
if (typeof Element.prototype.replaceChildren === "function" &&
    typeof Element.prototype.closest === "function" && "ResizeObserver" in window &&
    "requestAnimationFrame" in window && "replaceState" in history) {
  guarded(start)();
}
