#include "ui/widgets/ListBoxEx.h"

#include "ui/widgets/ScrollBarEx.h"

#include <QApplication>
#include <QScrollBar>
#include <QTimer>

namespace vel {

TListBoxEx::TListBoxEx(QWidget* parent)
    : QListWidget(parent)
{
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The list scrolls by whole items: its own (hidden) bar's value is the top item.
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    bar_ = new TScrollBarEx(Qt::Vertical, this);
    bar_->hide();
    connect(bar_, &TScrollBarEx::Changed, this,
        [this](int position) { verticalScrollBar()->setValue(position); });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this,
        [this](int top) { bar_->SetPositionQuiet(top); });
}

int TListBoxEx::VisibleRows() const
{
    const int itemHeight = count() > 0 ? std::max(1, sizeHintForRow(0)) : std::max(1, fontMetrics().height());
    return viewport()->height() / itemHeight;
}

bool TListBoxEx::NeedsScrolling() const
{
    return count() > VisibleRows();
}

void TListBoxEx::UpdateScrollBar()
{
    pending_ = false;
    // The list lays its items out lazily; the bar needs their heights and the list's own range now.
    executeDelayedItemsLayout();
    const int rows = VisibleRows();
    if (flow() != QListView::TopToBottom || isWrapping() || count() <= rows) {
        bar_->hide();
        return;
    }
    // The last position puts the last item at the bottom row.
    bar_->SetRange(0, count() - 1);
    bar_->SetPage(rows);
    bar_->SetSteps(1, std::max(1, rows - 1));
    bar_->SetPositionQuiet(verticalScrollBar()->value());
    const int frame = frameWidth();
    const int thickness = bar_->sizeHint().width();
    bar_->setGeometry(width() - frame - thickness, frame, thickness, viewport()->height());
    bar_->show();
    bar_->raise();
}

void TListBoxEx::ScheduleUpdate()
{
    if (pending_)
        return;
    pending_ = true;
    QTimer::singleShot(0, this, [this] { UpdateScrollBar(); });
}

void TListBoxEx::resizeEvent(QResizeEvent* event)
{
    QListWidget::resizeEvent(event);
    UpdateScrollBar();
}

void TListBoxEx::rowsInserted(const QModelIndex& parent, int start, int end)
{
    QListWidget::rowsInserted(parent, start, end);
    ScheduleUpdate();
}

void TListBoxEx::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end)
{
    QListWidget::rowsAboutToBeRemoved(parent, start, end);
    ScheduleUpdate();
}

void TListBoxEx::showEvent(QShowEvent* event)
{
    QListWidget::showEvent(event);
    UpdateScrollBar();
}

TNonFlickListBox::TNonFlickListBox(QWidget* parent)
    : TListBoxEx(parent)
{
}

void TNonFlickListBox::SetBackgroundColor(uint32_t color)
{
    background_ = color;
    QPalette palette = this->palette();
    if (color == kSystemWindowColor) {
        palette.setColor(QPalette::Base, QApplication::palette().color(QPalette::Base));
    } else {
        const TColor c = color == kAutomaticColor ? CurrentControlColors().background : TColor(color);
        palette.setColor(QPalette::Base, QColor(ColorRed(c), ColorGreen(c), ColorBlue(c)));
    }
    // Only the part below the last item shows the background: the viewport is double-buffered.
    setPalette(palette);
}

} // namespace vel
