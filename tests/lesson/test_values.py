"""tools/lesson/values.py on a small tree of the lesson's files, against rewrites written by hand:
the start, the update, both, the record lines and comments that follow them, the statements
that hold other values left alone, and the values it must refuse with nothing written."""

import os
import re

import pytest

from lesson import values  # from tools/ (conftest.py)

HEADER = "struct person {\n    std::int32_t no;\n    char name[10]; // at most 9 characters\n};\n"
TREE = {
    "src/person.h": HEADER,
    "examples/c/person.h": HEADER.replace("std::int32_t", "int32_t"),
    "src/main.cpp": 'int main()\n{\n    person boy = {20, "John"};\n}\n',
    "src/person.cpp": (
        "person* update_person(person* p)\n{\n    p->no = 10;\n"
        '    std::strcpy(p->name, "tilvane"); // 8 bytes with the terminator: fits the 10-byte'
        " field\n    return p;\n}\n"),
    "src/expected_output.txt": (
        "before function\nno=20, name=John\nin function:\nno=10, name=tilvane\n"),
    "examples/by_fields/main.cpp": (
        "void update_fields(std::int32_t no, char* name)\n{\n    no = 10;\n"
        '    std::strcpy(name, "tilvane"); // NOLINT\n}\n'
        'int main()\n{\n    const person boy = {20, "John"};\n}\n'),
    "examples/by_fields/expected_output.txt": "no=20, name=John\nno=20, name=tilvane\n",
    "examples/c/main.c": 'int main(void)\n{\n    struct person boy = {20, "John"};\n}\n',
    "examples/exercises/print_person.cpp": '    // such as "no=20, name=John" and a newline.\n',
    "examples/exercises/print_person_writes.cpp": "    p->no = 1;\n",
    "examples/exercises/CMakeLists.txt": "add_executable(no=20, name=John)\n",
    "tests/unit/person_test.cpp": '    p.no = 10;\n    std::strcpy(p.name, "tilvane");\n',
    "README.md": (
        "Sets no to <!-- gen fact no_after -->10<!-- /gen -->.\n"
        "| Clang | prints `no=10, name=tilvane` as output line 7 |\n"
        "writes `p.no = 10;` instead of `p->no = 10;`\n"),
}

# Each case: the tool's arguments, and the files it must leave changed, as they must read.
START = {
    "src/main.cpp": 'int main()\n{\n    person boy = {42, "Eve"};\n}\n',
    "src/expected_output.txt": (
        "before function\nno=42, name=Eve\nin function:\nno=10, name=tilvane\n"),
    "examples/by_fields/main.cpp": (
        "void update_fields(std::int32_t no, char* name)\n{\n    no = 10;\n"
        '    std::strcpy(name, "tilvane"); // NOLINT\n}\n'
        'int main()\n{\n    const person boy = {42, "Eve"};\n}\n'),
    "examples/by_fields/expected_output.txt": "no=42, name=Eve\nno=42, name=tilvane\n",
    "examples/c/main.c": 'int main(void)\n{\n    struct person boy = {42, "Eve"};\n}\n',
    "examples/exercises/print_person.cpp": '    // such as "no=42, name=Eve" and a newline.\n',
}
UPDATE = {
    "src/person.cpp": (
        "person* update_person(person* p)\n{\n    p->no = -2147483648;\n"
        '    std::strcpy(p->name, "Alexandra"); // 10 bytes with the terminator: fits the 10-byte'
        " field\n    return p;\n}\n"),
    "src/expected_output.txt": (
        "before function\nno=20, name=John\nin function:\nno=-2147483648, name=Alexandra\n"),
    "examples/by_fields/main.cpp": (
        "void update_fields(std::int32_t no, char* name)\n{\n    no = -2147483648;\n"
        '    std::strcpy(name, "Alexandra"); // NOLINT\n}\n'
        'int main()\n{\n    const person boy = {20, "John"};\n}\n'),
    "examples/by_fields/expected_output.txt": "no=20, name=John\nno=20, name=Alexandra\n",
    "tests/unit/person_test.cpp": (
        '    p.no = -2147483648;\n    std::strcpy(p.name, "Alexandra");\n'),
    "README.md": (
        "Sets no to <!-- gen fact no_after -->10<!-- /gen -->.\n"
        "| Clang | prints `no=-2147483648, name=Alexandra` as output line 7 |\n"
        "writes `p.no = -2147483648;` instead of `p->no = -2147483648;`\n"),
}
BOTH = {**START, **UPDATE, **{
    "src/expected_output.txt": (
        "before function\nno=42, name=Eve\nin function:\nno=-2147483648, name=Alexandra\n"),
    "examples/by_fields/main.cpp": (
        "void update_fields(std::int32_t no, char* name)\n{\n    no = -2147483648;\n"
        '    std::strcpy(name, "Alexandra"); // NOLINT\n}\n'
        'int main()\n{\n    const person boy = {42, "Eve"};\n}\n'),
    "examples/by_fields/expected_output.txt": "no=42, name=Eve\nno=42, name=Alexandra\n",
}}
CASES = [
    ("start", ["42", "Eve"], None, START),
    ("update", None, ["-2147483648", "Alexandra"], UPDATE),
    ("both", ["42", "Eve"], ["-2147483648", "Alexandra"], BOTH),
]

