#include "person.h"

#include <gtest/gtest.h>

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

} // namespace
