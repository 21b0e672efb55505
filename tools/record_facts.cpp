// Prints, as "fact key=value" lines (among the lines update_person prints), the facts about the
// record that the documents teach, measured on the target: its size and layout, its values and
// bytes before and after update_person (no's bytes in both orders: the target's own, and the
// other one derived by reversing them), and the answers to the layout exercises. tools/lesson.py
// writes them into the documents' generated blocks. The starting record is main's own, taken
// from src/main.cpp at configure time (starting_record.h).
#include "person.h"
#include "starting_record.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

// The layout exercise: a char added after name, and name moved before no.
struct person_with_initial {
    std::int32_t no;
    char name[10];
    char initial;
};

struct person_name_first {
    char name[10];
    std::int32_t no;
};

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

// no's 4 bytes, in the target's order or reversed, and name's 10 bytes.
void print_fields(const char* when, const person& p, bool little)
{
    unsigned char no_bytes[sizeof p.no];
    std::memcpy(no_bytes, &p.no, sizeof no_bytes);
    unsigned char reversed[sizeof p.no];
    for (std::size_t i = 0; i < sizeof p.no; ++i) {
        reversed[i] = no_bytes[sizeof p.no - 1 - i];
    }
    const unsigned char* little_first = little ? no_bytes : reversed;
    const unsigned char* big_first = little ? reversed : no_bytes;
    std::printf("fact no_%s=%d\n", when, static_cast<int>(p.no));
    std::printf("fact name_%s_text=%s\n", when, p.name);
    std::printf("fact no_%s_little_endian=", when);
    print_bytes(little_first, sizeof p.no);
    std::printf("fact no_%s_big_endian=", when);
    print_bytes(big_first, sizeof p.no);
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
    std::printf("fact size=%u\n", static_cast<unsigned>(sizeof(person)));
    std::printf("fact name_offset=%u\n", static_cast<unsigned>(offsetof(person, name)));
    std::printf("fact byte_order=%s\n", little ? "little-endian" : "big-endian");
    std::printf("fact no_offset=%u\n", static_cast<unsigned>(offsetof(person, no)));
    std::printf("fact no_size=%u\n", static_cast<unsigned>(sizeof(person::no)));
    std::printf("fact name_size=%u\n", static_cast<unsigned>(sizeof(person::name)));
    std::printf("fact no_alignment=%u\n", static_cast<unsigned>(alignof(std::int32_t)));

    person boy = PERSON_STARTING_RECORD;
    print_fields("before", boy, little);
    update_person(&boy);
    print_fields("after", boy, little);

    person nine_letters = {20, "abcdefghi"};
    update_person(&nine_letters);
    std::printf("fact nine_letter_name_after=");
    print_bytes(reinterpret_cast<const unsigned char*>(nine_letters.name),
                sizeof nine_letters.name);

    std::printf("fact size_with_initial=%u\n", static_cast<unsigned>(sizeof(person_with_initial)));
    std::printf("fact size_name_first=%u\n", static_cast<unsigned>(sizeof(person_name_first)));
    std::printf("fact no_offset_name_first=%u\n",
                static_cast<unsigned>(offsetof(person_name_first, no)));
    return 0;
}
