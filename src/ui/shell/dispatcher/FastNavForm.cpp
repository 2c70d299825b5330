/*
 * Shows ten digit buttons for the dispatcher's navigation slots and lets a click or a digit key
 * mark or free one. Both inputs end in PickSlot, which frees a used slot and refreshes the window,
 * or stores the document in a free slot and closes it. The slots live in the dispatcher, so
 * UpdateHints reads them afresh for colours and hints.
 */
#include "ui/shell/dispatcher/FastNavForm.h"

#include "document/doc/Doc.h"
#include "document/paint/caret/Caret.h"
#include "services/settings/ConfigMan.h"
#include "services/units/ScreenUnits.h"
#include "shell/dispatcher/DocDispatcher.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace vel {

namespace {

constexpr uint32_t kHelpTopic = 37800;
constexpr int kButtonSize = 40;
constexpr int kSpacing = 8;
// General Flags bit 27: window captions show full paths.
constexpr int32_t kFullPathsFlag = 1 << 27;
constexpr const char* kCaption = "Fast Navigation";
constexpr const char* kExplanation
    = "Press a digit key or click a button below to mark the current document location as a destination "
      "for fast navigation. You could then navigate to that location by pressing Ctrl and the associated "
      "digit key (Ctrl+1, Ctrl+2, and so on).\n\nTo exclude a previously marked location from fast "
      "navigation, press the corresponding digit key or click a blue-colored button below.";
constexpr const char* kRemoveHint = "\n\nClick to remove this location from fast navigation.";

// Indexes 0 to 8 give the digits 1 to 9, and index 9 gives 0, as on a keyboard row.
int SlotOfButton(int index)
{
    return index == 9 ? 0 : index + 1;
}

} // namespace

TFastNavForm::TFastNavForm(TDoc& doc, QWidget* parent)
    : TFormEx(parent)
    , doc_(doc)
{
    setWindowTitle(kCaption);
    SetHelpTopic(kHelpTopic);
    const int c = ScaleByUiFont(kButtonSize), m = kSpacing;
    // The width is ten buttons, nine gaps and a margin of two spacings on either side, thirteen
    // spacings in all. With c at 40 the window is 504 by 200; the label spans 16 to 112 and the
    // buttons start at 128.
    const int width = 13 * m + 10 * c, height = 5 * c;
    setFixedSize(width, height);
    auto* label = new QLabel(kExplanation, this);
    label->setWordWrap(true);
    label->setGeometry(2 * m, 2 * m, width - 4 * m, 24 * c / 10);
    QFont digitFont = font();
    digitFont.setBold(true);
    digitFont.setPointSize(16);
    for (int i = 0; i < 10; ++i) {
        auto* button = new QPushButton(QString::number(SlotOfButton(i)), this);
        button->setFont(digitFont);
        button->setGeometry(2 * m + i * (m + c), height - 18 * c / 10, c, c);
        // Keeps the keyboard focus off the buttons, so key presses go to the form.
        button->setFocusPolicy(Qt::NoFocus);
        connect(button, &QPushButton::clicked, this, [this, i] { PickSlot(SlotOfButton(i)); });
        buttons_[size_t(i)] = button;
    }
    UpdateHints();
}

void TFastNavForm::UpdateHints()
{
    TDocDispatcher* dispatcher = GetDocDispatcher();
    if (!dispatcher)
        return;
    dispatcher->ValidateSlots();
    const bool fullPaths = (GetConfigMan().General().flags & kFullPathsFlag) != 0;
    for (int i = 0; i < 10; ++i) {
        const int slot = SlotOfButton(i);
        QPushButton* button = buttons_[size_t(i)];
        TDoc* doc = dispatcher->SlotDoc(slot);
        TTextPos caret;
        // A slot counts as used only with both a document and a caret; SlotCaret fills the
        // position read below.
        const bool used = doc && dispatcher->SlotCaret(slot, caret);
        // Light blue for a used slot, light yellow for a free one; the digit in black.
        button->setStyleSheet(used ? "background-color: rgb(176, 196, 222); color: black;"
                                   : "background-color: rgb(255, 250, 205); color: black;");
        if (!used) {
            button->setToolTip({});
            continue;
        }
        const std::string name = fullPaths ? doc->FileName.string() : doc->FileName.filename().string();
        std::string hint;
        if (doc->ViewMode == TViewMode::PrintLayout) {
            // Brings the position's page up to date before it is read. Page and paragraph count
            // from 0, so page 0 is shown as "page 1".
            LocatePos(*doc, caret);
            hint = name + " (page " + std::to_string(caret.Page + 1) + ")";
        } else
            hint = name + " (paragraph " + std::to_string(caret.Par + 1) + ")";
        button->setToolTip(QString::fromStdString(hint + kRemoveHint));
    }
}

void TFastNavForm::PickSlot(int slot)
{
    TDocDispatcher* dispatcher = GetDocDispatcher();
    if (!dispatcher || slot < 0 || slot > 9)
        return;
    dispatcher->ValidateSlots();
    // Freeing a slot returns here, so marking it anew takes a second press.
    if (dispatcher->SlotDoc(slot)) {
        dispatcher->ClearSlot(slot);
        UpdateHints();
        update();
        return;
    }
    dispatcher->SetSlot(slot, doc_);
    accept();
}

void TFastNavForm::keyPressEvent(QKeyEvent* event)
{
    // Qt's digit key codes are consecutive, so Key_7 minus Key_0 is slot 7. Other keys, such as
    // Escape, go to the base form.
    if (event->key() >= Qt::Key_0 && event->key() <= Qt::Key_9) {
        PickSlot(event->key() - Qt::Key_0);
        return;
    }
    TFormEx::keyPressEvent(event);
}

void ShowFastNavigation(TDoc& doc, QWidget* parent)
{
    // The form keeps a reference to the document, which must stay alive until exec returns.
    TFastNavForm form(doc, parent);
    form.exec();
}

} // namespace vel
