/*
 * Runs the style manager inside an engine fixture and checks two things: the contents of its
 * default sheet, and how it recognises built-in styles by name. The recognition tests build a
 * small sheet with BuildSheet, run RecognizeBuiltInStyles over it and read id, name and display
 * name back from the same list, which is changed in place. The suspension test sets a switch on
 * the manager itself, so it has to put it back to 0 before the second pass.
 */
#include "document/styles/StyleManager.h"
#include "document/model/ModelFontServices.h"
#include "document/styles/BuiltInStyleNames.h"
#include "document/styles/StyleSheetTestSupport.h"
#include "support/EngineFixture.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

class StyleManagerTest : public test::EngineTest { };

TEST_F(StyleManagerTest, DefaultSheetHoldsThe34Styles)
{
    const TStyleList& sheet = StyleManager().DefaultSheet;
    ASSERT_EQ(sheet.Count(), 34);
    // The position in the sheet is not the built-in id: position 12 holds id 91, positions 13 to
    // 21 hold 19 to 27, and position 22 goes back to id 10.
    const int ids[34] = { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 31, 32, 91, 19, 20, 21, 22, 23, 24, 25, 26, 27, 10,
        11, 12, 13, 14, 15, 16, 17, 18, 33, 29, 43 };
    for (int32_t i = 0; i < 34; ++i) {
        const TStyle& s = sheet[i];
        EXPECT_EQ(s.BuiltInId, ids[i]) << i;
        EXPECT_EQ(s.Name, CanonicalStyleName(ids[i])) << i;
        EXPECT_EQ(s.DisplayName, LocalizedStyleName(ids[i])) << i;
        EXPECT_EQ(s.ParFormat.Get(ppStyle), i);
        // Positions 12 to 21 (ids 91 and 19 to 27) stand without a parent like style 0; the rest
        // are based on style 0.
        const bool parentless = i == 0 || (i >= 12 && i <= 21);
        EXPECT_EQ(s.BasedOn, parentless ? -1 : 0) << i;
        EXPECT_EQ(s.NextStyle, i >= 1 && i <= 9 ? 0 : i) << i;
    }
    EXPECT_EQ(sheet[0].CharFormat[csFont], int32_t(ModelFontServices().DefaultFont()));
    EXPECT_EQ(sheet[0].CharFormat[csSize], 20);
    // Levels count from 0, so the style at position 3, Heading 3, has level 2.
    EXPECT_EQ(sheet[3].ParFormat.Get(ppOutlineLevel), 2);
    EXPECT_EQ(sheet[3].ParFormat.Get(ppListLevel), 2);
    EXPECT_EQ(sheet[12].CharFormat[csSize], 24);
    EXPECT_EQ(sheet[12].CharFormat[csBold], 1);
    EXPECT_EQ(sheet[12].ParFormat.Get(ppSpaceBefore), 120);
    EXPECT_EQ(sheet[15].ParFormat.Get(ppLeftIndent), 480); // TOC 3
    EXPECT_EQ(sheet[24].ParFormat.Get(ppFirstIndent), -240); // Index 3
    EXPECT_EQ(sheet[24].ParFormat.Get(ppLeftIndent), 960);
    EXPECT_EQ(sheet[24].ParFormat.Get(ppWidowControl), 1);
    EXPECT_EQ(sheet[31].ParFormat.Get(ppSpaceAfter), 72);
    EXPECT_EQ(sheet[33].CharFormat[csSize], 20);
    EXPECT_TRUE(sheet[10].ParFormat.IsUnset(ppAlignment));

    TParFormat par;
    // This style sets both indents itself, so merging it over its parent leaves 960 unshifted.
    sheet[24].GetEffectiveFormat(nullptr, &par);
    EXPECT_EQ(par.Get(ppLeftIndent), 960);
}

struct RecognizeCase {
    const char16_t* name;
    int32_t id;
    const char16_t* canonical;
};

class RecognizeTest : public StyleManagerTest, public ::testing::WithParamInterface<RecognizeCase> { };

TEST_P(RecognizeTest, NamesBecomeBuiltInStyles)
{
    TStyleList list;
    test::BuildSheet(list, { { GetParam().name } });
    // Recognition must replace an id that is already there, even with -1 when the name is not a
    // built-in one.
    list[0].BuiltInId = 55; // stale
    StyleManager().RecognizeBuiltInStyles(list);
    EXPECT_EQ(list[0].BuiltInId, GetParam().id);
    EXPECT_EQ(list[0].Name, GetParam().canonical);
    EXPECT_EQ(list[0].DisplayName, GetParam().canonical); // English display names
}

// Matching ignores case, also for accented letters, and takes French names. "Heading 10" must not
// match on its beginning "Heading 1".
INSTANTIATE_TEST_SUITE_P(Table, RecognizeTest,
    ::testing::Values(RecognizeCase { u"Heading 1", 1, u"Heading 1" },
        RecognizeCase { u"hEADING 1", 1, u"Heading 1" }, RecognizeCase { u"toc title", 91, u"TOC Title" },
        RecognizeCase { u"Titre 4", 4, u"Heading 4" }, RecognizeCase { u"EN-TÊTE", 31, u"Header" },
        RecognizeCase { u"Liste à puces 2", 53, u"List Bullet 2" },
        RecognizeCase { u"My Own", -1, u"My Own" }, RecognizeCase { u"Heading 10", -1, u"Heading 10" }));

TEST_F(StyleManagerTest, HeadingsGetTheirOutlineLevelAndSuspensionStopsRecognition)
{
    TStyleList list;
    test::BuildSheet(list, { { u"heading 3" }, { u"Plain" } });
    // While this is nonzero the pass changes nothing: the name keeps its lower-case h and the id
    // stays -1.
    StyleManager().SuspendRecognition = 1;
    StyleManager().RecognizeBuiltInStyles(list);
    EXPECT_EQ(list[0].Name, u"heading 3");
    EXPECT_EQ(list[0].BuiltInId, -1);
    StyleManager().SuspendRecognition = 0;
    StyleManager().RecognizeBuiltInStyles(list);
    EXPECT_EQ(list[0].Name, u"Heading 3");
    EXPECT_EQ(list[0].ParFormat.Get(ppOutlineLevel), 2);
    EXPECT_TRUE(list[1].ParFormat.IsUnset(ppOutlineLevel));
}

} // namespace
} // namespace vel
