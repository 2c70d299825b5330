/*
 * Checks that field keywords and type numbers map to each other, and that foreign switch words
 * lead by index to their English form.
 */
#include "document/fields/FieldKeywords.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

TEST(FieldKeywords, EveryKeywordLooksUpItsType)
{
    // Three spellings share type 4, so the reverse lookup can return just one of them.
    for (const char* k : { "XE", "EX", "E" })
        EXPECT_EQ(FieldTypeByKeyword(k), 4) << k;
    EXPECT_EQ(FieldTypeByKeyword("SEQ"), 12);
    EXPECT_EQ(FieldTypeByKeyword("HYPERLINK"), 88);
    EXPECT_EQ(FieldTypeByKeyword("="), 34);
    EXPECT_EQ(FieldTypeByKeyword("seq"), -1);
    EXPECT_EQ(FieldKeyword(57), "SYMBOL");
    // Numbers without a keyword give "?", which the loop below skips.
    EXPECT_EQ(FieldKeyword(36), "?");
    EXPECT_EQ(FieldKeyword(200), "?");
    // Every keyword of the table looks up its own type.
    for (int t = 0; t < kFieldKeywordCount; ++t)
        if (FieldKeyword(t) != "?") {
            EXPECT_EQ(FieldTypeByKeyword(FieldKeyword(t)), t) << t;
        }
}

TEST(FieldKeywords, ForeignSwitchWords)
{
    EXPECT_EQ(ForeignSwitchWordIndex(u"FUSIONFORMAT"), 5);
    EXPECT_EQ(ForeignSwitchWordIndex(u"alfab\u00e9tico"), 0);
    EXPECT_EQ(ForeignSwitchWordIndex(u"fusionformat"), -1); // compared with letter case
    EXPECT_EQ(EnglishSwitchWord(5), "MERGEFORMAT");
}

} // namespace
} // namespace vel
