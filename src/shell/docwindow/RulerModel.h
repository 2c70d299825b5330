// What the rulers of a document window show and what dragging on them changes, without any window:
// the snapshot of the document a ruler is drawn from (and the comparison that spares a redraw), the
// scale in the user's unit, the limits of every drag and the formatting command each drag applies
// on release, and the hint texts. The window layer (ui/shell/docwindow/Ruler) turns these into pixels and
// events.
#pragma once

#include "document/model/ParFormat.h"
#include "platform/graphics/Geometry.h"

#include <array>
#include <cstdint>
#include <string>

namespace vel {

class TDoc;
struct TTabTable;

inline constexpr int kRulerMaxCells = 64;
inline constexpr int kRulerMaxColumns = 64;
// The value a snapshot field holds when the selected paragraphs differ in it.
inline constexpr int32_t kRulerMixed = -32768;
// The most tab stops a paragraph's table takes from the ruler.
inline constexpr int32_t kRulerMaxTabs = 50;
// The narrowest text width a margin drag leaves, the narrowest column a gap move leaves.
inline constexpr int32_t kRulerMinTextWidth = 180;
inline constexpr int32_t kRulerMinColumn = 720;

// The ruler snapshot: everything a ruler is drawn from, copied whole.
struct TRulerSnapshot {
    // Indents of the selection (kRulerMixed where the paragraphs differ) and of the first selected
    // paragraph; the tab-table index (-1 when mixed).
    int32_t FirstIndent = 0, LeftIndent = 0, RightIndent = 0, Tabs = 0;
    int32_t FirstParFirstIndent = 0, FirstParLeftIndent = 0, FirstParRightIndent = 0, FirstParTabs = 0;
    bool NoParagraph = false;
    // Page settings of the caret's section, left and right swapped on an even page with mirrored
    // margins.
    int32_t PageWidth = 0, PageHeight = 0, LeftMargin = 0, RightMargin = 0, TopMargin = 0, BottomMargin = 0;
    int32_t HeaderDistance = 0, FooterDistance = 0, Gutter = 0, TextWidth = 0;
    bool Mirrored = false, EvenPage = false;
    // The view.
    int32_t CaretPage = 0;
    TRect PageView {};
    int ViewMode = 0;
    int Unit = 0;
    bool HideWhiteSpace = false;
    int32_t Zoom = 100;
    int32_t DefaultTab = 720;
    // The columns of the caret's section.
    int32_t ColumnCount = 1;
    bool EqualColumns = true;
    std::array<int32_t, kRulerMaxColumns> ColumnWidth {};
    std::array<int32_t, kRulerMaxColumns> ColumnGap {};
    // The caret's column (-1 while a header or footer is edited) and which is edited (0 none, 1
    // header, 2 footer).
    int32_t CaretColumn = 0;
    int EditedHeaderFooter = 0;
    bool AtRowEnd = false;
    // Cell text boundaries of the caret's row (twips from the column's left; kRulerNoCell past the
    // row's cells) and the caret cell's offsets.
    std::array<int32_t, kRulerMaxCells> CellLeft {};
    std::array<int32_t, kRulerMaxCells> CellRight {};
    int32_t CaretCellLeft = 0, CaretCellRight = 0;
    int32_t ScrollX = 0, ScrollY = 0;
};
inline constexpr int32_t kRulerNoCell = int32_t(0x80000000u);

// Takes the snapshot of the document's caret and selection.
TRulerSnapshot TakeRulerSnapshot(TDoc& doc);
// Equal means the ruler need not be redrawn; each ruler compares only what it shows.
bool RulerSnapshotsEqual(const TRulerSnapshot& a, const TRulerSnapshot& b, bool vertical);

// The indents shown: the selection's, or the first selected paragraph's where they are mixed (then
// `inactive` is set for that marker).
struct TRulerIndents {
    int32_t First = 0, Left = 0, Right = 0;
    bool FirstInactive = false, RightInactive = false;
};
TRulerIndents ShownIndents(const TRulerSnapshot& s);
// The column's left edge from the text area's left and its width (twips).
int32_t ColumnLeft(const TRulerSnapshot& s);
int32_t ColumnWidth(const TRulerSnapshot& s);

// The scale of a unit at a number of pixels per 1440 twips (one inch).
struct TRulerScale {
    int32_t BaseStep = 100; // hundredths of the unit
    int32_t LabelStep = 100; // hundredths of the unit between two numbers
    int Subdivisions = 4;
    double BaseStepTwips = 567;
};
TRulerScale ComputeRulerScale(int unit, int32_t pixelsPerInch);

// Dragged values, each snapped (unless Alt is held) and kept within its limits.
int32_t DragMarginValue(const TRulerSnapshot& s, int which, int32_t distanceTwips, int32_t start);
struct TIndentDrag {
    int32_t First = 0, Left = 0, Right = 0;
};
// `marker` 0 first line, 1 hanging, 2 box, 3 right; `positionTwips` from the column's left (right
// marker too) less the caret cell's left offset.
TIndentDrag DragIndentValue(const TRulerSnapshot& s, int marker, const TIndentDrag& start,
    int32_t positionTwips, int32_t startPosition);
// A tab position clicked (start kUnset32: snapped even with Alt held) or dragged (snapped against the
// start unless Alt is held); a stop of the table near the position draws it, so that a click on a
// stop finds that stop.
int32_t SnapTabPosition(int32_t positionTwips, int32_t start, const TTabTable* stops = nullptr);
// Moves the gap between columns i and i+1: new width of column i (the gap stays).
int32_t DragColumnGapWhole(
    const TRulerSnapshot& s, int column, int32_t pointerTwips, int32_t startWidth, int32_t startNextWidth);
// Drags an edge of the gap after column i: `rightEdgeOfColumn` for column i's right edge; answers the
// new gap; the widths follow in ApplyColumnEdge.
int32_t DragColumnEdge(const TRulerSnapshot& s, int column, bool rightEdgeOfColumn, int32_t pointerTwips,
    int32_t startWidth, int32_t startGap, int32_t startNextWidth);

// The changes applied on release, each one undo step through the document's executor; false when
// nothing was changed.
bool ApplyRulerMargin(TDoc& doc, const TRulerSnapshot& s, int which, int32_t value);
bool ApplyRulerIndents(TDoc& doc, int marker, const TIndentDrag& value);
// Adds a stop (`from` -1) or moves one (`to` -1 deletes it); "Too many tab stops." is refused.
bool ApplyRulerTab(TDoc& doc, int32_t tabsIndex, int32_t from, int32_t to, int kind);
bool ApplyRulerColumns(TDoc& doc, const TRulerSnapshot& s);

// The current tab kind (0 left .. 4 bar), shared by every ruler.
int CurrentRulerTabKind();
void AdvanceRulerTabKind();

// Hint texts of the hit kinds (HitTest kinds of the ruler), with the length in the current unit.
std::string RulerHintText(int kind, const TRulerSnapshot& s, int32_t value, bool mixed);

} // namespace vel
