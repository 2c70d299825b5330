/*
 * Draws the horizontal or vertical ruler of a document window and turns mouse work on it into
 * changes of margins, indents, tab stops and columns. Refresh keeps a snapshot of the document's
 * values in state_, Geometry turns a snapshot into pixel places, and both painting and HitTest
 * work from those places, so what is drawn is also what is grabbed. A press fills drag_ from the
 * hit, moves change drag_ alone while paintEvent shows its values, and EndDrag either applies them
 * to the document or drops them. Refresh must have run before state_ is used for a press, and it
 * stays quiet while applying_ is set.
 */
#include "ui/shell/docwindow/Ruler.h"

#include "commands/manager/CommandManager.h"
#include "document/doc/Doc.h"
#include "document/layout/view/ViewUnits.h"
#include "document/measurement/MeasureUnits.h"
#include "document/model/TabStops.h"
#include "services/CommandIds.h"
#include "services/units/ScreenUnits.h"
#include "ui/commands/menus/QtMenus.h"
#include "ui/shell/docwindow/DocForm.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <cmath>

namespace vel {

namespace {

// The room (twips) that a page keeps above and below its text while white space is hidden.
constexpr int32_t kHiddenWhiteSpaceRoom = 200;

// The 3-pixel band beside the text area where a margin is grabbed.
constexpr int kMarginBand = 3;
// How far from a marker's or a tab glyph's anchor a press still takes it.
constexpr int kMarkerReach = 5;
constexpr int kTabReach = 4;
// Page widths outside page view: the margin areas are this wide.
constexpr int32_t kDraftMarginTwips = 360;
// The numbers: 7 points at the logical 96 DPI.
constexpr int kLabelPixels = 7 * 96 / 72;
// The hint window stands this far beyond the ruler's far edge.
constexpr int kHintDistance = 20;

QColor MarginColor(const QPalette& palette)
{
    return palette.color(QPalette::Mid);
}

// Every ruler of every document window repaints (the tab kind is shared).
void RepaintEveryRuler()
{
    // Rulers are found by their type among the widgets of the whole application, so those of other
    // document windows repaint too.
    for (QWidget* widget : QApplication::allWidgets())
        if (auto* ruler = qobject_cast<TRuler*>(widget))
            ruler->update();
}

// A dotted line across the document window, the place a dragged value would take.
class TTrackingLine final : public QWidget {
public:
    explicit TTrackingLine(QWidget* parent)
        : QWidget(parent)
    {
        // The line lies over the document view right where the pointer works, so mouse events have
        // to pass through it to what is beneath.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // The direction follows from the widget's own shape: ShowTracking makes it one pixel wide
        // for a vertical line and one pixel high for a horizontal one.
        const bool vertical = height() >= width();
        const int length = vertical ? height() : width();
        // Three dots in every eight pixels.
        for (int at = 0; at < length; at += 8)
            for (int dot : { 0, 2, 4 })
                painter.fillRect(
                    vertical ? QRect(0, at + dot, width(), 1) : QRect(at + dot, 0, 1, height()), Qt::black);
    }
};

} // namespace

TRuler::TRuler(TDocForm& form, Qt::Orientation orientation, QWidget* parent)
    : QWidget(parent)
    , form_(form)
    , orientation_(orientation)
{
    // Qt does not clear the background of an opaque widget, so paintEvent has to fill the whole
    // rectangle itself before anything else.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Moves must arrive with no button held as well, because the cursor shape and the tab preview
    // follow the bare pointer.
    setMouseTracking(true);
    hide();
}

TRuler::~TRuler()
{
    // The tracking line is a child of the document view, not of the ruler, so the destruction of
    // the ruler would not take it along.
    HideTracking();
}

int TRuler::Thickness() const
{
    return ScaleByUiFont(24);
}

QSize TRuler::sizeHint() const
{
    return Horizontal() ? QSize(200, Thickness()) : QSize(Thickness(), 200);
}

// Takes over a snapshot from the caller, or makes one when `taken` is null, and repaints if it
// differs from the one held. The call does nothing while the ruler is hidden or while it is
// applying its own change; in the second case the code that set applying_ refreshes afterwards.
void TRuler::Refresh(const TRulerSnapshot* taken)
{
    TDoc* doc = form_.Doc();
    if (applying_ || !form_.IsReady() || !doc || !isVisible())
        return;
    const TRulerSnapshot snapshot = taken ? *taken : TakeRulerSnapshot(*doc);
    if (stateValid_ && RulerSnapshotsEqual(snapshot, state_, !Horizontal()))
        return;
    state_ = snapshot;
    stateValid_ = true;
    update();
}

// The document is dereferenced here, so a caller must already know that there is one. The
// horizontal ruler has its own conversion, TwipsToPixelsX; the vertical one uses the plain one.
int32_t TRuler::Px(int32_t twips) const
{
    const TDoc& doc = *form_.Doc();
    return Horizontal() ? TwipsToPixelsX(doc, twips) : TwipsToPixels(doc, twips);
}

// Works out the ruler's landmarks in its own pixels from the snapshot given, not from state_, so
// that paintEvent can pass a copy holding the values of a running drag.
TRuler::TGeometry TRuler::Geometry(const TRulerSnapshot& s) const
{
    TGeometry g;
    const TRect area = form_.GetDocArea();
    const bool pageView = s.ViewMode == 0;
    if (Horizontal()) {
        // The scroll offset moves the page within the document area, and area.left - x() carries
        // the result over to the ruler's coordinates. With PageView.left 50, ScrollX 30 and both
        // area.left and x() at 24, the page starts at pixel 20.
        g.pageStart = s.PageView.left - s.ScrollX + area.left - x();
        if (pageView) {
            g.textStart = g.pageStart + Px(s.LeftMargin);
            g.textEnd = g.pageStart + Px(s.PageWidth - s.RightMargin);
            g.pageEnd = g.pageStart + s.PageView.Width();
        } else {
            // Outside page view the real margins are not used: the text begins after a fixed
            // strip, runs for TextWidth, and a strip of the same width closes the page.
            g.textStart = g.pageStart + Px(kDraftMarginTwips);
            g.textEnd = g.textStart + Px(s.TextWidth);
            g.pageEnd = g.textEnd + Px(kDraftMarginTwips);
        }
    } else {
        g.pageStart = s.PageView.top - s.ScrollY + area.top - y();
        g.pageEnd = g.pageStart + s.PageView.Height();
        int32_t top = s.TopMargin, bottom = s.BottomMargin;
        // While EditedHeaderFooter is 1 the scale starts at the header's distance from the page
        // edge instead of at the top margin.
        if (s.EditedHeaderFooter == 1)
            top = s.HeaderDistance;
        g.textStart = g.pageStart + Px(top);
        g.textEnd = g.pageStart + Px(s.PageHeight - bottom);
        if (s.HideWhiteSpace && pageView) {
            // The page shows only its text with a little room above and below: the margins collapse
            // and the scale runs over what the page shows.
            g.textStart = g.pageStart;
            // The lower bound keeps the text from ending before it starts when the page shown is
            // shorter than the hidden-space room.
            g.textEnd = std::max(g.textStart, g.pageEnd - Px(kHiddenWhiteSpaceRoom));
        }
    }
    // Two origins are in use from here on: the right indent and the cell gaps are reckoned from
    // columnStart, while the first and left indents and the tab stops are reckoned from cellStart,
    // which lies CaretCellLeft further in.
    g.columnStart = g.textStart + Px(ColumnLeft(s));
    g.cellStart = g.columnStart + Px(s.CaretCellLeft);
    return g;
}

int32_t TRuler::XOfTwips(int32_t twips) const
{
    return Geometry(state_).cellStart + Px(twips);
}

int32_t TRuler::TwipsOfX(int32_t x) const
{
    // The reverse of XOfTwips: the result counts from cellStart and is negative to the left of it.
    // Both read state_, so they do not see the values that paintEvent lays over its copy during a
    // drag.
    return PixelsToTwips(*form_.Doc(), x - Geometry(state_).cellStart);
}

QRect TRuler::SelectorRect() const
{
    const int t = Thickness();
    return QRect(0, 0, t, t);
}

// Names what lies under a point. Kinds: 1 tab selector, 2 and 6 left and right margin, 3 and 5
// their edges, 4 text, 7 first-line marker, 8 and 9 left marker and its box, 10 right marker, 11
// tab stop, 13 and 15 top and bottom margin, 14 and 16 their edges, 17 column gap, 18 to 20 its
// left edge, centre and right edge, 21 cell gap. Later tests overwrite earlier ones, so the order
// of the blocks is the order of precedence, lowest first.
TRulerHit TRuler::HitTest(QPoint p) const
{
    TRulerHit hit;
    if (!stateValid_ || !form_.IsReady())
        return hit;
    const TRulerSnapshot& s = state_;
    const TGeometry g = Geometry(s);
    const int32_t a = Along(p);
    const int t = Thickness();
    const bool pageView = s.ViewMode == 0;
    if (!Horizontal()) {
        // The vertical ruler offers nothing to grab outside page view or while white space is
        // hidden, since the margins it would change are not shown then.
        if (!pageView || s.HideWhiteSpace)
            return hit;
        if (a >= g.textStart && a <= g.textEnd)
            hit.Kind = 4;
        if (a >= g.pageStart && a < g.textStart - kMarginBand)
            hit.Kind = 13;
        else if (a >= g.textStart - kMarginBand && a < g.textStart)
            hit.Kind = 14;
        else if (a > g.textEnd + kMarginBand && a <= g.pageEnd)
            hit.Kind = 15;
        else if (a > g.textEnd && a <= g.textEnd + kMarginBand)
            hit.Kind = 16;
        return hit;
    }
    if (a >= g.textStart && a <= g.textEnd)
        hit.Kind = 4;
    // The edge bands lie wholly in the margin, not in the text. With textStart at 100, pixels 97
    // to 99 are kind 3 and smaller ones kind 2; with textEnd at 500, pixel 500 is still text, 501
    // to 503 are kind 5 and larger ones kind 6.
    if (pageView) {
        if (a >= g.pageStart && a < g.textStart - kMarginBand)
            hit.Kind = 2;
        else if (a > g.textEnd + kMarginBand && a <= g.pageEnd)
            hit.Kind = 6;
        else if (a >= g.textStart - kMarginBand && a < g.textStart)
            hit.Kind = 3;
        else if (a > g.textEnd && a <= g.textEnd + kMarginBand)
            hit.Kind = 5;
    }
    // The selector stays in the corner while the page scrolls beneath it, so it wins over whatever
    // lies there and ends the search.
    if (SelectorRect().contains(p)) {
        hit.Kind = 1;
        return hit;
    }
    // Table cell gaps.
    for (int i = 0; i < kRulerMaxCells && s.CellLeft[size_t(i)] != kRulerNoCell; ++i) {
        const int32_t gapStart = i == 0 ? g.columnStart : g.columnStart + Px(s.CellRight[size_t(i - 1)]);
        const int32_t gapEnd = g.columnStart + Px(s.CellLeft[size_t(i)]);
        // The first cell has no neighbour on its left, so a gap is counted from the second cell
        // on.
        if (i > 0 && a >= gapStart && a < gapEnd)
            hit.Kind = 21;
    }
    // Column gaps.
    if (pageView && s.ColumnCount >= 2) {
        int32_t left = 0;
        // The last column has no gap after it, so hit.Column is at most ColumnCount - 2 and
        // hit.Column + 1 is still a column; mousePressEvent relies on that.
        for (int i = 0; i + 1 < s.ColumnCount; ++i) {
            left += s.ColumnWidth[size_t(i)];
            const int32_t gs = g.textStart + Px(left);
            const int32_t ge = g.textStart + Px(left + s.ColumnGap[size_t(i)]);
            left += s.ColumnGap[size_t(i)];
            if (a < gs || a > ge)
                continue;
            hit.Column = i;
            const int32_t centre = (gs + ge) / 2;
            // Two pixels at each end are the edges and what is left is the gap itself. For a gap
            // from 200 to 240, pixels 200 and 201 give 18, 239 and 240 give 20, and 216 to 224
            // give 19, the last one just for columns of unequal width.
            if (a < gs + 2) {
                hit.Kind = 18;
                hit.Grab = a - gs;
            } else if (a > ge - 2) {
                hit.Kind = 20;
                hit.Grab = a - ge;
            } else if (!s.EqualColumns && std::abs(a - centre) <= 4) {
                hit.Kind = 19;
                hit.Grab = a - centre;
            } else {
                hit.Kind = 17;
            }
        }
    }
    // Without a paragraph there are no indents or tab stops to take hold of, so the result of the
    // earlier tests stands.
    if (s.NoParagraph)
        return hit;
    const TRulerIndents ind = ShownIndents(s);
    const int32_t firstX = g.cellStart + Px(ind.Left + ind.First);
    const int32_t leftX = g.cellStart + Px(ind.Left);
    const int32_t rightX = g.columnStart + Px(ColumnWidth(s) - s.CaretCellRight - ind.Right);
    // Tab stops, on the lower half.
    const int32_t tabs = s.Tabs >= 0 ? s.Tabs : s.FirstParTabs;
    // The lower half is where DrawTabGlyph puts the glyphs. The loop does not stop at a match, so
    // of two stops within reach the later one in the table is taken.
    if (const TTabTable* table = TabManager().Table(tabs); table && p.y() >= t / 2)
        for (int i = 0; i < table->Count(); ++i) {
            const int32_t tx = g.cellStart + Px(TabStopPosition(table->Stops[size_t(i)]));
            if (std::abs(a - tx) <= kTabReach) {
                hit.Kind = 11;
                hit.Tab = i;
                hit.Grab = a - tx;
            }
        }
    // The heights are those of the shapes in DrawMarkers: the upward marker has its tip at t - 14
    // and its box starts at t - 7. With a thickness of 24, a press on the left marker at y 10 to
    // 16 gives 8 and from 17 down gives 9.
    if (std::abs(a - rightX) <= kMarkerReach && p.y() >= t - 14) {
        hit.Kind = 10;
        hit.Grab = a - rightX;
    }
    if (std::abs(a - leftX) <= kMarkerReach && p.y() >= t - 14) {
        hit.Kind = p.y() >= t - 7 ? 9 : 8;
        hit.Grab = a - leftX;
    }
    // This test comes last, but it takes the upper half alone, so it does not hide the left marker
    // when both indents stand at the same place.
    if (std::abs(a - firstX) <= kMarkerReach && p.y() < t / 2) {
        hit.Kind = 7;
        hit.Grab = a - firstX;
    }
    return hit;
}

// In each kind the stem stands exactly at x, the position of the tab, and HitTest measures its
// reach from there; the foot shows the alignment. Any kind beyond 0 to 3 is drawn as a bar.
void TRuler::DrawTabGlyph(QPainter& painter, int kind, int x, const QColor& color)
{
    const int t = Thickness();
    const int bottom = t - 2;
    painter.setPen(QPen(color, 2));
    switch (kind) {
    case 0: // left: a stem with a foot to the right
        painter.drawLine(x, bottom - 6, x, bottom);
        painter.drawLine(x, bottom, x + 5, bottom);
        break;
    case 2: // right: the foot to the left
        painter.drawLine(x, bottom - 6, x, bottom);
        painter.drawLine(x - 5, bottom, x, bottom);
        break;
    case 1: // centre: a stem in the middle of a full foot
    case 3: // decimal: the same with a dot
        painter.drawLine(x, bottom - 6, x, bottom);
        painter.drawLine(x - 4, bottom, x + 4, bottom);
        if (kind == 3)
            painter.drawPoint(x + 3, bottom - 4);
        break;
    default: // bar
        painter.drawLine(x, bottom - 6, x, bottom);
        break;
    }
}

void TRuler::DrawScale(QPainter& painter, const TRulerSnapshot& s, const TGeometry& g)
{
    const int t = Thickness();
    const TRulerScale scale = ComputeRulerScale(s.Unit, Px(1440));
    // One base step in pixels, kept as a fraction so that ticks are rounded one at a time. If 1440
    // twips take 96 pixels and the base step is 1440 twips with 8 subdivisions, a tick comes every
    // 12 pixels.
    const double basePx = Px(1440) * scale.BaseStepTwips / 1440.0;
    if (basePx <= 0)
        return;
    const double tickPx = basePx / scale.Subdivisions;
    // The number of ticks from one label to the next: 8 subdivisions with a label step twice the
    // base step give a label at every 16th tick.
    const int64_t perLabel = int64_t(scale.Subdivisions) * (scale.LabelStep / scale.BaseStep);
    QFont font = painter.font();
    font.setPixelSize(kLabelPixels);
    painter.setFont(font);
    painter.setPen(palette().color(QPalette::WindowText));
    const int32_t origin = g.textStart;
    // Positions are products of the tick index, never running sums, so nothing drifts or wraps.
    for (int direction : { 1, -1 }) {
        // Numbers run backwards into the margin in page view; elsewhere the scale starts at the
        // text.
        if (direction < 0 && (s.ViewMode != 0))
            break;
        const int32_t limit = direction > 0 ? g.pageEnd : g.pageStart;
        for (int64_t j = direction > 0 ? 0 : 1;; ++j) {
            const double offset = double(j) * tickPx;
            const int32_t at = int32_t(std::lround(origin + direction * offset));
            // Past the page edge the loop ends; the cap on j ends it as well should the ticks lie
            // so close together that the edge is hardly approached.
            if ((direction > 0 && at > limit) || (direction < 0 && at < limit) || j > 100000)
                break;
            if (j % perLabel == 0) {
                // The origin carries neither number nor tick, which is also why the backward run
                // can begin at 1.
                if (j == 0)
                    continue;
                // BaseStep counts hundredths of the unit shown. With a BaseStep of 100 and 8
                // subdivisions, tick 16 is 16 / 8 * 100 / 100 = 2.
                const int64_t units = j / scale.Subdivisions * scale.BaseStep / 100;
                const QString number = QString::number(units);
                const QRect box
                    = Horizontal() ? QRect(at - 12, t / 4, 24, t / 2) : QRect(t / 4, at - 12, t / 2, 24);
                painter.drawText(box, Qt::AlignCenter, number);
                continue;
            }
            // Full base steps get the longest tick, half steps a middle one and the rest the
            // shortest. At a thickness of 24 these are 8, 6 and 3 pixels; an odd number of
            // subdivisions has no half step.
            int length = t / 8;
            if (j % scale.Subdivisions == 0)
                length = t / 3;
            else if (scale.Subdivisions % 2 == 0 && j % (scale.Subdivisions / 2) == 0)
                length = t / 4;
            if (Horizontal())
                painter.drawLine(at, (t - length) / 2, at, (t + length) / 2);
            else
                painter.drawLine((t - length) / 2, at, (t + length) / 2, at);
        }
    }
}

void TRuler::DrawMarkers(QPainter& painter, const TRulerSnapshot& s, const TGeometry& g)
{
    const int t = Thickness();
    const TRulerIndents ind = ShownIndents(s);
    const QColor active = palette().color(QPalette::WindowText);
    const QColor inactive = palette().color(QPalette::Mid);
    auto downMarker = [&](int x, const QColor& fill) {
        const QPoint shape[] = { { x - 4, 1 }, { x + 4, 1 }, { x + 4, 4 }, { x, 8 }, { x - 4, 4 } };
        painter.setPen(active);
        painter.setBrush(fill);
        painter.drawPolygon(shape, 5);
    };
    auto upMarker = [&](int x, const QColor& fill, bool box) {
        const QPoint shape[]
            = { { x, t - 14 }, { x + 4, t - 10 }, { x + 4, t - 7 }, { x - 4, t - 7 }, { x - 4, t - 10 } };
        painter.setPen(active);
        painter.setBrush(fill);
        painter.drawPolygon(shape, 5);
        if (box)
            painter.drawRect(x - 4, t - 7, 8, 5);
    };
    const QColor base = palette().color(QPalette::Base);
    const QColor firstFill = ind.FirstInactive ? inactive : base;
    // While an indent is dragged its starting place shows in the inactive style.
    if (drag_.mode == 2) {
        // For the first-line marker, the left marker and its box alike, both left-hand markers are
        // shown at their starting places; for the right indent just its own. They are drawn before
        // the live markers, which therefore lie on top.
        const TIndentDrag& st = drag_.startIndents;
        if (drag_.which == 3)
            upMarker(g.columnStart + Px(ColumnWidth(s) - s.CaretCellRight - st.Right), inactive, false);
        else {
            downMarker(g.cellStart + Px(st.Left + st.First), inactive);
            upMarker(g.cellStart + Px(st.Left), inactive, true);
        }
    }
    downMarker(g.cellStart + Px(ind.Left + ind.First), firstFill);
    upMarker(g.cellStart + Px(ind.Left), firstFill, true);
    upMarker(g.columnStart + Px(ColumnWidth(s) - s.CaretCellRight - ind.Right),
        ind.RightInactive ? inactive : base, false);
    painter.setBrush(Qt::NoBrush);

    // Tab stops, then the default tabs after the last of them.
    const int32_t tabsIndex = s.Tabs >= 0 ? s.Tabs : s.FirstParTabs;
    const TTabTable* table = TabManager().Table(tabsIndex);
    int32_t lastStop = 0;
    if (table)
        for (int i = 0; i < table->Count(); ++i) {
            const uint32_t stop = table->Stops[size_t(i)];
            // A stop that is being dragged off still counts here, so the default tabs do not shift
            // until the drag has been applied.
            lastStop = std::max(lastStop, TabStopPosition(stop));
            const bool dragged = drag_.mode == 3 && drag_.which == i;
            if (dragged && drag_.draggedOff)
                continue;
            // A dragged stop is drawn twice, at its old place in the normal colour and at the new
            // one highlighted, because the table itself does not change before the release.
            DrawTabGlyph(painter, TabStopAlignment(stop), g.cellStart + Px(TabStopPosition(stop)), active);
            if (dragged)
                DrawTabGlyph(painter, TabStopAlignment(stop), g.cellStart + Px(drag_.value),
                    palette().color(QPalette::Highlight));
        }
    if (preview_ > 0)
        DrawTabGlyph(painter, CurrentRulerTabKind(), g.cellStart + Px(preview_), inactive);
    const int32_t defaultTab = s.DefaultTab;
    // Default tabs less than 4 pixels apart would run together into a solid line, so they are left
    // out.
    if (s.Tabs >= 0 && defaultTab > 0 && Px(defaultTab) >= 4) {
        painter.setPen(active);
        const int32_t width = ColumnWidth(s) - s.CaretCellLeft - s.CaretCellRight;
        // The first default tab is the first multiple beyond the last stop: with a stop at 1000
        // and a default of 720, k starts at 2, which is 1440. A stop lying exactly on 1440 makes
        // it start at 3. The product is 64 bits wide, so the comparison with the width cannot
        // overflow.
        for (int64_t k = lastStop / defaultTab + 1; k * defaultTab <= width; ++k) {
            const int32_t x = g.cellStart + Px(int32_t(k * defaultTab));
            painter.drawLine(x, t - 3, x, t - 1);
        }
    }
}

void TRuler::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    TDoc* doc = form_.Doc();
    if (!form_.IsReady() || !doc)
        return;
    // Both the first paint and a paint after a dropped drag can get here without a valid snapshot,
    // as Refresh may have returned early.
    if (!stateValid_) {
        state_ = TakeRulerSnapshot(*doc);
        stateValid_ = true;
    }
    // What is drawn: the snapshot with the running drag's values.
    TRulerSnapshot s = state_;
    if (drag_.mode == 1) {
        // The order of this array gives drag_.which its meaning for margins: 0 left, 1 right, 2
        // top, 3 bottom. The copy `s` is changed and state_ is not, so dropping the drag leaves
        // nothing to undo.
        int32_t* margin[] = { &s.LeftMargin, &s.RightMargin, &s.TopMargin, &s.BottomMargin };
        *margin[drag_.which] = drag_.value;
        // The text width has to follow the dragged margins: a page of 12000 with margins of 1500
        // and 2000 leaves 8500. It is held at 0 when the margins take up more than the page.
        s.TextWidth = std::max(0, s.PageWidth - s.LeftMargin - s.RightMargin);
    } else if (drag_.mode == 2) {
        s.FirstIndent = drag_.indents.First;
        s.LeftIndent = drag_.indents.Left;
        s.RightIndent = drag_.indents.Right;
    }
    if (s.PageView.IsEmpty())
        return;
    const TGeometry g = Geometry(s);
    const int t = Thickness();
    auto band = [&](int32_t from, int32_t to) {
        return Horizontal() ? QRect(from, 2, to - from, t - 4) : QRect(2, from, t - 4, to - from);
    };
    painter.fillRect(band(g.pageStart, g.pageEnd), MarginColor(palette()));
    painter.fillRect(band(g.textStart, g.textEnd), palette().base());
    if (Horizontal()) {
        // Cell gaps and column gaps show as margin.
        for (int i = 1; i < kRulerMaxCells && s.CellLeft[size_t(i)] != kRulerNoCell; ++i) {
            const int32_t from = g.columnStart + Px(s.CellRight[size_t(i - 1)]);
            const int32_t to = g.columnStart + Px(s.CellLeft[size_t(i)]);
            // A gap that rounds to nothing still gets one pixel, so that neighbouring cells remain
            // distinguishable.
            painter.fillRect(band(from, std::max(to, from + 1)), MarginColor(palette()));
        }
        if (s.ViewMode == 0 && s.ColumnCount >= 2) {
            int32_t left = 0;
            for (int i = 0; i + 1 < s.ColumnCount; ++i) {
                left += s.ColumnWidth[size_t(i)];
                const int32_t from = g.textStart + Px(left);
                left += s.ColumnGap[size_t(i)];
                const int32_t to = g.textStart + Px(left);
                painter.fillRect(band(from, to), MarginColor(palette()));
                painter.setPen(QPen(palette().color(QPalette::Dark), 2));
                painter.drawLine(from, 2, from, t - 2);
                painter.drawLine(to, 2, to, t - 2);
                // The chequered grip marks the centre that HitTest reports as kind 19, and like
                // that kind it exists for unequal columns alone.
                if (!s.EqualColumns) {
                    const int32_t centre = (from + to) / 2;
                    for (int dy = 0; dy < 7; ++dy)
                        for (int dx = (dy % 2); dx < 7; dx += 2)
                            painter.fillRect(
                                centre - 3 + dx, t / 2 - 3 + dy, 1, 1, palette().color(QPalette::Dark));
                }
            }
        }
    }
    DrawScale(painter, s, g);
    if (Horizontal()) {
        if (!s.NoParagraph)
            DrawMarkers(painter, s, g);
        // The tab-kind selector.
        const QRect selector = SelectorRect().adjusted(1, 1, -2, -2);
        painter.fillRect(selector, palette().window());
        painter.setPen(palette().color(QPalette::Dark));
        painter.drawRect(selector);
        DrawTabGlyph(
            painter, CurrentRulerTabKind(), selector.center().x(), palette().color(QPalette::WindowText));
    }
}

