"""The fact makers of tools/lesson on small fixed records, against output written by hand:
numbers in words, hex sums, the byte table in both orders, the padding phrase, the sentences
whose words depend on a count, and the values they must refuse; and the README's count of
exercises, with TEACHING.md's table of them."""

import os

import pytest

import lesson.checks  # from tools/ (conftest.py)
import lesson.facts
import lesson.makers
import lesson.sources

HERE = os.path.dirname(os.path.abspath(__file__))

# What tools/record_facts.cpp prints for {std::int32_t no; char name[10];} on x86-64.
NAME_10 = {
    "fields": "no name", "size": "16", "alignment": "4", "no_offset": "0", "no_size": "4",
    "no_alignment": "4", "no_type": "std::int32_t", "name_offset": "4", "name_size": "10",
    "name_type": "char[10]", "name_alignment": "1", "padding": "14 15",
    "padding_between_fields": "", "padding_after_fields": "14 15", "fields_size": "14",
    "fields_end": "14", "no_before": "20", "name_before_text": "John",
    "no_before_little_endian": "14 00 00 00", "no_before_big_endian": "00 00 00 14",
    "name_before": "4a 6f 68 6e 00 00 00 00 00 00",
    "name_before_little_endian": "4a 6f 68 6e 00 00 00 00 00 00",
    "name_before_big_endian": "4a 6f 68 6e 00 00 00 00 00 00", "no_after": "10",
    "name_after_text": "tilvane", "no_after_little_endian": "0a 00 00 00",
    "no_after_big_endian": "00 00 00 0a", "name_after": "74 69 6c 76 61 6e 65 00 00 00",
    "name_after_little_endian": "74 69 6c 76 61 6e 65 00 00 00",
    "name_after_big_endian": "74 69 6c 76 61 6e 65 00 00 00",
    "size_with_initial": "16", "padding_with_initial": "15", "fields_size_with_initial": "15",
    "size_name_first": "16", "name_offset_name_first": "0", "no_offset_name_first": "12",
    "padding_name_first": "10 11",
}
# The same with char name[12]: no padding in the record, three bytes with the added char.
NAME_12 = dict(NAME_10, **{
    "size": "16", "name_size": "12", "name_type": "char[12]", "padding": "",
    "padding_after_fields": "",
    "fields_size": "16", "fields_end": "16", "size_with_initial": "20",
    "padding_with_initial": "17 18 19", "fields_size_with_initial": "17", "size_name_first": "16",
    "padding_name_first": "",
})

# NAME_10 with std::int32_t age; after name, starting at 30: padding between name and age.
AGE = dict(NAME_10, **{
    "fields": "no name age", "size": "20", "age_offset": "16", "age_size": "4",
    "age_alignment": "4", "age_type": "std::int32_t", "padding_between_fields": "14 15",
    "padding_after_fields": "", "fields_size": "18", "fields_end": "20",
    "age_before_little_endian": "1e 00 00 00", "age_before_big_endian": "00 00 00 1e",
    "age_after_little_endian": "1e 00 00 00", "age_after_big_endian": "00 00 00 1e",
    "size_with_initial": "20", "padding_with_initial": "15", "fields_size_with_initial": "19",
    "size_name_first": "20", "age_offset_name_first": "16",
})
# AGE with char tag[2]; after age: padding between the fields and after them.
AGE_TAG = dict(AGE, **{
    "fields": "no name age tag", "size": "24", "tag_offset": "20", "tag_size": "2",
    "tag_alignment": "1", "tag_type": "char[2]", "padding": "14 15 22 23",
    "padding_after_fields": "22 23", "fields_size": "20", "fields_end": "22",
})

GDB_RECIPE = """<!-- recipe: gdb -->
```
gdb -batch -ex 'break update_person' -ex run -ex 'x/14xb p' -ex 'x/14xb &boy' \\
    build-debug/person_demo
```
"""


class Facts:
    """The sources that the makers read: facts, and documents by path."""

    def __init__(self, facts, texts=None):
        self.facts = facts
        self.texts = texts or {}
        self.document = "README.md"
        self.root = HERE

    def fact(self, key):
        if key not in self.facts:
            raise lesson.sources.Fault(f"the facts program measures no {key!r}")
        return self.facts[key]

    def text(self, path):
        return self.texts.get(path, "")

    def lines(self, path):
        return self.text(path).split("\n")


