#!/usr/bin/env python3
"""Checks that the commands of README.md, BUILDING.md, HACKING.md and TEACHING.md name what
exists: each preset of `cmake --preset`, `cmake --build --preset` and `ctest --preset` is a
configure, build or test preset of CMakePresets.json (hidden ones aside); each target after
`--target` is a target of this build; each build tree of `--build`, `--test-dir`, `--install`
and of a program's path is one that the same code block configures (with -B or a preset), or,
where the block configures none, one that the document or a document it links to configures,
or a preset's binaryDir; and each program path TREE/[CONFIG/]NAME[.exe] names an executable
target of the build, in the folder where the build puts it.

The commands are the lines of fenced and indented code blocks, and code spans, as CommonMark
(with GitHub's tables) parses them; a line is cut into commands at &&, ||, ;, | and &. Commands
for other shells (cmd, PowerShell) count the same.

  check_commands.py --root DIR --targets FILE          checks the documents
  check_commands.py --root DIR --targets FILE --plant NAME
                                                       checks a copy with the fault NAME of
                                                       PLANTS planted: it must fail with the
                                                       fault's message ("control": none, pass)
  check_commands.py --list                            the names of PLANTS, for ctest

FILE is written by CMake at configure (tests/lesson/commands.cmake): a line per target of the
build, "NAME TYPE FOLDER", FOLDER being where an executable lands, relative to the build tree.
"""

import argparse
import difflib
import json
import os
import re
import shlex
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from skip_rule import skip  # noqa: E402  (one rule for skipping)
import verdict  # noqa: E402  (a planted fault judged by the check's own exit)

DOCUMENTS = ("README.md", "BUILDING.md", "HACKING.md", "TEACHING.md")
CONFIGS = ("Debug", "Release", "RelWithDebInfo", "MinSizeRel")
SEPARATORS = ("&&", "||", ";", "|", "&")


class Plant:
    """A fault: in document, the first command that starts with `command` gets `old` replaced
    by `new` on its line; the check must then print `expect` ({line}: that line's number)."""

    def __init__(self, name, document, command, old, new, expect):
        self.name = name
        self.document = document
        self.command = command
        self.old = old
        self.new = new
        self.expect = expect


PLANTS = [
    Plant("readme_quick_start_tree", "README.md", "cmake -S . -B build",
          "-B build && cmake --build build && ./build/person_demo",
          "-B biuld && cmake --build biuld && ./build/person_demo",
          "README.md:{line}: ./build/person_demo: the build tree build is not one this block "
          "configures (it configures: biuld)"),
    Plant("building_preset_name", "BUILDING.md", "cmake --build --preset win32-mingw",
          "cmake --build --preset win32-mingw", "cmake --build --preset win32-mingww",
          "BUILDING.md:{line}: cmake --build --preset win32-mingww: no build preset "
          "win32-mingww (build presets: "),
    Plant("hacking_target_name", "HACKING.md", "cmake --build --preset dev --target",
          "--target update_docs", "--target update_doc",
          "HACKING.md:{line}: cmake --build --preset dev --target update_doc: no target "
          "update_doc in this build (did you mean update_docs?"),
    Plant("readme_program_path", "README.md", "./build/by_value_demo",
          "./build/by_value_demo", "./build/by_value",
          "README.md:{line}: ./build/by_value: by_value is not an executable target of this "
          "build (did you mean by_value_demo?"),
]


# The documents' commands.


class Command:
    def __init__(self, document, line, words, block):
        self.document = document
        self.line = line
        self.words = words
        self.block = block  # the code block or span it comes from: an index in its document

    def __str__(self):
        return " ".join(self.words)


def words_of(line):
    """A shell line's words, with the separators as words of their own. Backslashes stay as
    they are (Windows paths); a line that shlex cannot read is cut at spaces."""
    lexer = shlex.shlex(line, posix=True, punctuation_chars="&|;")
    lexer.whitespace_split = True
    lexer.escape = ""
    lexer.commenters = ""
    try:
        return list(lexer)
    except ValueError:
        return line.split()


def commands_of_line(document, line, text, block):
    commands, words = [], []
    for word in words_of(text) + [";"]:
        if word in SEPARATORS or (word and set(word) <= set("&|;")):
            if words:
                commands.append(Command(document, line, words, block))
            words = []
        else:
            words.append(word)
    return commands


