/*
 * Checks the passes that settle links and toggles between styles once the styles are in the list.
 * Each test adds styles to an empty list, runs one pass over the load state and reads the results
 * back by list position, which can differ from a style's SourceNumber.
 */
#include "../ImportTestSupport.h"

#include "document/styles/Style.h"
#include "document/styles/StyleList.h"
#include "formats/import/load/StyleRoutines.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

class StyleRoutines : public test::ImportTest {
protected:
    void SetUp() override
    {
        ImportTest::SetUp();
        doc = NewDocWithoutForm();
        // A fresh list makes the first added style land at index 0, as the tests expect.
        doc->Styles = std::make_unique<TStyleList>();
        state = std::make_unique<TDocLoadState>(*doc, options, TLoadFlags {});
    }
    TStyle& Add(int32_t number, int32_t basedOn)
    {
        TStyle& style = doc->Styles->AddStyle();
        style.SourceNumber = number;
        style.BasedOn = basedOn;
        style.CharFormat = UnsetCharFormat();
        style.ParFormat = UnsetParFormat();
        return style;
    }
    // Members are destroyed in reverse order, so the state goes before the options and document it
    // was built from.
    std::unique_ptr<TDoc> doc;
    TDocOpeningOptions options;
    std::unique_ptr<TDocLoadState> state;
};

TEST_F(StyleRoutines, TogglesBecomeTheOppositeOfTheBase)
{
    Add(0, -1); // 0: Normal, bold unset
    Add(1, 0).CharFormat[csBold] = 129; // 1: toggle over an unset chain -> on
    TStyle& boldBase = Add(2, 0); // 2: bold
    boldBase.CharFormat[csBold] = 1;
    Add(3, 2).CharFormat[csBold] = 129; // 3: toggle over bold -> off
    Add(4, 2).CharFormat[csItalic] = 5; // 4: other values above 1 -> unset
    // Paragraph toggles are marked 127, not 129 as in character formats. Styles 3, 2 and 0 leave
    // this property unset, so the result is 1.
    Add(5, 3).ParFormat.Set(ppKeepWithNext, 127); // 5: paragraph toggle over an unset chain -> on
    ResolveStyleToggles(*state);
    const TStyleList& s = *doc->Styles;
    EXPECT_EQ(s[1].CharFormat[csBold], 1);
    EXPECT_EQ(s[3].CharFormat[csBold], 0);
    EXPECT_EQ(s[4].CharFormat[csItalic], kUnset32);
    EXPECT_EQ(s[5].ParFormat.Get(ppKeepWithNext), 1);
}

TEST_F(StyleRoutines, BasedOnCyclesAreBrokenWithoutLooping)
{
    Add(0, 0).CharFormat[csBold] = 129; // based on itself
    Add(1, 2);
    Add(2, 1).CharFormat[csBold] = 129; // two styles based on each other
    ResolveStyleToggles(*state);
    const TStyleList& s = *doc->Styles;
    EXPECT_EQ(s[0].BasedOn, -1);
    // Cutting either link ends the cycle, so the test accepts both outcomes.
    EXPECT_TRUE(s[1].BasedOn == -1 || s[2].BasedOn == -1);
    EXPECT_EQ(s[0].CharFormat[csBold], 1);
}

TEST_F(StyleRoutines, NextStylesByFileNumber)
{
    Add(10, -1).NextStyle = 30;
    Add(30, -1).NextStyle = 10;
    Add(31, -1).NextStyle = 99; // no such style: Normal
    // NextStyle goes in as a source number and comes out as a list index: 30 is the second style
    // added, so the first style's link becomes 1.
    ResolveNextStyles(*state);
    const TStyleList& s = *doc->Styles;
    EXPECT_EQ(s[0].NextStyle, 1);
    EXPECT_EQ(s[1].NextStyle, 0);
    EXPECT_EQ(s[2].NextStyle, 0);
    EXPECT_EQ(FindStyleById(s, 31), 2);
}

} // namespace
} // namespace vel