@pytest.mark.parametrize("value, words, counted", [
    ("0", "no", "no bytes"),
    ("1", "one", "one byte"),
    ("2", "two", "two bytes"),
    ("16", "sixteen", "sixteen bytes"),
])
def test_numbers_in_words(value, words, counted):
    assert lesson.facts.word_of("k", value) == words
    assert lesson.facts.bytes_of("k", value) == counted


def test_every_number_has_its_own_word():
    written = ("no one two three four five six seven eight nine ten eleven twelve thirteen "
               "fourteen fifteen sixteen").split()
    assert [lesson.facts.word_of("k", str(value)) for value in range(17)] == written
    assert lesson.facts.bytes_of("k", "4") == "four bytes"


# The values made from the facts that the prose quotes, written by hand for each record: the
# bytes of no in hex, the letters of name's first bytes, the bytes strcpy writes, the characters
# of exercise 5's nine letters after the update, the debugger recipes' counts.
NINE_LETTERS = dict(NAME_10, nine_letter_name_after="74 69 6c 76 61 6e 65 00 69 00")


@pytest.mark.parametrize("facts, key, made", [
    (NAME_10, "no_before_hex", "14"),
    (NAME_10, "no_after_hex", "0a"),
    (dict(NAME_10, no_before="255"), "no_before_hex", "ff"),
    (NAME_10, "no_before_hex_sum", "1 × 16 + 4"),
    (NAME_10, "name_before_letters", "`4a` is `J`, `6f` is `o`"),
    (NAME_10, "name_after_bytes", "8"),
    (dict(NAME_10, name_after_text="Bob"), "name_after_bytes", "4"),
    (NINE_LETTERS, "nine_letter_name_after_chars", "t i l v a n e \\0 i \\0"),
    (NAME_10, "gdb_examine", "x/14xb"),
    (NAME_10, "lldb_count", "-c14"),
    (AGE, "gdb_examine", "x/20xb"),
])
def test_values_quoted_in_prose(facts, key, made):
    assert lesson.facts.FACTS_MADE[key](Facts(facts)) == made


class Lesson:
    """A README and traces whose pages have a given number of steps, for the reading and
    stepping times."""

    def __init__(self, readme="", steps=None):
        self.readme, self.steps = readme, steps or {}

    def text(self, path):
        assert path == "README.md"
        return self.readme

    def trace(self, program):
        return {"steps_on_its_page": self.steps[program]}


def words(count):
    return " ".join(["word"] * count)


@pytest.mark.parametrize("readme, heading, counted", [
    # Prose, a table's cells and code count; comments, table marks and other sections do not.
    ("# A\n\none two\n<!-- gen x -->three<!-- /gen -->\n| a | b |\n|---|---|\n```\nint x;\n```\n"
     "## B\n\nfour five\n", "A", 7),
    ("# A\n\none\n## B\n\ntwo three\n", "B", 2),
])
def test_section_words(readme, heading, counted):
    assert lesson.makers.section_words(readme, heading) == counted


@pytest.mark.parametrize("count, minutes", [(1, "5 minutes"), (400, "5 minutes"),
                                            (401, "10 minutes"), (801, "15 minutes")])
def test_reading_time_is_rounded_up_to_five_minutes(count, minutes):
    readme = f"# Part\n\n{words(count)}\n# Other\n\n{words(1000)}\n"
    assert lesson.makers.gen_reading(["Part"], [], Lesson(readme)) == [minutes]
    assert lesson.makers.gen_reading([], [], Lesson(readme)) == ["80 words a minute"]


@pytest.mark.parametrize("steps, said", [
    ({"a": 16, "b": 15}, "10 to 20 minutes for 31 steps at 20 to 40 seconds a step"),
    ({"a": 16}, "5 to 10 minutes for 16 steps at 20 to 40 seconds a step"),
    ({"a": 100}, "35 to 65 minutes for 100 steps at 20 to 40 seconds a step"),
])
def test_stepping_time(steps, said):
    assert lesson.makers.gen_stepping(list(steps), [], Lesson(steps=steps)) == [said]


@pytest.mark.parametrize("value, refusal", [
    ("-1", "the fact k is -1: a count cannot be negative"),
    ("17", "the fact k is 17, which has no word"),
    ("", "cannot count the fact k: '' is not a number"),
])
def test_counts_without_a_word_are_refused(value, refusal):
    with pytest.raises(lesson.sources.Fault, match=refusal):
        lesson.facts.word_of("k", value)


