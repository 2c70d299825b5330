/*
 * Draws the document's headings as a foldable tree and turns mouse actions on it into jumps,
 * folds, section moves and level changes. Refresh reads the headings into items_, Layout derives
 * rows_ (indexes into items_ of the visible headings) and the sizes, and painting and hit testing
 * both work from RowRect. A mouse press is only recorded; the moves that follow decide between a
 * click, a move drag and a level drag, and the release carries it out. Fold and selection state
 * lives with the document, not here. Methods that touch the document call Doc first, which drops a
 * closed one.
 */
#include "ui/editing/navigation/DocMapPanel.h"

#include "commands/manager/CommandManager.h"
#include "commands/panels/DocMapHandlers.h"
#include "document/doc/Doc.h"
#include "document/paint/view/CollapsedHeadings.h"
#include "editing/selection/SelectionPreview.h"
#include "services/CommandIds.h"
#include "services/settings/ConfigMan.h"
#include "services/startup/ProgramTrace.h"
#include "shell/dispatcher/DocDispatcher.h"
#include "ui/commands/menus/QtMenus.h"
#include "ui/shell/mainwin/ControlBoard.h"
#include "ui/widgets/DialogSupport.h"
#include "ui/widgets/ScreenPlaceTrace.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>

namespace vel {

namespace {

// Side of the square fold box, in pixels.
constexpr int kFoldBox = 9;
// While a move drag is above or below the list, the view scrolls by one row this often.
constexpr int kAutoScrollMs = 200;
constexpr int32_t kDocMapPanelHoverPreviewFlag = 0x200;

TDoc* DocMapPanelActiveDoc()
{
    TCommandManager* commands = GetCommandManager();
    return commands ? commands->GetTargetDoc() : nullptr;
}

bool HoverPreviewsOn()
{
    return (GetConfigMan().View().flags & kDocMapPanelHoverPreviewFlag) != 0;
}

} // namespace

// Looks doc_ up among the open documents by address alone, so a pointer to a closed document is
// never followed. When it is gone, the items, rows and current index go with it, since they
// describe that document.
TDoc* TDocMapView::Doc()
{
    // A closed document is forgotten before anything touches it (painting may come before the next
    // refresh).
    if (doc_) {
        bool open = false;
        if (TDocDispatcher* dispatcher = GetDocDispatcher())
            for (const auto& doc : dispatcher->OpenDocs())
                open = open || doc.get() == doc_;
        if (!open) {
            doc_ = nullptr;
            items_.clear();
            rows_.clear();
            current_ = -1;
        }
    }
    return doc_;
}

TDocMapPanel::TDocMapPanel(QWidget* parent)
    : TBoardPanelBase(bpHeadings, QStringLiteral("DocMapPanel"), parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    view = new TDocMapView(this);
    layout->addWidget(view);
    // Focus given to the panel lands on the view, which handles the keys.
    setFocusProxy(view);
}

TDocMapView::TDocMapView(QWidget* parent)
    : QAbstractScrollArea(parent)
{
    setObjectName(QStringLiteral("DocMapView"));
    viewport()->setMouseTracking(true);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scrollTimer_ = new QTimer(this);
    scrollTimer_->setInterval(kAutoScrollMs);
    connect(scrollTimer_, &QTimer::timeout, this, [this] {
        // The timer runs during a move drag; a tick that comes in any other state does nothing.
        if (drag_ != TDrag::Move)
            return;
        const QPoint p = viewport()->mapFromGlobal(QCursor::pos());
        QScrollBar* bar = verticalScrollBar();
        if (p.y() < 0)
            bar->setValue(bar->value() - 1);
        else if (p.y() > viewport()->height())
            bar->setValue(bar->value() + 1);
        // The rows slide under a mouse that stands still and sends no move events, so the drop
        // place is worked out again at each tick.
        dropRow_ = DropRowAt(p);
        viewport()->update();
    });
    // Row positions are computed from the scroll bar values, so a new value needs nothing more
    // than a repaint.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { viewport()->update(); });
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { viewport()->update(); });
}

QFont TDocMapView::RowFont(int level) const
{
    QFont f = font();
    const TDocMapLook& look = DocMapLook();
    if (look.LargeFonts) {
        // With large fonts, a 9 point base gives 13 points at level 0, 12 at level 1 and 10 below
        // that.
        const qreal extra = level == 0 ? 4 : level == 1 ? 3 : 1;
        f.setPointSizeF(f.pointSizeF() + extra);
    }
    if (level == 0 && look.BoldTopLevel)
        f.setBold(true);
    return f;
}