BYTES = "is 10 bytes in UTF-8, but name in src/person.h (char name[10]) holds 9 bytes of text and "
REFUSALS = [
    (["20", "John"], ["10", "Maximilian"],
     f"the update's name \"Maximilian\" {BYTES}its terminator"),
    (["20", "Maximilian"], None, f"the starting name \"Maximilian\" {BYTES}its terminator"),
    (None, ["10", "Jürgen"],
     "the update's name \"Jürgen\" is not ASCII: it is 7 bytes in UTF-8 for 6 characters, and "
     "the byte tables, memory pictures and pages show a name one character a byte; use ASCII "
     "letters"),
    (None, ["2147483648", "Bob"],
     "the update's number 2147483648 does not fit no, a std::int32_t: it must be from "
     "-2147483648 to 2147483647"),
    (["-2147483649", "Bob"], None,
     "the starting number -2147483649 does not fit no, a std::int32_t: it must be from "
     "-2147483648 to 2147483647"),
    (None, ["0x10", "Bob"], "the update's number '0x10' is not a whole number in decimal digits"),
    (None, ["20", "Bob"],
     "the new start and update both hold no 20: the update must change both fields, or the "
     "lesson cannot show which of them a record line prints"),
    (None, ["99", "John"],
     "the new start and update both hold name John: the update must change both fields, or the "
     "lesson cannot show which of them a record line prints"),
    (["10", "Eve"], None, "the new start and update both hold no 10: "),
    (["42", "tilvane"], None, "the new start and update both hold name tilvane: "),
    (None, ["99", 'Bo"b'], "the update's name 'Bo\"b' holds a character that"),
    (None, ["99", ""], "the update's name is empty"),
]


def make_tree(root, files):
    for path, text in files.items():
        os.makedirs(os.path.dirname(os.path.join(root, path)) or root, exist_ok=True)
        with open(os.path.join(root, path), "w", encoding="utf-8", newline="") as handle:
            handle.write(text)


def read_tree(root):
    found = {}
    for folder, _, names in os.walk(root):
        for name in names:
            path = os.path.join(folder, name)
            with open(path, encoding="utf-8", newline="") as handle:
                found[os.path.relpath(path, root).replace(os.sep, "/")] = handle.read()
    return found


@pytest.mark.parametrize("start, update, changed", [case[1:] for case in CASES],
                         ids=[case[0] for case in CASES])
def test_rewrites(tmp_path, start, update, changed):
    make_tree(tmp_path, TREE)
    said = values.change(str(tmp_path), start, update)
    assert sorted(said) == sorted(changed)
    assert read_tree(tmp_path) == dict(TREE, **changed)


def test_the_c_header_counts_too(tmp_path):
    make_tree(tmp_path, dict(TREE, **{"examples/c/person.h": HEADER.replace("[10]", "[8]")}))
    with pytest.raises(values.Refused) as refusal:
        values.change(str(tmp_path), None, ["10", "Ludovico"])
    assert str(refusal.value) == (
        "the update's name \"Ludovico\" is 8 bytes in UTF-8, but name in examples/c/person.h "
        "(char name[8]) holds 7 bytes of text and its terminator: choose a shorter name, or "
        "widen the field to char name[9] in src/person.h and examples/c/person.h first "
        "(HACKING.md, \"A wider field\")")
    assert read_tree(tmp_path) == dict(TREE, **{"examples/c/person.h": HEADER.replace("[10]", "[8]")})


@pytest.mark.parametrize("start, update, message", REFUSALS)
def test_refuses_before_writing(tmp_path, start, update, message):
    make_tree(tmp_path, TREE)
    with pytest.raises(values.Refused) as refusal:
        values.change(str(tmp_path), start, update)
    assert str(refusal.value).startswith(message)
    assert read_tree(tmp_path) == TREE


def test_refuses_a_tree_that_disagrees(tmp_path):
    make_tree(tmp_path, dict(TREE, **{"examples/c/main.c": 'struct person boy = {21, "Jon"};\n'}))
    with pytest.raises(values.Refused) as refusal:
        values.change(str(tmp_path), ["42", "Eve"], None)
    assert str(refusal.value) == (
        "the tree disagrees on the old values; make these agree first:\n"
        "  examples/c/main.c starts from {21, \"Jon\"}, src/main.cpp from {20, \"John\"}")
    assert read_tree(tmp_path)["src/main.cpp"] == TREE["src/main.cpp"]


