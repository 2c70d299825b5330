/*
 * Shows a tree as marked-up rows in an inner hyper box and scrolls it with two bars of its own.
 * Clicks, keys and bar moves change the nodes, the selection, the first row or the horizontal
 * offset, and Rebuild then lays everything out again from that state. The two scroll values live
 * in the owner's variables when those are set, otherwise in the tree's own. The rebuilding_ flag
 * keeps the bar signals and resize events that Rebuild may cause from starting it again.
 */
#include "ui/widgets/TreeView.h"

#include "ui/widgets/ColorModeRepaint.h"
#include "ui/widgets/HyperBox.h"
#include "ui/widgets/ScrollBarEx.h"

#include <QKeyEvent>
#include <QWheelEvent>
#include <limits>

namespace vel {

TTreeView::TTreeView(QWidget* parent)
    : QWidget(parent)
{
    box_ = new THyperBox(this);
    box_->LinkStyling = false;
    box_->Border = false;
    // A click on the rows gives the tree the keyboard focus; the wheel over them scrolls the tree.
    setFocusPolicy(Qt::StrongFocus);
    box_->installEventFilter(this);
    // Return acts on the selected row: the program's hot keys leave it to the tree.
    setProperty("panelKeys", QVariantList { int(Qt::Key_Return), int(Qt::Key_Enter) });
    hbar_ = new TScrollBarEx(Qt::Horizontal, this);
    vbar_ = new TScrollBarEx(Qt::Vertical, this);
    hbar_->hide();
    vbar_->hide();
    connect(box_, &THyperBox::LinkClicked, this,
        [this](const THyperBoxHLink& link, QPoint point, int doubleClick) {
            OnLinkClick(link.id, point, doubleClick);
        });
    // The box takes its offset as zero or less, so the bar position is stored negated: position 30
    // becomes offset -30.
    connect(hbar_, &TScrollBarEx::Changed, this, [this](int position) {
        if (rebuilding_)
            return;
        *(HorizontalOffsetVar ? HorizontalOffsetVar : &ownOffset_) = -position;
        Rebuild();
    });
    connect(vbar_, &TScrollBarEx::Changed, this, [this](int position) {
        if (rebuilding_)
            return;
        *(FirstRowVar ? FirstRowVar : &ownFirstRow_) = position;
        Rebuild();
    });
}

// Emits no Changed signal; that is kept for clicks and keys.
void TTreeView::SetSelectedData(int32_t data)
{
    selected_ = data;
    Rebuild();
}

bool TTreeView::event(QEvent* event)
{
    // The rows' markup carries the colours: a new colour mode builds them again.
    if (event->type() == ColorModeChangeEventType()) {
        Rebuild();
        return true;
    }
    return QWidget::event(event);
}

// Lays the text out twice: once without limits to measure the rows, then for the box size that
// results. Whether one bar is needed depends on the room the other takes, so the vertical bar is
// first estimated and settled only once the horizontal one is decided.
void TTreeView::Rebuild()
{
    rebuilding_ = true;
    const TControlColors colors = CurrentControlColors();
    box_->ApplyColors(colors);
    TTreeColors treeColors { colors.text, colors.background, colors.highlightText, colors.highlight };
    box_->Text = TreeMarkup(root_, selected_, treeColors);
    // First laid out without a width limit, to learn the widest row.
    box_->VisibleLines = std::numeric_limits<int>::max();
    box_->resize(std::max(1, width() - 2), std::max(1, box_->height()));
    // A width of 1048576 pixels keeps long rows from wrapping, so that WidestLine gives their full
    // width.
    box_->FormatText(1 << 20);
    const THyperMetrics& m = box_->Metrics();
    const int lines = int(box_->Lines().size());
    const int lh = std::max(1, box_->LineHeight());
    const int vbarWidth = vbar_->sizeHint().width();
    const int hbarHeight = hbar_->sizeHint().height();
    const int content = 2 * m.textMargin + box_->WidestLine();
    const int inner = MaxHeight - 2 * m.topMargin - 2;
    const bool vbarLikely = inner / lh < lines;
    const bool needH = width() - 2 - (vbarLikely ? vbarWidth : 0) < content;
    // Counts the whole rows that fit, not those that exist. With MaxHeight 300, a top margin of 2
    // and rows of 16, inner is 294 and 18 rows fit; a horizontal bar 17 high leaves 277, so 17.
    visibleRows_ = std::max(0, (inner - (needH ? hbarHeight : 0)) / lh);
    int& first = *(FirstRowVar ? FirstRowVar : &ownFirstRow_);
    // Collapsing nodes can leave the stored row past the end. With 40 lines and 18 visible, the
    // last allowed first row is 22. Through the reference the corrected value also reaches the
    // owner's variable.
    first = std::clamp(first, 0, std::max(0, lines - visibleRows_));
    const bool needV = visibleRows_ < lines;
    const int boxWidth = std::max(1, width() - 2 - (needV ? vbarWidth : 0));
    const int boxHeight = visibleRows_ * lh + m.topMargin;
    int& offset = *(HorizontalOffsetVar ? HorizontalOffsetVar : &ownOffset_);
    // Content of 500 in a box of 300 allows offsets from -200 to 0; content that fits forces 0.
    offset = std::clamp(offset, -std::max(0, content - boxWidth), 0);
    box_->setGeometry(1, 1, boxWidth, boxHeight);
    box_->HorizontalOffset = offset;
    box_->VisibleLines = std::max(1, visibleRows_);
    box_->FormatText(1 << 20, &first);
    const int height = boxHeight + m.topMargin + 2 + (needH ? hbarHeight : 0);
    // Sends a resize event when the height changes, which resizeEvent ignores while rebuilding_ is
    // set.
    setFixedHeight(height);
    if (needH) {
        hbar_->setGeometry(1, height - hbarHeight - 1, boxWidth, hbarHeight);
        hbar_->SetRange(0, content);
        hbar_->SetPage(boxWidth);
        hbar_->SetSteps(lh, std::max(1, boxWidth * 9 / 10));
        hbar_->SetPositionQuiet(-offset);
        hbar_->show();
    } else {
        hbar_->hide();
    }
    if (needV) {
        vbar_->setGeometry(width() - vbarWidth - 1, 1, vbarWidth, height - 2 - (needH ? hbarHeight : 0));
        vbar_->SetRange(0, lines - 1);
        vbar_->SetPage(visibleRows_);
        // The larger step is one row short of a page, so a row of the old page stays in view.
        vbar_->SetSteps(1, std::max(1, visibleRows_ - 1));
        vbar_->SetPositionQuiet(first);
        vbar_->show();
    } else {
        vbar_->hide();
    }
    rebuilding_ = false;
    update();
}

bool TTreeView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == box_ && event->type() == QEvent::Wheel) {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        // A usual wheel notch is 120, which makes 3 rows; turning the wheel up gives a positive
        // delta and so lowers the position.
        if (vbar_->isVisible() && wheel->angleDelta().y() != 0)
            vbar_->SetPosition(vbar_->Position() - wheel->angleDelta().y() / 40);
        // Taken even when nothing can scroll, so that neither the box nor a scrolling parent acts
        // on the wheel.
        event->accept();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TTreeView::keyPressEvent(QKeyEvent* event)
{
    // Combinations with Ctrl, Alt or Meta are passed on to the base class; Shift is not tested, so
    // Shift+Down acts like Down.
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
        QWidget::keyPressEvent(event);
        return;
    }
    TTreeKey key;
    switch (event->key()) {
    case Qt::Key_Up:
        key = tkUp;
        break;
    case Qt::Key_Down:
        key = tkDown;
        break;
    case Qt::Key_PageUp:
        key = tkPageUp;
        break;
    case Qt::Key_PageDown:
        key = tkPageDown;
        break;
    case Qt::Key_Home:
        key = tkHome;
        break;
    case Qt::Key_End:
        key = tkEnd;
        break;
    case Qt::Key_Left:
        key = tkLeft;
        break;
    case Qt::Key_Right:
        key = tkRight;
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (selected_ >= 0)
            Q_EMIT DblClicked();
        event->accept();
        return;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    const TTreeClickResult result = ApplyTreeKey(root_, selected_, key, std::max(1, visibleRows_));
    if (!result.toggled && !result.selectionChanged)
        return;
    // Rebuild comes first because KeepShown needs the current number of visible rows. The signals
    // come last, so that their receivers find the view up to date.
    Rebuild();
    KeepShown(selected_);
    if (result.toggled)
        Q_EMIT Toggled();
    if (result.selectionChanged)
        Q_EMIT Changed(QPoint());
}

void TTreeView::KeepShown(int32_t data)
{
    int& first = *(FirstRowVar ? FirstRowVar : &ownFirstRow_);
    const int32_t row = RowOf(data);
    if (row < 0 || visibleRows_ <= 0)
        return;
    // Scrolls by the least amount: with first 0 and 18 visible rows, row 20 makes first 3, which
    // shows rows 3 to 20. A row already in view needs no second Rebuild.
    if (row < first)
        first = row;
    else if (row >= first + visibleRows_)
        first = row - visibleRows_ + 1;
    else
        return;
    Rebuild();
}

// Works only with an owner's FirstRowVar. Unlike KeepShown, it rebuilds even when the row is
// already in view.
void TTreeView::ScrollIntoView(int32_t data)
{
    if (!FirstRowVar || visibleRows_ <= 0)
        return;
    const int32_t row = RowOf(data);
    if (row < 0)
        return;
    if (row < *FirstRowVar)
        *FirstRowVar = row;
    else if (row >= *FirstRowVar + visibleRows_)
        *FirstRowVar = row - visibleRows_ + 1;
    Rebuild();
}

// One click reports either Toggled or Changed, with Toggled first in line. The signals go out
// before Rebuild, so changes their receivers make to the nodes show at once, but a receiver must
// not delete the tree directly.
void TTreeView::OnLinkClick(int32_t id, QPoint point, int doubleClick)
{
    const TTreeClickResult result = ApplyTreeClick(root_, selected_, id);
    if (result.toggled)
        Q_EMIT Toggled();
    else if (result.selectionChanged)
        Q_EMIT Changed(point);
    if (id >= 0 && doubleClick)
        Q_EMIT DblClicked();
    Rebuild();
}

void TTreeView::resizeEvent(QResizeEvent*)
{
    if (!rebuilding_)
        Rebuild();
}

} // namespace vel
