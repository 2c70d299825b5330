/*
 * Pins down the text that DescribeFormat builds from a character format, a paragraph format or
 * both. The fixture starts with all slots unset, each test sets a few, and the whole resulting
 * string is compared, so an unexpected extra item fails too. Tab stops, lists and borders are held
 * in a format only as an index or handle, and the fixture therefore fills the program-wide tables
 * first. The last tests cover the small text helpers, which need no engine.
 */
#include "document/descriptions/FormatDescription.h"
#include "document/borders/BorderSet.h"
#include "document/lists/AutoList.h"
#include "document/model/TabStops.h"
#include "services/languages/LanguageIds.h"
#include "support/EngineFixture.h"
#include "support/FakeFormatServices.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

using test::TFakeFormatServices;
using test::TFormatServicesScope;
using test::TUnitGuard;

// Descriptions read the program-wide tab pool, list registry and border table, so the engine runs.
class FormatDescriptionTest : public test::EngineTest {
protected:
    // Both formats are cleared so that only slots set by a test can appear in the text. Font 7 is
    // the one number given a name.
    FormatDescriptionTest()
        : units(TMeasureUnit::Inch)
        , scope(services)
    {
        ClearCharFormat(chr);
        ClearParFormat(par);
        services.fonts[7] = u"Times New Roman";
    }

    void SetUp() override
    {
        test::EngineTest::SetUp();
        // The positions are twentieths of a point, 1440 to the inch: 720, 1440 and 2160 read as
        // 0.5", 1" and 1.5". The dotted leader of the second stop does not show up in the
        // description.
        TTabTable tabs;
        AddTabStop(tabs, 720, taLeft, tlNone);
        AddTabStop(tabs, 1440, taCenter, tlDots);
        AddTabStop(tabs, 2160, taBar, tlNone);
        tabIndex = TabManager().InternTable(tabs);
        bulleted = MakeList(true, nfBullet);
        numbered = MakeList(true, nfLowerRoman);
        outline = MakeList(false, nfDecimal);
        TBorderSet set;
        InitBorderSet(set);
        // Left and right differ on purpose: 30 reads as 1 1/2 pt in red, while the right side
        // keeps the automatic colour and reads as 3/4 pt auto. The other three sides stay without
        // a border.
        set.Sides[bsLeft].Style = 1;
        set.Sides[bsLeft].Width = 30;
        set.Sides[bsLeft].Colour = 0x0000FF;
        set.Sides[bsRight].Style = 1;
        set.Sides[bsRight].Width = 15;
        borderIndex = InternBorderSet(set);
    }

    void TearDown() override
    {
        // The lists belong to the fixture but are known to the program-wide registry, so they go
        // before the engine is shut down.
        lists.clear();
        test::EngineTest::TearDown();
    }

    // Creates a list with the same number format on every level and returns the handle that a
    // paragraph stores in ppList. The fixture keeps the list alive, so the handle is good until
    // TearDown.
    int32_t MakeList(bool singleLevel, int32_t format)
    {
        auto list = NewAutoList();
        list->ListKind = singleLevel ? 1 : 0;
        for (auto& level : list->Levels)
            level.NumberFormat = format;
        // Read before the move, after which the local pointer is null.
        const int32_t handle = int32_t(list->Handle());
        lists.push_back(std::move(list));
        return handle;
    }

    // Char and Par each pass null for the other format, which leaves that half out of the
    // description.
    std::string Char(unsigned flags = 0) { return DescribeFormat(&chr, nullptr, "; ", flags); }
    std::string Par(unsigned flags = 0) { return DescribeFormat(nullptr, &par, "; ", flags); }

    // Members are built in this order and destroyed in reverse, so services exists before scope
    // refers to it and outlives it.
    TUnitGuard units;
    TFakeFormatServices services;
    TFormatServicesScope scope;
    TCharFormat chr;
    TParFormat par;
    std::vector<std::unique_ptr<TAutoList>> lists;
    int32_t tabIndex = 0, bulleted = 0, numbered = 0, outline = 0, borderIndex = 0;
};

struct CharItemCase {
    const char* name;
    int slot;
    int32_t value;
    const char* text;
};

class CharItemTest : public FormatDescriptionTest, public ::testing::WithParamInterface<CharItemCase> { };

