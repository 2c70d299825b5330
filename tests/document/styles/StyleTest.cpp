/*
 * Checks how a style's formatting is resolved and described. The merge tests cover one step,
 * laying a source paragraph format over a target; the effective format tests cover the whole walk,
 * from the root of the based-on chain down to the style itself, with options that change the start
 * values, the language and the list indents. The chain tests feed in circular and out-of-range
 * links. The remaining tests cover the text of Describe, the predicates on the built-in id, and
 * what Assign leaves behind.
 */
#include "document/lists/AutoList.h"
#include "document/styles/StyleList.h"
#include "document/styles/StyleManager.h"
#include "document/styles/StyleSheetTestSupport.h"
#include "support/EngineFixture.h"
#include "support/FakeFormatServices.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

using test::BuildSheet;

// Stands for "not set" in the merge table, which differs from 0, a real indent.
constexpr int32_t U = kUnset32;

// The indents of the target and the source before the merge, then the two the target must hold
// after it.
struct MergeCase {
    const char* name;
    int32_t targetFirst, targetLeft;
    int32_t sourceFirst, sourceLeft;
    int32_t first, left;
};

class MergeParFormatTest : public ::testing::TestWithParam<MergeCase> { };

// With a hanging first line (a negative first indent) the leftmost edge is left plus first. A
// source that sets only one of the two indents makes the merge recompute the left indent around
// that edge, so the expected left value can be one that neither side had.
TEST_P(MergeParFormatTest, KeepsTheLeftmostEdgeWhereTheSourceWantsIt)
{
    const auto& c = GetParam();
    TParFormat target = UnsetParFormat();
    TParFormat source = UnsetParFormat();
    target.Set(ppFirstIndent, c.targetFirst);
    target.Set(ppLeftIndent, c.targetLeft);
    source.Set(ppFirstIndent, c.sourceFirst);
    source.Set(ppLeftIndent, c.sourceLeft);
    MergeParFormat(target, source);
    EXPECT_EQ(target.Get(ppFirstIndent), c.first);
    EXPECT_EQ(target.Get(ppLeftIndent), c.left);
}

