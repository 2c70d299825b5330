/*
 * Keeps a list of raw document pointers beside a computed layout with one rectangle per document,
 * and paints, hit-tests and edits through indexes into both. Update rebuilds the list from the
 * dispatcher and the view options, and Relayout then recomputes the rectangles, so the two must
 * change together. Mouse handlers turn a point into a tab index, remember it from press to
 * release, and act through the dispatcher or the close command. Since the pointers don't own their
 * documents, each event first drops the entries that the dispatcher no longer lists.
 */
#include "commands/toolbars/ui/DocBar.h"
#include "app/MainForm.h"
#include "commands/manager/CommandManager.h"
#include "commands/toolbars/ToolbarImages.h"
#include "commands/toolbars/ToolbarTables.h"
#include "commands/toolbars/ui/ToolbarManager.h"
#include "core/dispatcher/DocDispatcher.h"
#include "document/doc/Doc.h"
#include "services/CommandIds.h"
#include "services/settings/ConfigMan.h"
#include "services/startup/ProgramTrace.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QIcon>
#include <QMimeData>
#include <QMimeDatabase>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <algorithm>

namespace vel {

namespace {

// QRect is built from a width and a height, so its right() is left + width - 1; the pixel sums
// below count on that.
QRect ToQRect(const TRect& r)
{
    return QRect(r.left, r.top, r.Width(), r.Height());
}

// The file type's icon, found by the file's name alone: no file is made for a document that has not
// been saved yet.
QIcon FileTypeIcon(const TDoc& doc)
{
    static QMimeDatabase mimes;
    // A document without a name is looked up as an RTF file. MatchExtension keeps the lookup from
    // opening the file.
    const QString name = QString::fromStdString(doc.GetFileName().filename().string());
    const QMimeType type = mimes.mimeTypeForFile(
        name.isEmpty() ? QStringLiteral("x.rtf") : name, QMimeDatabase::MatchExtension);
    QIcon icon = QIcon::fromTheme(type.iconName());
    // A theme may lack the exact type's icon, so the broader one is tried next. If both are
    // missing the icon stays null and paints nothing.
    if (icon.isNull())
        icon = QIcon::fromTheme(type.genericIconName());
    return icon;
}

} // namespace

TDocBar::TDocBar(TToolbarManager& manager, QWidget* parent)
    : QWidget(parent)
    , manager_(manager)
{
    setObjectName(QStringLiteral("docbar"));
    // Without tracking, move events come only while a button is down, and hovering would never
    // show the close box.
    setMouseTracking(true);
    setAcceptDrops(true);
    // Stays hidden until Update has found documents to show and a place for the bar.
    hide();
}

QString TDocBar::TabCaption(const TDoc& doc, bool withExtension)
{
    std::filesystem::path file = doc.GetFileName();
    // An unnamed document borrows its default name, so its tab is not blank. With "notes.rtf" the
    // result is "notes.rtf" or, without the extension, "notes".
    if (file.empty())
        file = const_cast<TDoc&>(doc).DefaultDocName();
    const std::filesystem::path shown = withExtension ? file.filename() : file.stem();
    return QString::fromStdString(shown.string());
}

// Gathers everything into a local list first and stores it in docs_ only when sorted. With no
// dispatcher the list stays empty, which also hides the bar.
void TDocBar::Update(TMainForm2& form)
{
    const TViewOptions& view = GetConfigMan().View();
    TDocDispatcher* dispatcher = GetDocDispatcher();
    std::vector<TDoc*> docs;
    TDoc* active = dispatcher ? dispatcher->GetActiveDoc() : nullptr;
    if (dispatcher)
        for (const auto& doc : dispatcher->OpenDocs())
            docs.push_back(doc.get());
    const int position = view.docBar[1];
    // The option must be on and at least one document open; with the single-document flag set, it
    // takes two.
    const bool shown = view.docBar[0] == 1 && !docs.empty()
        && (!(view.flags & kViewDocBarHidesWithSingleDoc) || docs.size() > 1);
    // The bar is placed again only when its position changed, or while it has no parent or still
    // sits directly in the form.
    if (position != position_ || !parentWidget() || parentWidget() == &form) {
        position_ = position;
        form.PlaceBar(this,
            position == dbpTop || position == dbpEmbedded ? TBarSlot::Top
                : position == dbpLeft                     ? TBarSlot::Left
                : position == dbpRight                    ? TBarSlot::Right
                                                          : TBarSlot::Bottom);
    }
    rows_ = std::clamp<int>(view.docBar[2], 1, 5);
    if (view.flags & kViewDocBarSorted) {
        // By file name without folder, case-insensitively; equal names keep their order.
        std::stable_sort(docs.begin(), docs.end(), [](const TDoc* a, const TDoc* b) {
            return TabCaption(*a, true).compare(TabCaption(*b, true), Qt::CaseInsensitive) < 0;
        });
    }
    docs_ = std::move(docs);
    // A search that fails gives the list's size, for example 3 for three documents, which the next
    // check turns into -1 for no active tab.
    active_ = int(std::find(docs_.begin(), docs_.end(), active) - docs_.begin());
    if (active_ >= int(docs_.size()))
        active_ = -1;
    const bool horizontal = position_ != dbpLeft && position_ != dbpRight;
    if (horizontal) {
        // The thickness is asked for with no documents and no size, so just the row count and the
        // position decide it.
        setFixedHeight(LayoutDocBar({ 0, 0, 0, 0, rows_, position_ }).barExtent);
        // A bar that stood at the side before still has its width fixed; both limits must be
        // opened again or it could not stretch.
        setMinimumWidth(0);
        setMaximumWidth(QWIDGETSIZE_MAX);
    } else {
        setFixedWidth(std::clamp(view.docBarWidth, int32_t(ScaleToolbar(60)), int32_t(800)));
        setMinimumHeight(0);
        setMaximumHeight(QWIDGETSIZE_MAX);
    }
    // Shown before the layout, because TracePlaces writes nothing for a hidden bar.
    setVisible(shown);
    Relayout();
    update();
}

void TDocBar::Relayout()
{
    const TViewOptions& view = GetConfigMan().View();
    TDocBarInput in;
    in.documents = int(docs_.size());
    in.active = active_;
    in.width = width();
    in.height = height();
    in.rows = rows_;
    in.position = position_;
    in.centered = (view.flags & kViewDocBarCentered) != 0;
    in.firstShown = firstShown_;
    layout_ = LayoutDocBar(in);
    // The layout may correct the first shown tab, so its answer is kept as the start for the next
    // one.
    firstShown_ = layout_.firstShown;
    TracePlaces();
}

void TDocBar::TracePlaces()
{
    // Where each shown tab is (window coordinates), for runs followed from outside.
    if (!isVisible())
        return;
    std::string text;
    for (size_t i = 0; i < docs_.size() && i < layout_.tabs.size(); ++i) {
        const TRect& r = layout_.tabs[i];
        // An empty rectangle marks a tab that is not shown at present.
        if (r.IsEmpty())
            continue;
        const QPoint at = mapTo(window(), QPoint(r.left, r.top));
        text += "document tab \"" + TabCaption(*docs_[i], true).toStdString() + "\" at "
            + std::to_string(at.x()) + "," + std::to_string(at.y()) + " size " + std::to_string(r.Width())
            + "x" + std::to_string(r.Height()) + "\n";
    }
    // Layouts run often, on each resize for example; places that did not change are not traced
    // again.
    if (text == tracedPlaces_)
        return;
    tracedPlaces_ = text;
    size_t start = 0;
    // Each entry ends with a newline, so the search in this loop always finds one.
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        Trace(text.substr(start, end - start));
        start = end + 1;
    }
}

