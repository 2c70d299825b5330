/*
 * Runs the commands that print, preview and export the target document, and the batch conversion,
 * which works on files instead. Printing and exporting ask their questions through IExportDialogs,
 * give up when the answer is empty, and pass the rest to the print or export routines. Choices are
 * carried between runs in the program's settings, except the batch subfolder choice, which lives
 * in a variable here. After a print job the envelope pages held back from it are offered through
 * the Envelopes command.
 */
#include "commands/handlers/ExportHandlers.h"

#include "commands/handlers/EnvelopeHandlers.h"
#include "commands/manager/CommandManager.h"
#include "document/doc/Doc.h"
#include "document/interfaces/DocWindow.h"
#include "document/layout/boxes/Box.h"
#include "document/layout/pages/Paginate.h"
#include "document/layout/view/Zoom.h"
#include "document/pages/Section.h"
#include "editing/envelopes/Envelope.h"
#include "editing/executor/CommandTable.h"
#include "editing/executor/DocCommands.h"
#include "editing/executor/TypedCommands.h"
#include "editing/fields/FieldUpdate.h"
#include "editing/selection/DocRanges.h"
#include "editing/selection/SelectionQueries.h"
#include "formats/export/pdf/PdfCommand.h"
#include "services/CommandIds.h"
#include "services/MessageBox.h"
#include "services/settings/ConfigMan.h"
#include "services/startup/CommandLine.h"
#include "services/startup/ProgramTrace.h"

#include <algorithm>

