#include "person.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

// What one call of update_person handed back, and what it printed. CaptureStdout is GoogleTest's
// internal interface, so it is used in this one place; and the capture ends here, before any
// assertion that might fail and return from the test with standard output still captured.
struct call_result {
    person* returned;
    std::string printed;
};

call_result call_update_person(person* p)
{
    testing::internal::CaptureStdout();
    person* returned = update_person(p);
    return {returned, testing::internal::GetCapturedStdout()};
}

const char* const expected_lines = "in function:\nno=10, name=tilvane\n";

TEST(UpdatePerson, RewritesBothFieldsOfTheCallersRecord)
{
    person boy = {20, "John"};
    call_update_person(&boy);
    EXPECT_EQ(boy.no, 10);
    EXPECT_STREQ(boy.name, "tilvane");
}

TEST(UpdatePerson, PrintsTheRecordAsItNowStands)
{
    person boy = {20, "John"};
    EXPECT_EQ(call_update_person(&boy).printed, expected_lines);
}

TEST(UpdatePerson, ReturnsTheAddressItWasGiven)
{
    person boy = {20, "John"};
    EXPECT_EQ(call_update_person(&boy).returned, &boy);
}

// Nothing is kept between calls: a second call on the same record leaves and prints the same.
TEST(UpdatePerson, DoesTheSameOnASecondCall)
{
    person boy = {20, "John"};
    call_update_person(&boy);
    const call_result second = call_update_person(&boy);
    EXPECT_EQ(second.printed, expected_lines);
    EXPECT_EQ(second.returned, &boy);
    EXPECT_EQ(boy.no, 10);
    EXPECT_STREQ(boy.name, "tilvane");
}

// strcpy writes "tilvane" and its terminator, 8 bytes; the last two bytes of the field keep
// what they held, so a longer old name shows through behind the new terminator.
TEST(UpdatePerson, KeepsTheOldBytesBehindTheNewTerminator)
{
    person longest = {1, "abcdefghi"};
    call_update_person(&longest);
    const char expected_name[sizeof longest.name] = {'t', 'i', 'l',  'v', 'a',
                                                     'n', 'e', '\0', 'i', '\0'};
    EXPECT_EQ(std::string(longest.name, sizeof longest.name),
              std::string(expected_name, sizeof expected_name));
}

// The bytes of no and name, the first 14 of a record, in hex as a debugger shows them.
std::string field_bytes(const person& p)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(&p);
    const char* const digits = "0123456789abcdef";
    std::string hex;
    for (std::size_t i = 0; i < offsetof(person, name) + sizeof p.name; ++i) {
        if (i != 0) {
            hex += ' ';
        }
        hex += digits[bytes[i] >> 4];
        hex += digits[bytes[i] & 0xf];
    }
    return hex;
}

// Whether the target stores a number's lowest byte first (std::endian is C++20).
bool is_little_endian()
{
    const std::uint32_t one = 1;
    unsigned char first_byte = 0;
    std::memcpy(&first_byte, &one, 1);
    return first_byte == 1;
}

// As 32-bit Windows and 64-bit Linux lay the record out: no in bytes 0-3, name in 4-13, and two
// bytes of padding up to a size of 16. no's bytes come lowest first on a little-endian target,
// highest first on a big-endian one (such as IBM Z).
TEST(PersonLayout, IsNoThenNameThenPadding)
{
    EXPECT_EQ(offsetof(person, name), 4u);
    EXPECT_EQ(sizeof(person), 16u);

    const bool little = is_little_endian();
    person boy = {20, "John"};
    EXPECT_EQ(field_bytes(boy), std::string(little ? "14 00 00 00" : "00 00 00 14") +
                                    " 4a 6f 68 6e 00 00 00 00 00 00");
    call_update_person(&boy);
    EXPECT_EQ(field_bytes(boy), std::string(little ? "0a 00 00 00" : "00 00 00 0a") +
                                    " 74 69 6c 76 61 6e 65 00 00 00");
}

} // namespace
