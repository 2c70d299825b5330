/*
 * Checks the lookup tables behind language and script handling: Unicode blocks by code point,
 * names, tags and code pages by numeric language id, and the code page class of a single
 * character. The functions are called directly with fixed values and share no state, so the tests
 * can run in any order. Most of the work is in the case tables, which sit on block edges, unknown
 * ids and characters that several code pages contain.
 */
#include "services/languages/CodePageClass.h"
#include "services/languages/LanguageIds.h"
#include "services/languages/LanguageNames.h"
#include "services/languages/UnicodeBlocks.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

// Turns the index into a name so that a failure shows the block. kNoUnicodeBlock must be tested
// first, since it is no valid index into the table.
std::string BlockName(uint32_t cp)
{
    const int32_t index = FindUnicodeBlock(cp);
    return index == kNoUnicodeBlock ? "none" : std::string(UnicodeBlocks()[size_t(index)].name);
}

TEST(UnicodeBlocks, TableSpansBasicLatinToHalfwidthForms)
{
    const auto blocks = UnicodeBlocks();
    ASSERT_EQ(blocks.size(), 120u);
    EXPECT_EQ(blocks.front().first, 0x0020);
    EXPECT_EQ(blocks.front().name, "Basic Latin");
    EXPECT_EQ(blocks.back().last, 0xFFEF);
    EXPECT_EQ(blocks.back().name, "Halfwidth and Fullwidth Forms");
}

TEST(UnicodeBlocks, FindsTheBlockOrNone)
{
    // Pairs such as 001F and 0020, or 007F and 0080, straddle a block edge and catch a bound that
    // is off by one. 1F600 lies beyond the last block, which ends at FFEF.
    const std::vector<std::pair<uint32_t, std::string>> cases = {
        { 0x001F, "none" },
        { 0x0020, "Basic Latin" },
        { 0x007F, "Basic Latin" },
        { 0x0080, "Latin-1" },
        { 0x00E9, "Latin-1" },
        { 0x0100, "Latin Extended-A" },
        { 0x03A9, "Greek and Coptic" },
        { 0x0416, "Cyrillic" },
        { 0x05D0, "Hebrew" },
        { 0x0800, "none" }, // a gap between blocks
        { 0x20AC, "Currency Symbols" },
        { 0x4E2D, "CJK Unified Ideographs" },
        { 0xFF21, "Halfwidth and Fullwidth Forms" },
        { 0xFFF0, "none" },
        { 0x1F600, "none" },
    };
    for (const auto& [cp, name] : cases)
        EXPECT_EQ(BlockName(cp), name) << std::hex << cp;
}

TEST(LanguageNames, NamesIdsAndTheSpecialValues)
{
    EXPECT_EQ(GetLanguageName(kLanguageNone), "<none>");
    // The cast gives the lowest negative 32-bit value, which counts as no language, while another
    // negative id such as -5 is reported as unknown.
    EXPECT_EQ(GetLanguageName(int32_t(0x80000000u)), "<none>");
    EXPECT_EQ(GetLanguageName(1031), "German (Germany)");
    EXPECT_EQ(GetLanguageName(kLanguageEnglishUs), "English (United States)");
    EXPECT_EQ(GetLanguageName(1031, "de"), "Deutsch (Deutschland)");
    // The unknown id is shown in decimal: 0x1234 is 4096 + 512 + 48 + 4 = 4660.
    EXPECT_EQ(GetLanguageName(0x1234), "<Unknown language (4660)>");
    EXPECT_EQ(GetLanguageName(-5), "<Unknown language (-5)>");
    EXPECT_EQ(LanguageIdToLocaleName(1049), "ru_RU");
    // Tags as documents store them: language, script where the id names one, region.
    EXPECT_EQ(LanguageIdToTag(kLanguageEnglishUs), "en-US");
    EXPECT_EQ(LanguageIdToTag(0x0C1A), "sr-Cyrl-CS");
    // An unknown id has no tag, so a caller gets an empty string here and not a placeholder text
    // as from GetLanguageName.
    EXPECT_EQ(LanguageIdToTag(0x1234), "");
}

TEST(LanguageNames, CodePageOfTheLanguageScript)
{
    // The two Serbian ids show that the script decides and not the language: 0x081A is Latin and
    // gives 1250, 0x0C1A is Cyrillic and gives 1251. The unknown 0x1234 falls back to 1252.
    const std::vector<std::pair<int32_t, int>> cases
        = { { 1033, 1252 }, { 1031, 1252 }, { 1049, 1251 }, { 1045, 1250 }, { 1032, 1253 }, { 1055, 1254 },
              { 1037, 1255 }, { 1025, 1256 }, { 1061, 1257 }, { 1054, 874 }, { 1041, 932 }, { 2052, 936 },
              { 1028, 950 }, { 1042, 949 }, { 0x081A, 1250 }, { 0x0C1A, 1251 }, { 0x1234, 1252 } };
    for (const auto& [id, codePage] : cases)
        EXPECT_EQ(GetLanguageCodePage(id), codePage) << id;
}

TEST(CodePageClass, ChoosesTheFirstCodePageHoldingTheCharacter)
{
    // Where several code pages hold a character, the order of the search decides: class 3 wins
    // over 8, and 8 over 1. Changing that order would change the class of characters such as the
    // en dash or C with caron.
    const std::vector<std::pair<char16_t, int>> cases = {
        { u'A', 3 },
        { u'é', 3 },
        { 0x20AC, 3 }, // euro
        { 0x0152, 3 }, // OE ligature, a 1252 addition
        { 0x2013, 3 }, // en dash: in 1252 as in 1257, Western first
        { 0x2022, 3 }, // bullet
        { 0x2122, 3 }, // trade mark
        { 0x0101, 8 }, // a with macron: Baltic first
        { 0x010C, 8 }, // C with caron: Baltic before Central European
        { 0x0150, 1 }, // O with double acute: Central European only
        { 0x011F, 5 }, // g with breve: Turkish
        { 0x0130, 5 }, // I with dot
        { 0x03A9, 4 }, // Omega
        { 0x0416, 2 }, // Zhe
        { 0x0490, 2 },
        { 0x040D, 0 }, // not in 1251
        { 0x05D0, 6 }, // Alef
        { 0x0627, 7 }, // Arabic Alef
        { 0x4E2D, 0 },
    };
    for (const auto& [c, cls] : cases)
        EXPECT_EQ(CodePageClassOfChar(c), cls) << std::hex << int(c);
    EXPECT_EQ(CodePageOfClass(3), 1252);
    // Class 0 stands for a character that none of the code pages holds, and it maps to code page
    // 0.
    EXPECT_EQ(CodePageOfClass(0), 0);
}

} // namespace
} // namespace vel