@pytest.mark.parametrize("value, written", [
    ("20", "1 × 16 + 4"), ("10", "0 × 16 + 10"), ("255", "15 × 16 + 15"), ("0", "0 × 16 + 0")])
def test_hex_sum(value, written):
    assert lesson.facts.hex_sum(value) == written


def test_hex_sum_of_more_than_a_byte_is_refused():
    with pytest.raises(lesson.sources.Fault, match="256 is not one byte's value"):
        lesson.facts.hex_sum("256")


@pytest.mark.parametrize("offsets, phrase", [
    ([14], "Byte 14"),
    ([14, 15], "Bytes 14 and 15"),
    ([14, 15, 16, 17, 18, 19], "Bytes 14 to 19"),
    ([10, 11, 14, 15, 16, 17], "Bytes 10, 11 and 14 to 17"),
    ([5, 9], "Bytes 5 and 9"),
])
def test_offsets_phrase(offsets, phrase):
    assert lesson.facts.offsets_phrase(offsets) == phrase


@pytest.mark.parametrize("padding, sentence", [
    ("14 15", "Bytes 14 and 15 belong to no field"),
    ("15", "Byte 15 belongs to no field"),
    ("14 15 16 17 18 19", "Bytes 14 to 19 belong to no field"),
    ("", "Every byte belongs to a field"),
])
def test_padding_phrase(padding, sentence):
    assert lesson.facts.padding_bytes(Facts(dict(NAME_10, padding=padding))) == sentence


@pytest.mark.parametrize("facts, key, made", [
    (NAME_10, "size_sentence", "The compiler therefore rounds the record's size up from 14 to "
                               "16, so that in an array of records every `no` is aligned too."),
    (NAME_12, "size_sentence", "The fields' 16 bytes are already a multiple of 4, so the "
                               "compiler adds no padding: in an array of records every `no` is "
                               "aligned as it is."),
    (AGE, "size_sentence", "The compiler therefore leaves two bytes after `name` and starts "
                           "`age` at 16, a multiple of 4; the fields end at 20, a multiple of 4 "
                           "already, so the size is 20."),
    (AGE_TAG, "size_sentence", "The compiler therefore leaves two bytes after `name` and starts "
                               "`age` at 16, a multiple of 4, and rounds the record's size up "
                               "from 22 to 24, so that in an array of records every `no` is "
                               "aligned too."),
    (dict(AGE_TAG, fields="no name tag age", tag_offset="14", age_offset="16", padding="",
          padding_between_fields="", padding_after_fields="", fields_size="20",
          fields_end="20", size="20"), "size_sentence",
     "The fields' 20 bytes are already a multiple of 4, so the compiler adds no padding: in an "
     "array of records every `no` is aligned as it is."),
    (AGE, "padding_bytes", "Bytes 14 and 15 belong to no field"),
    (NAME_10, "initial_fields_sum", "4 + 10 + 1 = 15"),
    (AGE, "initial_fields_sum", "4 + 10 + 1 + 4 = 19"),
    (AGE, "initial_padding", "1"),
    (AGE, "size_name_first_answer", "`20` as well"),
    (AGE, "name_first_next", "then two bytes of padding put `no` at offset `12`"),
    (NAME_12, "initial_fields_sum", "4 + 12 + 1 = 17"),
    (NAME_10, "initial_padding", "1"),
    (NAME_12, "initial_padding", "3"),
    (NAME_10, "name_first_next", "then two bytes of padding put `no` at offset `12`"),
    (NAME_12, "name_first_next", "then `no` follows at offset `12`"),
    (dict(NAME_10, padding_name_first="11", no_offset_name_first="12"), "name_first_next",
     "then one byte of padding puts `no` at offset `12`"),
    (NAME_10, "size_name_first_answer", "`16` as well"),
    (NAME_12, "size_name_first_answer", "`16`"),
    (NAME_10, "fields_named", "`no` and `name`"),
    (AGE, "fields_named", "`no`, `name` and `age`"),
    (AGE_TAG, "fields_named", "`no`, `name`, `age` and `tag`"),
    (NAME_10, "fields_described", "a number `no` and a name `name`"),
    (AGE_TAG, "fields_described", "a number `no`, a name `name`, a number `age` and a text `tag`"),
    (NAME_10, "name_last_offset", "9"),
    (NAME_12, "name_last_offset", "11"),
    (NAME_10, "zeros_behind_name_before", "5"),
    (NAME_12, "zeros_behind_name_before", "7"),
    # What name holds behind its texts, as the update rewrites it, from a short text to one that
    # fills the field.
    (NAME_10, "name_after_rest",
     ", 8 bytes, and stops: the last two bytes keep whatever they held"),
    (dict(NAME_10, name_after_text="Johannes"), "name_after_rest",
     ", 9 bytes, and stops: the last byte keeps whatever it held"),
    (dict(NAME_10, name_after_text="Alexandra"), "name_after_rest", ", 10 bytes, the whole field"),
])
def test_made_facts(facts, key, made):
    assert lesson.facts.FACTS_MADE[key](Facts(facts)) == made


