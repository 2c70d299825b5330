/*
 * Shows a pop-up list that reports one picked entry and then deletes itself. ShowAt sizes the
 * window, decides on paged mode and gives the list the focus; from then on eventFilter steers keys
 * and wheel to TypeChar, Choose and Navigate. The destructor saves the place in a static record
 * that the next constructor reads.
 */
#include "ui/widgets/BrowseStrListForm.h"

#include <QApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <climits>
#include <cstdlib>

namespace vel {

namespace {

// Where the last pop-up was left: its entries, top row and current entry.
struct TLastPlace {
    QStringList entries;
    int top = 0;
    int current = 0;
};
// One record serves the whole program, so each pop-up destroyed overwrites the place of the one
// before.
TLastPlace& LastPlace()
{
    static TLastPlace place;
    return place;
}

} // namespace

TBrowseStrListForm::TBrowseStrListForm(
    const QStringList& entries, std::function<void(int)> choose, QWidget* parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint)
    , entries_(entries)
    , choose_(std::move(choose))
{
    setObjectName(QStringLiteral("BrowseStrListForm"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    list_ = new QListWidget(this);
    list_->addItems(entries_);
    // Both need the filter: key presses arrive at the list, wheel events at its viewport.
    list_->installEventFilter(this);
    list_->viewport()->installEventFilter(this);
    // Makes the scroll bar count rows instead of pixels; TopRow and Navigate rely on it.
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    // The paged mode's buttons: three above the list, three below; hidden until needed.
    const char* glyphs[nbCount] = { "\u2912", "\u21DE", "\u25B2", "\u25BC", "\u21DF", "\u2913" };
    auto* top = new QHBoxLayout;
    auto* bottom = new QHBoxLayout;
    for (int i = 0; i < nbCount; ++i) {
        auto* button = new QToolButton(this);
        button->setText(QString::fromUtf8(glyphs[i]));
        button->setAutoRepeat(true);
        // Clicking a button must leave the focus on the list, or typing and Escape would no longer
        // reach the filter.
        button->setFocusPolicy(Qt::NoFocus);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        button->hide();
        connect(button, &QToolButton::clicked, this, [this, i] { Navigate(i); });
        (i < nbLineDown ? top : bottom)->addWidget(button);
        nav_[size_t(i)] = button;
    }
    layout->addLayout(top);
    layout->addWidget(list_);
    layout->addLayout(bottom);
    connect(list_, &QListWidget::itemClicked, this, [this] { Choose(); });
    const TLastPlace& last = LastPlace();
    // The old place counts only for identical entries in the same order; the test on the row also
    // keeps an empty list out.
    if (last.entries == entries_ && last.current < list_->count()) {
        list_->setCurrentRow(last.current);
        list_->scrollToItem(list_->item(last.top), QAbstractItemView::PositionAtTop);
    } else if (list_->count() > 0) {
        list_->setCurrentRow(0);
    }
}

TBrowseStrListForm::~TBrowseStrListForm()
{
    TLastPlace& last = LastPlace();
    last.entries = entries_;
    // The list is a child widget, deleted only later by the base class, so it can still be read
    // here. No current row (-1) is kept as 0.
    last.current = std::max(0, list_->currentRow());
    const QModelIndex top = list_->indexAt(QPoint(2, 2));
    last.top = top.isValid() ? top.row() : 0;
}

void TBrowseStrListForm::ShowAt(QPoint point)
{
    const QScreen* screen = QApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 1024);
    int widest = 0;
    for (const QString& entry : entries_)
        widest = std::max(widest, list_->fontMetrics().horizontalAdvance(entry));
    const int rowHeight = list_->fontMetrics().height() + 6;
    // Every row as tall as counted, so the rows shown are the rows paged.
    for (int i = 0; i < list_->count(); ++i)
        list_->item(i)->setSizeHint(QSize(0, rowHeight));
    const int width = std::min(widest, area.width() * 2 / 3) + 40;
    int height = int(entries_.size()) * rowHeight + 6;
    // With 1040 pixels of height the limit is 780: at 20 a row, 38 entries need 766 and fit, while
    // 40 need 806 and are paged. With buttons 24 high, rows_ is then (780 - 48 - 6) / 20 = 36.
    paged_ = height > area.height() * 3 / 4;
    rows_ = int(entries_.size());
    if (paged_) {
        const int buttonHeight = nav_[0]->sizeHint().height();
        rows_ = std::max(1, (area.height() * 3 / 4 - 2 * buttonHeight - 6) / rowHeight);
        list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        const int listHeight = rows_ * rowHeight + 2 * list_->frameWidth();
        list_->setFixedHeight(listHeight);
        height = listHeight + 2 * buttonHeight + 2 * layout()->spacing() + 2;
    }
    for (QToolButton* button : nav_)
        button->setVisible(paged_);
    resize(width, height);
    if (point.x() == INT_MIN) {
        const QWidget* window = parentWidget() ? parentWidget()->window() : nullptr;
        point = window ? window->geometry().center() - QPoint(width / 2, height / 2) : area.center();
    }
    // The inner max keeps the upper bound from dropping below the lower, which std::clamp
    // requires; a pop-up wider than the screen area starts at its left edge.
    point.setX(std::clamp(point.x(), area.left(), std::max(area.left(), area.right() - width)));
    point.setY(std::clamp(point.y(), area.top(), std::max(area.top(), area.bottom() - height)));
    move(point);
    show();
    list_->setFocus();
}

int TBrowseStrListForm::TopRow() const
{
    return list_->verticalScrollBar()->value();
}

void TBrowseStrListForm::Navigate(int which)
{
    QScrollBar& bar = *list_->verticalScrollBar();
    // One row less than is shown, so that a row of the old page stays in view.
    const int page = std::max(1, rows_ - 1);
    // The first and last steps overshoot from any position and the clamp stops them at the ends.
    // With a maximum of 64, page 35 and top row 10, page down goes to 45, then to 64 rather than
    // 80.
    const int steps[nbCount] = { -bar.maximum() - 1, -page, -1, 1, page, bar.maximum() + 1 };
    bar.setValue(std::clamp(bar.value() + steps[which], 0, bar.maximum()));
}

// Extends the typed prefix and keeps the current entry while it still matches, otherwise takes the
// first match from the top. With Arial, Bodoni and Book, "b" goes to Bodoni, "bo" stays there and
// "boo" moves to Book. A character that matches nothing is dropped with the whole prefix, and the
// selection stays.
void TBrowseStrListForm::TypeChar(QChar c)
{
    const QString typed = typed_ + c;
    const int current = list_->currentRow();
    if (current >= 0 && entries_[current].startsWith(typed, Qt::CaseInsensitive)) {
        typed_ = typed;
        return;
    }
    for (int i = 0; i < entries_.size(); ++i)
        if (entries_[i].startsWith(typed, Qt::CaseInsensitive)) {
            typed_ = typed;
            list_->setCurrentRow(i);
            return;
        }
    typed_.clear();
    QApplication::beep();
}

void TBrowseStrListForm::Choose()
{
    const int row = list_->currentRow();
    // A second click or Enter must not report the choice twice.
    if (chosen_ || row < 0)
        return;
    chosen_ = true;
    // Closes first, so the pop-up is off the screen when the callback runs. Delete-on-close only
    // schedules the deletion, so choose_ can still be called afterwards.
    close();
    if (choose_)
        choose_(row);
}

bool TBrowseStrListForm::eventFilter(QObject* watched, QEvent* event)
{
    // In paged mode the wheel turns pages: one page for each notch.
    if (paged_ && watched == list_->viewport() && event->type() == QEvent::Wheel) {
        // Qt reports 120 for a notch, positive away from the user: -240 turns two pages down.
        const int notches = static_cast<QWheelEvent*>(event)->angleDelta().y() / 120;
        for (int i = 0; i < std::abs(notches); ++i)
            Navigate(notches > 0 ? nbPageUp : nbPageDown);
        return true;
    }
    if (watched == list_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            Choose();
            return true;
        case Qt::Key_Escape:
            close();
            return true;
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Home:
        case Qt::Key_End:
            // Moving by key starts a new prefix; returning false lets the list make the move
            // itself.
            typed_.clear();
            return false;
        default:
            // Swallowed after TypeChar, or the list's own keyboard search would act on the same
            // character.
            if (!key->text().isEmpty() && key->text()[0].isPrint()) {
                TypeChar(key->text()[0]);
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

// The pointer is null for an empty list, and otherwise must not be used once the pop-up has closed
// and deleted itself.
TBrowseStrListForm* ShowBrowseStrListPopup(
    const QStringList& entries, QPoint point, std::function<void(int)> choose, QWidget* parent)
{
    if (entries.isEmpty())
        return nullptr;
    auto* popup = new TBrowseStrListForm(entries, std::move(choose), parent);
    popup->ShowAt(point);
    return popup;
}

} // namespace vel