void TDocMapView::Refresh()
{
    TDoc* doc = DocMapPanelActiveDoc();
    // A preview moves the caret, and following it would make the current heading jump while the
    // mouse passes over the map.
    if (doc && SelectionPreviewRuns(*doc))
        return;
    const int32_t depth = DocMapDepth();
    bool changed = doc != doc_ || depth != depth_;
    doc_ = doc;
    depth_ = depth;
    // The headings are read again only after an edit (or undo) or another paragraph count: an idle
    // refresh of a long document costs nothing.
    const TDocMapStamp stamp = doc ? DocMapStamp(*doc) : TDocMapStamp {};
    // A new document or depth forces a reading even if the stamps happen to match.
    if (changed || stamp != stamp_) {
        stamp_ = stamp;
        std::vector<TDocMapItem> items = doc ? BuildDocMapItems(*doc, depth) : std::vector<TDocMapItem>();
        // An edit that leaves the headings alike, such as typing in body text, does not count as a
        // change here.
        if (items != items_) {
            items_ = std::move(items);
            changed = true;
        }
    }
    int32_t current = -1;
    if (doc) {
        int32_t par = doc->Caret.Par;
        // With the caret outside the main text, for instance in a header, the heading that was
        // current stays so; without one, the paragraph is -1.
        if (doc->StoryOfPar(par) != stMain)
            par = current_ >= 0 && size_t(current_) < items_.size() ? items_[size_t(current_)].Par : -1;
        current = CurrentDocMapItem(items_, par);
    }
    if (current != current_)
        changed = true;
    current_ = current;
    // The fold state lives on the paragraphs: a fold made elsewhere shows too.
    if (doc && !changed && VisibleDocMapRows(*doc, items_) != rows_)
        changed = true;
    if (changed)
        Layout();
}

// Rebuilds everything that depends on items_, the fold state or the look: visible rows, row
// height, indent, current row, widest text and scroll ranges. Call it after changing any of these,
// as painting and hit testing use the stored results.
void TDocMapView::Layout()
{
    rows_ = doc_ ? VisibleDocMapRows(*doc_, items_) : std::vector<int32_t>();
    const TDocMapLook& look = DocMapLook();
    // A font 16 pixels high gives rows of 20 pixels, or 26 with large fonts.
    rowHeight_ = QFontMetrics(font()).height() + 4 + (look.LargeFonts ? 6 : 0);
    indent_ = look.LargeFonts ? 32 : 22;
    // A current item inside a folded branch shows as its nearest visible ancestor.
    if (current_ >= 0 && std::find(rows_.begin(), rows_.end(), current_) == rows_.end()) {
        // Items are in document order, so stepping back from a hidden one meets the heading it is
        // folded under. With items 0 and 3 visible and 2 current, this goes 2, 1, 0. It ends at -1
        // if no earlier item is visible.
        int32_t i = current_;
        while (i >= 0 && std::find(rows_.begin(), rows_.end(), i) == rows_.end())
            --i;
        current_ = i;
    }
    widest_ = 0;
    for (size_t r = 0; r < rows_.size(); ++r) {
        const TDocMapItem& item = items_[size_t(rows_[r])];
        // Text starts half an indent left of the next level's step: with an indent of 22, level 0
        // starts at 11, level 1 at 33 and level 2 at 55. RowRect uses the same formula, less the
        // scroll offset, and the two must agree.
        const int x = (item.Level + 1) * indent_ - indent_ / 2;
        widest_
            = std::max(widest_, x + QFontMetrics(RowFont(item.Level)).horizontalAdvance(Q16(item.Text)) + 4);
    }
    // The message shown for an empty map needs a scroll width too.
    if (rows_.empty())
        widest_ = fontMetrics().horizontalAdvance(QString::fromUtf8(kNoHeadingInDocument)) + 8;
    AdjustScrollBars();
    viewport()->update();
    // Tells paintEvent that the row positions are new and should be traced again.
    ++layoutSerial_;
}