void TDocBar::ScrollBy(int step)
{
    firstShown_ = std::max(0, firstShown_ + step);
    TDocBarInput in;
    Relayout();
    // The scroll moved the tabs; keep the active one where the user left it.
    layout_ = [&] {
        TDocBarInput again;
        again.documents = int(docs_.size());
        again.active = active_;
        again.width = width();
        again.height = height();
        again.rows = rows_;
        again.position = position_;
        again.firstShown = firstShown_;
        again.bringActiveIntoView = false;
        return LayoutDocBar(again);
    }();
    firstShown_ = layout_.firstShown;
    update();
}

// Tabs that are not shown have empty rectangles and can't be hit.
int TDocBar::TabAt(const QPoint& point) const
{
    for (size_t i = 0; i < layout_.tabs.size(); ++i)
        if (!layout_.tabs[i].IsEmpty() && ToQRect(layout_.tabs[i]).contains(point))
            return int(i);
    return -1;
}

QRect TDocBar::CloseBoxRect(int tab) const
{
    if (tab < 0 || tab >= int(layout_.tabs.size()))
        return {};
    const QRect r = ToQRect(layout_.tabs[size_t(tab)]);
    const int box = ScaleToolbar(12);
    // For a tab at x 100, 80 wide, right() is 179; a 12-pixel box then starts at 179 - 12 - 2 =
    // 165 and covers 165 to 176.
    return QRect(r.right() - box - 2, r.top() + 2, box, box);
}