TEST_P(CharItemTest, DescribesOneSlot)
{
    chr[GetParam().slot] = GetParam().value;
    EXPECT_EQ(Char(), GetParam().text);
}

// Sizes and kerning are in half points, so 21 gives 10.5 pt and 24 gives 12 pt. Spacing is in
// twentieths, so 30 gives 1.5 pt, while the vertical offset is in whole points with its sign
// choosing up or down. A colour without a name is written from the low byte: 0x030201 becomes
// rgb(1,2,3). A slot with nothing to say, such as an unknown underline code, adds no item.
INSTANTIATE_TEST_SUITE_P(Table, CharItemTest,
    ::testing::Values(CharItemCase { "Font", csFont, 7, "font: Times New Roman" },
        CharItemCase { "HalfPointSize", csSize, 21, "font size: 10.5 pt" },
        CharItemCase { "Bold", csBold, 1, "bold" }, CharItemCase { "NotItalic", csItalic, 0, "not italic" },
        CharItemCase { "Strike", csStrike, 1, "strike" },
        CharItemCase { "DoubleStrike", csDoubleStrike, 1, "double strike" },
        CharItemCase { "Underline", csUnderline, 3, "double underline" },
        CharItemCase { "UnknownUnderlineIsSkipped", csUnderline, 8, "" },
        CharItemCase { "UnderlineColour", csUnderlineColor, 0x0000FF, "underline color: red" },
        CharItemCase { "NoSmallCaps", csSmallCaps, 0, "no small caps" },
        CharItemCase { "Engrave", csEngrave, 1, "engrave" },
        CharItemCase { "RgbColourName", csColor, 0x030201, "font color: rgb(1,2,3)" },
        CharItemCase { "HighlightAny", csHighlight, kAnyColor, "highlight color: (Any)" },
        CharItemCase { "HighlightNone", csHighlight, kAutoColor, "highlight color: (None)" },
        CharItemCase { "Superscript", csVertPos, 1, "superscript" },
        CharItemCase { "NoScripts", csVertPos, 0, "no scripts" },
        CharItemCase { "NoScaling", csScale, 100, "no character scaling" },
        CharItemCase { "Scale", csScale, 150, "character scale: 150%" },
        CharItemCase { "Spacing", csSpacing, 30, "character spacing: 1.5 pt" },
        CharItemCase { "NormalSpacing", csSpacing, 0, "normal character spacing" },
        CharItemCase { "OffsetDown", csVertOffset, -6, "vertical offset down: 6 pt" },
        CharItemCase { "OffsetUp", csVertOffset, 4, "vertical offset up: 4 pt" },
        CharItemCase { "Kerning", csKerning, 24, "kerning: 12 pt and greater" },
        CharItemCase { "NoKerning", csKerning, 0, "no kerning" },
        CharItemCase { "StyleAndLanguageAreNotDescribed", csLanguage, kLanguageEnglishUs, "" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FormatDescriptionTest, StrikeThroughOffIsNamedOnlyWhenItMeansSomething)
{
    // Strike set to off says nothing alone. Once double strike is set as well, even to off, "not
    // strike" is written, but double strike's own off state still needs dfNameOffStates.
    chr[csStrike] = 0;
    EXPECT_EQ(Char(), "");
    EXPECT_EQ(Char(dfNameOffStates), "not strike");
    chr[csDoubleStrike] = 0;
    EXPECT_EQ(Char(), "not strike");
    EXPECT_EQ(Char(dfNameOffStates), "not strike; not double strike");
}

TEST_F(FormatDescriptionTest, ItemsFollowSlotOrderAndTheSeparator)
{
    // Set in the opposite order to the expected text, which shows that the slots decide the
    // sequence.
    chr[csItalic] = 1;
    chr[csBold] = 1;
    chr[csSize] = 24;
    EXPECT_EQ(DescribeFormat(&chr, nullptr, " | ", 0), "font size: 12 pt | bold | italic");
}

TEST_F(FormatDescriptionTest, UnsetFontAndSizeCountAsDefaultsOnRequest)
{
    EXPECT_EQ(Char(), "");
    const std::string text = Char(dfDefaultFontAndSize);
    EXPECT_NE(text.find("font size: "), std::string::npos) << text;
    // Position 0 means that the font leads the text, although neither slot was set.
    EXPECT_EQ(text.find("font: "), 0u) << text;
}

TEST_F(FormatDescriptionTest, ColourBoxesAndKeepingItemsTogether)
{
    chr[csFont] = 7;
    chr[csColor] = 0x0000FF;
    chr[csHighlight] = kAutoColor;
    // The box is the colour as a decimal number, 255 for 0x0000FF, between two \x13 characters.
    // The literal is split because the digits of 255 would otherwise be read as part of the hex
    // escape. A highlight of none gets no box.
    EXPECT_EQ(Char(dfColorBoxes),
        "font: Times New Roman; font color: \x13"
        "255\x13 red; highlight color: (None)");
    // \xC2\xA0 is the no-break space in UTF-8. It replaces blanks inside the font name, while the
    // blank after "font:" stays an ordinary one.
    EXPECT_EQ(Char(dfKeepTogether),
        "font: Times\xC2\xA0New\xC2\xA0Roman; font color: red; highlight color: (None)");
}

// The case table is built before any fixture exists, so the real indexes are not known there.
// These values lie well away from the genuine negative ones in the table, such as -360 or -1.
constexpr int32_t kTabsHere = -1001, kBulletedHere = -1002, kNumberedHere = -1003, kOutlineHere = -1004,
                  kBordersHere = -1005;

// The pairs are property and value, applied in turn. An empty text means that the properties yield
// no item at all.
struct ParCase {
    const char* name;
    std::vector<std::pair<int, int32_t>> props;
    const char* text;
};

class ParItemTest : public FormatDescriptionTest, public ::testing::WithParamInterface<ParCase> { };

TEST_P(ParItemTest, DescribesTheProperties)
{
    // Negative placeholders stand for the tables and lists the fixture made.
    for (auto [prop, value] : GetParam().props) {
        // The pair was copied by the loop, so replacing the value leaves the shared test parameter
        // unchanged.
        if (value == kTabsHere)
            value = tabIndex;
        else if (value == kBulletedHere)
            value = bulleted;
        else if (value == kNumberedHere)
            value = numbered;
        else if (value == kOutlineHere)
            value = outline;
        else if (value == kBordersHere)
            value = borderIndex;
        par.Set(prop, value);
    }
    EXPECT_EQ(Par(), GetParam().text);
}

// Lengths are twentieths of a point. The hanging case gives 720 - 360 = 360, or 0.25", as left
// indent. With line rule 1 the spacing counts in 240ths of a line: 360 is 1.5 lines and 300 is a
// multiple of 1.25. With rule 0 the sign decides: -240 is exactly 12 pt, 250 at least 12.5 pt.
// Spacing without a rule gives no text. List level 2 and outline level 0 are shown counted from
// one, as 3 and 1; outline level 9 is body text.
INSTANTIATE_TEST_SUITE_P(Table, ParItemTest,
    ::testing::Values(
        // The left indent is described at the leftmost edge: the body indent less the hanging amount.
        ParCase { "HangingIndent", { { ppFirstIndent, -360 }, { ppLeftIndent, 720 } },
            "first line outdent: 0.25\"; left indent: 0.25\"" },
        ParCase { "FirstLineIndent", { { ppFirstIndent, 720 }, { ppLeftIndent, 720 } },
            "first line indent: 0.5\"; left indent: 0.5\"" },
        ParCase { "NoFirstLineIndent", { { ppFirstIndent, 0 } }, "no first line indent/outdent" },
        ParCase { "SingleSpacing", { { ppLineSpacing, 240 }, { ppLineRule, 1 } }, "single line spacing" },
        ParCase { "OneAndHalf", { { ppLineSpacing, 360 }, { ppLineRule, 1 } }, "1.5 lines spacing" },
        ParCase {
            "Multiple", { { ppLineSpacing, 300 }, { ppLineRule, 1 } }, "single line spacing multiple: 1.25" },
        ParCase { "Exactly", { { ppLineSpacing, -240 }, { ppLineRule, 0 } }, "line spacing exactly: 12 pt" },
        ParCase {
            "AtLeast", { { ppLineSpacing, 250 }, { ppLineRule, 0 } }, "line spacing at least: 12.5 pt" },
        ParCase { "SpacingNeedsBothHalves", { { ppLineSpacing, 240 } }, "" },
        ParCase { "Alignment", { { ppAlignment, 3 }, { ppRightIndent, 1440 } },
            "right indent: 1\"; justified alignment" },
        ParCase { "Toggles", { { ppKeepWithNext, 1 }, { ppWidowControl, 0 }, { ppNoHyphenation, 0 } },
            "keep with next paragraph; no widow/orphan control; \"do not hyphenate\" turned off" },
        ParCase { "AutoSpacing", { { ppSpaceBefore, kAutoSpace }, { ppSpaceAfter, 120 } },
            "spacing before: Auto; spacing after: 6 pt" },
        ParCase { "BodyText", { { ppOutlineLevel, 9 } }, "outline level: body text" },
        ParCase { "OutlineLevel", { { ppOutlineLevel, 0 } }, "outline level: 1" },
        ParCase { "Tabs", { { ppTabs, kTabsHere } }, "tab stops: 0.5\", 1\" centered, 1.5\" bar" },
        ParCase { "NoTabsUnnamed", { { ppTabs, 0 } }, "" },
        ParCase { "Bulleted", { { ppList, kBulletedHere } }, "simple bulleted list" },
        ParCase { "Numbered", { { ppList, kNumberedHere } }, "simple numbered list" },
        ParCase { "Outline", { { ppList, kOutlineHere }, { ppListLevel, 2 } }, "outline list (level 3)" },
        ParCase { "NoBorders", { { ppBorders, 0 } }, "no paragraph borders" },
        ParCase { "Borders", { { ppBorders, kBordersHere } },
            "paragraph borders: left - 1 1/2 pt red, top - no border, right - 3/4 pt auto, bottom - no "
            "border, "
            "inside - no border" },
        ParCase { "NoShading", { { ppShading, -1 } }, "no paragraph shading" },
        ParCase { "Shading", { { ppShading, 0x0000FF } }, "paragraph shading: red" },
        ParCase { "StyleNotDescribed", { { ppStyle, 4 }, { ppInTable, 1 } }, "" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FormatDescriptionTest, EmptyTabListIsNamedOnRequest)
{
    // 0 is a tab table that was set but holds no stops, which is not the same as an unset
    // property. Without the flag it stays unmentioned.
    par.Set(ppTabs, 0);
    EXPECT_EQ(Par(dfNameOffStates), "no tab stops");
}

TEST(NoBreakSpaces, ReplaceOnlyBlanksBeforeThePunctuation)
{
    // Just the one blank directly before the mark is replaced, so of the two in "d  ?" the first
    // stays. "c?" gets no blank added.
    EXPECT_EQ(NoBreakSpacesBeforePunctuation("a : b ! c? d  ?"), "a\xC2\xA0: b\xC2\xA0! c? d \xC2\xA0?");
    EXPECT_EQ(NoBreakSpacesBeforePunctuation(""), "");
}

TEST(BorderWidthText, WritesQuartersOfPoints)
{
    TUnitGuard guard(TMeasureUnit::Point);
    // Twenty units make one point: 45 / 20 = 2.25 is written as 2 1/4. A width that is not a whole
    // number of quarters falls back to decimals, as 7 / 20 = 0.35.
    EXPECT_EQ(BorderWidthToText(20), "1");
    EXPECT_EQ(BorderWidthToText(30), "1 1/2");
    EXPECT_EQ(BorderWidthToText(45), "2 1/4");
    EXPECT_EQ(BorderWidthToText(15), "3/4");
    EXPECT_EQ(BorderWidthToText(7), "0.35");
    EXPECT_EQ(BorderWidthToText(0), "0");
}

TEST(FillTemplate, TakesArgumentsInTurn)
{
    // %s and %d both take the next string, and %% writes a percent sign without using one up. When
    // the arguments run out, the placeholder is replaced by nothing.
    EXPECT_EQ(FillTemplate("%s pt %s", { "1", "red" }), "1 pt red");
    EXPECT_EQ(FillTemplate("scale: %d%%", { "50" }), "scale: 50%");
    EXPECT_EQ(FillTemplate("%s and %s", { "a" }), "a and ");
}

} // namespace
} // namespace vel