@pytest.mark.parametrize("start, made", [
    ("John", ', its terminator and five bytes of zeros behind it: initialising a record with '
             '`{20, "John"}` fills every character behind the text with zero'),
    ("Johannes", ', its terminator and one byte of zeros behind it: initialising a record with '
                 '`{20, "Johannes"}` fills every character behind the text with zero'),
    ("Alexandra", " and its terminator, which fill all 10 bytes of the field"),
])
def test_what_fills_name_behind_its_starting_text(start, made):
    facts = Facts(dict(NAME_10, name_before_text=start),
                  {"src/main.cpp": f'    person boy = {{20, "{start}"}};\n'})
    assert lesson.facts.FACTS_MADE["name_before_fill"](facts) == made


@pytest.mark.parametrize("args, facts, made", [
    (["initial_padding", "bytes"], NAME_10, "one byte"),
    (["initial_padding", "bytes"], NAME_12, "three bytes"),
    (["zeros_behind_name_before", "words"], NAME_10, "five"),
    (["size", "code"], NAME_10, "`16`"),
    (["padding_bytes"], NAME_12, "Every byte belongs to a field"),
])
def test_gen_fact_styles(args, facts, made):
    assert lesson.facts.gen_fact(args, [""], Facts(facts)) == [made]


@pytest.mark.parametrize("args, facts, refusal", [
    (["padding_between_fields"], NAME_10, "the fact padding_between_fields is empty"),
    (["zeros_behind_name_before", "words"], dict(NAME_10, name_before_text="abcdefghijk"),
     "the fact zeros_behind_name_before is -2: a count cannot be negative"),
    (["no_before", "words"], NAME_10, "the fact no_before is 20, which has no word"),
    (["size", "loud"], NAME_10, "style 'loud' is none of code, words and bytes"),
    (["padding_bytes"], dict(AGE, age_type="double"),
     "cannot restate the record: struct person's field age is a double, which the lesson does "
     "not explain"),
    (["size_with_initial", "code"], dict(AGE, fields="no name next", next_type="person*"),
     r"cannot restate the record: struct person's field next is a person\*"),
    (["size_sentence"], dict(AGE, fields="name age"),
     "cannot restate the record: struct person's fields are now name, age, without no, which"),
    (["size"], dict(AGE, no_type="char[4]"),
     "the lesson explains no as a 32-bit number and name as a char array"),
])
def test_gen_fact_refuses(args, facts, refusal):
    with pytest.raises(lesson.sources.Fault, match=refusal):
        lesson.facts.gen_fact(args, [""], Facts(facts))


def test_recipe_count_is_the_end_of_the_fields():
    facts = Facts(NAME_10, {"README.md": GDB_RECIPE})
    assert lesson.facts.FACTS_MADE["gdb_examine"](facts) == "x/14xb"
    assert lesson.facts.FACTS_MADE["recipe_bytes"](facts) == "14"


def test_recipe_count_of_a_record_that_grew_is_refused():
    with pytest.raises(lesson.sources.Fault, match=r"fields end at byte 20, .*write 20 there\)"):
        lesson.facts.FACTS_MADE["gdb_examine"](Facts(AGE, {"README.md": GDB_RECIPE}))