// Indexes the layout by document without a bounds check, so whatever changes docs_ has to call
// Relayout before the next paint.
void TDocBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QPalette& palette = QApplication::palette();
    p.fillRect(rect(), palette.color(QPalette::Window));
    p.setPen(palette.color(QPalette::Mid));
    p.drawLine(0, 0, width(), 0);
    TDocDispatcher* dispatcher = GetDocDispatcher();
    const std::vector<TDoc*> selected = dispatcher ? dispatcher->SelectedDocs() : std::vector<TDoc*>();
    const bool extensions = (GetConfigMan().View().flags & kViewDocBarExtensions) != 0;
    const int icon = ScaleToolbar(16);
    for (size_t i = 0; i < docs_.size(); ++i) {
        if (layout_.tabs[i].IsEmpty())
            continue;
        const QRect r = ToQRect(layout_.tabs[i]).adjusted(1, 1, -1, -1);
        const bool isActive = int(i) == active_;
        const bool isSelected = std::find(selected.begin(), selected.end(), docs_[i]) != selected.end();
        QColor face = palette.color(QPalette::Button);
        if (isActive)
            face = palette.color(QPalette::Base);
        p.fillRect(r, face);
        if (isSelected) {
            // A document of the multi-selection: the checked tint along the tab's border.
            QPen pen(palette.color(QPalette::Highlight), 2, Qt::DotLine);
            p.setPen(pen);
            p.drawRect(r.adjusted(1, 1, -2, -2));
        }
        p.setPen(int(i) == hovered_ || isActive ? palette.color(QPalette::Highlight)
                                                : palette.color(QPalette::Mid));
        // A one-pixel pen draws an outline one pixel larger than the rectangle, so it is shrunk to
        // stay inside the tab.
        p.drawRect(r.adjusted(0, 0, -1, -1));
        TDoc* doc = docs_[i];
        const QRect iconRect(r.left() + 4, r.center().y() - icon / 2, icon, icon);
        if (doc->IsReadOnly())
            p.fillRect(iconRect, QColor(152, 251, 152));
        FileTypeIcon(*doc).paint(&p, iconRect);
        p.setPen(doc->Modified ? QColor(220, 0, 0) : palette.color(QPalette::ButtonText));
        // Takes what the icon leaves. For a tab 100 wide at x 0 and a 16-pixel icon, the icon ends
        // at 20, and the text starts at 24 and is 70 wide. The lower limit of 0 covers tabs
        // narrower than their icon.
        const QRect textRect(
            iconRect.right() + 4, r.top(), std::max(0, r.right() - iconRect.right() - 8), r.height());
        p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
            p.fontMetrics().elidedText(TabCaption(*doc, extensions), Qt::ElideRight, textRect.width()));
        // Drawn after the caption so that it lies on top of it. The release handler likewise takes
        // a click on the box only for the hovered tab.
        if (int(i) == hovered_ && !dragging_) {
            const QPixmap close = manager_.Image(tgCloseBox, ScaleToolbar(12));
            p.drawPixmap(CloseBoxRect(int(i)), close);
        }
    }
    if (layout_.scrolling) {
        const bool side = position_ == dbpLeft || position_ == dbpRight;
        const QPixmap back = manager_.Image(side ? tgScrollUp : tgScrollLeft, ScaleToolbar(16));
        const QPixmap forward = manager_.Image(side ? tgScrollDown : tgScrollRight, ScaleToolbar(16));
        for (const auto& [rect, pixmap, enabled] : { std::tuple { layout_.back, back, layout_.backEnabled },
                 std::tuple { layout_.forward, forward, layout_.forwardEnabled } }) {
            const QRect r = ToQRect(rect);
            // An arrow that can't scroll further is dimmed rather than left out; the opacity is
            // reset so that it doesn't carry over to later drawing.
            p.setOpacity(enabled ? 1.0 : 0.35);
            p.drawPixmap(QRect(r.center() - QPoint(ScaleToolbar(8), ScaleToolbar(8)),
                             QSize(ScaleToolbar(16), ScaleToolbar(16))),
                pixmap);
            p.setOpacity(1);
        }
    }
}

