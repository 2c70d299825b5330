// The status bar's cells without the widget: which cells hide as the bar narrows, the zoom slider's
// mapping, what the cells say and the message nesting.
#include "shell/statusbar/StatusCells.h"
#include "services/CommandIds.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

// Checks the status bar's arithmetic and texts as plain functions: the layout of the cells for a
// given bar width, the cell under a point, the mapping between slider position and zoom, a cell's
// text, hint and command, and nested status messages. The layout tests pass base widths and a
// separator width to LayoutStatusCells, then read the resulting edges or hand the layout to
// StatusCellAt. The text and command tests change one TStatusState step by step, so the order of
// their lines matters.
std::array<int32_t, kStatusCellCount> BaseWidths()
{
    std::array<int32_t, kStatusCellCount> widths {};
    for (int i = 0; i < kStatusCellCount; ++i)
        widths[size_t(i)] = StatusCellBaseWidth(i);
    return widths;
}

// One bit per cell; the shift is defined only while kStatusCellCount stays below 32.
constexpr uint32_t kAllCells = (1u << kStatusCellCount) - 1;
constexpr int32_t kSeparator = 2;

// The width all cells need: cells 0-14 are each followed by a separator.
int32_t FullWidth()
{
    int32_t sum = 0;
    for (int i = 0; i < kStatusCellCount; ++i)
        sum += StatusCellBaseWidth(i) + (i <= scDraftView ? kSeparator : 0);
    return sum;
}

TEST(StatusLayout, NarrowingHidesTheWritingCellsFirstAndKeepsTheViewCellsAtTheRightEnd)
{
    const auto widths = BaseWidths();
    const TStatusLayout wide = LayoutStatusCells(kAllCells, widths, kSeparator, FullWidth() + 100);
    EXPECT_EQ(wide.hiddenMask, 0u);
    EXPECT_EQ(wide.right[scNotifications], FullWidth() + 100) << "the free space goes before cell 14";
    // The gap between cells 13 and 14 is the usual separator plus all the spare room: 2 + 100 =
    // 102 pixels.
    EXPECT_EQ(wide.left[scDraftView] - wide.right[scWritingTarget], kSeparator + 100);

    // Short of the writing target's width by one pixel: it alone hides.
    const TStatusLayout less = LayoutStatusCells(kAllCells, widths, kSeparator, FullWidth() - 1);
    EXPECT_EQ(less.hiddenMask, 1u << scWritingTarget);
    EXPECT_EQ(less.right[scNotifications], FullWidth() - 1);

    // Short by more than cells 13 and 12: 11 goes too, and 0-10 stay.
    const int32_t without13and12 = FullWidth() - (100 + 50 + 2 * kSeparator);
    const TStatusLayout narrow = LayoutStatusCells(kAllCells, widths, kSeparator, without13and12 - 1);
    EXPECT_EQ(narrow.hiddenMask, (1u << scWritingTarget) | (1u << scWritingSpeed) | (1u << scWritingTime));
    EXPECT_EQ(narrow.left[scPagePosition], 0);

    // Cells 14-20 never hide, however narrow the bar.
    const TStatusLayout tiny = LayoutStatusCells(kAllCells, widths, kSeparator, 10);
    // Bits 0 to 13 set, that is every cell left of the draft view cell.
    EXPECT_EQ(tiny.hiddenMask, (1u << (scWritingTarget + 1)) - 1);
    EXPECT_EQ(StatusCellAt(tiny, tiny.left[scZoom] + 1), scZoom);
}

TEST(StatusLayout, ACellIsFoundUnderAPointAndNotInASeparator)
{
    const TStatusLayout layout = LayoutStatusCells(kAllCells, BaseWidths(), kSeparator, FullWidth());
    EXPECT_EQ(StatusCellAt(layout, 0), scPagePosition);
    // A cell's right edge is exclusive: that pixel already belongs to the separator.
    EXPECT_EQ(StatusCellAt(layout, layout.right[scPagePosition]), kNoCell) << "the separator";
    EXPECT_EQ(StatusCellAt(layout, layout.left[scModified] + 3), scModified);
    const uint32_t withoutModified = kAllCells & ~(1u << scModified);
    const TStatusLayout off = LayoutStatusCells(withoutModified, BaseWidths(), kSeparator, FullWidth());
    EXPECT_EQ(off.left[scModified], off.right[scModified]) << "a cell switched off takes no room";
}

struct TTrackCase {
    // Becomes part of the generated test name, so it must be unique and hold only letters, digits
    // or underscores.
    const char* name;
    int32_t x; // on a track from 100 to 300 (centre 200, half 100)
    int32_t zoom;
};

class ZoomTrackTest : public ::testing::TestWithParam<TTrackCase> { };

TEST_P(ZoomTrackTest, APositionGivesItsZoom)
{
    const TZoomTrack track { 100, 200 };
    // The 3 is the tolerance around the centre. At x = 197 it gives 100, where the left-half
    // formula alone would give 10 + 90 × 97 / 100 = 97, snapped to 95.
    EXPECT_EQ(ZoomAtTrackPosition(track, GetParam().x, 3), GetParam().zoom);
}

