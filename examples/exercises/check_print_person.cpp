// Exercise 3's self-check: runs print_person on records it makes up from the seed it is given,
// so that no answer can know them beforehand: four to seven records, numbers of either sign,
// and names of every length the field holds, one of them empty and one as long as the field
// allows. It writes the line each record should print to the file it is given;
// check_exercise.cmake compares those lines with what print_person printed.
//   check_print_person SEED EXPECTED_FILE
#include "finish_output.h"
#include "person.h"
#include "print_person.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The next number of a linear congruential sequence (the constants of Numerical Recipes): the
// same on every machine for the same seed.
std::uint32_t next_number(std::uint32_t& state)
{
    state = state * 1664525U + 1013904223U;
    return state >> 8U;
}

// A name of the given length, its first letter a capital.
void make_name(char* name, std::size_t length, std::uint32_t& state)
{
    for (std::size_t i = 0; i < length; ++i) {
        const char first = i == 0 ? 'A' : 'a';
        name[i] = static_cast<char>(first + static_cast<char>(next_number(state) % 26U));
    }
    name[length] = '\0';
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: check_print_person SEED EXPECTED_FILE\n");
        return 2;
    }
    std::uint32_t state = static_cast<std::uint32_t>(std::strtoul(argv[1], nullptr, 10));
    std::FILE* expected = std::fopen(argv[2], "w");
    if (expected == nullptr) {
        std::fprintf(stderr, "check_print_person: cannot write %s\n", argv[2]);
        return 2;
    }
    const std::size_t longest = sizeof(person::name) - 1;
    const std::size_t count = 4 + next_number(state) % 4U;
    const std::size_t empty_at = next_number(state) % count;
    const std::size_t longest_at = (empty_at + 1 + next_number(state) % (count - 1)) % count;
    for (std::size_t i = 0; i < count; ++i) {
        person record;
        std::memset(&record, 0, sizeof record);
        record.no = static_cast<std::int32_t>(next_number(state)) - 8000000;
        std::size_t length = 1 + next_number(state) % (longest - 1);
        if (i == empty_at) {
            length = 0;
        } else if (i == longest_at) {
            length = longest;
        }
        make_name(record.name, length, state);
        std::fprintf(expected, "no=%d, name=%s\n", static_cast<int>(record.no), record.name);
        print_person(&record);
    }
    if (std::fclose(expected) != 0) {
        std::fprintf(stderr, "check_print_person: cannot write %s\n", argv[2]);
        return 2;
    }
    return finish_output("check_print_person");
}
