/*
 * Holds the rulers' logic apart from their drawing. TakeRulerSnapshot copies what the rulers
 * depend on out of the document, and the functions for scale, shown indents and dragging work on
 * that copy in twips without touching the document. When a drag ends, an Apply function turns the
 * resulting value into one editing command, or returns false without a change. Comparing two
 * snapshots tells whether a ruler's picture has changed. The selected tab kind is the one piece of
 * state kept here, shared by the whole program.
 */
#include "shell/docwindow/RulerModel.h"

#include "document/doc/Doc.h"
#include "document/layout/boxes/Box.h"
#include "document/layout/lines/Line.h"
#include "document/layout/pages/Paginate.h"
#include "document/layout/pages/SectionLookup.h"
#include "document/layout/pageview/PageView.h"
#include "document/measurement/MeasureUnits.h"
#include "document/measurement/RulerGrid.h"
#include "document/model/CompoundFragment.h"
#include "document/model/Par.h"
#include "document/model/TabStops.h"
#include "document/pages/PageParams.h"
#include "document/pages/Section.h"
#include "document/paint/caret/Caret.h"
#include "document/tables/TableRow.h"
#include "editing/executor/CommandTable.h"
#include "editing/executor/DocCommands.h"
#include "editing/formatting/FormatParsStep.h"
#include "editing/formatting/FormatTabsStep.h"
#include "editing/formatting/PageParamsStep.h"
#include "editing/sections/SectionFormatting.h"
#include "editing/selection/SelectionFormats.h"
#include "editing/selection/SelectionQueries.h"
#include "platform/Rounding.h"
#include "services/MessageBox.h"
#include "services/settings/ConfigMan.h"

#include <algorithm>
#include <cstring>