void TDocMapView::TraceRows()
{
    // Where the rows lie on the screen, for whoever follows the running program.
    RetraceWhenWindowMoves(this, [this] { TraceRows(); });
    // Marks this layout as traced, so further paints skip the work until Layout or a resize raises
    // the serial.
    tracedSerial_ = layoutSerial_;
    for (size_t r = 0; r < rows_.size() && r < 50; ++r) {
        const QRect rect = RowRect(int(r));
        const QPoint at = viewport()->mapToGlobal(rect.topLeft());
        Trace("document map row " + std::to_string(r) + " at " + std::to_string(at.x()) + ","
            + std::to_string(at.y()) + " size " + std::to_string(rect.width()) + "x"
            + std::to_string(rect.height()));
    }
}

void TDocMapView::AdjustScrollBars()
{
    // Both lower limits matter: a row height of 0 must not divide, and a very low view still
    // counts as one row.
    const int visibleRows = std::max(1, viewport()->height() / std::max(1, rowHeight_));
    QScrollBar* v = verticalScrollBar();
    // The vertical bar counts rows, not pixels. With 30 rows and 10 visible its range is 0 to 20,
    // so the last page is full.
    v->setRange(0, std::max(0, int(rows_.size()) - visibleRows));
    v->setPageStep(visibleRows);
    v->setSingleStep(1);
    // Keep the current row in view.
    const auto it = std::find(rows_.begin(), rows_.end(), current_);
    // Left alone from the moment a mouse button is pressed on a row, because scrolling then would
    // move the rows under the mouse and work against the drag.
    if (it != rows_.end() && drag_ == TDrag::None) {
        const int row = int(it - rows_.begin());
        if (row < v->value())
            v->setValue(row);
        else if (row >= v->value() + visibleRows)
            v->setValue(row - visibleRows + 1);
    }
    QScrollBar* h = horizontalScrollBar();
    // The horizontal bar, unlike the vertical one, counts pixels.
    h->setRange(0, std::max(0, widest_ + 2 - viewport()->width()));
    h->setPageStep(viewport()->width());
    h->setSingleStep(indent_);
}

// Gives the rectangle of the row's text in viewport coordinates, with both scroll positions taken
// off; rows scrolled out above get a negative top. The width covers the text and not the whole
// line, which is why clicks to the right of a heading miss it. An invalid row gives a null
// rectangle, which callers test for.
QRect TDocMapView::RowRect(int row) const
{
    if (row < 0 || size_t(row) >= rows_.size())
        return {};
    const TDocMapItem& item = items_[size_t(rows_[size_t(row)])];
    const int x = (item.Level + 1) * indent_ - indent_ / 2 - horizontalScrollBar()->value();
    const int y = (row - verticalScrollBar()->value()) * rowHeight_ + 2;
    const int w = QFontMetrics(RowFont(item.Level)).horizontalAdvance(Q16(item.Text)) + 4;
    return { x, y, w, rowHeight_ };
}

QRect TDocMapView::FoldBoxRect(int row) const
{
    const QRect r = RowRect(row);
    if (r.isNull())
        return {};
    // Places the box left of the text and centred in the row: for text at 33 and a row height of
    // 20 it starts at 20, 5 pixels below the row's top.
    return { r.left() - 2 - kFoldBox - 2, r.top() + (rowHeight_ - kFoldBox) / 2, kFoldBox, kFoldBox };
}

int TDocMapView::RowAt(const QPoint& p) const
{
    // Catches the top margin first; integer division rounds towards zero and would otherwise count
    // a slightly negative offset as the first row.
    if (p.y() < 2)
        return -1;
    // With rows of 20 pixels and the bar at 3, y = 45 gives 43 / 20 = 2, hence row 5.
    const int row = (p.y() - 2) / std::max(1, rowHeight_) + verticalScrollBar()->value();
    return row >= 0 && size_t(row) < rows_.size() ? row : -1;
}

bool TDocMapView::OnText(int row, const QPoint& p) const
{
    const QRect r = RowRect(row);
    // QRect::right() is the last pixel inside the rectangle, so one is added to get the open end.
    return !r.isNull() && p.x() >= r.left() && p.x() < r.right() + 1;
}

int TDocMapView::DropRowAt(const QPoint& p) const
{
    // Adding half a row picks the nearest gap between rows instead of the row itself. With rows of
    // 20 pixels and no scrolling, y = 11 gives 0 (before the first row) and y = 15 gives 1 (after
    // it).
    const int row = (p.y() - 2 + rowHeight_ / 2) / std::max(1, rowHeight_) + verticalScrollBar()->value();
    // The result may equal the number of rows, which means a drop after the last one.
    return std::clamp(row, 0, int(rows_.size()));
}

