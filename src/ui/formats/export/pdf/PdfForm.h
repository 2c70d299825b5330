// TPDFForm, "Save as PDF": the options of a PDF export (document properties, PDF/A, outlines,
// encryption with a password, opening the file afterwards). The rules live in TPdfOptionsModel; the
// form shows the model and hands the user's changes to it. OK is refused (the dialog stays open) while
// the model refuses the passwords.
#pragma once

#include "formats/export/pdf/PdfOptions.h"
#include "ui/widgets/StdDlgForm.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QAction;

namespace vel {

class TPDFForm : public TStdDlgForm {
public:
    // The help topic of the dialog.
    static constexpr int kHelpTopic = 37615;

    explicit TPDFForm(TPdfOptionsModel& model, QWidget* parent = nullptr);

    // The controls, named as the dialog's layout names them (tests and language packs reach them).
    QGroupBox* PropGrpBx = nullptr;
    QLineEdit* TEdt = nullptr;
    QLineEdit* SEdt = nullptr;
    QLineEdit* AEdt = nullptr;
    QLineEdit* KEdt = nullptr;
    QCheckBox* PDFAChkBx = nullptr;
    QCheckBox* TOCChkBx = nullptr;
    QCheckBox* EncChkBx = nullptr;
    QLineEdit* PassEdt = nullptr;
    QAction* ShowPassword = nullptr;
    QLabel* RetypeLbl = nullptr;
    QLineEdit* Pass2Edt = nullptr;
    QCheckBox* OpenChkBx = nullptr;

    void DlgButtonClick(QObject* sender) override;

private:
    // Enables the encryption controls as the model says (the check boxes' shared click handler).
    void UpdateControls();
    void TogglePasswordDisplay(bool shown);
    void StoreIntoModel();

    TPdfOptionsModel& model_;
    bool updating_ = false;
};

// Shows the dialog for a document (or without one, for batch conversion). True when the user accepted;
// the options are then filled and their flags remembered. On Cancel the options get the remembered
// flags and nothing else.
bool ShowPdfOptionsDialog(TPDFDoc_Options& options, const TDoc* doc, QWidget* parent = nullptr);

} // namespace vel
