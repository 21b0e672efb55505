// Steps through a traced run: the source with the current line marked, the frames with their
// variables, each pointer as an arrow to the first byte it points at, and the output so far.
"use strict";

const trace = JSON.parse(document.getElementById("trace").textContent);
const svgNamespace = "http://www.w3.org/2000/svg";
let current = 0;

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

function showSource(step) {
  document.getElementById("source-name").textContent = step.file;
  const source = document.getElementById("source");
  source.replaceChildren();
  trace.sources[step.file].forEach((text, index) => {
    const line = make("span", "line", `${String(index + 1).padStart(3)}  ${text}\n`);
    line.dataset.line = index + 1;
    if (index + 1 === step.line) {
      line.classList.add("current");
      line.setAttribute("aria-current", "step");
    }
    source.append(line);
  });
  const marked = source.querySelector(".current");
  source.scrollTop = marked.offsetTop - source.clientHeight / 3;
}

function showRecord(box, frameIndex, variable) {
  const bytes = make("div", "bytes");
  const fieldAt = new Map(variable.fields.map((field) => [field.offset, field.name]));
  const held = new Set();
  variable.fields.forEach((field) => {
    for (let offset = field.offset; offset < field.offset + field.size; offset += 1) {
      held.add(offset);
    }
  });
  variable.bytes.forEach((hex, offset) => {
    const cell = make("span", "byte");
    cell.dataset.frame = frameIndex;
    cell.dataset.variable = variable.name;
    cell.dataset.offset = offset;
    let label = fieldAt.get(offset);
    if (!label && !held.has(offset) && held.has(offset - 1)) {
      label = "padding";
    }
    cell.append(make("span", "field", label || ""));
    cell.append(make("span", "hex", hex === null ? "??" : hex));
    cell.append(make("span", "char", variable.chars[offset] || ""));
    bytes.append(cell);
  });
  box.append(bytes);
}

function showFrames(step) {
  const frames = document.getElementById("frames");
  frames.replaceChildren();
  step.frames.forEach((frame, frameIndex) => {
    const box = make("div", "frame");
    box.dataset.function = frame.function;
    box.append(make("h3", "", `${frame.function}'s frame, at ${frame.file} line ${frame.line}`));
    frame.variables.forEach((variable) => {
      const row = make("div", "variable");
      row.dataset.frame = frameIndex;
      row.dataset.name = variable.name;
      const title = `${variable.name}: ${variable.type}, ${variable.size} bytes at ${variable.address}`;
      row.append(make("div", "name", title));
      if (variable.bytes) {
        showRecord(row, frameIndex, variable);
      } else {
        const value = make("span", "value", variable.value);
        if (variable.points_at) {
          value.dataset.pointer = "target";
        } else if (variable.null) {
          value.dataset.pointer = "null";
        }
        row.append(value);
      }
      box.append(row);
    });
    frames.append(box);
  });
  drawArrows(step);
}

function drawArrows(step) {
  const frames = document.getElementById("frames");
  frames.querySelector("svg")?.remove();
  const area = frames.getBoundingClientRect();
  const svg = document.createElementNS(svgNamespace, "svg");
  svg.setAttribute("width", frames.scrollWidth);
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
      const sx = start.left - area.left;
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

// What a listener is told: the step, the line, and what changed since the step before.
function announce(step, previous) {
  const changes = [];
  const before = new Map();
  if (previous) {
    previous.frames.forEach((frame) => {
      frame.variables.forEach((v) => before.set(`${frame.function}.${v.name}`, v.value));
    });
    const had = previous.frames.map((frame) => frame.function);
    const has = step.frames.map((frame) => frame.function);
    has.filter((f) => !had.includes(f)).forEach((f) => changes.push(`${f}'s frame begins`));
    had.filter((f) => !has.includes(f)).forEach((f) => changes.push(`${f}'s frame has ended`));
  }
  step.frames.forEach((frame) => {
    frame.variables.forEach((v) => {
      const key = `${frame.function}.${v.name}`;
      if (previous && before.has(key) && before.get(key) !== v.value) {
        changes.push(`${v.name} is now ${v.value}`);
      }
    });
  });
  const where = `Step ${current + 1} of ${trace.steps.length}: ${step.file} line ${step.line}.`;
  const said = changes.length ? ` ${changes.join("; ")}.` : "";
  document.getElementById("announce").textContent = where + said;
}

function show(index) {
  const previous = trace.steps[current];
  current = Math.max(0, Math.min(index, trace.steps.length - 1));
  const step = trace.steps[current];
  document.getElementById("position").textContent =
    `Step ${current + 1} of ${trace.steps.length}`;
  document.getElementById("back").disabled = current === 0;
  document.getElementById("next").disabled = current === trace.steps.length - 1;
  showSource(step);
  showFrames(step);
  document.getElementById("output").textContent = step.output;
  announce(step, previous === step ? null : previous);
}

document.getElementById("back").addEventListener("click", () => show(current - 1));
document.getElementById("next").addEventListener("click", () => show(current + 1));
document.addEventListener("keydown", (event) => {
  if (event.key === "ArrowRight") {
    show(current + 1);
  } else if (event.key === "ArrowLeft") {
    show(current - 1);
  }
});
window.addEventListener("resize", () => drawArrows(trace.steps[current]));
show(0);