void TDocMapView::paintEvent(QPaintEvent*)
{
    Doc();
    // Tracing waits for a paint, so several layouts in a row are traced once, in their final
    // state.
    if (tracedSerial_ != layoutSerial_)
        TraceRows();
    QPainter painter(viewport());
    const QPalette& pal = palette();
    painter.fillRect(viewport()->rect(), pal.base());
    if (rows_.empty()) {
        painter.setPen(pal.color(QPalette::Disabled, QPalette::Text));
        painter.drawText(QRect(4, 2, viewport()->width() - 4, rowHeight_), Qt::AlignVCenter | Qt::AlignLeft,
            QString::fromUtf8(kNoHeadingInDocument));
        return;
    }
    bool anySelected = false;
    // Looks at rows scrolled out of view as well: a selection anywhere in the visible tree takes
    // the highlight away from the current row.
    for (const int32_t r : rows_)
        anySelected = anySelected || (doc_ && IsMapSelected(*doc_, items_[size_t(r)].Par));
    const int first = verticalScrollBar()->value();
    for (int row = first; size_t(row) < rows_.size(); ++row) {
        const QRect r = RowRect(row);
        if (r.top() > viewport()->height())
            break;
        const int32_t index = rows_[size_t(row)];
        const TDocMapItem& item = items_[size_t(index)];
        // During a level drag the selected headings are drawn where they would land, while the
        // document stays unchanged until the release.
        const int level = drag_ == TDrag::Level && doc_ && IsMapSelected(*doc_, item.Par)
            ? std::clamp(item.Level + levelDelta_, 0, depth_)
            : item.Level;
        QRect textRect = r;
        // Shifted by whole indents: one level deeper with an indent of 22 moves the text 22 pixels
        // right. The fold box below gets the same shift.
        textRect.translate((level - item.Level) * indent_, 0);
        const bool selected = doc_ && IsMapSelected(*doc_, item.Par);
        // Without a selection, the current heading is highlighted in its place.
        const bool highlighted = selected || (!anySelected && index == current_);
        painter.setFont(RowFont(item.Level));
        if (highlighted) {
            painter.fillRect(textRect, pal.highlight());
            painter.setPen(pal.highlightedText().color());
        } else {
            painter.setPen(pal.text().color());
        }
        painter.drawText(textRect.adjusted(2, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, Q16(item.Text));
        if (index == current_) {
            // A frame only: the fold box of an earlier row leaves the painter's brush set to the
            // background, which would wipe out this row's fill and text.
            painter.setPen(QPen(pal.text().color(), 1, Qt::DotLine));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(textRect.adjusted(0, 0, -1, -1));
        }
        if (DocMapItemHasChildren(items_, size_t(index))) {
            QRect box = FoldBoxRect(row);
            box.translate((level - item.Level) * indent_, 0);
            painter.setPen(pal.text().color());
            painter.setBrush(pal.base());
            painter.drawRect(box);
            const int cy = box.center().y();
            painter.drawLine(box.left() + 2, cy, box.right() - 2, cy);
            // The vertical stroke turns the minus of an open branch into the plus of a folded one.
            if (doc_ && IsMapCollapsed(*doc_, item.Par))
                painter.drawLine(box.center().x(), box.top() + 2, box.center().x(), box.bottom() - 2);
        }
    }
    if (drag_ == TDrag::Move && dropRow_ >= 0) {
        // The drop line lies on the top edge of the target row, or below the last row when
        // dropRow_ equals the row count.
        const int y = (dropRow_ - first) * rowHeight_ + 2;
        painter.fillRect(QRect(0, y - 1, viewport()->width(), 2), pal.text());
    }
}

void TDocMapView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    AdjustScrollBars();
    // A resize can move the rows on the screen without a new layout, so they are traced again.
    ++layoutSerial_;
}

void TDocMapView::EndPreview()
{
    Doc();
    // Cleared even when no preview runs, so that the next move over the same heading counts as a
    // new hover.
    hoverRow_ = -1;
    if (doc_ && SelectionPreviewRuns(*doc_))
        EndSelectionPreview(*doc_);
}

