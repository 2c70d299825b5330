/*
 * Spot-checks three lookups by number: the date format group of a code, a group's patterns, and
 * currency words, empty for 10.
 */
#include "document/model/NameTables.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

TEST(NameTables, DateGroupsAndCurrencyWords)
{
    EXPECT_EQ(DateTimeFormatGroup(2057), 0);
    EXPECT_EQ(DateTimeFormatGroup(3084), 2);
    EXPECT_EQ(DateTimeFormatGroup(1036), 2);
    EXPECT_EQ(DateTimeFormatGroup(1033), 1);
    EXPECT_EQ(DateTimePatterns(2).size(), 31u);
    EXPECT_EQ(GetCurrencyWord(7), u"\u20ac");
    EXPECT_EQ(GetCurrencyWord(10), u"");
}

} // namespace
} // namespace vel
