// The Zoom dialog: a percentage of 10 to 500 or one of the fitting modes, each choice shown on the
// document at once; Cancel puts back the zoom the document had when the dialog opened. The Zoom
// command with its argument (percentage and mode) is what the dialog, the status bar and the menus
// run to change a document's zoom.
#pragma once

#include "commands/handlers/ViewHandlers.h"
#include "ui/widgets/StdDlgForm.h"

#include <cstdint>
#include <optional>

class QRadioButton;
class QPushButton;

namespace vel {

class TDoc;
class TUpDownEdit;

class TZoomForm final : public TStdDlgForm {
    Q_OBJECT
public:
    TZoomForm(TDoc& doc, const TZoomOpening& opening, QWidget* parent = nullptr);
    void DlgButtonClick(QObject* sender) override;
    // Shows the document's zoom in the controls.
    void ShowState();
    // The default zoom confirmed with "Default..." (nullopt while it was not).
    const std::optional<int32_t>& ChosenDefaultZoom() const { return defaultZoom_; }

    TUpDownEdit* percentEdit = nullptr;
    QRadioButton* zoom200 = nullptr;
    QRadioButton* zoom100 = nullptr;
    QRadioButton* zoom75 = nullptr;
    QRadioButton* pageWidth = nullptr;
    QRadioButton* textWidth = nullptr;
    QRadioButton* wholePages = nullptr;
    QRadioButton* twoPages = nullptr;
    // Opens the Default Zoom dialog on the zoom new documents open at.
    QPushButton* defaultButton = nullptr;

private:
    void ApplyChoice(QObject* sender);
    TDoc& doc_;
    int32_t shownDefaultZoom_ = 0;
    std::optional<int32_t> defaultZoom_;
    bool showing_ = false;
};

// Sets the document's zoom: a non-zero mode selects that fitting mode, mode 0 the percentage (held to
// 10..500).
void ApplyDocZoom(TDoc& doc, int32_t percent, uint8_t mode);
// Runs the dialog on the document and answers OK or Cancel and the default zoom the user confirmed
// (the command puts the zoom back on Cancel and keeps the default).
TZoomAnswer ShowZoomDialog(TDoc& doc, const TZoomOpening& opening, QWidget* parent);

} // namespace vel