// Selects by modifier as a list does, then takes the document to the clicked heading. Shift adds
// the rows between the current one and this one, Ctrl flips this one, and a plain click clears the
// selection. A drag that starts on an unselected row also comes through here, without modifiers.
void TDocMapView::ClickRow(int row, Qt::KeyboardModifiers modifiers)
{
    Doc();
    if (!doc_ || row < 0 || size_t(row) >= rows_.size())
        return;
    // Refresh returns early while a preview runs, so the preview has to be over before the jump
    // and the update below.
    if (SelectionPreviewRuns(*doc_))
        FinishSelectionPreview(*doc_, true);
    const int32_t index = rows_[size_t(row)];
    if (modifiers & Qt::ShiftModifier) {
        const auto at = std::find(rows_.begin(), rows_.end(), current_);
        // If the current heading has no visible row, the range shrinks to the clicked row.
        const int from = at == rows_.end() ? row : int(at - rows_.begin());
        // Either end may come first, so clicking above the current row works the same as clicking
        // below it.
        for (int r = std::min(from, row); r <= std::max(from, row); ++r)
            SetMapSelected(*doc_, items_[size_t(rows_[size_t(r)])].Par, true);
    } else if (modifiers & Qt::ControlModifier) {
        // Ctrl+click adds the row to the selected headings or takes it out, as in a list.
        SetMapSelected(*doc_, items_[size_t(index)].Par, !IsMapSelected(*doc_, items_[size_t(index)].Par));
    } else {
        ClearMapSelection(*doc_, items_);
    }
    if (doc_->EditedHeaderFooter)
        RunCommand(cmHeaderFooter);
    GoToDocMapHeading(*doc_, items_[size_t(index)].Par);
    current_ = index;
    Refresh();
    // Refresh does not look at the selection and may find nothing changed; this call makes sure
    // the new highlight is drawn.
    Layout();
}

void TDocMapView::ToggleFold(int row)
{
    Doc();
    if (!doc_ || row < 0 || size_t(row) >= rows_.size())
        return;
    const int32_t index = rows_[size_t(row)];
    // A heading with nothing below it has nothing to fold, so clicks on it are ignored here for
    // all callers.
    if (!DocMapItemHasChildren(items_, size_t(index)))
        return;
    const int32_t par = items_[size_t(index)].Par;
    SetMapCollapsed(*doc_, par, !IsMapCollapsed(*doc_, par));
    Layout();
}

void TDocMapView::ExpandAll(bool expand)
{
    Doc();
    if (!doc_)
        return;
    for (const TDocMapItem& item : items_) {
        SetMapCollapsed(*doc_, item.Par, !expand);
        // Folding everything also clears the selection, so no selected heading is left hidden
        // inside a branch.
        if (!expand)
            SetMapSelected(*doc_, item.Par, false);
    }
    Layout();
}

std::vector<int32_t> TDocMapView::TargetHeadings()
{
    Doc();
    if (!doc_)
        return {};
    return DocMapTargetHeadings(*doc_, items_, current_);
}

bool TDocMapView::DropBeforeRow(int row)
{
    Doc();
    if (!doc_ || rows_.empty())
        return false;
    const std::vector<int32_t> headings = TargetHeadings();
    // The section goes before the paragraph of the row dropped on. A row equal to the row count
    // stands for the end, one past the last paragraph of the main text.
    const int32_t before = size_t(row) < rows_.size() ? items_[size_t(rows_[size_t(row)])].Par
                                                      : doc_->LastParOfStory(stMain) + 1;
    const bool moved = MoveDocMapSections(*doc_, headings, before, depth_);
    Refresh();
    return moved;
}

bool TDocMapView::ShiftSelectedLevels(int delta, uint8_t kind)
{
    Doc();
    if (!doc_)
        return false;
    const std::vector<int32_t> headings = TargetHeadings();
    // Asked before anything is changed, so a refused shift leaves the document as it was and
    // returns false.
    if (!CanShiftDocMapLevels(*doc_, headings, delta, depth_))
        return false;
    const bool changed = ShiftDocMapLevels(*doc_, headings, delta, kind);
    Refresh();
    return changed;
}