namespace vel {

namespace {

// The View flag that hides the white space between pages.
constexpr int32_t kViewHideWhiteSpace = 0x8;

// The scale table by unit (centimetres, inches, points, picas, millimetres): base step in
// hundredths of the unit, least label spacing in pixels, subdivisions; least tick spacing 6 px.
struct TUnitScale {
    int32_t baseStep;
    int32_t labelSpacing;
    int subdivisions;
};
// The rows are indexed by the measurement unit's number, so their order must match TMeasureUnit.
// The inch row, for example, has a base step of 100 hundredths, or one inch, cut into 8 parts.
constexpr TUnitScale kUnitScales[]
    = { { 100, 16, 4 }, { 100, 16, 8 }, { 3600, 20, 6 }, { 600, 16, 6 }, { 2000, 16, 10 } };
constexpr int32_t kLeastTickSpacing = 6;

// A property left unset in the common format means that the selected paragraphs differ in it,
// which the rulers show as mixed.
int32_t MixedOr(const TParFormat& format, int prop)
{
    return format.IsUnset(prop) ? kRulerMixed : format.Get(prop);
}

// std::clamp is undefined when the lower bound exceeds the upper one, which happens here when the
// margins leave no room for text; the lower bound wins then.
int32_t Clamp(int32_t v, int32_t low, int32_t high)
{
    return high < low ? low : std::clamp(v, low, high);
}

// The caret's column in its section: the column of the box its line stands in.
int32_t CaretColumnOf(TDoc& doc)
{
    // The text of a header or footer stands in no column. With -1, ColumnLeft gives 0 and
    // ColumnWidth the whole text width.
    if (doc.EditedHeaderFooter)
        return -1;
    TTextPos caret = doc.Caret;
    const TPar* par = doc.ParAt(caret.Par);
    // A caret line that has not been laid out yet counts as standing in the first column.
    if (!par || caret.Line < 0 || caret.Line >= int32_t(par->Lines.size()))
        return 0;
    const TLine* line = par->Lines[size_t(caret.Line)];
    // The line's own box may carry no column, so the search climbs through its parents to the
    // nearest one that does.
    for (const TBox* box = line ? line->Box : nullptr; box; box = box->Parent)
        if (box->Column != kNoColumn)
            return box->Column;
    return 0;
}

// Runs from 0 to 4 and is not tied to a document.
int gTabKind = 0;

} // namespace

// The order of the steps counts: CaretColumn must be filled in before the table part, which calls
// ColumnWidth on the half-built snapshot. Without a caret paragraph or section the fields
// concerned keep their defaults.
TRulerSnapshot TakeRulerSnapshot(TDoc& doc)
{
    TRulerSnapshot s;
    const TPar* caretPar = doc.ParAt(doc.Caret.Par);
    s.NoParagraph = !caretPar || doc.IsRowEndPar(doc.Caret.Par);
    TParFormat common = caretPar ? caretPar->Format : TParFormat {};
    // With a selection, the caret paragraph's format gives way to what all selected paragraphs
    // have in common; differing properties come back unset.
    if (HasSelection(doc))
        GetCommonParFormat(doc, *doc.Selection, common);
    s.FirstIndent = MixedOr(common, ppFirstIndent);
    s.LeftIndent = MixedOr(common, ppLeftIndent);
    s.RightIndent = MixedOr(common, ppRightIndent);
    s.Tabs = common.IsUnset(ppTabs) ? -1 : common.Get(ppTabs);
    // The first selected paragraph's own values are kept beside the common ones, so that
    // ShownIndents has something to show where the selection is mixed.
    if (const TPar* first = doc.ParAt(FirstSelectedPar(doc))) {
        s.FirstParFirstIndent = first->Format.Get(ppFirstIndent);
        s.FirstParLeftIndent = first->Format.Get(ppLeftIndent);
        s.FirstParRightIndent = first->Format.Get(ppRightIndent);
        s.FirstParTabs = first->Format.Get(ppTabs);
    }
    // A negative page number is replaced by the first page.
    s.CaretPage = std::max(0, PageOfPar(doc, doc.Caret.Par));
    s.PageView = GetPageViewRect(doc, s.CaretPage);
    s.ViewMode = int(doc.ViewMode);
    s.Unit = int(CurrentMeasureUnit());
    s.HideWhiteSpace = (GetConfigMan().View().flags & kViewHideWhiteSpace) != 0;
    s.Zoom = doc.Zoom;
    s.DefaultTab = doc.DefaultTabWidth;
    s.ScrollX = doc.ScrollPos[0];
    s.ScrollY = doc.ScrollPos[1];
    if (const TSection* section = SectionOfPar(doc, doc.Caret.Par)) {
        const TPageParams& p = section->PageSetup;
        s.PageWidth = p.PageWidth;
        s.PageHeight = p.PageHeight;
        s.Mirrored = p.MirrorMargins != 0;
        // Pages are counted from 0, so index 1 is page 2, an even page.
        s.EvenPage = (s.CaretPage % 2) == 1;
        // On an even page with mirrored margins left and right change places, so the snapshot
        // holds the margins as seen on the page. ApplyRulerMargin swaps them back before writing.
        const bool swap = s.Mirrored && s.EvenPage;
        s.LeftMargin = swap ? p.RightMargin : p.LeftMargin;
        s.RightMargin = swap ? p.LeftMargin : p.RightMargin;
        s.TopMargin = p.TopMargin;
        s.BottomMargin = p.BottomMargin;
        s.HeaderDistance = p.HeaderDistance;
        s.FooterDistance = p.FooterDistance;
        s.TextWidth = std::max(0, p.PageWidth - p.LeftMargin - p.RightMargin);
        const TSectionFormat& f = section->SectionFormat;
        // Limited to the size of the snapshot's column arrays, and at least 1 so that the division
        // below is valid.
        s.ColumnCount = std::clamp(UsableColumnCount(f), 1, kRulerMaxColumns);
        s.EqualColumns = f.EvenlySpaced != 0;
        if (s.EqualColumns) {
            const int32_t gap = s.ColumnCount > 1 ? f.Spacing : 0;
            // A text width of 9360 with three columns and a gap of 720 gives (9360 - 1440) / 3 =
            // 2640 for each column. The last column has no gap after it.
            const int32_t width = (s.TextWidth - gap * (s.ColumnCount - 1)) / s.ColumnCount;
            for (int i = 0; i < s.ColumnCount; ++i) {
                s.ColumnWidth[size_t(i)] = width;
                s.ColumnGap[size_t(i)] = i + 1 < s.ColumnCount ? gap : 0;
            }
        } else {
            for (int i = 0; i < s.ColumnCount; ++i) {
                s.ColumnWidth[size_t(i)] = f.Columns[i].Width;
                s.ColumnGap[size_t(i)] = i + 1 < s.ColumnCount ? f.Columns[i].SpaceAfter : 0;
            }
        }
    }
    s.CaretColumn = CaretColumnOf(doc);
    s.EditedHeaderFooter = doc.EditedHeaderFooter ? 1 : 0;
    s.AtRowEnd = doc.IsRowEndPar(doc.Caret.Par);
    // Every slot is marked as no cell first, so slots beyond the row's cells hold a known value
    // and whole arrays can be compared.
    s.CellLeft.fill(kRulerNoCell);
    s.CellRight.fill(kRulerNoCell);
    if (doc.IsParInTable(doc.Caret.Par)) {
        if (const TTableRow* row = doc.GetRowOfPar(doc.Caret.Par)) {
            const TRowFormat& r = row->Format;
            const int32_t count = std::min(UsableCellCount(r), kRulerMaxCells);
            for (int32_t i = 0; i < count; ++i) {
                const TCellFormat& cell = r.Cells[i];
                // A cell's own padding goes before the row's default margin; index 0 is the left
                // side and index 2 the right.
                const int32_t padLeft = cell.Padding[0] != kUnset32 ? cell.Padding[0] : r.Margins[0];
                const int32_t padRight = cell.Padding[2] != kUnset32 ? cell.Padding[2] : r.Margins[2];
                s.CellLeft[size_t(i)] = CellLeftEdge(r, i) + padLeft;
                s.CellRight[size_t(i)] = cell.Right - padRight;
            }
            const int32_t index = doc.CellIndexOfPar(doc.Caret.Par);
            if (!s.AtRowEnd && index >= 0 && index < count) {
                s.CaretCellLeft = s.CellLeft[size_t(index)];
                // Measured inwards from the column's right edge, unlike CellRight: with a column
                // of 9360 and a cell whose text ends at 4572 this is 4788. DragIndentValue
                // subtracts it to measure the right indent from the cell's edge.
                s.CaretCellRight = ColumnWidth(s) - s.CellRight[size_t(index)];
            }
        }
    }
    return s;
}

// View, page, zoom and scroll position matter to both rulers; after that, each ruler compares its
// own fields, so a changed tab stop does not make the vertical ruler differ. A new snapshot field
// that a ruler draws must be added here, or a change in it goes unnoticed.
bool RulerSnapshotsEqual(const TRulerSnapshot& a, const TRulerSnapshot& b, bool vertical)
{
    if (a.ViewMode != b.ViewMode || a.CaretPage != b.CaretPage || !(a.PageView == b.PageView)
        || a.HideWhiteSpace != b.HideWhiteSpace || a.Unit != b.Unit || a.Zoom != b.Zoom
        || a.ScrollX != b.ScrollX || a.ScrollY != b.ScrollY)
        return false;
    if (vertical)
        return a.PageHeight == b.PageHeight && a.TopMargin == b.TopMargin && a.BottomMargin == b.BottomMargin
            && a.HeaderDistance == b.HeaderDistance && a.FooterDistance == b.FooterDistance
            && a.EditedHeaderFooter == b.EditedHeaderFooter;
    return a.FirstIndent == b.FirstIndent && a.LeftIndent == b.LeftIndent && a.RightIndent == b.RightIndent
        && a.Tabs == b.Tabs && a.FirstParFirstIndent == b.FirstParFirstIndent
        && a.FirstParLeftIndent == b.FirstParLeftIndent && a.FirstParRightIndent == b.FirstParRightIndent
        && a.FirstParTabs == b.FirstParTabs && a.PageWidth == b.PageWidth && a.LeftMargin == b.LeftMargin
        && a.RightMargin == b.RightMargin && a.Gutter == b.Gutter && a.ColumnCount == b.ColumnCount
        && a.EqualColumns == b.EqualColumns && a.ColumnWidth == b.ColumnWidth && a.ColumnGap == b.ColumnGap
        && a.CaretColumn == b.CaretColumn && a.NoParagraph == b.NoParagraph && a.CellLeft == b.CellLeft
        && a.CellRight == b.CellRight && a.CaretCellLeft == b.CaretCellLeft
        && a.CaretCellRight == b.CaretCellRight && a.DefaultTab == b.DefaultTab;
}

// The first-line indent is relative to the left indent, so the two fall back together: if either
// is mixed, both come from the first selected paragraph. The right indent is judged by itself.
TRulerIndents ShownIndents(const TRulerSnapshot& s)
{
    TRulerIndents shown;
    shown.FirstInactive = s.FirstIndent == kRulerMixed || s.LeftIndent == kRulerMixed;
    shown.RightInactive = s.RightIndent == kRulerMixed;
    shown.First = shown.FirstInactive ? s.FirstParFirstIndent : s.FirstIndent;
    shown.Left = shown.FirstInactive ? s.FirstParLeftIndent : s.LeftIndent;
    shown.Right = shown.RightInactive ? s.FirstParRightIndent : s.RightIndent;
    return shown;
}

// Adds up the widths and gaps of the columns before the caret's, in twips from the text's left
// edge. In the third column of width 2640 and gap 720 that is 6720.
int32_t ColumnLeft(const TRulerSnapshot& s)
{
    int32_t left = 0;
    for (int i = 0; i < s.CaretColumn && i < s.ColumnCount; ++i)
        left += s.ColumnWidth[size_t(i)] + s.ColumnGap[size_t(i)];
    return left;
}

// The whole text width stands in when there is a single column, when the caret is in a header or
// footer, or when its column lies beyond those in the snapshot.
int32_t ColumnWidth(const TRulerSnapshot& s)
{
    if (s.CaretColumn < 0 || s.ColumnCount < 2 || s.CaretColumn >= s.ColumnCount)
        return s.TextWidth;
    return s.ColumnWidth[size_t(s.CaretColumn)];
}

// At 96 pixels per inch an inch keeps its 8 parts of 12 pixels, with a label at each inch. At 12
// pixels per inch the labels move to every 2 inches, since 12 is below the least spacing of 16,
// and the parts drop from 8 to 4 to 2, where they are 6 pixels wide.
TRulerScale ComputeRulerScale(int unit, int32_t pixelsPerInch)
{
    // An unknown unit number falls back to the first row, which also keeps the table access in
    // range.
    if (unit < 0 || unit >= int(std::size(kUnitScales)))
        unit = 0;
    const TUnitScale& table = kUnitScales[unit];
    TRulerScale scale;
    scale.BaseStep = table.baseStep;
    scale.BaseStepTwips = double(UnitsToTwips(table.baseStep, TMeasureUnit(unit)));
    // Exact for inches and points (which convert to whole twips); the others round by a fraction.
    const double pixelsPerTwip = std::max(1, pixelsPerInch) / 1440.0;
    const double basePixels = scale.BaseStepTwips * pixelsPerTwip;
    // Widened in 64 bits and stopped at a bound, so that no zoom makes the step wrap.
    int64_t label = table.baseStep;
    // Doubling keeps every label on a multiple of the base step.
    while (double(label) / table.baseStep * basePixels < table.labelSpacing && label < (int64_t(1) << 30))
        label *= 2;
    scale.LabelStep = int32_t(label);
    int sub = table.subdivisions;
    // Six parts go straight to two, as 3 would not line up with the half; the other counts are
    // halved, so 10 goes to 5 and then to 2.
    while (sub >= 2 && basePixels / sub < kLeastTickSpacing)
        sub = sub == 6 ? 2 : sub / 2;
    scale.Subdivisions = std::max(1, sub);
    return scale;
}

// The distance runs from the page edge the margin belongs to: 0 is left, 1 right, 2 top and
// anything else bottom. The limit keeps kRulerMinTextWidth of text between this margin and the
// opposite one, and it is applied after snapping, so the largest value may lie off the grid.
int32_t DragMarginValue(const TRulerSnapshot& s, int which, int32_t distanceTwips, int32_t start)
{
    int32_t v = SnapToRulerGrid(distanceTwips, start, {}, true);
    v = std::max(0, v);
    switch (which) {
    case 0:
        return Clamp(v, 0, s.PageWidth - s.RightMargin - kRulerMinTextWidth);
    case 1:
        return Clamp(v, 0, s.PageWidth - s.LeftMargin - kRulerMinTextWidth);
    case 2:
        return Clamp(v, 0, s.PageHeight - s.BottomMargin - kRulerMinTextWidth);
    default:
        return Clamp(v, 0, s.PageHeight - s.TopMargin - kRulerMinTextWidth);
    }
}

// Markers 0 to 2 are the first line, the left indent with the first line held in place, and both
// together; anything else is the right indent. Values are worked out from the drag's start and not
// from the last move, so rounding does not add up while the mouse moves.
TIndentDrag DragIndentValue(const TRulerSnapshot& s, int marker, const TIndentDrag& start,
    int32_t positionTwips, int32_t startPosition)
{
    TIndentDrag v = start;
    const int32_t width = ColumnWidth(s);
    const int32_t pos = SnapToRulerGrid(positionTwips, startPosition, {}, true);
    switch (marker) {
    case 0: {
        // The pointer gives the first line's absolute place, but the indent is stored relative to
        // the left one. The lower limit lets a line reach out through the margin to the page edge.
        const int32_t line = Clamp(pos, -s.LeftMargin, width);
        v.First = line - start.Left;
        break;
    }
    case 1:
        v.Left = Clamp(pos, -s.LeftMargin, width);
        // What the left indent gains the first line loses, so the first line stays put. Starting
        // from left 720 and first 360, a drag to 1440 gives first -360, and the line still begins
        // at 1080.
        v.First = start.First - (v.Left - start.Left);
        break;
    case 2:
        // First is left alone; being relative, it makes the first line move along with the left
        // indent.
        v.Left = Clamp(pos, -s.LeftMargin, width);
        break;
    default: {
        // The right indent grows to the left, so the position is turned round. In a column of 9360
        // with the cell's text ending at 4572, a pointer at 4000 gives 9360 - 4000 - 4788 = 572
        // before snapping.
        const int32_t right
            = SnapToRulerGrid(width - positionTwips - s.CaretCellRight, start.Right, {}, true);
        v.Right = Clamp(right, -s.RightMargin, width);
        break;
    }
    }
    return v;
}

// The paragraph's existing stops are offered as snapping targets beside the grid. A start of
// kUnset32 stands for a new stop, which has no starting place to snap by.
int32_t SnapTabPosition(int32_t positionTwips, int32_t start, const TTabTable* stops)
{
    std::vector<int32_t> targets;
    if (stops)
        for (uint32_t packed : stops->Stops)
            targets.push_back(TabStopPosition(packed));
    return SnapToRulerGrid(positionTwips, start, targets, start != kUnset32);
}

// Moves a gap without changing its size and returns the new width of the column before it. The two
// columns share a constant sum, so the one after it is left with that sum less the result.
int32_t DragColumnGapWhole(
    const TRulerSnapshot& s, int column, int32_t pointerTwips, int32_t startWidth, int32_t startNextWidth)
{
    int32_t left = 0;
    for (int i = 0; i < column; ++i)
        left += s.ColumnWidth[size_t(i)] + s.ColumnGap[size_t(i)];
    const int32_t gap = s.ColumnGap[size_t(column)];
    // The pointer is taken to hold the middle of the gap, so half of the gap is subtracted to find
    // the column's right edge.
    int32_t width = SnapToRulerGrid(pointerTwips - gap / 2 - left, startWidth, {}, true);
    const int32_t both = startWidth + startNextWidth;
    // Both columns keep at least kRulerMinColumn. One that was narrower when the drag began may
    // stay as narrow as it was, but it cannot shrink further.
    width = std::max(width, std::min(kRulerMinColumn, startWidth));
    width = std::min(width, std::max(both - kRulerMinColumn, startWidth));
    return width;
}

// Returns a gap, not a width. In equal columns every gap changes together; otherwise the dragged
// edge moves and the far side of the gap stays where it is.
int32_t DragColumnEdge(const TRulerSnapshot& s, int column, bool rightEdgeOfColumn, int32_t pointerTwips,
    int32_t startWidth, int32_t startGap, int32_t startNextWidth)
{
    int32_t left = 0;
    for (int i = 0; i < column; ++i)
        left += s.ColumnWidth[size_t(i)] + s.ColumnGap[size_t(i)];
    const int32_t rightOfColumn = left + startWidth;
    if (s.EqualColumns) {
        // The gap (in grid steps, from the text width down) whose edge lies nearest the pointer.
        const double step = RulerGridStep(s.Unit);
        const int n = s.ColumnCount;
        int32_t best = startGap;
        int64_t bestDistance = INT64_MAX;
        // Each candidate gap is tried in turn. With a text width of 9000 and two columns, a gap of
        // 1000 leaves widths of 4000, so the first column's right edge is at 4000 and the next
        // column's left edge at 5000. On a tie the smaller gap stays.
        for (double g = 0; g <= s.TextWidth; g += step) {
            const int32_t gap = RoundHalfEven(g);
            const int32_t width = (s.TextWidth - gap * (n - 1)) / n;
            // A wider gap only narrows the columns further, so the search can end here.
            if (width <= 0)
                break;
            const int32_t columnLeft = column * (width + gap);
            const int32_t edge = rightEdgeOfColumn ? columnLeft + width : columnLeft + width + gap;
            const int64_t d = std::llabs(int64_t(edge) - pointerTwips);
            if (d < bestDistance) {
                bestDistance = d;
                best = gap;
            }
        }
        return best;
    }
    // This is the left edge of the next column: the gap is what lies between the fixed right edge
    // and the pointer. Before snapping it may take up at most four fifths of the gap and the next
    // column together.
    if (!rightEdgeOfColumn)
        return SnapToRulerGrid(
            std::max(0, std::min((startGap + startNextWidth) * 4 / 5, pointerTwips - rightOfColumn)),
            startGap, {}, true);
    // Here the next column stays put. With a width of 4000 and a gap of 1000 it begins at 5000, so
    // a pointer at 4400 gives a gap of 600; the limit of 4000 leaves the column 1000.
    return SnapToRulerGrid(
        std::max(0, std::min((startWidth + startGap) * 4 / 5, rightOfColumn + startGap - pointerTwips)),
        startGap, {}, true);
}

bool ApplyRulerMargin(TDoc& doc, const TRulerSnapshot& s, int which, int32_t value)
{
    if (doc.CheckReadOnly())
        return false;
    // All fields start as unset, so the command changes the one margin filled in below and leaves
    // the others alone.
    TPageParams record = UnsetPageParams();
    // Undoes the swap made in TakeRulerSnapshot: on a mirrored even page the margin seen on the
    // left is stored as the right one.
    const bool swap = s.Mirrored && s.EvenPage;
    switch (which) {
    case 0:
        (swap ? record.RightMargin : record.LeftMargin) = value;
        break;
    case 1:
        (swap ? record.LeftMargin : record.RightMargin) = value;
        break;
    case 2:
        record.TopMargin = value;
        break;
    default:
        record.BottomMargin = value;
        break;
    }
    // The caret stands for its section, unless the selection is a single range; a selection of
    // several ranges is not used.
    TTextRange range { doc.Caret, doc.Caret };
    if (HasSingleRangeSelection(doc))
        range = (*doc.Selection)[0];
    ExecuteCommand<dcChangePageSettings>(doc, { .Settings = &record, .Range = &range });
    return true;
}

bool ApplyRulerIndents(TDoc& doc, int marker, const TIndentDrag& value)
{
    if (doc.CheckReadOnly())
        return false;
    TParFormat format = UnsetParFormat();
    if (marker == 3) {
        format.Set(ppRightIndent, value.Right);
    } else {
        // Both values are written for any left-hand marker, because holding the first line in
        // place changes the two together. Paragraphs that differed before get the same pair.
        format.Set(ppFirstIndent, value.First);
        format.Set(ppLeftIndent, value.Left);
    }
    ExecuteCommand<dcFormatParagraphs>(doc, { .Format = &format });
    return true;
}

// One function adds, moves and removes. A negative `from` adds a stop of the given kind at `to`; a
// `from` of 720 with a `to` of 1440 moves that stop; a `to` of 0 or less removes it.
bool ApplyRulerTab(TDoc& doc, int32_t tabsIndex, int32_t from, int32_t to, int kind)
{
    if (doc.CheckReadOnly())
        return false;
    // The change is made to a copy, as the tab manager's tables are looked up by index and the
    // original must stay as it is. Without a table the copy starts empty.
    TTabTable table;
    if (const TTabTable* own = TabManager().Table(tabsIndex))
        table = *own;
    uint8_t alignment = uint8_t(kind), leader = tlNone;
    if (from >= 0) {
        const int32_t at = FindTabStop(table, from);
        if (at >= 0) {
            // A moved stop keeps its own alignment and leader; the kind passed in counts for new
            // stops.
            alignment = TabStopAlignment(table.Stops[size_t(at)]);
            leader = TabStopLeader(table.Stops[size_t(at)]);
        }
        DeleteTabStop(table, from);
    } else if (table.Count() >= kRulerMaxTabs) {
        // Only adding can exceed the limit, since a move takes the old stop out first.
        ShowInfoBox("Too many tab stops.");
        return false;
    }
    if (to > 0)
        AddTabStop(table, to, alignment, leader);
    // Sorted before it is interned, so that the order in which stops were added does not show in
    // the stored table.
    SortTabStops(table);
    const int32_t index = TabManager().InternTable(table);
    // The default tab width is passed on unchanged, as the command takes it together with the
    // stops.
    ExecuteCommand<dcFormatTabs>(doc, { .DefaultTabWidth = doc.DefaultTabWidth, .TabIndex = index });
    return true;
}

// Here the snapshot is the input: the caller puts the dragged widths and gaps into it, and they
// are written to the section at the caret.
bool ApplyRulerColumns(TDoc& doc, const TRulerSnapshot& s)
{
    if (doc.CheckReadOnly())
        return false;
    TSectionFormat change = UnsetSectionFormatChange();
    change.ColumnCount = s.ColumnCount;
    change.EvenlySpaced = s.EqualColumns ? 1 : 0;
    // Equal columns share one gap, so the first stands for all; with a single column it is 0.
    change.Spacing = s.ColumnGap[0];
    // The line between columns is not part of the snapshot, so its present setting is taken from
    // the section and passed along.
    if (const TSection* section = SectionOfPar(doc, doc.Caret.Par))
        change.LineBetween = section->SectionFormat.LineBetween;
    for (int i = 0; i < s.ColumnCount; ++i) {
        change.Columns[i].Width = s.ColumnWidth[size_t(i)];
        change.Columns[i].SpaceAfter = s.ColumnGap[size_t(i)];
    }
    TTextRange range { doc.Caret, doc.Caret };
    ExecuteCommand<dcFormatSections>(doc, { .Range = &range, .Change = &change });
    return true;
}

int CurrentRulerTabKind()
{
    return gTabKind;
}

void AdvanceRulerTabKind()
{
    // Steps through the five kinds and returns to 0 after 4.
    gTabKind = (gTabKind + 1) % 5;
}

// An unknown kind gives an empty text. For the first line the sign of the value picks the wording,
// indent or outdent, while the measure itself is shown without a sign.
std::string RulerHintText(int kind, const TRulerSnapshot& s, int32_t value, bool mixed)
{
    auto fill = [](std::string text, const std::string& arg) {
        // Replaces the first placeholder by plain text substitution, so a percent sign in the
        // measure would have no special meaning.
        const size_t at = text.find("%s");
        if (at != std::string::npos)
            text.replace(at, 2, arg);
        return text;
    };
    const std::string measure = FormatMeasure(value < 0 ? -value : value);
    // Mirrored margins: the left one is the inside margin on odd pages, the outside one on even pages.
    const bool insideLeft = s.Mirrored && !s.EvenPage;
    switch (kind) {
    case 1:
        return "Tab selector switch";
    case 4:
        return fill("Add new tab position: %s", measure);
    case 11:
        return fill("Tab position (%s)", measure);
    case 2:
        return fill(!s.Mirrored ? "Page left margin (%s)"
                : insideLeft    ? "Page inside margin (%s)"
                                : "Page outside margin (%s)",
            measure);
    // The right margin takes the opposite names to the left one: outside on odd pages and inside
    // on even ones.
    case 6:
        return fill(!s.Mirrored ? "Page right margin (%s)"
                : insideLeft    ? "Page outside margin (%s)"
                                : "Page inside margin (%s)",
            measure);
    case 3:
        return !s.Mirrored ? "Change page left margin"
            : insideLeft   ? "Change page inside margin"
                           : "Change page outside margin";
    case 5:
        return !s.Mirrored ? "Change page right margin"
            : insideLeft   ? "Change page outside margin"
                           : "Change page inside margin";
    case 13:
        return fill("Top margin (%s)", measure);
    case 15:
        return fill("Bottom margin (%s)", measure);
    case 14:
        return "Change top margin";
    case 16:
        return "Change bottom margin";
    case 7:
        return fill(value < 0 ? "First line outdent (%s)" : "First line indent (%s)", measure)
            + (mixed ? " (selected paragraphs have not the same value of first line indent/outdent each)"
                     : "");
    case 8:
    case 9:
        return fill("Left indent (%s)", measure)
            + (mixed ? " (selected paragraphs have not the same value of left indent each)" : "");
    case 10:
        return fill("Right indent (%s)", measure)
            + (mixed ? " (selected paragraphs have not the same value of right indent each)" : "");
    case 17:
        return fill("Column spacing: %s", measure);
    case 18:
    case 20:
        return "Change column spacing";
    case 19:
        return "Resize columns";
    default:
        return "";
    }
}

} // namespace vel