namespace vel {

namespace {

// The margin around the pages the preview fits into the document's window (pixels).
constexpr int kPreviewViewMargin = 16;

// Print preview shows whole pages in Print Layout at the preview zoom, fitted to the window.
void TogglePrintPreview(TDoc& doc, bool on)
{
    // Without a window there is no client area to fit the pages into, so the preview is switched
    // without a view size.
    if (!doc.Form) {
        SetPrintPreview(doc, on);
        return;
    }
    const TViewWindow window { doc.Form->ClientWidth(), doc.Form->ClientHeight(), kPreviewViewMargin };
    SetPrintPreview(doc, on, &window);
}

// The subfolder choice of Batch conversion lasts for the session.
bool gBatchSubfolders = true;

} // namespace

std::filesystem::path ProposedEbookFile(const TDoc& doc)
{
    // Only the last extension is exchanged: "Report.v2.docx" proposes "Report.v2.epub". A document
    // without a file name proposes "Document.epub".
    std::filesystem::path proposed = doc.FileName.empty() ? std::filesystem::path("Document") : doc.FileName;
    proposed.replace_extension(".epub");
    return proposed;
}

bool SaveDocAsEbook(IExportDialogs& dialogs, TDoc& doc, const std::filesystem::path& book)
{
    // Read before the dialog opens, because these values both fill the dialog and are stored back
    // when it is cancelled.
    const TEbookOptions saved = EbookOptionsFromSettings();
    const std::optional<TEbookChoice> choice
        = dialogs.EbookOptions(doc, ProposedEbookMetadata(doc, book), saved);
    if (!choice) {
        StoreEbookOptions(saved);
        return false;
    }
    // Stored before the book is written, so the chosen options are remembered even if writing
    // fails.
    StoreEbookOptions(choice->Options);
    std::string error;
    if (!WriteChosenEbook(doc, book, *choice, error)) {
        ShowMessageBox(error, TMessageKind::Error, mbOK);
        return false;
    }
    return true;
}

bool SaveDocAsWebPage(IExportDialogs& dialogs, TDoc& doc)
{
    const std::optional<std::filesystem::path> file = dialogs.WebPageFile(ProposedWebPageName(doc));
    if (!file || file->empty())
        return false;
    // The dialog edits the model, not the settings. The settings take over the model's options
    // only after the dialog is accepted, and before saving, so a failed save keeps them too.
    TSaveAsWebModel model(doc, GetConfigMan().saveAsWeb);
    if (!dialogs.WebPageOptions(model, *file)) {
        model.Cancel();
        return false;
    }
    GetConfigMan().saveAsWeb = model.Options;
    // Save reports success as 0, which becomes true here.
    return model.Save(*file) == 0;
}

void RunBatchConversionDialog(IExportDialogs& dialogs)
{
    TBatchChoice remembered;
    remembered.Subfolders = gBatchSubfolders;
    remembered.Format = GetConfigMan().LoadSave().batConvDestFmt;
    const std::optional<TBatchChoice> choice = dialogs.BatchConversion(remembered);
    if (!choice)
        return;
    TBatchRequest request;
    request.Source = choice->Source;
    request.Target = choice->Target;
    request.Format = FindBatchTarget(choice->Format);
    request.Files = choice->Files;
    // FindBatchTarget can yield null, so the pointer is tested before its code is read. Only the
    // PDF target asks a second set of questions.
    if (request.Format && request.Format->Code == kBatchPdf) {
        const std::optional<TPDFDoc_Options> pdf = dialogs.BatchPdfOptions();
        // Cancelling the PDF options abandons the whole batch. The subfolder and format choices
        // are stored further down, so they are not remembered in that case.
        if (!pdf)
            return;
        request.Pdf = *pdf;
    }
    gBatchSubfolders = choice->Subfolders;
    GetConfigMan().LoadSave().batConvDestFmt = choice->Format;
    // The callback holds a reference to the dialogs, which stays valid because the request lives
    // no longer than this call.
    request.Progress = [&dialogs](int number, int count, const std::filesystem::path& file) {
        dialogs.BatchProgress(number, count, file);
    };
    dialogs.BatchRunning(true);
    const TBatchResult result = RunBatchConversion(request);
    dialogs.BatchRunning(false);
    // An empty report means there is nothing to tell, and the batch ends without a message.
    const std::string report = BatchFailureReport(result);
    if (!report.empty())
        ShowMessageBox(report, TMessageKind::Warning, mbOK);
}

void PrintDocWithDialog(
    IExportDialogs& dialogs, TCommandManager& commands, TDoc& doc, const std::string& printer, bool noDialog)
{
    // Every page counts in the dialog, also those the background layout has not reached yet.
    PaginateToEnd(doc);
    const int32_t pages = PageCount(doc);
    if (pages <= 0)
        return;
    // Envelopes at the document's end are printed through the Envelopes dialog, on their own paper.
    const int32_t envelopes = printer.empty() ? CountEnvelopePages(doc) : 0;
    IPrintSpooler& spooler = dialogs.Spooler();
    TPrintRequest request;
    if (!printer.empty()) {
        // Printing to a printer named on the command line: the whole document, one copy.
        request.Printer = printer;
        // Ranges count pages from 0 and include both ends: a document of 5 pages gives 0 to 4.
        request.Ranges = { { 0, pages - 1 } };
    } else {
        TPrintQuestion question;
        // The dialog is offered only the pages before the envelopes. With 10 pages and 2 envelopes
        // it sees 8, and a caret on page index 9 is clamped to 7. If every page is an envelope the
        // count is 0, and the inner max keeps the upper bound at 0, since clamp needs a bound not
        // below the lower one.
        question.PageCount = pages - envelopes;
        question.CurrentPage
            = std::clamp(PageOfPar(doc, doc.Caret.Par), 0, std::max(0, question.PageCount - 1));
        question.HasSelection = HasSelection(doc);
        if (const TPage* first = PageAt(doc, 0); first && first->Section)
            question.FirstPageSize
                = { first->Section->PageSetup.PageWidth, first->Section->PageSetup.PageHeight };
        question.Options = GetConfigMan().print;
        // The dialog object is still called when no dialog is wanted, because it also supplies the
        // request. A named printer skips this branch, so noDialog has no effect there.
        question.ConfirmAtOnce = noDialog;
        std::optional<TPrintAnswer> answer = dialogs.PrintDialog(spooler, question);
        if (!answer)
            return;
        // The options are kept once the question is answered, whatever becomes of the job.
        GetConfigMan().print = answer->Options;
        request = std::move(answer->Request);
    }
    const std::unique_ptr<IPrintJobHost> host = dialogs.PrintJobHost();
    const TPrintJobResult result = RunPrintJob(doc, request, spooler, *host);
    Trace("print job on \"" + request.Printer + "\": " + std::to_string(int(result)));
    // The offer follows only a completed job that was not limited to the selection. With a named
    // printer the envelope count is 0, so an unattended job never reaches it.
    if (result == TPrintJobResult::Printed && envelopes > 0 && !request.SelectionOnly)
        OfferAttachedEnvelopes(doc, commands);
}

void RegisterExportHandlers(TCommandManager& commands, IExportDialogs& dialogs)
{
    const TRegistrarScope scope(commands, TRegistrar::Export);
    // The handlers keep plain pointers to the manager and the dialogs, so both must outlive the
    // registration. The target document is looked up each time a command runs, since it can change
    // in between.
    TCommandManager* manager = &commands;
    IExportDialogs* ask = &dialogs;
    commands.RegisterHandler(cmPrintDocument, [manager, ask](int) {
        TDoc* doc = manager->GetTargetDoc();
        if (!doc)
            return;
        // The option asks for the main text's fields to be brought up to date before the dialog;
        // they stay updated when the dialog is cancelled.
        if (GetConfigMan().General().flags & kGfUpdateFieldsOnPrint) {
            TTextRange main;
            GetMainTextRange(*doc, main);
            ExecuteCommand<dcUpdateFields>(*doc, { .Range = &main });
        }
        // A start that prints its documents may name the printer, or confirm the dialog itself.
        const TCommandLine& line = CmdLine();
        if (line.mode == TStartMode::PrintAndQuit)
            PrintDocWithDialog(*ask, *manager, *doc, line.printerName, line.Has(csNoPrintDialog));
        else
            PrintDocWithDialog(*ask, *manager, *doc);
    });
    // Toggles: the same command opens the preview and closes it again.
    commands.RegisterHandler(cmPrintPreview, [manager](int) {
        if (TDoc* doc = manager->GetTargetDoc())
            TogglePrintPreview(*doc, doc->PrintPreview == 0);
    });
    // Only ever closes, and does nothing when the target is not in preview.
    commands.RegisterHandler(cmClosePrintPreview, [manager](int) {
        if (TDoc* doc = manager->GetTargetDoc(); doc && doc->PrintPreview)
            TogglePrintPreview(*doc, false);
    });
    commands.RegisterHandler(cmSaveAsPDF, [manager, ask](int) {
        TDoc* doc = manager->GetTargetDoc();
        if (!doc)
            return;
        if (const std::optional<TPDFDoc_Options> options = ask->PdfOptions(*doc))
            SaveDocAsPdf(*doc, *options);
    });
    commands.RegisterHandler(cmSaveAsEBook, [manager, ask](int) {
        TDoc* doc = manager->GetTargetDoc();
        if (!doc)
            return;
        std::optional<std::filesystem::path> book = ask->EbookFile(ProposedEbookFile(*doc));
        if (!book || book->empty())
            return;
        // A name typed without an extension gets one, so "Book" becomes "Book.epub", while
        // "Book.zip" is left as chosen.
        if (book->extension().empty())
            book->replace_extension(".epub");
        // The document may have gone while the file was chosen.
        if (manager->GetTargetDoc() == doc)
            SaveDocAsEbook(*ask, *doc, *book);
    });
    commands.RegisterHandler(cmSaveAsWebPage, [manager, ask](int) {
        if (TDoc* doc = manager->GetTargetDoc())
            SaveDocAsWebPage(*ask, *doc);
    });
    // Needs no target document, so it also runs when none is open.
    commands.RegisterHandler(cmBatchConversion, [ask](int) { RunBatchConversionDialog(*ask); });
}

} // namespace vel
