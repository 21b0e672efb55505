#include "person.h"

#include <gtest/gtest.h>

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

// The record as update_person must leave it, written with the statements of src/person.cpp
// (tools/lesson_values.py rewrites their values in both).
person as_updated(person p)
{
    p.no = 10;
    std::strcpy(p.name, "tilvane");
    return p;
}

// The name field's bytes, those behind its terminator included.
std::string name_bytes(const person& p)
{
    return {p.name, sizeof p.name};
}

std::string expected_lines(const person& p)
{
    return "in function:\nno=" + std::to_string(p.no) + ", name=" + p.name + "\n";
}

TEST(UpdatePerson, RewritesBothFieldsOfTheCallersRecord)
{
    person boy = {20, "John"};
    const person expected = as_updated(boy);
    call_update_person(&boy);
    EXPECT_EQ(boy.no, expected.no);
    EXPECT_EQ(name_bytes(boy), name_bytes(expected));
}

TEST(UpdatePerson, PrintsTheRecordAsItNowStands)
{
    person boy = {20, "John"};
    const person expected = as_updated(boy);
    EXPECT_EQ(call_update_person(&boy).printed, expected_lines(expected));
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
    const person expected = as_updated(boy);
    call_update_person(&boy);
    const call_result second = call_update_person(&boy);
    EXPECT_EQ(second.printed, expected_lines(expected));
    EXPECT_EQ(second.returned, &boy);
    EXPECT_EQ(boy.no, expected.no);
    EXPECT_EQ(name_bytes(boy), name_bytes(expected));
}

// strcpy writes the new name and its terminator, and stops: the bytes of the field behind them
// keep what they held, so a longer old name shows through behind the new terminator. The
// expected bytes are the new text, its terminator and the old bytes, each put in place here.
TEST(UpdatePerson, KeepsTheOldBytesBehindTheNewTerminator)
{
    const person longest_before = {1, "abcdefghi"};
    person longest = longest_before;
    call_update_person(&longest);
    std::string expected = std::string(as_updated(longest_before).name) + '\0';
    expected.append(longest_before.name + expected.size(),
                    sizeof longest_before.name - expected.size());
    EXPECT_EQ(name_bytes(longest), expected);
}

} // namespace
