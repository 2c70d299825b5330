/*
 * Builds the button row of a dialog and ties its clicks to the dialog's modal result. The form's
 * constructor sets onClick, then has the row scaled and created; a click then runs through
 * ButtonClick to the virtual DlgButtonClick, which may put the result back to 0 before the row
 * asks the dialog to close. CloseQuery works the other way round: it plays a Cancel click from
 * inside a close, and inClose_ holds back the closing request meanwhile.
 */
#include "ui/widgets/StdDlgForm.h"

#include "services/units/ScreenUnits.h"

#include <QKeyEvent>
#include <QResizeEvent>

namespace vel {

namespace {

constexpr const char* kCaptions[3] = { "OK", "Apply", "Cancel" };

} // namespace

TDlgButton::TDlgButton(uint8_t kind, QWidget* parent)
    : QPushButton(QString::fromUtf8(kCaptions[kind]), parent)
    , kind_(kind)
{
}

TDlgButtons::TDlgButtons(TFormEx& dialog)
    : QObject(&dialog)
    , dialog_(dialog)
{
}

void TDlgButtons::ScaleMetrics()
{
    // The measures are overwritten in place, so a second call would scale them twice; after a
    // change of buttonSet, CreateButtons alone is enough.
    for (int* measure : { &buttonWidth, &buttonHeight, &rightMargin, &bottomMargin, &gap })
        *measure = ScaleByUiFont(*measure);
    CreateButtons();
}

void TDlgButtons::CreateButtons()
{
    for (TDlgButton*& button : buttons_) {
        delete button;
        button = nullptr;
    }
    for (uint8_t kind = dbkOK; kind <= dbkCancel; ++kind) {
        if (!(buttonSet & (1u << kind)))
            continue;
        auto* button = new TDlgButton(kind, &dialog_);
        if (kind == dbkOK) {
            button->setDefault(true);
            button->setAutoDefault(true);
        }
        connect(button, &QPushButton::clicked, this, [this, button] { ButtonClick(button); });
        buttons_[kind] = button;
        button->show();
    }
    PlaceButtons();
}

void TDlgButtons::PlaceButtons()
{
    int shown = 0;
    for (TDlgButton* button : buttons_)
        shown += button ? 1 : 0;
    int position = 0;
    const QSize client = dialog_.size();
    for (TDlgButton* button : buttons_) {
        if (!button)
            continue;
        ++position;
        const int after = shown - position;
        // Counts back from the right edge, so a missing kind leaves no hole. With a client width
        // of 360, the unscaled measures and two buttons, OK lands at 360 - 148 - 6 - 8 = 198 and
        // Cancel at 360 - 74 - 0 - 8 = 278.
        const int left = client.width() - (after + 1) * buttonWidth - after * gap - rightMargin;
        const int top = client.height() - bottomMargin - buttonHeight;
        button->setGeometry(left, top, buttonWidth, buttonHeight);
    }
}

void TDlgButtons::TabAfterControls()
{
    QWidget* last = nullptr;
    // One round of the focus chain finds the last focusable widget that is not a button of the
    // row. This waits for the Show event because derived constructors add their controls after the
    // row exists.
    for (QWidget* w = dialog_.nextInFocusChain(); w && w != &dialog_; w = w->nextInFocusChain())
        if (w->focusPolicy() != Qt::NoFocus && !dynamic_cast<TDlgButton*>(w))
            last = w;
    if (!last)
        return;
    for (TDlgButton* button : buttons_)
        if (button) {
            QWidget::setTabOrder(last, button);
            last = button;
        }
}

void TDlgButtons::ButtonClick(TDlgButton* button)
{
    // The result is set before onClick so that the handler can still override it.
    dialog_.SetModalResult(button->ModalResult());
    lastClicked_ = button->Kind();
    if (onClick)
        onClick(button, button->Kind());
    if (!inClose_)
        dialog_.CloseIfResultSet();
}

void TDlgButtons::ClickCancel()
{
    if (!buttons_[dbkCancel])
        return;
    inClose_ = true;
    ButtonClick(buttons_[dbkCancel]);
    inClose_ = false;
}

TStdDlgForm::TStdDlgForm(QWidget* parent)
    : TFormEx(parent)
    , buttons_(new TDlgButtons(*this))
{
    buttons_->onClick = [this](QObject* sender, uint8_t) { DlgButtonClick(sender); };
    buttons_->ScaleMetrics();
}

void TStdDlgForm::DlgButtonClick(QObject* sender)
{
    auto* button = dynamic_cast<TDlgButton*>(sender);
    if (!button) {
        SetModalResult(1);
        return;
    }
    // OK and Apply wait for every validated field to hold an acceptable value.
    if (button->Kind() != dbkCancel && !Validate())
        SetModalResult(0);
}

bool TStdDlgForm::event(QEvent* event)
{
    if (event->type() == QEvent::Show)
        buttons_->TabAfterControls();
    return TFormEx::event(event);
}

void TStdDlgForm::resizeEvent(QResizeEvent* event)
{
    TFormEx::resizeEvent(event);
    buttons_->PlaceButtons();
}

bool TStdDlgForm::CloseQuery()
{
    // A close with Cancel runs the Cancel handling once: unless Cancel was the last button
    // clicked, it is clicked now, and a handling that sets the result back to none keeps the
    // dialog open.
    if (!buttons_->HasCancel() || buttons_->LastClicked() == dbkCancel)
        return true;
    buttons_->ClickCancel();
    return ModalResult() != 0;
}

} // namespace vel