void TDocBar::resizeEvent(QResizeEvent*)
{
    Relayout();
}

// Compares addresses only, because a pointer in docs_ may belong to a document that no longer
// exists. It runs for each event, so it returns early when nothing has closed.
void TDocBar::DropClosedDocs()
{
    TDocDispatcher* dispatcher = GetDocDispatcher();
    if (!dispatcher)
        return;
    const auto& open = dispatcher->OpenDocs();
    const auto isOpen = [&open](const TDoc* doc) {
        return std::any_of(open.begin(), open.end(), [doc](const auto& o) { return o.get() == doc; });
    };
    if (std::all_of(docs_.begin(), docs_.end(), isOpen))
        return;
    // The active document is remembered by pointer since erasing shifts the indexes: with A, B, C
    // open and C active at 2, closing A leaves C at 1.
    TDoc* active = active_ >= 0 && active_ < int(docs_.size()) && isOpen(docs_[size_t(active_)])
        ? docs_[size_t(active_)]
        : nullptr;
    std::erase_if(docs_, [&isOpen](const TDoc* doc) { return !isOpen(doc); });
    const auto at = std::find(docs_.begin(), docs_.end(), active);
    active_ = active && at != docs_.end() ? int(at - docs_.begin()) : -1;
    // These indexes may now mean other tabs, so a press under way is forgotten and its release
    // does nothing.
    hovered_ = -1;
    pressed_ = -1;
    Relayout();
}

bool TDocBar::event(QEvent* event)
{
    // A closed document's tab must not be painted or clicked before the bars catch up.
    DropClosedDocs();
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int tab = TabAt(help->pos());
        // The close box lies inside its tab, so it has to be tested first.
        if (tab >= 0 && CloseBoxRect(tab).contains(help->pos()))
            QToolTip::showText(help->globalPos(), QStringLiteral("Close"), this);
        else if (tab >= 0)
            QToolTip::showText(
                help->globalPos(), QString::fromStdString(docs_[size_t(tab)]->GetFileName().string()), this);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

void TDocBar::mousePressEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    // The arrows come before the tabs. A disabled arrow is not taken here and the press goes on to
    // the tab lookup.
    if (layout_.scrolling && event->button() == Qt::LeftButton) {
        if (layout_.backEnabled && ToQRect(layout_.back).contains(point))
            return ScrollBy(-1);
        if (layout_.forwardEnabled && ToQRect(layout_.forward).contains(point))
            return ScrollBy(1);
    }
    // The left button only notes the tab here, because the press may still become a drag; the
    // release decides. The right button activates the document at once.
    pressed_ = TabAt(point);
    pressPoint_ = point;
    dragging_ = false;
    if (pressed_ >= 0 && event->button() == Qt::RightButton)
        if (TDocDispatcher* dispatcher = GetDocDispatcher())
            dispatcher->ActivateDoc(*docs_[size_t(pressed_)]);
}

