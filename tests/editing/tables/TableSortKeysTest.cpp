// Sort keys read through the key locale: separators, currency symbols and words, and the short
// dates of two languages.
#include "editing/tables/InsertTableSort.h"
#include "platform/TextConv.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

TEST(TableSortKeys, NumbersAndDatesOfTheKeyLocale)
{
    const TKeyLocale us = KeyLocaleOf(1033);
    double value = 0;
    EXPECT_TRUE(ParseNumberKey(us, u"1,000.5", value));
    EXPECT_DOUBLE_EQ(value, 1000.5);
    for (const char16_t* key : { u"5 euros", u"5 euro", u"$5", u"5 %", u"5\u00A0" }) {
        EXPECT_TRUE(ParseNumberKey(us, key, value)) << Utf16ToUtf8(key);
        EXPECT_DOUBLE_EQ(value, 5);
    }
    EXPECT_FALSE(ParseNumberKey(us, u"", value));
    EXPECT_FALSE(ParseNumberKey(us, u"5 apples", value));
    const TKeyLocale de = KeyLocaleOf(1031);
    EXPECT_TRUE(ParseNumberKey(de, u"1.000,25", value));
    EXPECT_DOUBLE_EQ(value, 1000.25);
    double a = 0;
    double b = 0;
    EXPECT_TRUE(ParseDateKey(de, u"24.12.2020", a));
    EXPECT_TRUE(ParseDateKey(de, u"1.1.21", b));
    EXPECT_LT(a, b);
    EXPECT_FALSE(ParseDateKey(de, u"31.2.2020", a));
    EXPECT_FALSE(ParseDateKey(us, u"12/2020", a));
}

} // namespace
} // namespace vel