// Left half: 10 + 90 × offset / 100 snapped to 5; right half: 100 + 400 × (offset + 1) / 100 snapped to 10.
INSTANTIATE_TEST_SUITE_P(Positions, ZoomTrackTest,
    ::testing::Values(TTrackCase { "Centre", 200, 100 }, TTrackCase { "WithinTolerance", 197, 100 },
        TTrackCase { "LeftEnd", 100, 10 }, TTrackCase { "BeforeTheTrack", 90, 10 },
        TTrackCase { "LeftQuarter", 150, 55 }, TTrackCase { "RightEnd", 300, 500 },
        TTrackCase { "RightQuarter", 250, 300 }, TTrackCase { "PastTheTrack", 320, 500 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ZoomTrack, TheThumbSitsWhereItsZoomIs)
{
    const TZoomTrack track { 100, 200 };
    EXPECT_EQ(ZoomThumbPosition(track, 100), 200);
    EXPECT_EQ(ZoomThumbPosition(track, 10), 100);
    EXPECT_EQ(ZoomThumbPosition(track, 500), 300);
    EXPECT_EQ(ZoomThumbPosition(track, 5000), 300) << "clamped";
    // The round trip holds for zooms that lie on the snapping grid, fives up to 100 and tens above
    // it. Tolerance 0 makes the mapping itself return 100 at the centre.
    for (int32_t zoom : { 10, 55, 100, 300, 500 })
        EXPECT_EQ(ZoomAtTrackPosition(track, ZoomThumbPosition(track, zoom), 0), zoom) << zoom;
    // A full step of ten would lead to 5 here and to 505 on the next line; the results stay within
    // 10 to 500.
    EXPECT_EQ(SteppedZoom(15, false), 10);
    EXPECT_EQ(SteppedZoom(495, true), 500);
    EXPECT_EQ(SteppedZoom(100, true), 110);
}

TEST(StatusCellTexts, TheCellsSayWhatTheDocumentIs)
{
    TStatusState s;
    EXPECT_EQ(StatusCellText(scPagePosition, s), "") << "no document";
    s.hasDoc = true;
    s.page = 3;
    s.pageCount = 12;
    s.section = 1;
    s.sectionCount = 2;
    EXPECT_EQ(StatusCellText(scPagePosition, s), "Page 3/12   Sec 1/2");
    // The page count is still 12, but once paging has stopped the text no longer uses it.
    s.pagesStopped = true;
    EXPECT_EQ(StatusCellText(scPagePosition, s), "Page 3/1000+   Sec 1/2");
    s.printLayout = false;
    EXPECT_EQ(StatusCellText(scPagePosition, s), "Sec 1/2");
    s.line = 4;
    s.column = 9;
    EXPECT_EQ(StatusCellText(scLinePosition, s), "Line 4   Col 9");
    s.words = 1234567;
    EXPECT_EQ(StatusCellText(scWords, s), "Words: 1,234,567");
    // 3,723,000 ms is 3,723 s: 3,600 + 2 × 60 + 3.
    s.editingMs = 3723000;
    EXPECT_EQ(StatusCellText(scWritingTime, s), "01:02:03");
    EXPECT_EQ(StatusCellText(scWritingSpeed, s), "") << "nothing typed yet";
    // 3,723 s is 62.05 minutes, and 6,205 / 62.05 = 100.
    s.typedChars = 6205;
    EXPECT_EQ(StatusCellText(scWritingSpeed, s), "100 chars/min");
    s.overtype = true;
    EXPECT_EQ(StatusCellText(scInsertMode, s), "Ovr");
    s.zoom = 75;
    EXPECT_EQ(StatusCellText(scZoom, s), "75%");
    // The hint shows the zoom passed in, not the 75 held in the state.
    EXPECT_EQ(StatusCellHint(scZoomSlider, s, 1, 120), "Zoom 120%");
    EXPECT_EQ(StatusCellHint(scWritingTime, s),
        "Writing time (Hours:Minutes:Seconds).\r\rRight-click for options.");
}

TEST(StatusCellCommands, ClicksRunTheirCommands)
{
    TStatusState s;
    s.hasDoc = true;
    EXPECT_EQ(StatusCellCommand(scModified, s, false), cmSaveDocument);
    EXPECT_EQ(StatusCellCommand(scInsertMode, s, false), cmToggleInsertOverwriteMode);
    EXPECT_EQ(StatusCellCommand(scWords, s, false), cmWordCount);
    // The same cell runs another command once the count comes from a different source.
    s.countSource = 1;
    EXPECT_EQ(StatusCellCommand(scWords, s, false), cmDocBarWordCount)
        << "statistics of the selected documents";
    EXPECT_EQ(StatusCellCommand(scPrintLayoutView, s, false), cmPrintLayoutView);
    EXPECT_EQ(StatusCellCommand(scZoom, s, false), cmShowZoomDialog);
    EXPECT_FALSE(IsStatusCellClickable(scModified, false));
    EXPECT_TRUE(IsStatusCellClickable(scModified, true));
    EXPECT_FALSE(IsStatusCellClickable(scWritingTime, true));
}

TEST(StatusMessageNesting, TheLastPopRestoresWhatTheFirstPushSaw)
{
    TStatusMessageNesting nesting;
    TStatusMessage restored;
    // A Pop without a Push must leave the depth at zero; a depth of -1 would make the first Pop
    // after the two pushes below look like the last.
    EXPECT_FALSE(nesting.Pop(restored)) << "nothing pushed";
    nesting.Push({ 2, "Saving..." });
    nesting.Push({ 1, "Inner" });
    // The inner Pop reports nothing to restore, so the caller uses the record only when Pop
    // returns true.
    EXPECT_FALSE(nesting.Pop(restored));
    EXPECT_TRUE(nesting.Pop(restored));
    EXPECT_EQ(restored, (TStatusMessage { 2, "Saving..." }));
    EXPECT_EQ(nesting.Depth(), 0);
}

} // namespace
} // namespace vel
