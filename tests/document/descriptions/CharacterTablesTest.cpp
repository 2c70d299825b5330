/*
 * Checks the lookup tables behind character formatting: highlight colours, underline styles and
 * built-in style names. Each table is tested in both directions, from position to value and back,
 * together with the answers for values it does not hold. Style names are compared after case
 * folding, and French names are translated to the canonical English ones.
 */
#include "document/descriptions/HighlightColors.h"
#include "document/descriptions/UnderlineStyles.h"
#include "document/styles/BuiltInStyleNames.h"

#include <gtest/gtest.h>
#include <set>

namespace vel {
namespace {

struct HighlightCase {
    const char* name;
    uint32_t color;
    uint32_t excluded;
    int expected;
};

class NearestHighlightTest : public ::testing::TestWithParam<HighlightCase> { };

TEST_P(NearestHighlightTest, PicksTheClosestStandardColour)
{
    const auto& c = GetParam();
    EXPECT_EQ(NearestHighlightColor(c.color, c.excluded), c.expected);
}

// The distance is the sum over the three channels, so 0x0000FE is 1 away from red and gives 6. The
// excluded colour is skipped only in the search for the nearest one: 0x0000FE then gives 13, but
// an exact 0x0000FF still gives 6. An excluded value of 0xFF000000 rules out none of the standard
// colours.
INSTANTIATE_TEST_SUITE_P(Table, NearestHighlightTest,
    ::testing::Values(HighlightCase { "NearRed", 0x0000FE, 0xFF000000u, 6 },
        HighlightCase { "Automatic", 0xFF000000u, 0xFF000000u, 0 },
        HighlightCase { "TieGoesToTheFirst", 0x404040, 0xFF000000u, 1 }, // black and grey 50 % both 192 away
        HighlightCase { "ExcludedIsPassedOver", 0x0000FE, 0x0000FF, 13 },
        HighlightCase { "ExcludedButExact", 0x0000FF, 0x0000FF, 6 },
        HighlightCase { "LightGrey", 0xC8C8C8, 0xFF000000u, 16 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HighlightColors, EveryStandardColourMapsToItself)
{
    // Positions start at 1; 0 means no highlight.
    for (int i = 1; i <= kHighlightColorCount; ++i) {
        EXPECT_EQ(NearestHighlightColor(HighlightColor(i)), i);
        EXPECT_FALSE(IsNonStandardHighlight(HighlightColor(i)));
    }
    EXPECT_TRUE(IsNonStandardHighlight(0x0000FE));
    EXPECT_FALSE(IsNonStandardHighlight(0xFF000000u));
    // Positions outside the table give 0, which is also the value of black at position 1, so
    // callers have to check the position rather than the colour.
    EXPECT_EQ(HighlightColor(0), 0u);
    EXPECT_EQ(HighlightColor(17), 0u);
}

TEST(UnderlineStyles, CodesMapToTheirPositionAndText)
{
    // The codes have gaps, so code and position drift apart: 6 sits at position 5 and 55 at 17. A
    // code without an entry gives -1, and its description is empty.
    EXPECT_EQ(UnderlineIndex(0), 0);
    EXPECT_EQ(UnderlineIndex(6), 5);
    EXPECT_EQ(UnderlineIndex(55), 17);
    EXPECT_EQ(UnderlineIndex(5), -1);
    EXPECT_EQ(UnderlineDescription(3), "double underline");
    EXPECT_EQ(UnderlineDescription(55), "thick long dash underline");
    EXPECT_EQ(UnderlineDescription(8), "");
    for (int i = 0; i < kUnderlineStyleCount; ++i)
        EXPECT_EQ(UnderlineIndex(uint32_t(UnderlineCode(i))), i);
}

TEST(BuiltInStyleNames, CanonicalNamesAreCompleteAndDistinct)
{
    std::set<std::u16string> seen;
    for (int id = 0; id < kBuiltInStyleCount; ++id) {
        ASSERT_FALSE(CanonicalStyleName(id).empty()) << id;
        // Names are folded before the insert, because two that differ only in case could not be
        // told apart by a lookup that ignores case.
        EXPECT_TRUE(seen.insert(FoldCase(CanonicalStyleName(id))).second) << id;
        EXPECT_EQ(FindCanonicalStyleId(CanonicalStyleName(id)), id);
        EXPECT_EQ(LocalizedStyleName(id), CanonicalStyleName(id)); // English texts equal the canonical names
    }
    // Spot checks that hold the ids in place: a name added in the middle would shift all later
    // ones. Id 91 is the last, so 92 and -1 give an empty name.
    EXPECT_EQ(CanonicalStyleName(48), u"List 2");
    EXPECT_EQ(CanonicalStyleName(56), u"List Bullet 5");
    EXPECT_EQ(CanonicalStyleName(61), u"List Number 5");
    EXPECT_EQ(CanonicalStyleName(72), u"List Continue 5");
    EXPECT_EQ(CanonicalStyleName(78), u"Body Text First Indent 2");
    EXPECT_EQ(CanonicalStyleName(91), u"TOC Title");
    EXPECT_TRUE(CanonicalStyleName(92).empty());
    EXPECT_TRUE(CanonicalStyleName(-1).empty());
}

TEST(BuiltInStyleNames, FoldedComparisonMatchesFullFolding)
{
    struct Case {
        const char16_t *text, *other;
        bool same;
    };
    for (const Case& c : { Case { u"Heading", u"heading", true }, Case { u"Head", u"heading", false },
             Case { u"Headings", u"heading", false }, Case { u"STRASSE", u"Straße", true },
             Case { u"Straße", u"STRASSE", true }, Case { u"Été", u"été", true },
             Case { u"Ete", u"été", false }, Case { u"", u"", true }, Case { u"a", u"", false } }) {
        // EqualsFolded expects its second argument already folded, while SameTextIgnoringCase
        // takes both texts as they are. Folding can change the length: "ß" becomes "ss", so 7 and
        // 6 characters still match. A mere prefix such as "Head" must not.
        EXPECT_EQ(EqualsFolded(c.text, FoldCase(c.other)), c.same) << int(c.same);
        EXPECT_EQ(SameTextIgnoringCase(c.text, c.other), c.same);
    }
}

struct FrenchCase {
    const char16_t* french;
    const char16_t* canonical;
};

class FrenchStyleNameTest : public ::testing::TestWithParam<FrenchCase> { };

TEST_P(FrenchStyleNameTest, MapsToTheCanonicalName)
{
    EXPECT_EQ(GetBuiltInStyleName(GetParam().french), GetParam().canonical);
}

// Letter case is ignored. An empty result means that there is nothing to translate, as for
// "Normal", a name that is already English, or empty input.
INSTANTIATE_TEST_SUITE_P(Table, FrenchStyleNameTest,
    ::testing::Values(FrenchCase { u"Titre 1", u"Heading 1" }, FrenchCase { u"titre 9", u"Heading 9" },
        FrenchCase { u"Titre", u"Title" }, FrenchCase { u"EN-TÊTE", u"Header" },
        FrenchCase { u"TM 3", u"TOC 3" }, FrenchCase { u"Liste à puces 3", u"List Bullet 3" },
        FrenchCase { u"Liste continue 5", u"List Continue 5" }, FrenchCase { u"Titre TM", u"TOC Title" },
        FrenchCase { u"Texte brut", u"Plain Text" }, FrenchCase { u"Normal", u"" },
        FrenchCase { u"Heading 1", u"" }, FrenchCase { u"", u"" }));

} // namespace
} // namespace vel