def read_commands(markdown, document, text):
    """Every command of a document's code blocks and code spans, with its line."""
    lines = text.split("\n")
    commands, block = [], 0
    for token in markdown.parse(text):
        if token.type in ("fence", "code_block") and token.map:
            first = token.map[0] + (1 if token.type == "fence" else 0)
            logical, start = "", None
            block += 1
            for n, source in enumerate(token.content.split("\n")):
                if start is None:
                    start = first + n + 1
                # A Unix shell's line that goes on in the next.
                if source.endswith("\\") and not source.endswith("\\\\"):
                    logical += source[:-1] + " "
                    continue
                commands += commands_of_line(document, start, logical + source, block)
                logical, start = "", None
        elif token.type == "inline" and token.map:
            # A span's line: the paragraph's first, one more at each line break before it (a
            # span that itself breaks a line is found on the lines that follow).
            line, end = token.map
            for child in token.children or []:
                if child.type in ("softbreak", "hardbreak"):
                    line += 1
                elif child.type == "code_inline":
                    head = child.content.split(" ")[0]
                    line = next((n for n in range(line, end) if head in lines[n]), line)
                    block += 1
                    commands += commands_of_line(document, line + 1, child.content, block)
    return commands


def links_of(markdown, text):
    """The documents that a document links to."""
    linked = set()
    for token in markdown.parse(text):
        for child in token.children or []:
            if child.type == "link_open":
                target = child.attrs.get("href", "").split("#")[0]
                if target in DOCUMENTS:
                    linked.add(target)
    return linked


# What exists: presets and targets.


class Presets:
    def __init__(self, root):
        with open(os.path.join(root, "CMakePresets.json"), encoding="utf-8") as handle:
            data = json.load(handle)
        self.root = root
        self.by_kind = {}
        self.all = {}
        for kind, key in (("configure", "configurePresets"), ("build", "buildPresets"),
                          ("test", "testPresets")):
            presets = {preset["name"]: preset for preset in data.get(key, [])}
            self.all[kind] = presets
            self.by_kind[kind] = sorted(name for name, preset in presets.items()
                                        if not preset.get("hidden"))

    def field(self, name, key):
        """A configure preset's field, its own or inherited (the first parent that has it)."""
        preset = self.all["configure"].get(name, {})
        if key in preset:
            return preset[key]
        parents = preset.get("inherits", [])
        for parent in [parents] if isinstance(parents, str) else parents:
            value = self.field(parent, key)
            if value is not None:
                return value
        return None

    def binary_dir(self, name):
        """A configure preset's build tree, relative to the project; None where it has none
        or it lies outside the project."""
        value = self.field(name, "binaryDir")
        if not value:
            return None
        root = os.path.abspath(self.root)
        value = (value.replace("${sourceDir}", root).replace("${presetName}", name)
                 .replace("${sourceParentDir}", os.path.dirname(root))
                 .replace("${sourceDirName}", os.path.basename(root)))
        relative = os.path.relpath(os.path.join(root, value), root)
        return None if relative.startswith("..") else relative.replace(os.sep, "/")

    def trees(self):
        return {tree for tree in map(self.binary_dir, self.by_kind["configure"]) if tree}


class Targets:
    def __init__(self, path):
        self.types, self.folders = {}, {}
        with open(path, encoding="utf-8") as handle:
            for line in handle:
                fields = line.rstrip("\n").split(" ", 2)
                if len(fields) < 2:
                    continue
                self.types[fields[0]] = fields[1]
                if len(fields) > 2:
                    self.folders[fields[0]] = fields[2]

    def executables(self):
        return sorted(name for name, kind in self.types.items() if kind == "EXECUTABLE")

    def program_folders(self, name):
        """Where the build may put an executable, relative to the build tree: its folder, or
        that under a configuration's folder."""
        folder = self.folders.get(name, ".")
        if "$<CONFIG>" in folder:
            return {os.path.normpath(folder.replace("$<CONFIG>", config)) for config in CONFIGS}
        return {folder} | {os.path.normpath(os.path.join(config, folder)) for config in CONFIGS}


def closest(name, names):
    near = difflib.get_close_matches(name, names, n=1)
    return f"did you mean {near[0]}? " if near else ""


# The check.


def option_values(words, start, options):
    """The values of options (as "-B X", "-BX" or "--build=X") in words[start:]: a list of
    (option, value)."""
    found = []
    n = start
    while n < len(words):
        word = words[n]
        for option in options:
            if word == option and n + 1 < len(words):
                found.append((option, words[n + 1]))
                n += 1
                break
            if word.startswith(option + "=") or (len(option) == 2 and word.startswith(option)
                                                   and len(word) > 2):
                found.append((option, word[len(option):].lstrip("=")))
                break
        n += 1
    return found


