/*
 * Pins down which UTF-16 codes count as delimiters, spaces, break codes and mark symbols, and how
 * imported control characters are mapped. The parameterized cases classify single codes in the
 * state the engine fixture sets up, while the apostrophe and path test changes two settings and
 * asks the same classifier again. Each setting holds until the next call that changes it, so the
 * order of calls in that test matters.
 */
#include "document/model/CharClasses.h"

#include "support/EngineFixture.h"

#include <gtest/gtest.h>
#include <string>

namespace vel {
namespace {

class CharClasses : public test::EngineTest { };

struct TDelimiterCase {
    const char* name;
    char16_t c;
    // Compared as a number, so the classifier must answer exactly 1, not just something nonzero.
    int delimiter;
};

class DelimiterClass : public test::EngineTest, public ::testing::WithParamInterface<TDelimiterCase> { };

TEST_P(DelimiterClass, ClassifiesTheCode)
{
    EXPECT_EQ(IsDelimiterChar(GetParam().c), GetParam().delimiter);
}

INSTANTIATE_TEST_SUITE_P(Chars, DelimiterClass,
    ::testing::Values(TDelimiterCase { "LatinLetter", u'a', 0 }, TDelimiterCase { "HyphenMinus", u'-', 1 },
        TDelimiterCase { "VulgarHalf", u'\u00bd', 1 }, TDelimiterCase { "SuperscriptTwo", u'\u00b2', 1 },
        TDelimiterCase { "OptionalHyphenCode", u'\u000f', 0 }, TDelimiterCase { "Digit", u'7', 0 },
        TDelimiterCase { "Cyrillic", u'\u0436', 0 }, TDelimiterCase { "CombiningAcute", u'\u0301', 0 },
        TDelimiterCase { "Ideograph", u'\u4e2d', 0 }, TDelimiterCase { "Ampersand", u'&', 1 },
        TDelimiterCase { "NoBreakSpace", u'\u00a0', 1 }, TDelimiterCase { "Apostrophe", u'\'', 1 },
        TDelimiterCase { "Ellipsis", u'\u2026', 1 }, TDelimiterCase { "TabCode", u'\u0009', 1 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CharClasses, ApostropheClassAndPathMode)
{
    // Both arguments matter: class 2 with false gives 0 for the curly apostrophe, class 2 with
    // true gives 1 for the straight one, and class 0 gives 0 for the backquote even with true.
    SetApostropheClass(2, false);
    EXPECT_EQ(IsDelimiterChar(u'\u2019'), 0);
    SetApostropheClass(2, true);
    EXPECT_EQ(IsDelimiterChar(u'\''), 1);
    SetApostropheClass(0, true);
    EXPECT_EQ(IsDelimiterChar(u'`'), 0);

    SetPathMode(true);
    EXPECT_EQ(IsDelimiterChar(u'.'), 0); // a dot belongs to a file name
    // A path is looked up whole: its separators and a drive's colon stay inside it.
    EXPECT_EQ(IsDelimiterChar(u'\\'), 0);
    EXPECT_EQ(IsDelimiterChar(u'/'), 0);
    EXPECT_EQ(IsDelimiterChar(u'*'), 1);
    EXPECT_EQ(IsDelimiterChar(u' '), 1);
    // The mode stays on until it is switched off, so the dot is asked about again: 0 before, 1
    // from here on.
    SetPathMode(false);
    EXPECT_EQ(IsDelimiterChar(u'.'), 1);
    EXPECT_FALSE(IsNonBlankDelimiter(u' '));
    EXPECT_TRUE(IsNonBlankDelimiter(u','));
}

TEST_F(CharClasses, SetsHaveTheirMembers)
{
    EXPECT_EQ(SpaceCharSet().Size(), 20u);
    EXPECT_TRUE(SpaceOrTabCharSet().Contains(9));
    EXPECT_TRUE(DelimiterCharSet().Contains(0x3000)); // spaces are delimiters
    // The set leaves out the apostrophe although IsDelimiterChar answers 1 for it in the
    // Apostrophe case, so one cannot replace the other.
    EXPECT_FALSE(DelimiterCharSet().Contains(u'\''));
    EXPECT_TRUE(UrlCharSet().Contains(u'z'));
    EXPECT_FALSE(UrlCharSet().Contains(u' '));
    EXPECT_TRUE(PathDelimiterCharSet().Contains(0));
    EXPECT_TRUE(BreakCodeCharSet().Contains(8));
    EXPECT_FALSE(BreakCodeCharSet().Contains(9));
    // Symbols and glyphs must match in number; the assertion ends the test on a mismatch, before
    // the glyph list is indexed.
    ASSERT_EQ(MarkSymbolCharSet().size(), MarkSymbolGlyphs().size());
    EXPECT_EQ(MarkSymbolGlyphs()[0], 0xB6); // the paragraph mark for the paragraph end
}

TEST(SpecialChars, MapsImportedControlCharacters)
{
    // Input first, expected result second. Inputs may share a result, as 16 and 0x2011 both give
    // 12, and 0 is the answer for codes without a mapping.
    const std::pair<char16_t, char16_t> cases[] = { { 9, 9 }, { 11, 7 }, { 12, 8 }, { 15, 6 }, { 16, 12 },
        { 0x2011, 12 }, { 31, 15 }, { 0xAD, 15 }, { 0xA0, 11 }, { 13, 0 }, { u'a', 0 }, { 2, 0 } };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(MapSpecialChar(in), out) << int(in);
    EXPECT_TRUE(IsCjkIdeograph(0x4E2D));
    EXPECT_TRUE(IsCjkIdeograph(0x3042)); // kana lie inside the ideograph blocks
    // 0x2E7F lies just below the CJK radicals, and 0xAC00 is the first Hangul syllable.
    EXPECT_FALSE(IsCjkIdeograph(0x2E7F));
    EXPECT_FALSE(IsCjkIdeograph(0xAC00));
}

} // namespace
} // namespace vel
