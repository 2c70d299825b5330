/*
 * Checks dates held as a floating-point number of days since 30 December 1899, with the time of
 * day as the fraction. Calendar parts are encoded through Make, and the results are compared with
 * plain numbers, decoded parts and ISO texts that are read back. Calls that refuse their input are
 * given a preset value, which mostly serves to show that they leave it alone. The final test
 * covers the random identifiers and the user name from Identity.
 */
#include "services/DateTime.h"
#include "services/Identity.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <regex>
#include <set>
#include <unistd.h>

namespace vel {
namespace {

// A date that does not exist is reported as a failure, but the test goes on with 0, so a later
// mismatch may be only a consequence of it.
TDateTime Make(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    TDateTime value = 0;
    EXPECT_TRUE(EncodeDateTime({ y, mo, d, h, mi, s, ms }, value));
    return value;
}

TEST(DateTime, DaysCountFromTheEndOf1899)
{
    EXPECT_EQ(Make(1899, 12, 30), 0.0);
    EXPECT_EQ(Make(1900, 1, 1), 2.0);
    EXPECT_EQ(Make(2000, 1, 1), 36526.0);
    EXPECT_DOUBLE_EQ(Make(2000, 1, 1, 12), 36526.5);
    // Before the start the fraction still counts forwards from midnight.
    EXPECT_DOUBLE_EQ(Make(1899, 12, 29, 6), -1.25);
    // The whole part -1 is 29 December and the fraction 0.25 is 6:00 on that day. Rounding down to
    // -2 and adding 0.75 would wrongly give 18:00 on the 28th.
    const TDateTimeParts p = DecodeDateTime(-1.25);
    EXPECT_EQ(p.day, 29);
    EXPECT_EQ(p.hour, 6);
}

TEST(DateTime, EncodeRefusesDatesThatDoNotExist)
{
    // The 7 has to survive all three refusals: no 29 February in 2023, no month 13 and no hour 24.
    TDateTime value = 7;
    EXPECT_FALSE(EncodeDateTime({ 2023, 2, 29, 0, 0, 0, 0 }, value));
    EXPECT_FALSE(EncodeDateTime({ 2024, 13, 1, 0, 0, 0, 0 }, value));
    EXPECT_FALSE(EncodeDateTime({ 2024, 1, 1, 24, 0, 0, 0 }, value));
    EXPECT_EQ(value, 7);
    EXPECT_TRUE(EncodeDateTime({ 2024, 2, 29, 23, 59, 59, 999 }, value));
    const TDateTimeParts p = DecodeDateTime(value);
    EXPECT_EQ(p.millisecond, 999);
    EXPECT_EQ(p.second, 59);
}

TEST(DateTime, SecondsAndDayCount)
{
    // One day and 1.999 seconds give 86400 + 1: milliseconds are cut off, not rounded.
    EXPECT_EQ(DateTimeToSeconds(Make(1899, 12, 31, 0, 0, 1, 999)), 86401.0);
    // This is a sort key, not a number of real days, and the hour plays no part in it. With 31 for
    // each month, 31 January adds 62 to the year's share and 1 February adds 63, so dates within a
    // year stay in order.
    EXPECT_EQ(DateToDayCount(Make(2024, 3, 5, 18)), 2024 * 365 + 3 * 31 + 5);
    EXPECT_LT(DateToDayCount(Make(2024, 1, 31)), DateToDayCount(Make(2024, 2, 1)));
}

TEST(IsoDateTime, FormatsAndParsesBack)
{
    const TDateTime value = Make(2024, 3, 5, 7, 8, 9);
    EXPECT_EQ(FormatIsoDateTime(value), "2024-03-05T07:08:09Z");
    TDateTime parsed = 0;
    ASSERT_TRUE(ParseIsoDateTime("2024-03-05T07:08:09Z", parsed));
    EXPECT_DOUBLE_EQ(parsed, value);
}

struct TIsoCase {
    const char* text;
    bool ok;
};

class ParseIsoDateTimeTest : public ::testing::TestWithParam<TIsoCase> { };

TEST_P(ParseIsoDateTimeTest, AcceptsTheWrittenForms)
{
    // No accepted text stands for -99, so finding it afterwards proves that a refused text wrote
    // nothing.
    TDateTime value = -99;
    EXPECT_EQ(ParseIsoDateTime(GetParam().text, value), GetParam().ok) << GetParam().text;
    if (GetParam().ok)
        EXPECT_DOUBLE_EQ(value, Make(2024, 3, 5, 7, 8, 9));
    else
        EXPECT_EQ(value, -99);
}

// Dashes and colons may be left out together, the Z is optional, and a fraction of a second is
// accepted but dropped, since .123 must give the same value. A blank instead of the T, a month of
// one digit, missing seconds and 30 February are refused.
INSTANTIATE_TEST_SUITE_P(Cases, ParseIsoDateTimeTest,
    ::testing::Values(TIsoCase { "2024-03-05T07:08:09Z", true }, TIsoCase { "2024-03-05T07:08:09", true },
        TIsoCase { "20240305T070809", true }, TIsoCase { "20240305T070809Z", true },
        TIsoCase { "2024-03-05T07:08:09.123Z", true }, TIsoCase { "2024-03-05 07:08:09", false },
        TIsoCase { "2024-3-05T07:08:09", false }, TIsoCase { "2024-03-05T07:08", false },
        TIsoCase { "2024-02-30T07:08:09", false }, TIsoCase { "abcd-ef-ghT07:08:09", false },
        TIsoCase { "", false }, TIsoCase { "T", false }));

TEST(IsoDateTime, EarlyYearsKeepFourDigitsSoTheyReadBack)
{
    // Year 24 lies far before day 0, so the value is negative and its time still has to be read
    // forwards from midnight.
    const TDateTime early = Make(24, 1, 5, 7, 8, 19);
    EXPECT_EQ(FormatIsoDateTime(early), "0024-01-05T07:08:19Z");
    TDateTime parsed = 0;
    ASSERT_TRUE(ParseIsoDateTime(FormatIsoDateTime(early), parsed));
    EXPECT_DOUBLE_EQ(parsed, early);
}

TEST(IsoDateTime, ZeroValueIsNotAnAnswer)
{
    TDateTime value = 5;
    // This moment encodes as exactly 0, and the parser treats that as a failure although the text
    // is well formed.
    EXPECT_FALSE(ParseIsoDateTime("1899-12-30T00:00:00", value));
}

TEST(Now, IsCloseToTheSystemClock)
{
    const TDateTime now = Now();
    EXPECT_GT(now, Make(2020, 1, 1));
    EXPECT_LT(now, Make(2200, 1, 1));
}

TEST(Identity, GuidsAreRandomAndInRegistryForm)
{
    // The fixed 4 and the 8, 9, A or B mark a random (version 4) UUID. Letters are upper case and
    // there are no braces.
    const std::regex form("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}");
    std::set<std::string> seen;
    for (int i = 0; i < 50; ++i) {
        const std::string guid = NewGuidText();
        EXPECT_TRUE(std::regex_match(guid, form)) << guid;
        seen.insert(guid);
    }
    EXPECT_EQ(seen.size(), 50u);
    // The name belongs to the effective user, and is empty when the system has no entry for that
    // id.
    const passwd* pw = ::getpwuid(::geteuid());
    EXPECT_EQ(GetUserNameText(), pw ? pw->pw_name : "");
}

} // namespace
} // namespace vel
