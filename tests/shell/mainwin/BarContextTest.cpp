// Which command bars the context shows, and when the auto-hidden band hides.
#include "shell/mainwin/BarContext.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

// Checks two decisions taken from plain records: which command bars a TBarContext shows, as a bit
// mask, and whether the auto-hidden band must hide for a TAutoHideState. Both tests fill a record
// and then change it field by field, so an expectation also rests on values set further up.
// Reordering the steps or resetting the record changes what is being proved.
TEST(CommandBarMask, ContextBarsFollowTheSelection)
{
    TBarContext c;
    EXPECT_EQ(CommandBarMask(c), kAllBandBarsMask & ~kContextBarsMask) << "no document: no context bars";
    c.hasTargetDoc = true;
    c.selectionInOneTable = true;
    c.firstMarkList = c.secondMarkList = true;
    const uint32_t mask = CommandBarMask(c);
    EXPECT_TRUE(mask & (1u << bbTable));
    EXPECT_TRUE(mask & (1u << bbBothMarkLists));
    EXPECT_FALSE(mask & (1u << bbFirstMarkList)) << "both lists show one bar, not three";
    c.switchedOff = 1u << bbTable;
    EXPECT_FALSE(CommandBarMask(c) & (1u << bbTable)) << "a bar the user switched off stays off";
    c.customizing = true;
    EXPECT_FALSE(CommandBarMask(c) & kContextBarsMask) << "customising shows no context of a document";
    c.customizingShowsAll = true;
    // Cleared because the next line compares with the whole context mask, the table bar included.
    c.switchedOff = 0;
    EXPECT_EQ(CommandBarMask(c) & kContextBarsMask, kContextBarsMask);
    TBarContext classic;
    classic.classicToolbars = true;
    EXPECT_EQ(CommandBarMask(classic), 1u << kClassicToolbar);
}

TEST(AutoHideBand, TheTopBandShowsNearTheTopEdgeAndOverItself)
{
    TAutoHideState s;
    s.clientWidth = 800;
    s.clientHeight = 600;
    s.screenWidth = 1920;
    s.screenHeight = 1080;
    s.bandExists = s.bandVisible = true;
    s.bandRect = TRect::FromBox(0, 0, 800, 60);
    s.cursor = { 400, 2 };
    EXPECT_FALSE(MustHideBand(s)) << "in the hot zone";
    s.cursor = { 400, 65 };
    EXPECT_FALSE(MustHideBand(s)) << "within the margin around the band";
    s.cursor = { 400, 300 };
    EXPECT_TRUE(MustHideBand(s));
    s.bandPopupOpen = true;
    EXPECT_FALSE(MustHideBand(s)) << "a drop-down of the band is open";
    // Back in the hot zone with the drop-down still open: two reasons to show the band, and
    // dragging must outweigh both.
    s.cursor = { 400, 2 };
    s.docDragging = true;
    EXPECT_TRUE(MustHideBand(s)) << "never while the document window drags";
    // Dragging is still on, so customising is shown to outweigh it.
    s.customizing = true;
    EXPECT_FALSE(MustHideBand(s));
    EXPECT_FALSE(IsAutoHideBand(true, 2, false, 0));
    EXPECT_TRUE(IsAutoHideBand(false, 2, false, 0));
    EXPECT_TRUE(IsAutoHideBand(false, 1, true, 0));
    EXPECT_FALSE(IsAutoHideBand(false, 1, true, 1 << 1)) << "full screen keeps the toolbars";
}

} // namespace
} // namespace vel
