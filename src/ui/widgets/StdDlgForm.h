// The dialog with the standard row of OK, Apply and Cancel buttons at its bottom right.
//
// A click runs in this order: the button sets the dialog's modal result (OK and Apply give OK,
// Cancel gives Cancel), the row records the button's kind as the last clicked, then the dialog's
// DlgButtonClick runs; an override that wants the dialog to stay open sets the modal result back to
// none. The row is laid out from the dialog's bottom right corner and follows the dialog's size.
#pragma once

#include "ui/widgets/FormEx.h"

#include <QPushButton>
#include <array>
#include <functional>

namespace vel {

enum TDlgButtonKind : uint8_t { dbkOK = 0, dbkApply = 1, dbkCancel = 2 };
inline constexpr uint8_t kNoDlgButtonClicked = 255;

class TDlgButton final : public QPushButton {
    Q_OBJECT
public:
    TDlgButton(uint8_t kind, QWidget* parent);
    uint8_t Kind() const { return kind_; }
    int ModalResult() const { return kind_ == dbkCancel ? 2 : 1; }

private:
    uint8_t kind_;
};

class TDlgButtons final : public QObject {
    Q_OBJECT
public:
    explicit TDlgButtons(TFormEx& dialog);

    // Unscaled measures (pixels at the 13-pixel interface font); ScaleMetrics scales them.
    int buttonWidth = 74;
    int buttonHeight = 22;
    int rightMargin = 8;
    int bottomMargin = 8;
    int gap = 6;
    // Which buttons exist: bit k for kind k.
    uint8_t buttonSet = (1u << dbkOK) | (1u << dbkCancel);
    // Called after every click with the button and its kind.
    std::function<void(QObject* sender, uint8_t kind)> onClick;

    // Scales the measures by the interface font, then creates the buttons.
    void ScaleMetrics();
    // (Re)creates and places the buttons of the set; the previous ones are freed.
    void CreateButtons();
    // Places the existing buttons for the dialog's current size.
    void PlaceButtons();
    // Puts the buttons after the dialog's own controls in the Tab order (they are made first).
    void TabAfterControls();
    void ButtonClick(TDlgButton* button);
    // Clicks Cancel in code, as the close check does (no closing of its own).
    void ClickCancel();

    TDlgButton* Button(uint8_t kind) const { return kind < 3 ? buttons_[kind] : nullptr; }
    bool HasCancel() const { return buttons_[dbkCancel] != nullptr; }
    uint8_t LastClicked() const { return lastClicked_; }
    // The height the row takes at the bottom of the dialog (margins included).
    int ReservedHeight() const { return buttonHeight + bottomMargin + gap; }

private:
    TFormEx& dialog_;
    std::array<TDlgButton*, 3> buttons_ {};
    uint8_t lastClicked_ = kNoDlgButtonClicked;
    bool inClose_ = false;
};

class TStdDlgForm : public TFormEx {
    Q_OBJECT
public:
    explicit TStdDlgForm(QWidget* parent = nullptr);
    TDlgButtons& DlgButtons() { return *buttons_; }
    // The base keeps the dialog open when OK or Apply meets a field that refuses its value, and
    // closes with OK on a click from anything but a dialog button (a double click of a list routed
    // here). Dialogs override it for their OK and Apply handling and call the base first.
    virtual void DlgButtonClick(QObject* sender);

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool CloseQuery() override;

private:
    TDlgButtons* buttons_;
};

} // namespace vel