void TDocBar::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    if (pressed_ >= 0 && (event->buttons() & Qt::LeftButton)) {
        // Once the pointer has moved far enough the drag lasts until release, even if it comes
        // back to where it began.
        if (!dragging_ && (point - pressPoint_).manhattanLength() >= QApplication::startDragDistance())
            dragging_ = true;
        if (dragging_) {
            const bool sorted = (GetConfigMan().View().flags & kViewDocBarSorted) != 0;
            setCursor(FarOff(point) ? Qt::DragMoveCursor
                    : sorted || SlotAt(point) == pressed_ || SlotAt(point) == pressed_ + 1
                    ? Qt::ForbiddenCursor
                    : Qt::ClosedHandCursor);
        }
        // The hovered tab is left unchanged while a pressed tab is held with the left button.
        return;
    }
    const int hovered = TabAt(point);
    if (hovered != hovered_) {
        hovered_ = hovered;
        update();
    }
}

// The margin is twice the drag distance on each side: with a distance of 10, a point has to be
// more than 20 pixels outside the bar.
bool TDocBar::FarOff(const QPoint& point) const
{
    const int dx = 2 * QApplication::startDragDistance();
    return !rect().adjusted(-dx, -dx, dx, dx).contains(point);
}

// A slot is a gap between tabs: the first half of tab 2 gives slot 2 and its second half slot 3.
// Side bars divide tabs by height, the others by width.
int TDocBar::SlotAt(const QPoint& point) const
{
    const int tab = TabAt(point);
    if (tab < 0)
        return -1;
    const QRect r = ToQRect(layout_.tabs[size_t(tab)]);
    const bool side = position_ == dbpLeft || position_ == dbpRight;
    const bool firstHalf = side ? point.y() < r.center().y() : point.x() < r.center().x();
    return firstHalf ? tab : tab + 1;
}

void TDocBar::DropTab(int from, const QPoint& point)
{
    TDocDispatcher* dispatcher = GetDocDispatcher();
    TCommandManager* commands = GetCommandManager();
    if (!dispatcher || from < 0 || from >= int(docs_.size()))
        return;
    // Tested before the sorting option, so a sorted bar also lets a tab be dragged off. The close
    // command works on the active document, which is why this one is activated first.
    if (FarOff(point)) {
        // Dragged far off the bar: that document closes, asking about its changes as Close does.
        dispatcher->ActivateDoc(*docs_[size_t(from)]);
        if (commands)
            commands->Execute(cmCloseActiveDocument);
    } else {
        const bool sorted = (GetConfigMan().View().flags & kViewDocBarSorted) != 0;
        const int slot = SlotAt(point);
        // Sorted tabs don't follow the dispatcher's order, so their indexes can't be used for a
        // move. The slots on either side of the tab itself would leave it in place.
        if (sorted || slot < 0 || slot == from || slot == from + 1)
            return;
        // The slot was counted with the tab still in its old place. Moving tab 1 to slot 3 gives
        // index 2, while moving tab 3 to slot 1 needs no correction.
        dispatcher->MoveDoc(from, slot > from ? slot - 1 : slot);
    }
    if (TMainForm2* form = GetMainForm())
        form->UpdateBarsNow();
}