def test_recipe_that_reads_another_count_is_refused():
    with pytest.raises(lesson.sources.Fault, match=r"recipes of README.md: the record's fields end at "
                                           r"byte 16, .*write 16 there\): line 3: x/14xb; line "
                                           r"3: x/14xb$"):
        lesson.facts.FACTS_MADE["recipe_bytes"](Facts(NAME_12, {"README.md": GDB_RECIPE}))


def test_quoted_recipe_in_prose_that_reads_another_count_is_refused():
    prose = ("From `p`, `memory read -s1 -fx -c14 p` reads "
             "<!-- gen fact recipe_bytes -->14<!-- /gen -->")
    with pytest.raises(lesson.sources.Fault, match=r"line 1: memory read -s1 -fx -c14$"):
        lesson.facts.FACTS_MADE["lldb_count"](Facts(NAME_12, {"README.md": prose}))


BYTES_LITTLE = """```
offset            0  1  2  3   4  5  6  7  8  9  10 11 12 13  14 15
field             no           name                           padding
before the call   14 00 00 00  4a 6f 68 6e 00 00 00 00 00 00  ?? ??
                               J  o  h  n  \\0
after the call    0a 00 00 00  74 69 6c 76 61 6e 65 00 00 00  ?? ??
                               t  i  l  v  a  n  e  \\0
```"""

BYTES_BIG = """```
offset            0  1  2  3   4  5  6  7  8  9  10 11 12 13  14 15
field             no           name                           padding
before the call   00 00 00 14  4a 6f 68 6e 00 00 00 00 00 00  ?? ??
                               J  o  h  n  \\0
after the call    00 00 00 0a  74 69 6c 76 61 6e 65 00 00 00  ?? ??
                               t  i  l  v  a  n  e  \\0
```"""

# name[12]: no padding column, and the name's twelve bytes.
BYTES_LITTLE_NAME_12 = """```
offset            0  1  2  3   4  5  6  7  8  9  10 11 12 13 14 15
field             no           name
before the call   14 00 00 00  4a 6f 68 6e 00 00 00 00 00 00 00 00
                               J  o  h  n  \\0
after the call    0a 00 00 00  74 69 6c 76 61 6e 65 00 00 00 00 00
                               t  i  l  v  a  n  e  \\0
```"""


# AGE: age's own label in a row below padding's, which is wider than its two cells.
BYTES_LITTLE_AGE = """```
offset            0  1  2  3   4  5  6  7  8  9  10 11 12 13  14 15  16 17 18 19
field             no           name                           padding
                                                                     age
before the call   14 00 00 00  4a 6f 68 6e 00 00 00 00 00 00  ?? ??  1e 00 00 00
                               J  o  h  n  \\0
after the call    0a 00 00 00  74 69 6c 76 61 6e 65 00 00 00  ?? ??  1e 00 00 00
                               t  i  l  v  a  n  e  \\0
```"""

# AGE_TAG in big-endian order: age's bytes reversed, tag's characters not.
BYTES_BIG_AGE_TAG = """```
offset            0  1  2  3   4  5  6  7  8  9  10 11 12 13  14 15  16 17 18 19  20 21  22 23
field             no           name                           padding             tag    padding
                                                                     age
before the call   00 00 00 14  4a 6f 68 6e 00 00 00 00 00 00  ?? ??  00 00 00 1e  41 00  ?? ??
                               J  o  h  n  \\0                                     A  \\0
after the call    00 00 00 0a  74 69 6c 76 61 6e 65 00 00 00  ?? ??  00 00 00 1e  41 00  ?? ??
                               t  i  l  v  a  n  e  \\0                            A  \\0
```"""

TAG_BYTES = {f"tag_{when}_{order}_endian": "41 00"
             for when in ("before", "after") for order in ("little", "big")}


@pytest.mark.parametrize("order, facts, table", [
    ("little", AGE, BYTES_LITTLE_AGE),
    ("big", dict(AGE_TAG, **TAG_BYTES), BYTES_BIG_AGE_TAG),
    ("little", NAME_10, BYTES_LITTLE),
    ("big", NAME_10, BYTES_BIG),
    ("little", dict(NAME_12, name_before_little_endian="4a 6f 68 6e 00 00 00 00 00 00 00 00",
                    name_after_little_endian="74 69 6c 76 61 6e 65 00 00 00 00 00"),
     BYTES_LITTLE_NAME_12),
])
def test_byte_table(order, facts, table):
    assert "\n".join(lesson.facts.gen_bytes([order], [], Facts(facts))) == table


