// The Print dialog, the two-sided printing wizard and step prompt, and the window's part of a running
// print job. The dialog lists the printers the system offers (with their state, model and place),
// shows a printer's own options under "Properties...", and answers the Print command with the request
// the job runs and the options to remember; it changes no settings itself.
#pragma once

#include "formats/export/print/PrintFormModel.h"
#include "formats/export/print/PrintJob.h"
#include "ui/widgets/StdDlgForm.h"

#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace vel {

class TPrintForm : public TStdDlgForm {
public:
    static constexpr int kHelpTopic = 4100;

    // The dialog over what the Print command found (TPrintQuestion).
    TPrintForm(IPrintSpooler& spooler, const TPrintQuestion& question, QWidget* parent = nullptr);

    // The controls, named by their role (tests reach them).
    QComboBox* PrinterCmbBx = nullptr;
    QPushButton* PropertiesBtn = nullptr;
    QLabel* StatusTxt = nullptr;
    QLabel* TypeTxt = nullptr;
    QLabel* WhereTxt = nullptr;
    QLabel* CommentTxt = nullptr;
    QCheckBox* PrintToFileChkBx = nullptr;
    QRadioButton* AllRadBtn = nullptr;
    QRadioButton* CurrentRadBtn = nullptr;
    QRadioButton* SelectionRadBtn = nullptr;
    QRadioButton* PagesRadBtn = nullptr;
    QLineEdit* PagesEdt = nullptr;
    QCheckBox* ReverseChkBx = nullptr;
    QComboBox* SubsetCmbBx = nullptr;
    QCheckBox* TwoSidedChkBx = nullptr;
    QPushButton* OptionsBtn = nullptr;
    QCheckBox* BookletsChkBx = nullptr;
    QComboBox* BookletSizeCmbBx = nullptr;
    QCheckBox* CutLinesChkBx = nullptr;
    QLineEdit* CopiesEdt = nullptr;
    QCheckBox* CollateChkBx = nullptr;
    QLabel* PagesPerSheetLbl = nullptr;
    QComboBox* PagesPerSheetCmbBx = nullptr;
    QComboBox* PaperCmbBx = nullptr;

    // Filled when the dialog was confirmed.
    const TPrintRequest& Request() const { return request_; }
    // The remembered options as the dialog leaves them: the choices on OK, the printers' two-sided
    // information the user gave under "Options...".
    const TPrintOptions& Options() const { return options_; }
    void DlgButtonClick(QObject* sender) override;

    // The paper of the document's first page (twips), for the two-sided paper warning.
    std::pair<int32_t, int32_t> firstPageSize { 12240, 15840 };
    // Confirms the dialog as soon as it shows (command-line printing without a dialog).
    bool confirmAtOnce = false;
    // Asks for the file of "Print to file"; tests put their own in place.
    std::function<std::filesystem::path()> askFileName;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Shows the choices that follow one another (two-sided, booklets, pages per sheet, collation)
    // as the model has them.
    void ShowLinkedChoices();
    void UpdatePagesPerSheetLabel();
    bool Accept();
    // Asks for the two-sided information of a printer into the options; false when cancelled.
    bool EditPrinterDuplexInfo(const std::string& printer);

    IPrintSpooler& spooler_;
    int32_t pageCount_;
    int32_t currentPage_;
    TPrintOptions options_;
    TPrintFormModel model_;
    TPrintRequest request_;
    bool showing_ = false;
};

// The two-sided printing options of a printer (a wizard); true on OK with `info` changed.
bool RunTwoSidePrnOptDialog(TDuplexInfo& info, const std::string& printer, QWidget* parent);
// The step prompt before a pass of manual two-sided printing; true on OK.
bool ShowTwoSidedStep(
    const std::string& printer, int32_t sheets, int step, const TDuplexInfo& info, QWidget* parent);

// The Print dialog over the question; the answer on OK, nullopt on Cancel.
std::optional<TPrintAnswer> ShowPrintDialog(
    IPrintSpooler& spooler, const TPrintQuestion& question, QWidget* parent);
// The window's part of a print job: the step prompts, and Escape stopping the job.
std::unique_ptr<IPrintJobHost> MakePrintJobHost(QWidget* parent);

} // namespace vel
