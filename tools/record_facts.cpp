// Prints, as "fact key=value" lines (among the lines update_person prints), the facts about the
// record that the documents teach, measured on the target: its size and layout, its values and
// bytes before and after update_person (each member's bytes in both orders: the target's own,
// and the other one derived by reversing each of its elements), its members' types, and the
// answers to the layout exercises. tools/lesson.py writes them into the documents' generated
// blocks. The members are person's own, read from
// src/person.h at configure time (record_members.h), and so is the starting record, from
// src/main.cpp (starting_record.h): every size and offset here is one the compiler gives.
#include "person.h"
#include "record_members.h"
#include "starting_record.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

#define PERSON_DECLARE(type, member, extent) type member extent;

// The record as declared, rebuilt from its members: it must be person's very layout.
struct person_copy {
    PERSON_MEMBERS(PERSON_DECLARE)
};

// The layout exercise: a char added after name, and name moved first.
struct person_with_initial {
    PERSON_MEMBERS_TO_NAME(PERSON_DECLARE)
    char initial;
    PERSON_MEMBERS_AFTER_NAME(PERSON_DECLARE)
};

struct person_name_first {
    PERSON_MEMBERS_NAME_FIRST(PERSON_DECLARE)
};

#define PERSON_SAME_PLACE(type, member, extent)                                                    \
    static_assert(offsetof(person_copy, member) == offsetof(person, member) &&                     \
                      sizeof(person_copy::member) == sizeof(person::member),                       \
                  "record_members.h does not match struct person");
PERSON_MEMBERS(PERSON_SAME_PLACE)
static_assert(sizeof(person_copy) == sizeof(person), "record_members.h misses a member");

// A record's bytes, each marked as held by a field or not.
struct layout {
    bool held[64];
    std::size_t size;
    std::size_t fields_size;
};

void hold(layout& record, std::size_t offset, std::size_t size)
{
    for (std::size_t i = offset; i < offset + size && i < sizeof record.held; ++i) {
        record.held[i] = true;
    }
    record.fields_size += size;
}

// Offsets from first up to, not including, end.
struct offsets {
    std::size_t first;
    std::size_t end;
};

// The offsets that no field holds, as "14 15" (empty where there are none), from first to last;
// between fields only, or after the last field only, where asked.

void print_padding(const char* key, const layout& record, offsets range)
{
    std::printf("fact %s=", key);
    bool first = true;
    for (std::size_t i = range.first; i < range.end; ++i) {
        if (!record.held[i]) {
            std::printf(first ? "%u" : " %u", static_cast<unsigned>(i));
            first = false;
        }
    }
    std::printf("\n");
}

std::size_t end_of_fields(const layout& record)
{
    std::size_t end = 0;
    for (std::size_t i = 0; i < record.size; ++i) {
        if (record.held[i]) {
            end = i + 1;
        }
    }
    return end;
}

void print_layout(const char* suffix, const layout& record)
{
    char key[64];
    std::snprintf(key, sizeof key, "padding%s", suffix);
    print_padding(key, record, {0, record.size});
    std::snprintf(key, sizeof key, "padding_between_fields%s", suffix);
    print_padding(key, record, {0, end_of_fields(record)});
    std::snprintf(key, sizeof key, "padding_after_fields%s", suffix);
    print_padding(key, record, {end_of_fields(record), record.size});
    std::printf("fact fields_size%s=%u\n", suffix, static_cast<unsigned>(record.fields_size));
    std::printf("fact fields_end%s=%u\n", suffix, static_cast<unsigned>(end_of_fields(record)));
}