// Records where the button went down and leaves the rest to the move and release handlers. A press
// on empty space leaves drag_ at None, so its release does nothing.
void TDocMapView::mousePressEvent(QMouseEvent* event)
{
    Doc();
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    pressPos_ = event->position().toPoint();
    pressRow_ = RowAt(pressPos_);
    drag_ = pressRow_ >= 0 ? TDrag::Pressed : TDrag::None;
}

void TDocMapView::mouseMoveEvent(QMouseEvent* event)
{
    Doc();
    const QPoint p = event->position().toPoint();
    if (drag_ == TDrag::None) {
        // Hovering a heading previews it in the document.
        const int row = RowAt(p);
        const bool onText = row >= 0 && OnText(row, p);
        viewport()->setCursor(onText ? Qt::PointingHandCursor : Qt::ArrowCursor);
        if (!onText) {
            // Also reached over the indent and the fold box, so a preview ends as soon as the
            // mouse is off the text.
            EndPreview();
        } else if (row != hoverRow_ && doc_ && HoverPreviewsOn() && QApplication::activeWindow()) {
            hoverRow_ = row;
            const int32_t par = items_[size_t(rows_[size_t(row)])].Par;
            // A heading that already holds the caret needs no preview, unless one is running and
            // has to be replaced.
            if (doc_->Caret.Par != par || SelectionPreviewRuns(*doc_)) {
                if (const std::optional<TTextRange> range = DocMapHeadingRange(*doc_, par))
                    BeginSelectionPreview(*doc_, *range);
            }
        }
        return;
    }
    if (drag_ == TDrag::Pressed) {
        const QPoint d = p - pressPos_;
        // The vertical test comes first, so a slanted drag becomes a move. With a start distance
        // of 10, a move needs 10 pixels down or up and a level drag needs 20 sideways, which keeps
        // a shaky move from changing levels. A move also needs at least two rows.
        if (std::abs(d.y()) >= QApplication::startDragDistance() && rows_.size() >= 2) {
            EndPreview();
            // Dragging an unselected row drops the old selection and works on that row; dragging a
            // selected one keeps the whole selection together.
            if (doc_ && !IsMapSelected(*doc_, items_[size_t(rows_[size_t(pressRow_)])].Par))
                ClickRow(pressRow_, {});
            drag_ = TDrag::Move;
            viewport()->setCursor(Qt::DragMoveCursor);
            // Needed because a mouse held still outside the view sends no events that could keep
            // the scrolling going.
            scrollTimer_->start();
        } else if (std::abs(d.x()) >= QApplication::startDragDistance() * 2 && depth_ > 0) {
            EndPreview();
            if (doc_ && !IsMapSelected(*doc_, items_[size_t(rows_[size_t(pressRow_)])].Par))
                ClickRow(pressRow_, {});
            drag_ = TDrag::Level;
        }
    }
    if (drag_ == TDrag::Move) {
        dropRow_ = DropRowAt(p);
        viewport()->update();
    } else if (drag_ == TDrag::Level) {
        const int dx = p.x() - pressPos_.x();
        // Rounds to the nearest whole level in both directions. With an indent of 22, dx = 10
        // gives 21 / 22 = 0, dx = 15 gives 26 / 22 = 1 and dx = -15 gives -1.
        levelDelta_ = (dx + (dx >= 0 ? indent_ / 2 : -indent_ / 2)) / std::max(1, indent_);
        std::vector<int32_t> heads = TargetHeadings();
        // Steps back towards 0 until the shift is allowed for the target headings, so the picture
        // never promises more than the release can do.
        while (levelDelta_ != 0 && doc_ && !CanShiftDocMapLevels(*doc_, heads, levelDelta_, depth_))
            levelDelta_ += levelDelta_ > 0 ? -1 : 1;
        if (heads.size() >= 1 && doc_) {
            // Levels count from 0 inside and from 1 in the tip. With several headings the tip
            // speaks for the first.
            const int level = OutlineLevelOf(*doc_, heads.front()) + levelDelta_;
            QToolTip::showText(
                event->globalPosition().toPoint(), QStringLiteral("Level %1").arg(level + 1), this);
        }
        viewport()->update();
    }
}

