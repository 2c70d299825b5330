// The control board's layout as the settings keep it, changed by the board's commands without
// windows: two boards, moving panels between them, closing a side, and the least a board shows.
#include "commands/panels/BoardLayout.h"
#include "services/settings/SettingsRecords.h"

#include <gtest/gtest.h>

namespace vel::test {
namespace {

int Bit(int panel)
{
    return 1 << panel;
}

TEST(BoardLayoutTest, TwoBoardsTakeTheFiveHighestPanelsOrTheOnesSwitchedOff)
{
    TViewOptions view;
    view.cbShownPanel = bpClipLibrary;
    SetBoardLayoutMode(view, 2);
    EXPECT_EQ(BoardMode(view), 2);
    // Not the left board's current panel: the five below it.
    EXPECT_EQ(view.secondPanePanels,
        Bit(bpFormatPalette) | Bit(bpFind) | Bit(bpSelection) | Bit(bpReveal) | Bit(bpLists));
    EXPECT_EQ(BoardOfPanel(view, bpFind), 1);
    EXPECT_EQ(BoardOfPanel(view, bpClipLibrary), 0);

    TViewOptions off;
    off.disabledPanels = Bit(bpIndex) | Bit(bpSections);
    SetBoardLayoutMode(off, 2);
    EXPECT_EQ(off.secondPanePanels, Bit(bpIndex) | Bit(bpSections));
    EXPECT_EQ(off.disabledPanels, 0) << "the panels that were off come on, on the right";
}

TEST(BoardLayoutTest, MovingTheLastPanelOfTheLeftBoardLeavesOneBoardOnTheRight)
{
    TViewOptions view;
    view.disabledPanels = ((1 << kBoardPanelCount) - 1) & ~Bit(bpHeadings);
    ToggleBoardPanelItem(view, 1, bpHeadings);
    EXPECT_EQ(BoardMode(view), 1);
    EXPECT_EQ(view.secondPanePanels, 0);
    EXPECT_EQ(view.cbShownPanel, bpHeadings);
    // The item again on the first board's menu switches it off; the settings then switch one back on.
    ToggleBoardPanelItem(view, 0, bpHeadings);
    EXPECT_TRUE(IsBoardPanelOff(view, bpHeadings));
    NormalizeBoardLayout(view);
    EXPECT_FALSE(IsBoardPanelOff(view, bpHeadings)) << "a board always shows a panel";
}

TEST(BoardLayoutTest, ClosingTheLeftOfTwoBoardsKeepsTheRightOnesPanelsAndWidth)
{
    TViewOptions view;
    view.cbShownPanel = bpClipLibrary;
    SetBoardLayoutMode(view, 2);
    view.cbSecondPanel = bpFind;
    SetBoardExtraWidth(view, 1, 120);
    EXPECT_TRUE(CloseBoardSide(view, 0));
    EXPECT_EQ(BoardMode(view), 1);
    EXPECT_EQ(view.cbShownPanel, bpFind);
    EXPECT_TRUE(IsBoardPanelOff(view, bpClipLibrary));
    EXPECT_FALSE(IsBoardPanelOff(view, bpReveal));
    EXPECT_EQ(BoardExtraWidth(view, 0), 120);
    EXPECT_FALSE(CloseBoardSide(view, 0)) << "one board: the whole board goes off instead";
}

} // namespace
} // namespace vel::test
