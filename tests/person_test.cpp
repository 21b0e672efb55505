#include "person.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Runs update_person and returns what it printed.
std::string update_and_capture(person* p, person** returned)
{
    testing::internal::CaptureStdout();
    *returned = update_person(p);
    return testing::internal::GetCapturedStdout();
}

const char* const expected_lines = "in function:\nno=10, name=tilvane\n";

// A second call on the same record must leave and print exactly what the first did.
TEST(UpdatePerson, ChangesTheCallersRecordAndReturnsItsAddressOnEveryCall)
{
    person boy = {20, "John"};
    for (int call = 1; call <= 2; ++call) {
        SCOPED_TRACE(testing::Message() << "call " << call);
        person* result = nullptr;
        EXPECT_EQ(update_and_capture(&boy, &result), expected_lines);
        EXPECT_EQ(result, &boy);
        EXPECT_EQ(boy.no, 10);
        EXPECT_STREQ(boy.name, "tilvane");
    }
}

// strcpy writes "tilvane" and its terminator, 8 bytes; the last two bytes of the field keep
// what they held, so a longer old name shows through behind the new terminator.
TEST(UpdatePerson, WritesOnlyTheFirstEightCharactersOfName)
{
    person longest = {1, "abcdefghi"};
    person* result = nullptr;

    EXPECT_EQ(update_and_capture(&longest, &result), expected_lines);
    const char expected_name[sizeof longest.name] = {'t', 'i', 'l',  'v', 'a',
                                                     'n', 'e', '\0', 'i', '\0'};
    EXPECT_EQ(std::string(longest.name, sizeof longest.name),
              std::string(expected_name, sizeof expected_name));
}

} // namespace