// With -360 and 720 the edge is at 360, so a new first indent of -240 needs a left indent of 600,
// and a positive one needs 360. Over a plain 720 the edge is 720, and -240 gives 960. A source
// left of 1000 is taken as the wanted edge, so a kept hanging of -360 gives 1360, while a positive
// first indent leaves 1000 as it is.
INSTANTIATE_TEST_SUITE_P(Table, MergeParFormatTest,
    ::testing::Values(MergeCase { "SourceSetsBoth", -360, 720, -200, 500, -200, 500 },
        MergeCase { "TargetHasNeither", U, U, -100, U, -100, U },
        MergeCase { "FirstOnlyOverHanging", -360, 720, -240, U, -240, 600 },
        MergeCase { "PositiveFirstOverHanging", -360, 720, 200, U, 200, 360 },
        MergeCase { "HangingFirstOverPlain", 0, 720, -240, U, -240, 960 },
        MergeCase { "HangingFirstOverLeftOnly", U, 720, -240, U, -240, 960 },
        MergeCase { "FirstOnlyOverFirstOnly", -360, U, -240, U, -240, U },
        MergeCase { "LeftOnlyKeepsHangingAmount", -360, 720, U, 1000, -360, 1360 },
        MergeCase { "LeftOnlyOverIndentedFirst", 200, 720, U, 1000, 200, 1000 },
        MergeCase { "NeitherLeavesTarget", -360, 720, U, U, -360, 720 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MergeParFormat, OtherPropertiesAreCopiedWhenSet)
{
    TParFormat target = DefaultParFormat();
    TParFormat source = UnsetParFormat();
    source.Set(ppAlignment, 2);
    source.Set(ppShading, 0x00FF00);
    MergeParFormat(target, source);
    EXPECT_EQ(target.Get(ppAlignment), 2);
    EXPECT_EQ(target.Get(ppShading), 0x00FF00);
    // The source left this property unset, so the target's value stays.
    EXPECT_EQ(target.Get(ppLineSpacing), DefaultParFormat().Get(ppLineSpacing));
}

class EffectiveFormatTest : public test::EngineTest {
protected:
    TStyleList list;
};

TEST_F(EffectiveFormatTest, StyleWithoutParentGetsDefaultsPlusItsOwnSlots)
{
    BuildSheet(list, { { u"Solo" } });
    list[0].CharFormat[csBold] = 1;
    list[0].CharFormat[csLanguage] = 1036;
    list[0].ParFormat.Set(ppAlignment, 1);
    TCharFormat chr;
    TParFormat par;
    list[0].GetEffectiveFormat(&chr, &par);

    // Without a parent the walk starts from the default formats and lays the style's own set slots
    // over them.
    TCharFormat expectedChr = DefaultCharFormat();
    expectedChr[csBold] = 1;
    expectedChr[csLanguage] = U; // the language comes back unset
    EXPECT_EQ(chr, expectedChr);
    EXPECT_EQ(par.Get(ppAlignment), 1);
    EXPECT_EQ(par.Get(ppOutlineLevel), 9);
    EXPECT_EQ(par.Get(ppWidowControl), 0);
    // These two stay unset although the other properties are filled from the defaults.
    EXPECT_TRUE(par.IsUnset(ppInTable));
    EXPECT_TRUE(par.IsUnset(ppCollapsed));
    EXPECT_EQ(par.Get(ppListLevel), 0);
    // The result names the resolved style by its index in the list, here 0.
    EXPECT_EQ(par.Get(ppStyle), 0);
    EXPECT_EQ(par.Get(ppLineSpacing), DefaultParFormat().Get(ppLineSpacing));

    list[0].GetEffectiveFormat(&chr, nullptr, efKeepLanguage);
    EXPECT_EQ(chr[csLanguage], 1036);
}

// Leaf is based on Middle and Middle on Base, so three formats are laid over each other, root
// first. Leaf's size 30 therefore wins over Base's 28, while bold and the hanging indent come
// through from above.
TEST_F(EffectiveFormatTest, InheritsAlongTheChainButNotOutlineOrList)
{
    BuildSheet(list, { { u"Base" }, { u"Middle", 0 }, { u"Leaf", 1 } });
    list[0].CharFormat[csSize] = 28;
    list[0].ParFormat.Set(ppFirstIndent, -360);
    list[0].ParFormat.Set(ppLeftIndent, 720);
    list[1].CharFormat[csBold] = 1;
    list[1].ParFormat.Set(ppOutlineLevel, 0);
    list[1].ParFormat.Set(ppList, 77);
    list[2].CharFormat[csItalic] = 1;
    list[2].CharFormat[csSize] = 30;
    list[2].ParFormat.Set(ppLeftIndent, 1000);

    TCharFormat chr;
    TParFormat par;
    list[2].GetEffectiveFormat(&chr, &par);
    EXPECT_EQ(chr[csSize], 30);
    EXPECT_EQ(chr[csBold], 1);
    EXPECT_EQ(chr[csItalic], 1);
    EXPECT_EQ(par.Get(ppFirstIndent), -360);
    // Leaf sets only a left indent of 1000; with the inherited hanging of -360 the merge turns it
    // into 1000 + 360 = 1360.
    EXPECT_EQ(par.Get(ppLeftIndent), 1360);
    EXPECT_EQ(par.Get(ppOutlineLevel), 9); // the middle style's outline level is its own
    EXPECT_EQ(par.Get(ppList), 0);
    EXPECT_EQ(par.Get(ppStyle), 2);

    // Asked for directly, Middle does report its own outline level; only its descendants don't get
    // it.
    list[1].GetEffectiveFormat(nullptr, &par);
    EXPECT_EQ(par.Get(ppOutlineLevel), 0);
}

TEST_F(EffectiveFormatTest, StartingUnsetGivesOnlyWhatTheChainSets)
{
    BuildSheet(list, { { u"Base" }, { u"Leaf", 0 } });
    list[0].CharFormat[csSize] = 28;
    list[1].ParFormat.Set(ppAlignment, 3);
    TCharFormat chr;
    TParFormat par;
    // With this option the walk begins with unset formats instead of the defaults, so whatever no
    // style on the chain sets stays unset, including the outline and list levels that otherwise
    // come back as 9 and 0.
    list[1].GetEffectiveFormat(&chr, &par, efStartUnset);
    TCharFormat expected = UnsetCharFormat();
    expected[csSize] = 28;
    EXPECT_EQ(chr, expected);
    EXPECT_EQ(par.Get(ppAlignment), 3);
    EXPECT_TRUE(par.IsUnset(ppOutlineLevel));
    EXPECT_TRUE(par.IsUnset(ppListLevel));
    EXPECT_TRUE(par.IsUnset(ppLineSpacing));
}

// With efListIndents the indents come from the list the style belongs to. A list of kind 0 is read
// at the style's own list level, here 2; one of kind 1 is read at level 0 whatever level the style
// names, here 5.
TEST_F(EffectiveFormatTest, ListIndentsComeFromTheLevelInUse)
{
    auto multi = NewAutoList();
    multi->ListKind = 0;
    multi->Levels[2].ParFormat.Set(ppFirstIndent, -360);
    multi->Levels[2].ParFormat.Set(ppLeftIndent, 1440);
    auto single = NewAutoList();
    single->ListKind = 1;
    single->Levels[0].ParFormat.Set(ppFirstIndent, -200);
    single->Levels[0].ParFormat.Set(ppLeftIndent, 400);

    BuildSheet(list, { { u"Multi" }, { u"Single" } });
    list[0].ParFormat.SetList(multi->Handle());
    list[0].ParFormat.Set(ppListLevel, 2);
    // The style's own left indent, which the list's 1440 replaces only when the option is given;
    // without it 99 comes back.
    list[0].ParFormat.Set(ppLeftIndent, 99);
    list[1].ParFormat.SetList(single->Handle());
    list[1].ParFormat.Set(ppListLevel, 5);

    TParFormat par;
    list[0].GetEffectiveFormat(nullptr, &par, efListIndents);
    EXPECT_EQ(par.Get(ppFirstIndent), -360);
    EXPECT_EQ(par.Get(ppLeftIndent), 1440);
    EXPECT_EQ(par.Get(ppListLevel), 2);
    list[0].GetEffectiveFormat(nullptr, &par);
    EXPECT_EQ(par.Get(ppLeftIndent), 99);
    list[1].GetEffectiveFormat(nullptr, &par, efListIndents);
    EXPECT_EQ(par.Get(ppFirstIndent), -200);
    EXPECT_EQ(par.Get(ppLeftIndent), 400);
}

// The parent indexes given to the styles A, B and C, in that order.
struct BadChainCase {
    const char* name;
    int32_t basedOn0, basedOn1, basedOn2;
};

class BadChainTest : public EffectiveFormatTest, public ::testing::WithParamInterface<BadChainCase> { };

// Links from files can point in circles or outside the sheet: every walk ends and still resolves.
TEST_P(BadChainTest, WalksEndAndResolve)
{
    const auto& c = GetParam();
    BuildSheet(list, { { u"A", c.basedOn0 }, { u"B", c.basedOn1 }, { u"C", c.basedOn2 } });
    list[0].CharFormat[csBold] = 1;
    list[1].CharFormat[csItalic] = 1;
    list[2].CharFormat[csShadow] = 1;
    for (int32_t i = 0; i < list.Count(); ++i) {
        TCharFormat chr;
        TParFormat par;
        list[i].GetEffectiveFormat(&chr, &par);
        // Each style marks itself with a different attribute, so this proves that its own
        // formatting is applied however its parent link is broken.
        EXPECT_EQ(chr[i == 0 ? csBold : i == 1 ? csItalic : csShadow], 1) << i;
        std::vector<int32_t> chain;
        list.GetBasedOnChain(i, chain);
        // Of three styles at most two can be ancestors or descendants of a third. A larger count
        // would mean that the walk took in the starting style or visited one twice.
        EXPECT_LE(chain.size(), 2u) << i;
        EXPECT_LE(list.GetDerivedStyles(i, true).size(), 2u) << i;
        EXPECT_FALSE(list[i].Describe(true).empty());
    }
}

// The sheet holds indexes 0 to 2, so 99, -7 and 3 all lie outside, 3 by just one. In the last case
// C hangs below the circle of A and B without being on it, so a walk that only watches for its
// starting style would never end.
INSTANTIATE_TEST_SUITE_P(Table, BadChainTest,
    ::testing::Values(BadChainCase { "TwoCycle", 1, 0, -1 }, BadChainCase { "ThreeCycle", 1, 2, 0 },
        BadChainCase { "SelfBased", 0, 1, 2 }, BadChainCase { "OutOfRange", 99, -7, 3 },
        BadChainCase { "CycleBelowAChild", 1, 0, 0 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EffectiveFormatTest, CycleInheritsFromEveryStyleOnItOnce)
{
    BuildSheet(list, { { u"A", 1 }, { u"B", 0 } });
    list[0].CharFormat[csBold] = 1;
    list[1].CharFormat[csItalic] = 1;
    // Contradicts A's bold so that the order shows: were B applied after A, bold would come out as
    // 0.
    list[1].CharFormat[csBold] = 0;
    TCharFormat chr;
    list[0].GetEffectiveFormat(&chr, nullptr);
    EXPECT_EQ(chr[csBold], 1); // A itself is applied last
    EXPECT_EQ(chr[csItalic], 1);
}

// The scope is constructed from the services, and members are initialised in the order of their
// declaration, so services must stay above scope.
class DescribeStyleTest : public test::EngineTest {
protected:
    DescribeStyleTest()
        : units(TMeasureUnit::Centimeter)
        , scope(services)
    {
    }
    test::TUnitGuard units;
    test::TFakeFormatServices services;
    test::TFormatServicesScope scope;
    TStyleList list;
};

TEST_F(DescribeStyleTest, NamesTheParentAndTheHotKey)
{
    BuildSheet(list, { { u"Normal" }, { u"Strong", 0 }, { u"Plain", 0 } });
    list[0].CharFormat[csSize] = 22;
    list[1].CharFormat[csBold] = 1;
    list[1].ParFormat.Set(ppSpaceBefore, 120);
    // A space before of 120 is shown as 6 pt, that is 20 units to the point, and in points
    // although the unit is set to centimetres. The bytes C2 A0 are a no-break space in UTF-8. The
    // parent contributes only its name, not its font size.
    EXPECT_EQ(list[1].Describe(true), "Normal + bold; spacing before: 6\xC2\xA0pt");
    EXPECT_EQ(list[1].Describe(false), "bold; spacing before: 6\xC2\xA0pt");
    EXPECT_EQ(list[2].Describe(true), "Normal");
    list[2].HotKey = 0x31;
    // The hot key goes on a line of its own, and the line break is left out when no text precedes
    // it. The key code 0x31 is the digit 1.
    EXPECT_EQ(list[2].Describe(true), "Normal\r\nHot key: Ctrl+1");
    EXPECT_EQ(list[2].Describe(false), "Hot key: Ctrl+1");
}

TEST_F(DescribeStyleTest, RootStyleShowsDefaultFontAndSizeWhenTheyAreUnset)
{
    BuildSheet(list, { { u"Root" } });
    const std::string text = list[0].Describe(true);
    // Searching backwards from position 0 can match only at the start, so this tests that the text
    // begins with the font.
    EXPECT_EQ(text.rfind("font: ", 0), 0u) << text;
    EXPECT_NE(text.find("font size: "), std::string::npos) << text;
    EXPECT_EQ(list[0].Describe(false), "");
}

// The ids sit at the edges of the ranges: headings are 1 to 9, while 10 and 46 count as lower-case
// names without being headings and their neighbours 45 and 47 do not.
TEST(StylePredicates, HeadingsListsAndLowerCaseNames)
{
    TStyle s;
    for (const auto& [id, heading, lower] :
        std::initializer_list<std::tuple<int, bool, bool>> { { -1, false, false }, { 0, false, false },
            { 1, true, true }, { 9, true, true }, { 10, false, true }, { 28, false, false },
            { 45, false, false }, { 46, false, true }, { 47, false, false }, { 91, false, false } }) {
        s.BuiltInId = id;
        EXPECT_EQ(s.IsHeading(), heading) << id;
        EXPECT_EQ(s.IsLowerCaseBuiltIn(), lower) << id;
    }
    // An unset list and a list of 0 both mean that the style has none.
    EXPECT_FALSE(s.HasList());
    s.ParFormat.Set(ppList, 0);
    EXPECT_FALSE(s.HasList());
    s.ParFormat.Set(ppList, 5);
    EXPECT_TRUE(s.HasList());
}

// Name, id, hot key and formats are copied. The source number, the copied-from index and the owner
// describe the place of one particular style, so the target keeps its initial -1, -1 and null.
TEST(StyleAssign, CopiesTheDefinitionOnly)
{
    TStyleList list;
    BuildSheet(list, { { u"Src", -1, 0 } });
    TStyle& src = list[0];
    src.BuiltInId = 62;
    src.HotKey = 9;
    src.SourceNumber = 12;
    src.CopiedFromIndex = 4;
    src.CharFormat[csBold] = 1;
    TStyle dst;
    dst.Assign(src);
    EXPECT_EQ(dst.Name, u"Src");
    EXPECT_EQ(dst.BuiltInId, 62);
    EXPECT_EQ(dst.HotKey, 9u);
    EXPECT_EQ(dst.CharFormat[csBold], 1);
    EXPECT_EQ(dst.SourceNumber, -1);
    EXPECT_EQ(dst.CopiedFromIndex, -1);
    EXPECT_EQ(dst.Owner, nullptr);
}

} // namespace
} // namespace vel
