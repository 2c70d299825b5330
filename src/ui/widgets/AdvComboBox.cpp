/*
 * Emits a change only for a choice the user has made, and drives a tip window beside the open
 * list. showPopup records the index and text, lets Qt open the list, then emits ListOpened;
 * hidePopup lets Qt close it, puts the recorded text back where needed, then emits ListClosed. The
 * tip hangs on those two signals: it places itself on opening, follows the list's current item and
 * hides on closing.
 */
#include "ui/widgets/AdvComboBox.h"

#include "commands/controls/ComboHintPlace.h"
#include "services/events/ProgramEvents.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>
#include <QToolTip>

namespace vel {

TAdvComboBox::TAdvComboBox(QWidget* parent)
    : QComboBox(parent)
{
    // Qt reports a user's choice as activated, after the list has closed; the list's own browsing
    // and the program's setCurrentIndex never do.
    connect(this, qOverload<int>(&QComboBox::activated), this, [this](int index) { Q_EMIT Change(index); });
}

void TAdvComboBox::showPopup()
{
    PlayEventSound(kComboListDropEvent);
    dropped_ = true;
    // Taken before the list opens, since hidePopup compares the later index and text with these
    // two.
    indexAtDrop_ = currentIndex();
    textAtDrop_ = currentText();
    QComboBox::showPopup();
    Q_EMIT ListOpened();
}

void TAdvComboBox::hidePopup()
{
    const bool chosen = currentIndex() != indexAtDrop_;
    QComboBox::hidePopup();
    dropped_ = false;
    // Closed without a choice: what the user had typed stays.
    if (!chosen && isEditable() && currentText() != textAtDrop_)
        setEditText(textAtDrop_);
    // Emitted last, so a listener finds ListDropped() already false and the edit text settled.
    Q_EMIT CloseUp();
    Q_EMIT ListClosed();
}

void TAdvComboBox::keyPressEvent(QKeyEvent* event)
{
    const bool arrow = event->key() == Qt::Key_Up || event->key() == Qt::Key_Down;
    // Alt with an arrow, and arrows while the list is open, go on to Qt's own handling.
    if (arrow && !dropped_ && !(event->modifiers() & Qt::AltModifier)) {
        showPopup();
        event->accept();
        return;
    }
    QComboBox::keyPressEvent(event);
}

// The combo box is also the parent, so it deletes the tip with itself and combo_ stays valid as
// long as the tip lives.
TComboBoxHint::TComboBoxHint(TAdvComboBox& combo, TPaint paint, QSize size)
    : QWidget(&combo, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , combo_(combo)
    , paint_(std::move(paint))
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    resize(size);
    connect(&combo, &TAdvComboBox::ListOpened, this, &TComboBoxHint::Show);
    connect(&combo, &TAdvComboBox::ListClosed, this, &TComboBoxHint::Hide);
}

void TComboBoxHint::Show()
{
    setPalette(QToolTip::palette());
    const QPoint topLeft = combo_.mapToGlobal(QPoint(0, 0));
    QScreen* screen = combo_.screen();
    TComboHintInput in;
    in.comboLeft = topLeft.x();
    in.comboTop = topLeft.y();
    in.comboWidth = combo_.width();
    in.comboHeight = combo_.height();
    in.listWidth = combo_.view() && combo_.view()->window()->isVisible() ? combo_.view()->window()->width()
                                                                         : combo_.width();
    in.hintWidth = width();
    if (screen) {
        in.workLeft = screen->availableGeometry().left();
        // QRect::right() is the last pixel inside, so one is added for an exclusive edge: left 0
        // and width 1920 give right() 1919 and workRight 1920.
        in.workRight = screen->availableGeometry().right() + 1;
        in.monitorWidth = screen->geometry().width();
    }
    const TComboHintPlace place = PlaceComboHint(in);
    move(place.x, place.y);
    // Forgets the item of the last opening, so that FollowSelection takes the current one as new
    // even if it is the same.
    shownIndex_ = -1;
    // The tip follows the list's highlighted item while the list is open.
    if (QAbstractItemView* view = combo_.view(); view && view->selectionModel())
        connect(view->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TComboBoxHint::FollowSelection, Qt::UniqueConnection);
    show();
    raise();
    FollowSelection();
}

void TComboBoxHint::FollowSelection()
{
    const QAbstractItemView* view = combo_.view();
    const int index
        = view && view->currentIndex().isValid() ? view->currentIndex().row() : combo_.currentIndex();
    if (index == shownIndex_)
        return;
    shownIndex_ = index;
    if (index != -1)
        update();
}

void TComboBoxHint::Hide()
{
    hide();
}

void TComboBoxHint::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::ToolTipBase));
    // The callback draws over the filled background and may get -1 when there is no current item;
    // without a callback the item's text is drawn.
    if (paint_) {
        paint_(painter, rect(), shownIndex_);
        return;
    }
    painter.setPen(palette().color(QPalette::ToolTipText));
    painter.drawText(
        rect().adjusted(4, 2, -4, -2), Qt::AlignLeft | Qt::AlignVCenter, combo_.itemText(shownIndex_));
}

} // namespace vel
