// The commands that print a document or write it out in another form: Print, Print preview and its
// closing, Save as PDF, Save as eBook, Save as web page and Batch conversion. The dialogs are asked
// through IExportDialogs, which the program's windows install; what the commands decide without
// asking (the document, the printer named at start-up, the proposed eBook file, the preview's
// fitting) is decided here.
#pragma once

#include "formats/export/batch/BatchConvert.h"
#include "formats/export/epub/EbookCovers.h"
#include "formats/export/html/SaveAsWebModel.h"
#include "formats/export/pdf/PdfDoc.h"
#include "formats/export/print/PrintFormModel.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vel {

class TCommandManager;
class TDoc;

// What the Batch conversion dialog asks: the folders, the target format's name, whether subfolders
// count, and (on OK) the documents found to convert.
struct TBatchChoice {
    std::filesystem::path Source;
    std::filesystem::path Target;
    std::string Format;
    bool Subfolders = true;
    std::vector<std::filesystem::path> Files;
};

class IExportDialogs {
public:
    virtual ~IExportDialogs() = default;
    // The Print dialog over the printers of `spooler`: the job and the options to remember on OK,
    // nullopt on Cancel. The dialog changes no settings itself.
    virtual std::optional<TPrintAnswer> PrintDialog(IPrintSpooler& spooler, const TPrintQuestion& question)
        = 0;
    // The window's part of a running print job: the step prompts of manual two-sided printing, and
    // Escape stopping the job.
    virtual std::unique_ptr<IPrintJobHost> PrintJobHost() = 0;
    // The spooler the Print dialog lists the printers of and the job is handed to.
    virtual IPrintSpooler& Spooler() = 0;
    // The PDF options of the document; nullopt on Cancel.
    virtual std::optional<TPDFDoc_Options> PdfOptions(const TDoc& doc) = 0;
    // The file to save the eBook as, starting from `proposed`; nullopt on Cancel.
    virtual std::optional<std::filesystem::path> EbookFile(const std::filesystem::path& proposed) = 0;
    // The eBook dialog (metadata, cover, options) for the document; the user's choice, nullopt on
    // Cancel. A preview it offers leaves the document as it was (WriteEbookPreview).
    virtual std::optional<TEbookChoice> EbookOptions(
        TDoc& doc, const TEbookMetadata& proposed, const TEbookOptions& options)
        = 0;
    // The file to save a web page as, starting from `proposed`; nullopt on Cancel.
    virtual std::optional<std::filesystem::path> WebPageFile(const std::filesystem::path& proposed) = 0;
    // The Save As Web Page dialog over the model of the page `file`; true on Save. The command keeps
    // the options, writes the page, or puts the document's page texts back on Cancel.
    virtual bool WebPageOptions(TSaveAsWebModel& model, const std::filesystem::path& file) = 0;
    // The Batch conversion dialog opening with the choices remembered; the user's choices with the
    // documents found on OK, nullopt on Cancel.
    virtual std::optional<TBatchChoice> BatchConversion(const TBatchChoice& remembered) = 0;
    // The PDF options of a batch with a PDF target, asked once for every document; nullopt on Cancel.
    virtual std::optional<TPDFDoc_Options> BatchPdfOptions() = 0;
    // The batch runs (`running`) or has ended: the program shows that it is busy.
    virtual void BatchRunning(bool running) = 0;
    // The document `number` of `count` is converted next.
    virtual void BatchProgress(int number, int count, const std::filesystem::path& file) = 0;
};

// The eBook file proposed for a document: its own name (or "Document") with the .epub extension.
std::filesystem::path ProposedEbookFile(const TDoc& doc);

// The eBook dialog for the document and the book `book`, then the book written as chosen (the options
// kept for the next time, the cover recorded); true when it was written. A failure is told the user.
bool SaveDocAsEbook(IExportDialogs& dialogs, TDoc& doc, const std::filesystem::path& book);

// The web page of the document: its file, the dialog, then the page written; true when it was.
bool SaveDocAsWebPage(IExportDialogs& dialogs, TDoc& doc);

// Batch conversion: the dialog, the PDF options once for a PDF target, the run, and the list of the
// documents that could not be converted. The subfolder choice lasts for the session, the target
// format is kept in the settings.
void RunBatchConversionDialog(IExportDialogs& dialogs);

// The Print command on the document: the Print dialog (confirming itself when `noDialog`), or
// straight to `printer` when it is not empty, then the job. OK keeps the options the dialog answered;
// Cancel changes nothing. When the document's printing ended with envelopes attached, they are
// offered through the Envelopes dialog.
void PrintDocWithDialog(IExportDialogs& dialogs, TCommandManager& commands, TDoc& doc,
    const std::string& printer = {}, bool noDialog = false);

// Registers Print, Print preview, Close print preview, Save as PDF, Save as eBook, Save as web page
// and Batch conversion. The dialogs must outlive the manager's handlers.
void RegisterExportHandlers(TCommandManager& commands, IExportDialogs& dialogs);

} // namespace vel