def trace_of(fields):
    variable = {"name": "boy", "fields": [{"name": name, "type": declared}
                                          for name, declared in fields]}
    return {"steps": [{"frames": [{"variables": [variable, {"name": "result"}]}]}]}


@pytest.mark.parametrize("fields", [
    [("no", "int32_t"), ("name", "char [10]")],
    [("no", "int32_t"), ("name", "char [10]"), ("age", "int32_t"), ("tag", "char [2]")],
])
def test_traced_record_of_numbers_and_texts_is_drawn(fields):
    lesson.facts.traced_record(trace_of(fields))


@pytest.mark.parametrize("field, refusal", [
    (("score", "double"), "boy's field score is a double, which the lesson does not explain"),
    (("next", "person *"), r"boy's field next is a person \*, which"),
    (("small", "int16_t"), "boy's field small is a int16_t"),
])
def test_traced_record_with_a_field_of_another_type_is_refused(field, refusal):
    with pytest.raises(lesson.sources.Fault, match="cannot draw the record: " + refusal):
        lesson.facts.traced_record(trace_of([("no", "int32_t"), ("name", "char [10]"), field]))


EXERCISES = """# Title

## Übungen
<!-- section: exercises -->

```
1. not an exercise: in a fence
## Not a heading: in a fence
```

1. First.

   1. a list within the item
2. Second.

## Next

3. not an exercise
"""


def test_exercises_are_the_items_of_their_section():
    facts = Facts({}, {"README.md": EXERCISES})
    # The section is the one its marker names, whatever its heading says.
    assert lesson.facts.readme_exercises(facts) == [(1, 11), (2, 14)]
    assert lesson.facts.gen_fact(["exercises", "words"], [""], facts) == ["two"]
    assert lesson.facts.gen_fact(["exercises_time"], [""], facts) == ["15 to 20 minutes"]


def test_exercises_without_their_marker_are_none():
    facts = Facts({}, {"README.md": EXERCISES.replace("<!-- section: exercises -->\n", "")})
    with pytest.raises(lesson.sources.Gone, match=r"no numbered exercise in the section that "
                       r"<!-- section: exercises --> marks"):
        lesson.facts.readme_exercises(facts)


@pytest.mark.parametrize("count, said", [(1, "10 minutes"), (6, "45 to 60 minutes"),
                                         (7, "55 to 70 minutes")])
def test_exercises_time_follows_their_count(count, said):
    readme = "## Exercises\n<!-- section: exercises -->\n\n" + "".join(
        f"{n}. Q.\n" for n in range(1, count + 1))
    assert lesson.facts.gen_fact(["exercises_time"], [""], Facts({}, {"README.md": readme})) == [
        said]


def test_table_of_exercises_has_a_row_for_each_and_no_other():
    table = "Intro.\n\n| exercise | what | level |\n|---|---|---|\n| 1 | a | b |\n| 3 | c | d |\n"
    facts = Facts({}, {"README.md": EXERCISES, "TEACHING.md": table})
    assert lesson.checks.check_exercise_table("TEACHING.md", facts) == [
        "TEACHING.md:3: the table of exercises has no row for exercise 2 (README.md:14): add "
        "one, | 2 | what it asks | level |",
        "TEACHING.md:6: the table of exercises has a row for exercise 3, which README.md does "
        "not have: take the row out"]


@pytest.mark.parametrize("update, said", [
    ("tilvane", "the old `i` and the old terminator stay behind the new terminator"),
    ("Bob", "the old `efghi` and the old terminator stay behind the new terminator"),
    ("Kristina", "the old terminator stays behind the new terminator"),
    ("Maximilia", "nothing of the old text stays behind the new terminator"),
    ("Christopher", "nothing of the old text stays behind the new terminator"),
])
def test_what_the_update_leaves_of_nine_letters(update, said):
    facts = Facts({"name_after_text": update}, {})
    assert lesson.facts.gen_fact(["nine_letter_left_behind"], [""], facts) == [said]


@pytest.mark.parametrize("lines, said", [(7, "seven"), (8, "eight")])
def test_output_lines_follow_the_expected_output(lines, said):
    facts = Facts({}, {"src/expected_output.txt": "x\n" * lines})
    assert lesson.facts.gen_fact(["output_lines", "words"], [""], facts) == [said]