#define PERSON_PRINT_MEMBER(type, member, extent)                                                  \
    std::printf("fact " #member "_offset=%u\n", static_cast<unsigned>(offsetof(person, member)));  \
    std::printf("fact " #member "_size=%u\n", static_cast<unsigned>(sizeof(person::member)));      \
    std::printf("fact " #member "_type=%s\n", #type #extent);                                      \
    std::printf("fact " #member "_alignment=%u\n",                                                 \
                static_cast<unsigned>(alignof(decltype(person::member))));                         \
    hold(record, offsetof(person, member), sizeof(person::member));

#define PERSON_HOLD_WITH_INITIAL(type, member, extent)                                             \
    hold(with_initial, offsetof(person_with_initial, member), sizeof(person_with_initial::member));

#define PERSON_PRINT_NAME_FIRST(type, member, extent)                                              \
    std::printf("fact " #member "_offset_name_first=%u\n",                                         \
                static_cast<unsigned>(offsetof(person_name_first, member)));                       \
    hold(name_first, offsetof(person_name_first, member), sizeof(person_name_first::member));

static_assert(sizeof(person_with_initial) <= sizeof(layout::held), "a record of 64 bytes at most");

void print_bytes(const unsigned char* bytes, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        if (i != 0) {
            std::printf(" ");
        }
        std::printf("%02x", bytes[i]);
    }
    std::printf("\n");
}

// A member's bytes in the target's order, and with each element's bytes reversed: a number's
// bytes in the other order, a text's characters as they are.
struct member_bytes {
    const char* member;
    const void* at;
    std::size_t size;
    std::size_t element; // the size of one of its elements: itself, or an array's element
};

void print_member_bytes(const member_bytes& m, const char* when, bool little)
{
    // Zeroed, though only m.size bytes are read: cppcheck 2.17 takes a member of no bytes for a
    // read of unset ones.
    unsigned char bytes[64] = {};
    unsigned char reversed[64] = {};
    std::memcpy(bytes, m.at, m.size);
    for (std::size_t i = 0; i < m.size; ++i) {
        const std::size_t start = i - i % m.element;
        reversed[i] = bytes[start + m.element - 1 - (i - start)];
    }
    std::printf("fact %s_%s_little_endian=", m.member, when);
    print_bytes(little ? bytes : reversed, m.size);
    std::printf("fact %s_%s_big_endian=", m.member, when);
    print_bytes(little ? reversed : bytes, m.size);
}

#define PERSON_PRINT_MEMBER_BYTES(type, member, extent)                                            \
    static_assert(sizeof(person::member) <= 64, "a member of 64 bytes at most");                   \
    print_member_bytes({#member, &p.member, sizeof p.member, sizeof(type)}, when, little);

// Every member's bytes, in both orders, and no's value and name's text.
void print_fields(const char* when, const person& p, bool little)
{
    std::printf("fact no_%s=%d\n", when, static_cast<int>(p.no));
    std::printf("fact name_%s_text=%s\n", when, p.name);
    PERSON_MEMBERS(PERSON_PRINT_MEMBER_BYTES)
    std::printf("fact name_%s=", when);
    print_bytes(reinterpret_cast<const unsigned char*>(p.name), sizeof p.name);
}

bool is_little_endian()
{
    const std::uint32_t one = 1;
    unsigned char first_byte = 0;
    std::memcpy(&first_byte, &one, 1);
    return first_byte == 1;
}

} // namespace

int main()
{
    const bool little = is_little_endian();
    std::printf("fact fields=%s\n", PERSON_MEMBER_NAMES);
    std::printf("fact size=%u\n", static_cast<unsigned>(sizeof(person)));
    std::printf("fact alignment=%u\n", static_cast<unsigned>(alignof(person)));
    std::printf("fact byte_order=%s\n", little ? "little-endian" : "big-endian");
    layout record = {{}, sizeof(person), 0};
    PERSON_MEMBERS(PERSON_PRINT_MEMBER)
    print_layout("", record);

    person boy = PERSON_STARTING_RECORD;
    print_fields("before", boy, little);
    update_person(&boy);
    print_fields("after", boy, little);

    // Exercise 5: a 9-character name before the call, its terminator and zeros behind it.
    static_assert(sizeof(person::name) >= 10, "exercise 5 needs a name of 10 bytes or more");
    person nine_letters = boy;
    std::memset(nine_letters.name, 0, sizeof nine_letters.name);
    std::memcpy(nine_letters.name, "abcdefghi", 10);
    nine_letters.no = 20;
    update_person(&nine_letters);
    std::printf("fact nine_letter_name_after=");
    print_bytes(reinterpret_cast<const unsigned char*>(nine_letters.name),
                sizeof nine_letters.name);

    // Exercise 6.
    layout with_initial = {{}, sizeof(person_with_initial), 0};
    PERSON_MEMBERS(PERSON_HOLD_WITH_INITIAL)
    hold(with_initial, offsetof(person_with_initial, initial), sizeof(char));
    std::printf("fact size_with_initial=%u\n", static_cast<unsigned>(sizeof(person_with_initial)));
    std::printf("fact initial_offset=%u\n",
                static_cast<unsigned>(offsetof(person_with_initial, initial)));
    print_layout("_with_initial", with_initial);

    layout name_first = {{}, sizeof(person_name_first), 0};
    std::printf("fact size_name_first=%u\n", static_cast<unsigned>(sizeof(person_name_first)));
    PERSON_MEMBERS_NAME_FIRST(PERSON_PRINT_NAME_FIRST)
    print_layout("_name_first", name_first);
    return 0;
}
