#include "commands/handlers/ExportHandlers.h"

#include "commands/manager/CommandManager.h"
#include "document/doc/Doc.h"
#include "document/interfaces/DocWindow.h"
#include "document/layout/view/Zoom.h"
#include "editing/executor/CommandTable.h"
#include "editing/executor/DocCommands.h"
#include "editing/executor/TypedCommands.h"
#include "editing/fields/FieldUpdate.h"
#include "editing/selection/DocRanges.h"
#include "formats/export/pdf/PdfCommand.h"
#include "services/CommandIds.h"
#include "services/settings/ConfigMan.h"
#include "services/startup/CommandLine.h"

namespace vel {

namespace {

// The margin around the pages the preview fits into the document's window (pixels).
constexpr int kPreviewViewMargin = 16;

// Print preview shows whole pages in Print Layout at the preview zoom, fitted to the window.
void TogglePrintPreview(TDoc& doc, bool on)
{
    if (!doc.Form) {
        SetPrintPreview(doc, on);
        return;
    }
    const TViewWindow window { doc.Form->ClientWidth(), doc.Form->ClientHeight(), kPreviewViewMargin };
    SetPrintPreview(doc, on, &window);
}

} // namespace

std::filesystem::path ProposedEbookFile(const TDoc& doc)
{
    std::filesystem::path proposed = doc.FileName.empty() ? std::filesystem::path("Document") : doc.FileName;
    proposed.replace_extension(".epub");
    return proposed;
}

void RegisterExportHandlers(TCommandManager& commands, IExportDialogs& dialogs)
{
    const TRegistrarScope scope(commands, TRegistrar::Export);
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
            ask->Print(*doc, line.printerName, line.Has(csNoPrintDialog));
        else
            ask->Print(*doc, {}, false);
    });
    commands.RegisterHandler(cmPrintPreview, [manager](int) {
        if (TDoc* doc = manager->GetTargetDoc())
            TogglePrintPreview(*doc, doc->PrintPreview == 0);
    });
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
        if (book->extension().empty())
            book->replace_extension(".epub");
        // The document may have gone while the file was chosen.
        if (manager->GetTargetDoc() == doc)
            ask->SaveAsEbook(*doc, *book);
    });
    commands.RegisterHandler(cmSaveAsWebPage, [manager, ask](int) {
        if (TDoc* doc = manager->GetTargetDoc())
            ask->SaveAsWebPage(*doc);
    });
    commands.RegisterHandler(cmBatchConversion, [ask](int) { ask->BatchConversion(); });
}

} // namespace vel
