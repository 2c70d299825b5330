// The Writing Target dialog: whether the active document has a target, how much text it asks for
// and in which unit. The status bar's target cell opens it; the progress shows in that cell.
#pragma once

#include "ui/widgets/StdDlgForm.h"

class QCheckBox;
class QComboBox;
class QLabel;

namespace vel {

class TDoc;
class TValEdit;

class TTargetForm final : public TStdDlgForm {
    Q_OBJECT
public:
    TTargetForm(TDoc& doc, QWidget* parent = nullptr);
    void DlgButtonClick(QObject* sender) override;

    QCheckBox* checkBox = nullptr;
    TValEdit* amountEdit = nullptr;
    QComboBox* unitBox = nullptr;

private:
    void UpdateEnabled();
    TDoc& doc_;
};

// Shows the dialog for the document; true when it closed with OK (the target is then set or cleared).
bool ShowTargetDialog(TDoc& doc, QWidget* parent = nullptr);

} // namespace vel
