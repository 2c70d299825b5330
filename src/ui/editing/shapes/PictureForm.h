// The Picture dialog: wrapping style, wrap sides and distances, position of floating pictures, size
// and scale with a locked aspect ratio, alternative text, and what the picture data is. It edits
// copies of the selected pictures' properties (TPictureFormat); OK applies them as one step.
#pragma once

#include "commands/handlers/ShapeDialogHandlers.h"
#include "editing/shapes/PictureFormatState.h"
#include "ui/widgets/StdDlgForm.h"

#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QRadioButton;
class QTabWidget;
class QToolButton;
class QWidget;

namespace vel {

class TDecimalEdit;

class TShpFormatForm2 final : public TStdDlgForm {
    Q_OBJECT
public:
    TShpFormatForm2(TPictureFormat& format, QWidget* parent = nullptr);
    ~TShpFormatForm2() override;

    // What a control changed, applied to every copy; then every other control is refreshed.
    void ControlChange(QObject* sender);
    void DlgButtonClick(QObject* sender) override;

    QTabWidget* pages = nullptr;
    std::array<QToolButton*, wtCount> tiles {};
    std::array<QRadioButton*, 4> sideBtns {}; // both sides, left only, right only, largest only
    std::array<TDecimalEdit*, 4> distEdts {}; // left, top, right, bottom
    QRadioButton* alignHBtn = nullptr;
    QComboBox* alignHBox = nullptr;
    QComboBox* relHBox = nullptr;
    QRadioButton* absHBtn = nullptr;
    TDecimalEdit* absHEdt = nullptr;
    QComboBox* absRelHBox = nullptr;
    QRadioButton* alignVBtn = nullptr;
    QComboBox* alignVBox = nullptr;
    QComboBox* relVBox = nullptr;
    QRadioButton* absVBtn = nullptr;
    TDecimalEdit* absVEdt = nullptr;
    QComboBox* absRelVBox = nullptr;
    TDecimalEdit* widthEdt = nullptr;
    TDecimalEdit* heightEdt = nullptr;
    TDecimalEdit* scaleXEdt = nullptr;
    TDecimalEdit* scaleYEdt = nullptr;
    QCheckBox* lockCheck = nullptr;
    QCheckBox* fitCheck = nullptr;
    QPlainTextEdit* altTextEdit = nullptr;
    QLabel* infoLabel = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void UpdateControls(QObject* sender);

    TPictureFormat& format_;
    bool updating_ = false;
};

// The dialog of the Picture format command.
class TQtPictureFormatDialog final : public IPictureFormatDialog {
public:
    bool PictureFormat(TPictureFormat& format) override;
};

// Installs the Picture format command (the PIC pop-up's "Format..." and "More Options...").
void InstallPictureCommandUi(QWidget& parent);

} // namespace vel