// Shows the dotted line and the hint for a place given in ruler pixels. Both widgets are made on
// the first call of a drag and merely moved by the later ones, until HideTracking gives them up.
void TRuler::ShowTracking(int32_t at, const std::string& text)
{
    QWidget& view = form_.View();
    if (!trackingLine_)
        trackingLine_ = new TTrackingLine(&view);
    // The ruler and the view are different widgets, so the point goes through screen coordinates
    // to get from one to the other.
    const QPoint inView = view.mapFromGlobal(mapToGlobal(Horizontal() ? QPoint(at, 0) : QPoint(0, at)));
    if (Horizontal())
        trackingLine_->setGeometry(inView.x(), 0, 1, view.height());
    else
        trackingLine_->setGeometry(0, inView.y(), view.width(), 1);
    trackingLine_->show();
    trackingLine_->raise();
    if (!trackingHint_) {
        trackingHint_ = new QLabel(this, Qt::ToolTip);
        trackingHint_->setAutoFillBackground(true);
        QPalette hint = trackingHint_->palette();
        hint.setColor(QPalette::Window, QToolTip::palette().color(QPalette::ToolTipBase));
        trackingHint_->setPalette(hint);
        trackingHint_->setMargin(2);
    }
    trackingHint_->setText(QString::fromStdString(text));
    trackingHint_->adjustSize();
    const QPoint place
        = Horizontal() ? QPoint(at + 1, height() + kHintDistance) : QPoint(width() + kHintDistance, at + 1);
    trackingHint_->move(mapToGlobal(place));
    trackingHint_->show();
}