void TDocBar::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    // The press is copied and cleared first, so that every way out below leaves no drag or cursor
    // behind.
    const int tab = pressed_;
    const bool dragged = dragging_;
    pressed_ = -1;
    dragging_ = false;
    unsetCursor();
    if (tab < 0 || event->button() != Qt::LeftButton)
        return;
    if (dragged)
        return DropTab(tab, point);
    TDocDispatcher* dispatcher = GetDocDispatcher();
    if (!dispatcher)
        return;
    TDoc* doc = docs_[size_t(tab)];
    if (CloseBoxRect(tab).contains(point) && tab == hovered_) {
        dispatcher->ActivateDoc(*doc);
        if (TCommandManager* commands = GetCommandManager())
            commands->Execute(cmCloseActiveDocument);
        if (TMainForm2* form = GetMainForm())
            form->UpdateBarsNow();
        return;
    }
    // A reference: the changes below go straight into the dispatcher's own selection.
    std::vector<TDoc*>& selected = dispatcher->SelectedDocs();
    if (event->modifiers() & Qt::ShiftModifier) {
        // Without an active tab the range starts at the first. With tab 1 active, a click on tab 4
        // adds 1 to 4; documents selected earlier stay selected, and none is added twice.
        const int from = std::max(0, active_);
        for (int i = std::min(from, tab); i <= std::max(from, tab); ++i)
            if (std::find(selected.begin(), selected.end(), docs_[size_t(i)]) == selected.end())
                selected.push_back(docs_[size_t(i)]);
    } else if (event->modifiers() & Qt::ControlModifier) {
        // The first Ctrl click also takes in the active document: with A active, clicking C
        // selects A and C. Clicking C again leaves only A, and the check at the end then clears
        // the selection.
        if (selected.empty() && active_ >= 0)
            selected.push_back(docs_[size_t(active_)]);
        const auto found = std::find(selected.begin(), selected.end(), doc);
        if (found == selected.end())
            selected.push_back(doc);
        else
            selected.erase(found);
    } else {
        selected.clear();
        dispatcher->ActivateDoc(*doc);
        if (TMainForm2* form = GetMainForm())
            form->UpdateBarsNow();
        return;
    }
    // One document alone does not count as a multi-selection.
    if (selected.size() == 1)
        selected.clear();
    update();
}

void TDocBar::leaveEvent(QEvent*)
{
    hovered_ = -1;
    update();
}

void TDocBar::dragEnterEvent(QDragEnterEvent* event)
{
    // Taken so that the moves come; the bar itself accepts no drop.
    event->accept();
    dropHover_ = -1;
}

void TDocBar::dragMoveEvent(QDragMoveEvent* event)
{
    // Refuses the drop at this point, while further moves still arrive.
    event->ignore();
    const int tab = TabAt(event->position().toPoint());
    // Moving within one tab leaves the timer running; restarting it each time would demand a still
    // pointer.
    if (tab == dropHover_)
        return;
    dropHover_ = tab;
    if (!dropHoverTimer_) {
        dropHoverTimer_ = new QTimer(this);
        dropHoverTimer_->setSingleShot(true);
        connect(dropHoverTimer_, &QTimer::timeout, this, [this] {
            TDocDispatcher* dispatcher = GetDocDispatcher();
            // Checked again when the time is up, as documents may have closed or been activated
            // meanwhile.
            if (!dispatcher || dropHover_ < 0 || dropHover_ >= int(docs_.size()) || dropHover_ == active_)
                return;
            dispatcher->ActivateDoc(*docs_[size_t(dropHover_)]);
            if (TMainForm2* form = GetMainForm())
                form->UpdateBarsNow();
        });
    }
    if (tab >= 0)
        dropHoverTimer_->start(1000);
    else
        dropHoverTimer_->stop();
}

void TDocBar::dragLeaveEvent(QDragLeaveEvent*)
{
    dropHover_ = -1;
    if (dropHoverTimer_)
        dropHoverTimer_->stop();
}

void TDocBar::dropEvent(QDropEvent* event)
{
    event->ignore();
    // Qt sends no leave event after a drop, so the timer is stopped here. The null argument is
    // fine because the handler doesn't use it.
    dragLeaveEvent(nullptr);
}

} // namespace vel