def is_placeholder(word):
    return "<" in word or word.isupper() or word.startswith("$")


def tree_and_rest(word, command_start):
    """(tree, rest) where word is a path into a build tree: ./DIR/... as a command, or a path
    whose first folder is named build..."""
    path = word.replace("\\", "/")
    if path.startswith("./"):
        if not command_start:
            return None
        path = path[2:]
    elif not path.startswith("build"):
        return None
    tree, _, rest = path.partition("/")
    if not rest or is_placeholder(tree):
        return None
    return tree, rest


class Check:
    def __init__(self, root, targets_file, markdown):
        self.root = root
        self.markdown = markdown
        self.presets = Presets(root)
        self.targets = Targets(targets_file)
        self.texts = {}
        self.commands = {}
        self.checked = {}
        for document in DOCUMENTS:
            path = os.path.join(root, document)
            if os.path.exists(path):
                with open(path, encoding="utf-8") as handle:
                    self.texts[document] = handle.read()
                self.commands[document] = read_commands(markdown, document,
                                                        self.texts[document])

    def configured(self, command):
        """The build trees a cmake command configures."""
        words = command.words
        if not words or os.path.basename(words[0]) not in ("cmake", "cmake.exe"):
            return set()
        if any(word in ("--build", "--install", "--open", "-E", "-P") for word in words[1:]):
            return set()
        trees = {value for _, value in option_values(words, 1, ["-B", "--binary-dir"])}
        if not trees:
            for _, preset in option_values(words, 1, ["--preset"]):
                tree = self.presets.binary_dir(preset)
                if tree:
                    trees.add(tree)
        return trees

    def scopes(self):
        """For each document, the build trees that it and the documents it links to configure;
        for each code block, those it configures itself."""
        own, blocks = {}, {}
        for document, commands in self.commands.items():
            own[document] = set()
            for command in commands:
                trees = self.configured(command)
                own[document] |= trees
                blocks.setdefault((document, command.block), set()).update(trees)
        documents = {}
        for document, text in self.texts.items():
            documents[document] = set(own[document]) | self.presets.trees()
            for linked in links_of(self.markdown, text):
                documents[document] |= own.get(linked, set())
        return documents, blocks

    def names_something(self, command):
        """Whether a command is one of cmake, ctest or a build's programs, or names one."""
        return os.path.basename(command.words[0]).removesuffix(".exe") in ("cmake", "ctest") \
            or any(tree_and_rest(word, n == 0) for n, word in enumerate(command.words))

    def run(self):
        failures = []
        documents, blocks = self.scopes()
        for document, commands in self.commands.items():
            for command in commands:
                if not self.names_something(command):
                    continue
                self.checked[document] = self.checked.get(document, 0) + 1
                block_trees = blocks[(document, command.block)]
                trees = block_trees or documents[document]
                for problem in self.problems(command, trees, bool(block_trees)):
                    failures.append(f"{document}:{command.line}: {command}: {problem}")
        return failures

    def problems(self, command, trees, in_block):
        words = command.words
        program = os.path.basename(words[0]).removesuffix(".exe")
        problems = []
        if program in ("cmake", "ctest"):
            building = program == "cmake" and "--build" in words
            kind = "test" if program == "ctest" else "build" if building else "configure"
            for _, preset in option_values(words, 1, ["--preset"]):
                if preset not in self.presets.by_kind[kind]:
                    problems.append(f"no {kind} preset {preset} "
                                    f"({kind} presets: {', '.join(self.presets.by_kind[kind])})")
            used = []
            if program == "cmake":
                used = [value for option, value in option_values(words, 1, ["--build",
                                                                            "--install"])
                        if not value.startswith("-")]
            else:
                used = [value for _, value in option_values(words, 1, ["--test-dir"])]
            for tree in used:
                problems += self.tree_problems(tree, trees, in_block)
            if building:
                for name in self.targets_named(words):
                    if name not in self.targets.types:
                        names = sorted(self.targets.types)
                        problems.append(f"no target {name} in this build ({closest(name, names)}"
                                        f"targets: {', '.join(names)})")
        for n, word in enumerate(words):
            found = tree_and_rest(word, n == 0)
            if found:
                problems += self.tree_problems(found[0], trees, in_block)
                problems += self.program_problems(word, found[1])
        return problems

    @staticmethod
    def targets_named(words):
        names = []
        n = 1
        while n < len(words):
            word = words[n]
            if word in ("--target", "-t"):
                n += 1
                while n < len(words) and not words[n].startswith("-"):
                    names.append(words[n])
                    n += 1
                continue
            if word.startswith("--target="):
                names.append(word[len("--target="):])
            n += 1
        return [name for name in names if not is_placeholder(name)]

    def tree_problems(self, tree, trees, in_block):
        tree = tree.replace("\\", "/").rstrip("/").removeprefix("./")
        if is_placeholder(tree) or tree in trees:
            return []
        if in_block:
            return [f"the build tree {tree} is not one this block configures (it configures: "
                    f"{', '.join(sorted(trees))})"]
        return [f"the build tree {tree} is configured neither by this document or one it links "
                f"to nor by a preset (trees configured: {', '.join(sorted(trees))})"]

    def program_problems(self, word, rest):
        parts = rest.split("/")
        name = parts[-1].removesuffix(".exe")
        if "." in name or is_placeholder(name):
            return []  # a file, not a program
        folder = os.path.normpath("/".join(parts[:-1]) or ".")
        executables = self.targets.executables()
        if name not in executables:
            return [f"{name} is not an executable target of this build "
                    f"({closest(name, executables)}executables: {', '.join(executables)})"]
        folders = self.targets.program_folders(name)
        if folder not in folders:
            return [f"the build puts {name} in {self.targets.folders.get(name, '.')} of its "
                    f"tree, not in {folder}"]
        return []