void TRuler::HideTracking()
{
    if (trackingLine_)
        trackingLine_->deleteLater();
    if (trackingHint_)
        trackingHint_->deleteLater();
    trackingLine_ = nullptr;
    trackingHint_ = nullptr;
}

// Starts the action that belongs to what was hit: the selector moves on to the next tab kind, a
// press on free text area sets a tab at once, and edges, markers and stops open a drag by filling
// drag_ and showing its tracking line.
void TRuler::mousePressEvent(QMouseEvent* event)
{
    QToolTip::hideText();
    preview_ = -1;
    TDoc* doc = form_.Doc();
    if (!form_.IsReady() || !doc)
        return;
    if (event->button() == Qt::RightButton) {
        EndDrag(false);
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    // The hit and the starting values below both come from state_, so it is brought up to date
    // with the document first.
    Refresh();
    const QPoint p = event->position().toPoint();
    const TRulerHit hit = HitTest(p);
    const TRulerSnapshot& s = state_;
    const TGeometry g = Geometry(s);
    drag_ = TDrag {};
    drag_.grab = hit.Grab;
    // The keyboard stays with the document during a drag: Escape is caught on its way there.
    qApp->installEventFilter(this);
    switch (hit.Kind) {
    case 1:
        AdvanceRulerTabKind();
        RepaintEveryRuler();
        return;
    case 3:
    case 5:
    case 14:
    case 16: {
        drag_.mode = 1;
        // The edge kinds 3, 5, 14 and 16 become 0 to 3, the order used by the margin arrays here,
        // in paintEvent and in mouseMoveEvent.
        drag_.which = hit.Kind == 3 ? 0 : hit.Kind == 5 ? 1 : hit.Kind == 14 ? 2 : 3;
        const int32_t values[] = { s.LeftMargin, s.RightMargin, s.TopMargin, s.BottomMargin };
        drag_.startValue = drag_.value = values[drag_.which];
        const int32_t edge = drag_.which == 0 || drag_.which == 2 ? g.textStart : g.textEnd;
        // The hint is asked for under the kind of the margin area (2, 6, 13, 15), not that of the
        // edge that was grabbed.
        ShowTracking(edge,
            RulerHintText(hit.Kind == 3 ? 2
                    : hit.Kind == 5     ? 6
                    : hit.Kind == 14    ? 13
                                        : 15,
                s, drag_.value, false));
        return;
    }
    case 4: {
        if (!Horizontal() || doc->CheckReadOnly())
            return;
        const int32_t tabsIndex = s.Tabs >= 0 ? s.Tabs : s.FirstParTabs;
        const TTabTable* table = TabManager().Table(tabsIndex);
        const int32_t pos = SnapTabPosition(TwipsOfX(p.x()), kUnset32, table);
        const int32_t width = ColumnWidth(s) - s.CaretCellLeft - s.CaretCellRight;
        if (table && table->Count() >= kRulerMaxTabs) {
            ApplyRulerTab(*doc, tabsIndex, -1, pos, CurrentRulerTabKind());
            return;
        }
        // A new stop has to lie beyond the start of the cell, within its width and not on an
        // existing stop; UpdatePreview applies the same three conditions, so the preview shows
        // where a click would set one.
        if (pos <= 0 || pos > width || (table && HasTabStop(*table, pos)))
            return;
        // While ApplyRulerTab changes the document, any Refresh that this sets off returns at
        // once; the call after it then takes one snapshot of the finished state.
        applying_ = true;
        ApplyRulerTab(*doc, tabsIndex, -1, pos, CurrentRulerTabKind());
        applying_ = false;
        Refresh();
        return;
    }
    case 7:
    case 8:
    case 9:
    case 10: {
        drag_.mode = 2;
        // Kinds 7 to 10 become 0 first line, 1 left marker, 2 its box, 3 right indent; adding 7
        // gives the kind back for the hint in mouseMoveEvent.
        drag_.which = hit.Kind - 7;
        const TRulerIndents ind = ShownIndents(s);
        drag_.startIndents = drag_.indents = { ind.First, ind.Left, ind.Right };
        const int32_t x = hit.Kind == 7 ? g.cellStart + Px(ind.Left + ind.First)
            : hit.Kind == 10            ? g.columnStart + Px(ColumnWidth(s) - s.CaretCellRight - ind.Right)
                                        : g.cellStart + Px(ind.Left);
        ShowTracking(x,
            RulerHintText(hit.Kind, s,
                hit.Kind == 7        ? ind.First
                    : hit.Kind == 10 ? ind.Right
                                     : ind.Left,
                false));
        return;
    }
    case 11: {
        const TTabTable* table = TabManager().Table(s.Tabs >= 0 ? s.Tabs : s.FirstParTabs);
        // The table is fetched anew, so the index from the hit is checked against it before it is
        // used.
        if (!table || hit.Tab < 0 || hit.Tab >= table->Count())
            return;
        drag_.mode = 3;
        drag_.which = hit.Tab;
        drag_.startValue = drag_.value = TabStopPosition(table->Stops[size_t(hit.Tab)]);
        ShowTracking(g.cellStart + Px(drag_.value), RulerHintText(11, s, drag_.value, false));
        return;
    }
    case 18:
    case 19:
    case 20: {
        drag_.mode = hit.Kind == 19 ? 5 : 4;
        drag_.which = hit.Kind == 18 ? 1 : 0; // 1: the right edge of column i
        drag_.column = hit.Column;
        drag_.startWidth = s.ColumnWidth[size_t(hit.Column)];
        drag_.startGap = drag_.value = drag_.startValue = s.ColumnGap[size_t(hit.Column)];
        drag_.startNextWidth = s.ColumnWidth[size_t(hit.Column + 1)];
        ShowTracking(Along(p) - hit.Grab, RulerHintText(17, s, drag_.startGap, false));
        return;
    }
    default:
        drag_ = TDrag {};
        return;
    }
}

void TRuler::mouseMoveEvent(QMouseEvent* event)
{
    if (!form_.IsReady())
        return;
    const QPoint p = event->position().toPoint();
    // With no drag running, a move just sets the cursor and the tab preview.
    if (drag_.mode == 0) {
        const int kind = HitTest(p).Kind;
        if (kind == 3 || kind == 5 || kind == 18 || kind == 19 || kind == 20)
            setCursor(Qt::SizeHorCursor);
        else if (kind == 14 || kind == 16)
            setCursor(Qt::SizeVerCursor);
        else
            unsetCursor();
        if (!(event->buttons() & Qt::LeftButton))
            UpdatePreview(p);
        return;
    }
    const TRulerSnapshot& s = state_;
    const TGeometry g = Geometry(s);
    // The offset between the press and the exact anchor is taken off again, so a marker does not
    // jump to the pointer. A marker at 200 pressed at 203 has a grab of 3, and with the pointer at
    // 213 it stands at 210.
    const int32_t a = Along(p) - drag_.grab;
    const TDoc& doc = *form_.Doc();
    switch (drag_.mode) {
    case 1: {
        int32_t distance = 0;
        // Left and top margins are measured from the start of the page, right and bottom ones
        // backwards from its end.
        if (drag_.which == 0 || drag_.which == 2)
            distance = PixelsToTwips(doc, a - g.pageStart);
        else
            distance = PixelsToTwips(doc, g.pageEnd - a);
        drag_.value = DragMarginValue(s, drag_.which, distance, drag_.startValue);
        const int32_t edge = drag_.which == 0 || drag_.which == 2 ? g.pageStart + Px(drag_.value)
                                                                  : g.pageEnd - Px(drag_.value);
        const int kinds[] = { 2, 6, 13, 15 };
        ShowTracking(edge, RulerHintText(kinds[drag_.which], s, drag_.value, false));
        break;
    }
    case 2: {
        const TIndentDrag& st = drag_.startIndents;
        int32_t position = TwipsOfX(a);
        int32_t startPosition = drag_.which == 0 ? st.Left + st.First : st.Left;
        if (drag_.which == 3) {
            // TwipsOfX counts from the cell, but the right indent is reckoned from the column, so
            // the cell's offset is added. With a column width of 9000, CaretCellRight 100 and a
            // right indent of 300, the starting position is 9000 - 100 - 300 = 8600.
            position += s.CaretCellLeft;
            startPosition = ColumnWidth(s) - s.CaretCellRight - st.Right;
        }
        drag_.indents = DragIndentValue(s, drag_.which, st, position, startPosition);
        const TIndentDrag& v = drag_.indents;
        const int32_t x = drag_.which == 0 ? g.cellStart + Px(v.Left + v.First)
            : drag_.which == 3             ? g.columnStart + Px(ColumnWidth(s) - s.CaretCellRight - v.Right)
                                           : g.cellStart + Px(v.Left);
        ShowTracking(x,
            RulerHintText(7 + drag_.which, s,
                drag_.which == 0       ? v.First
                    : drag_.which == 3 ? v.Right
                                       : v.Left,
                false));
        break;
    }
    case 3: {
        // A stop can be pulled up to 20 pixels above or below the ruler before it counts as
        // dragged off; sideways it has to stay between the start of the text and the end of the
        // page.
        const bool inside = rect().adjusted(0, -kHintDistance, 0, kHintDistance).contains(p)
            && p.x() >= g.textStart && p.x() <= g.pageEnd;
        const int32_t pos = SnapTabPosition(TwipsOfX(a), drag_.startValue);
        const TTabTable* table = TabManager().Table(s.Tabs >= 0 ? s.Tabs : s.FirstParTabs);
        if (!inside || pos <= 0) {
            drag_.draggedOff = true;
            HideTracking();
        } else if (pos == drag_.startValue || !table || !HasTabStop(*table, pos)) {
            drag_.draggedOff = false;
            drag_.value = pos;
            ShowTracking(g.cellStart + Px(pos), RulerHintText(11, s, pos, false));
        }
        break;
    }
    case 4: {
        const int32_t pointer = PixelsToTwips(doc, a - g.textStart);
        drag_.value = DragColumnEdge(s, drag_.column, drag_.which == 1, pointer, drag_.startWidth,
            drag_.startGap, drag_.startNextWidth);
        ShowTracking(Along(p), RulerHintText(17, s, drag_.value, false));
        break;
    }
    case 5: {
        const int32_t pointer = PixelsToTwips(doc, a - g.textStart);
        drag_.value = DragColumnGapWhole(s, drag_.column, pointer, drag_.startWidth, drag_.startNextWidth);
        // Moving the whole gap gives one column what the other loses, so the hint shows both
        // widths; their sum stays the same.
        const std::string text = FormatMeasure(drag_.value) + "     "
            + FormatMeasure(drag_.startWidth + drag_.startNextWidth - drag_.value);
        ShowTracking(Along(p), text);
        break;
    }
    default:
        break;
    }
    update();
}

// Sits on the application while a drag runs and sees keys before the document does. Returning true
// keeps Escape from the document; everything else goes on to its receiver.
bool TRuler::eventFilter(QObject* watched, QEvent* event)
{
    if (drag_.mode != 0 && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        // Escape drops the running drag: nothing is applied, and the release that follows is ignored.
        EndDrag(false);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Ends a drag of any mode. With `apply` false, or with no document ready, the values are dropped;
// otherwise those that changed go to the document.
void TRuler::EndDrag(bool apply)
{
    qApp->removeEventFilter(this);
    // The drag is copied and cleared before the document is touched, so a repaint during the
    // change no longer lays the drag's values over the snapshot.
    TDrag drag = drag_;
    drag_ = TDrag {};
    HideTracking();
    TDoc* doc = form_.Doc();
    if (!apply || !doc || !form_.IsReady()) {
        // A dropped drag draws the document's own values again.
        stateValid_ = false;
        Refresh();
        update();
        return;
    }
    TRulerSnapshot s = state_;
    applying_ = true;
    switch (drag.mode) {
    case 1:
        if (drag.value != drag.startValue)
            ApplyRulerMargin(*doc, s, drag.which, drag.value);
        break;
    case 2: {
        const TIndentDrag& a = drag.indents;
        const TIndentDrag& b = drag.startIndents;
        // All three indents are compared, since a drag of one marker may change more than one of
        // them.
        if (a.First != b.First || a.Left != b.Left || a.Right != b.Right)
            ApplyRulerIndents(*doc, drag.which, a);
        break;
    }
    case 3:
        // ApplyRulerTab gets the old and the new position: -1 as the new one stands for a stop
        // dragged off, just as mousePressEvent passes -1 as the old one for a stop that is new.
        if (drag.draggedOff || drag.value != drag.startValue)
            ApplyRulerTab(*doc, s.Tabs >= 0 ? s.Tabs : s.FirstParTabs, drag.startValue,
                drag.draggedOff ? -1 : drag.value, 0);
        break;
    case 4:
        if (drag.value != drag.startGap) {
            const int i = drag.column;
            if (s.EqualColumns) {
                const int n = s.ColumnCount;
                // Equal columns share what the gaps leave: a text width of 9000 with three columns
                // and a gap of 600 gives (9000 - 1200) / 3 = 2600 each. The last column gets a gap
                // of 0.
                const int32_t width = (s.TextWidth - drag.value * (n - 1)) / n;
                for (int k = 0; k < n; ++k) {
                    s.ColumnWidth[size_t(k)] = width;
                    s.ColumnGap[size_t(k)] = k + 1 < n ? drag.value : 0;
                }
            } else if (drag.which == 1) {
                // The column and its gap keep their common width, so the other columns stay where
                // they are: 3000 with a gap of 700 becomes 3200 when the gap shrinks to 500. The
                // branch below does the same with the column after the gap.
                s.ColumnWidth[size_t(i)] = drag.startWidth + drag.startGap - drag.value;
                s.ColumnGap[size_t(i)] = drag.value;
            } else {
                s.ColumnWidth[size_t(i + 1)] = drag.startGap + drag.startNextWidth - drag.value;
                s.ColumnGap[size_t(i)] = drag.value;
            }
            ApplyRulerColumns(*doc, s);
        }
        break;
    case 5:
        if (drag.value != drag.startWidth) {
            s.ColumnWidth[size_t(drag.column)] = drag.value;
            s.ColumnWidth[size_t(drag.column + 1)] = drag.startWidth + drag.startNextWidth - drag.value;
            s.EqualColumns = false;
            ApplyRulerColumns(*doc, s);
        }
        break;
    default:
        break;
    }
    applying_ = false;
    if (form_.IsReady())
        Refresh();
    update();
}

void TRuler::mouseReleaseEvent(QMouseEvent* event)
{
    // After Escape or a right click the mode is already 0, so the release that still follows
    // changes nothing.
    if (event->button() != Qt::LeftButton || drag_.mode == 0)
        return;
    TDoc* doc = form_.Doc();
    // Drags can be started in a read-only document, but their release drops them here.
    EndDrag(doc && !doc->IsReadOnly());
}

// Opens the dialog that fits the place. Qt sends the first click as an ordinary press beforehand,
// so its effect, such as a new tab stop, is already there; on the text both kind 4 and kind 11
// therefore lead to the tabs dialog.
void TRuler::mouseDoubleClickEvent(QMouseEvent* event)
{
    TDoc* doc = form_.Doc();
    if (event->button() != Qt::LeftButton || !form_.IsReady() || !doc || doc->CheckReadOnly())
        return;
    const int kind = HitTest(event->position().toPoint()).Kind;
    int command = cmPageSettings;
    if (kind == 1) {
        // The second press of a quick pair arrives here instead of in mousePressEvent, so the kind
        // moves on here too and no click on the selector is lost.
        AdvanceRulerTabKind();
        RepaintEveryRuler();
        return;
    }
    if (Horizontal() && (kind == 4 || kind == 11 || kind == 12))
        command = cmTabs;
    else if (kind >= 7 && kind <= 10)
        command = cmParagraphFormat;
    else if (kind >= 17 && kind <= 20)
        command = cmColumns;
    else if (kind == 21)
        command = cmTableProperties;
    RunCommand(command);
}

void TRuler::contextMenuEvent(QContextMenuEvent* event)
{
    // A drag still running is dropped before the menu appears, which also takes away its tracking
    // line and event filter.
    EndDrag(false);
    TQtMenu menu(Horizontal() ? "RULER" : "VRULER", this);
    menu.Popup(event->globalPos());
    if (QMenu* popup = menu.MenuOf(menu.Model().root))
        popup->deleteLater();
}

void TRuler::UpdatePreview(QPoint p)
{
    int32_t preview = -1;
    if (Horizontal() && HitTest(p).Kind == 4) {
        const TRulerSnapshot& s = state_;
        const TTabTable* table = TabManager().Table(s.Tabs >= 0 ? s.Tabs : s.FirstParTabs);
        const int32_t pos = SnapTabPosition(TwipsOfX(p.x()), kUnset32, table);
        if (pos > 0 && pos <= ColumnWidth(s) - s.CaretCellLeft - s.CaretCellRight
            && !(table && HasTabStop(*table, pos)))
            preview = pos;
    }
    // Repainting waits for a real change, because moves arrive far more often than the snapped
    // position changes.
    if (preview != preview_) {
        preview_ = preview;
        update();
    }
}

void TRuler::leaveEvent(QEvent* event)
{
    if (preview_ >= 0) {
        preview_ = -1;
        update();
    }
    QWidget::leaveEvent(event);
}

// Answers tool tip requests with the value under the pointer. During a drag it leaves them to the
// base class, as the tracking hint already shows the value.
bool TRuler::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip && drag_.mode == 0 && form_.IsReady()) {
        auto* help = static_cast<QHelpEvent*>(event);
        const TRulerHit hit = HitTest(help->pos());
        const TRulerSnapshot& s = state_;
        const TRulerIndents ind = ShownIndents(s);
        int32_t value = 0;
        bool mixed = false;
        switch (hit.Kind) {
        case 2:
            value = s.LeftMargin;
            break;
        case 6:
            value = s.RightMargin;
            break;
        case 13:
            value = s.EditedHeaderFooter == 1 ? s.HeaderDistance : s.TopMargin;
            break;
        case 15:
            value = s.EditedHeaderFooter == 2 ? s.FooterDistance : s.BottomMargin;
            break;
        case 4:
            // Over free text the tip shows the position of the tab that a click would set, taken
            // from the last mouse move.
            value = preview_;
            break;
        case 7:
            value = ind.First;
            // The flag that draws a marker as inactive is also passed on to the hint text as
            // `mixed`.
            mixed = ind.FirstInactive;
            break;
        case 8:
        case 9:
            value = ind.Left;
            mixed = ind.FirstInactive;
            break;
        case 10:
            value = ind.Right;
            mixed = ind.RightInactive;
            break;
        case 11:
            if (const TTabTable* table = TabManager().Table(s.Tabs >= 0 ? s.Tabs : s.FirstParTabs);
                table && hit.Tab >= 0 && hit.Tab < table->Count())
                value = TabStopPosition(table->Stops[size_t(hit.Tab)]);
            break;
        case 17:
            if (hit.Column >= 0)
                value = s.ColumnGap[size_t(hit.Column)];
            break;
        default:
            break;
        }
        std::string text;
        // No text is made for free text area without a preview, nor for the top margin while
        // EditedHeaderFooter is 2 or the bottom one while it is 1; an empty text then hides any
        // tip still showing.
        if (!(hit.Kind == 4 && preview_ <= 0) && !(hit.Kind == 13 && s.EditedHeaderFooter == 2)
            && !(hit.Kind == 15 && s.EditedHeaderFooter == 1))
            text = RulerHintText(hit.Kind, s, value, mixed);
        if (text.empty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), QString::fromStdString(text), this);
        return true;
    }
    return QWidget::event(event);
}

} // namespace vel