void TDocMapView::mouseReleaseEvent(QMouseEvent* event)
{
    Doc();
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mouseReleaseEvent(event);
        return;
    }
    // Copied first because CancelDrag resets all three; the drag state is thus already clean when
    // the document changes below.
    const TDrag drag = drag_;
    const int dropRow = dropRow_;
    const int delta = levelDelta_;
    CancelDrag();
    const QPoint p = event->position().toPoint();
    if (drag == TDrag::Move) {
        // A read-only document lets the drag run its course but ignores the drop.
        if (dropRow >= 0 && doc_ && !doc_->IsReadOnly())
            DropBeforeRow(dropRow);
        return;
    }
    if (drag == TDrag::Level) {
        if (delta != 0 && doc_ && !doc_->IsReadOnly())
            ShiftSelectedLevels(delta, okDragDrop);
        return;
    }
    if (drag != TDrag::Pressed)
        return;
    const int row = RowAt(p);
    if (row < 0)
        return;
    // The box is widened by 2 pixels on each side, from 9 to 13, to be easier to hit. Rows without
    // children draw no box, and ToggleFold ignores a click there.
    if (FoldBoxRect(row).adjusted(-2, -2, 2, 2).contains(p)) {
        ToggleFold(row);
        return;
    }
    if (OnText(row, p))
        ClickRow(row, event->modifiers());
}

// Folds or unfolds the heading. The first click has already gone to it, and the release that
// follows finds drag_ at None, so the heading is not clicked a second time.
void TDocMapView::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    const int row = RowAt(p);
    if (row >= 0 && OnText(row, p)) {
        ToggleFold(row);
        return;
    }
    QAbstractScrollArea::mouseDoubleClickEvent(event);
}

void TDocMapView::leaveEvent(QEvent* event)
{
    EndPreview();
    QAbstractScrollArea::leaveEvent(event);
}

// Puts the drag state back to idle and removes its traces: timer, tip, cursor and drop line. The
// release handler calls it before acting; Escape and a loss of focus call it to give up without
// changing the document.
void TDocMapView::CancelDrag()
{
    drag_ = TDrag::None;
    dropRow_ = -1;
    levelDelta_ = 0;
    pressRow_ = -1;
    scrollTimer_->stop();
    QToolTip::hideText();
    viewport()->unsetCursor();
    viewport()->update();
}

void TDocMapView::keyPressEvent(QKeyEvent* event)
{
    // The button may still be down at this point; its release then finds no drag and does nothing.
    if (event->key() == Qt::Key_Escape && drag_ != TDrag::None) {
        CancelDrag();
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void TDocMapView::focusOutEvent(QFocusEvent* event)
{
    if (drag_ != TDrag::None)
        CancelDrag();
    QAbstractScrollArea::focusOutEvent(event);
}

void TDocMapView::contextMenuEvent(QContextMenuEvent* event)
{
    // Made at the first use and kept for later ones, with the view as its parent.
    if (!menu_)
        menu_ = new TQtMenu("DOCMAP", this);
    static_cast<TQtMenu*>(menu_.data())->Popup(event->globalPos());
}

namespace {

TDocMapPanel* MapPanel()
{
    // Null when the board has no panel of this type yet, so each caller below tests the result.
    return qobject_cast<TDocMapPanel*>(BoardPanel(bpHeadings));
}

// The map as its commands see it: the board makes the panel when it first shows it, so the commands
// reach it through the board.
class TQtDocMapUi final : public IDocMapPanel {
public:
    TDoc* Doc() override
    {
        TDocMapPanel* map = MapPanel();
        return map ? map->Doc() : nullptr;
    }
    std::vector<int32_t> TargetHeadings() override
    {
        TDocMapPanel* map = MapPanel();
        return map ? map->TargetHeadings() : std::vector<int32_t> {};
    }
    void ExpandAll(bool expand) override
    {
        if (TDocMapPanel* map = MapPanel())
            map->ExpandAll(expand);
    }
    void Refresh() override
    {
        if (TDocMapPanel* map = MapPanel()) {
            map->Refresh();
            map->update();
        }
    }
    void CopyMapText() override
    {
        if (TDocMapPanel* map = MapPanel())
            QApplication::clipboard()->setText(QString::fromStdString(map->AsText()));
    }
};

} // namespace

void InstallDocMapCommands()
{
    TCommandManager* commands = GetCommandManager();
    if (!commands)
        return;
    // The map keeps no state of its own here, so one serves every main window of the run.
    static TQtDocMapUi ui;
    // The object passed here is static, so it stays valid for handlers that run long after this
    // function returns.
    RegisterDocMapHandlers(*commands, ui);
}

} // namespace vel