# The teacher has added std::int32_t age; after name in both headers, and no statement yet.
AGE_HEADER = HEADER.replace("};", "    std::int32_t age;\n};")
AGE_TREE = dict(TREE, **{
    "src/person.h": AGE_HEADER,
    "examples/c/person.h": AGE_HEADER.replace("std::int32_t", "int32_t"),
    "examples/exercises/check_print_person.cpp": '    const person first = {7, "Ada"};\n',
})
AGE_START = {
    "src/main.cpp": 'int main()\n{\n    person boy = {20, "John", 30};\n}\n',
    "examples/by_fields/main.cpp": TREE["examples/by_fields/main.cpp"].replace(
        '{20, "John"}', '{20, "John", 30}'),
    "examples/c/main.c": 'int main(void)\n{\n    struct person boy = {20, "John", 30};\n}\n',
    "examples/exercises/check_print_person.cpp": '    const person first = {7, "Ada", 30};\n',
}


def test_start_gives_every_record_the_new_fields_value(tmp_path):
    make_tree(tmp_path, AGE_TREE)
    said = values.change(str(tmp_path), ["20", "John", "30"], None)
    assert sorted(said) == sorted(AGE_START)
    assert read_tree(tmp_path) == dict(AGE_TREE, **AGE_START)
    # Once every record has it, a start changes it like any other value.
    said = values.change(str(tmp_path), ["42", "Eve", "31"], None)
    assert read_tree(tmp_path)["src/main.cpp"] == (
        'int main()\n{\n    person boy = {42, "Eve", 31};\n}\n')
    assert read_tree(tmp_path)["examples/exercises/check_print_person.cpp"] == (
        AGE_START["examples/exercises/check_print_person.cpp"])


@pytest.mark.parametrize("tree, start, message", [
    (AGE_TREE, ["20", "John"], "--start takes one value for each field of struct person in "
                               "src/person.h, in its order: no name age (3 values, not 2)"),
    (AGE_TREE, None, "src/main.cpp starts its record with 2 values for the 3 fields of struct "
                     "person: give --start one value for each, no name age"),
    (AGE_TREE, ["20", "John", "2147483648"],
     "the starting number 2147483648 does not fit age, a std::int32_t"),
    (dict(AGE_TREE, **{path: HEADER.replace("};", "    double score;\n};") for path in
                       ("src/person.h", "examples/c/person.h")}),
     ["20", "John", "1.5"], "src/person.h declares double score: this tool writes the values"),
    (dict(AGE_TREE, **{"examples/c/person.h": HEADER}), ["20", "John", "30"],
     "src/person.h declares the fields no, name, age, examples/c/person.h no, name: make them "
     "agree first"),
])
def test_refuses_a_start_that_does_not_fit_the_fields(tmp_path, tree, start, message):
    make_tree(tmp_path, tree)
    with pytest.raises(values.Refused) as refusal:
        values.change(str(tmp_path), start, ["10", "tilvane"] if start is None else None)
    assert str(refusal.value).startswith(message)
    assert read_tree(tmp_path) == tree


def test_the_record_renamed_everywhere_it_is_named(tmp_path):
    tree = dict(TREE, **{"TEACHING.md": "Students watch boy change; boys do not.\n",
                         "README.md": TREE["README.md"] + "`boy.no` and boy's bytes.\n"})
    make_tree(tmp_path, tree)
    said = values.change(str(tmp_path), None, None, "kid")
    renamed = {path: text.replace("boy.no", "kid.no").replace("boy's", "kid's")
               .replace("person boy", "person kid").replace("watch boy", "watch kid")
               for path, text in tree.items() if "boy" in text.replace("boys", "")}
    assert sorted(said) == sorted(renamed)
    assert read_tree(tmp_path) == dict(tree, **renamed)
    # The new name is the record's from then on: a start finds it.
    values.change(str(tmp_path), ["42", "Eve"], None)
    assert 'person kid = {42, "Eve"};' in read_tree(tmp_path)["src/main.cpp"]


@pytest.mark.parametrize("record, message", [
    ("name", "name already stands in "),  # a word the lesson uses for something else
    ("2nd", "'2nd' is no name for a variable"),
    ("struct", "'struct' is no name for a variable"),
])
def test_refuses_a_name_for_the_record(tmp_path, record, message):
    make_tree(tmp_path, TREE)
    with pytest.raises(values.Refused, match=re.escape(message)):
        values.change(str(tmp_path), None, None, record)
    assert read_tree(tmp_path) == TREE


def test_name_before_no(tmp_path):
    # The fields in another order: the start follows struct person's, the record lines do not.
    header = "struct person {\n    char name[10];\n    std::int32_t no;\n};\n"
    tree = dict(TREE, **{"src/person.h": header,
                         "examples/c/person.h": header.replace("std::int32_t", "int32_t"),
                         "src/main.cpp": 'int main()\n{\n    person boy = {"John", 20};\n}\n'})
    for path in ("examples/by_fields/main.cpp", "examples/c/main.c"):
        tree[path] = tree[path].replace('{20, "John"}', '{"John", 20}')
    make_tree(tmp_path, tree)
    values.change(str(tmp_path), ["Eve", "42"], None)
    now = read_tree(tmp_path)
    assert 'person boy = {"Eve", 42};' in now["src/main.cpp"]
    assert 'struct person boy = {"Eve", 42};' in now["examples/c/main.c"]
    assert now["src/expected_output.txt"].startswith("before function\nno=42, name=Eve\n")