# Running it.


def load_markdown():
    try:
        from markdown_it import MarkdownIt  # pylint: disable=import-outside-toplevel
    except ImportError:
        skip("markdown-it-py was not found (Debian: apt-get install python3-markdown-it)")
    return MarkdownIt("commonmark").enable("table")


def plant(args, markdown):
    names = {fault.name: fault for fault in PLANTS}
    if args.plant != "control" and args.plant not in names:
        raise SystemExit(f"no planted fault {args.plant} (faults: {', '.join(names)})")
    with tempfile.TemporaryDirectory() as copy:
        for name in DOCUMENTS + ("CMakePresets.json",):
            if os.path.exists(os.path.join(args.root, name)):
                shutil.copy(os.path.join(args.root, name), copy)
        expect = None
        if args.plant != "control":
            fault = names[args.plant]
            path = os.path.join(copy, fault.document)
            with open(path, encoding="utf-8") as handle:
                text = handle.read()
            lines = text.split("\n")
            line = next((command.line for command in read_commands(markdown, fault.document,
                                                                   text)
                         if str(command).startswith(fault.command)), None)
            if line is None or fault.old not in lines[line - 1]:
                raise SystemExit(f"{fault.name}: {fault.document} has no command "
                                 f"{fault.command!r} on a line holding {fault.old!r}")
            lines[line - 1] = lines[line - 1].replace(fault.old, fault.new, 1)
            with open(path, "w", encoding="utf-8") as handle:
                handle.write("\n".join(lines))
            expect = fault.expect.format(line=line)
        # The check of the copy, as its test runs it.
        command = [sys.executable, os.path.abspath(__file__), "--root", copy, "--targets",
                   args.targets]
        if expect is None:
            verdict.passes(command)
        else:
            verdict.fails_saying(args.plant, command, "(?m)^" + re.escape(expect), pattern=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n", 1)[0])
    parser.add_argument("--root")
    parser.add_argument("--targets", help="the build's targets, written at configure")
    parser.add_argument("--plant", metavar="NAME")
    parser.add_argument("--list", action="store_true", help="the names of PLANTS, for ctest")
    args = parser.parse_args()
    if args.list:
        for fault in PLANTS:
            print(fault.name, "commands")
        return
    if not args.root or not args.targets:
        parser.error("--root and --targets are needed")
    markdown = load_markdown()
    if args.plant:
        plant(args, markdown)
        return
    check = Check(args.root, args.targets, markdown)
    failures = check.run()
    if "README.md" not in check.checked:
        failures.append("README.md holds no command of cmake, ctest or a program: the parse "
                        "found none of its code")
    if failures:
        print("\n".join(failures))
        sys.exit(1)
    print("every preset, target, build tree and program that the documents' commands name "
          "exists; commands of cmake, ctest or a program: " +
          ", ".join(f"{document} {count}" for document, count in check.checked.items()))


if __name__ == "__main__":
    main()
