// The Horizontal Line dialog: width (as a share of the text width or as a length), height, colour
// and alignment of a horizontal line, the default line, and whether new lines skip the dialog.
#pragma once

#include "commands/handlers/ShapeDialogHandlers.h"
#include "document/pictures/ShapeProps.h"
#include "ui/widgets/StdDlgForm.h"

#include <QPointer>

#include <array>
#include <optional>
#include <string>

class QCheckBox;
class QComboBox;
class QPushButton;
class QRadioButton;
class QWidget;

namespace vel {

class TColorComboBox;
class TDecimalEdit;

class THRForm final : public TStdDlgForm {
    Q_OBJECT
public:
    // `available`: the text width, in twips, the line's width is a share of; `noDialog`: the state of
    // the option that skips the dialog.
    THRForm(const TShapeProps& props, int32_t available, bool noDialog, QWidget* parent = nullptr);
    void DlgButtonClick(QObject* sender) override;
    // What a control changed goes into the properties; the other controls are refilled.
    void ControlChange(QObject* sender);
    // "Default...": asks, then the line becomes the one new lines start from.
    void DefaultClick();
    const TShapeProps& Props() const { return props_; }
    // The option and the default line as the user left them (kept by the command, OK or Cancel).
    bool NoDialog() const { return noDialog_; }
    const std::optional<std::string>& DefaultLine() const { return defaultLine_; }
    bool PercentMode() const;

    QComboBox* unitBox = nullptr;
    TDecimalEdit* widthEdit = nullptr;
    TDecimalEdit* heightEdit = nullptr;
    TColorComboBox* colorBox = nullptr;
    std::array<QRadioButton*, 3> alignBtns {};
    QCheckBox* noDialogCheck = nullptr;
    QPushButton* defaultBtn = nullptr;

private:
    void Refresh(QObject* sender);
    bool ValidateEdits();

    TShapeProps props_;
    int32_t available_;
    bool noDialog_;
    std::optional<std::string> defaultLine_;
    bool filling_ = false;
};

// Shows the dialog on the properties; the answer holds the chosen line on OK only.
THorizontalLineAnswer ShowHRDialog(
    const TShapeProps& props, int32_t available, bool noDialog, QWidget* parent = nullptr);

// The dialog of the horizontal line commands.
class TQtHorizontalLineDialog final : public IHorizontalLineDialog {
public:
    void SetParent(QWidget* parent) { parent_ = parent; }
    THorizontalLineAnswer HorizontalLine(const TShapeProps& props, int32_t available, bool noDialog) override;

private:
    QPointer<QWidget> parent_;
};

// Registers Insert horizontal line (3590), Horizontal line format (15110), Select horizontal line
// (15115) and Delete horizontal line (15120).
void InstallHorizontalLineCommandUi(QWidget& parent);

} // namespace vel
