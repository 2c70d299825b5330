/*
 * Answers the questions of the print and export commands by opening the matching dialog over the
 * main window and handing its result back. Most methods only forward with the current parent; the
 * two for PDF options turn a false result into an empty optional. During a batch conversion
 * BatchRunning brackets the run, and BatchProgress reports each document in the status bar.
 */
#include "ui/formats/export/ExportDialogsUi.h"

#include "ui/formats/export/batch/BatchConvForm.h"
#include "ui/formats/export/epub/EbookForm.h"
#include "ui/formats/export/html/SaveAsWebForm.h"
#include "ui/formats/export/pdf/PdfForm.h"
#include "ui/formats/export/print/PrintForm.h"

#include "ui/shell/mainwin/MainForm.h"

#include <QApplication>
#include <QWidget>

#include <memory>

namespace vel {

TQtExportDialogs::TQtExportDialogs(QWidget* parent)
    : parent_(parent)
{
}

std::optional<TPrintAnswer> TQtExportDialogs::PrintDialog(
    IPrintSpooler& spooler, const TPrintQuestion& question)
{
    return ShowPrintDialog(spooler, question, parent_.data());
}

std::unique_ptr<IPrintJobHost> TQtExportDialogs::PrintJobHost()
{
    return MakePrintJobHost(parent_.data());
}

IPrintSpooler& TQtExportDialogs::Spooler()
{
    return SystemSpooler();
}

std::optional<TPDFDoc_Options> TQtExportDialogs::PdfOptions(const TDoc& doc)
{
    // Starts from default options on each call, so nothing is carried over from an earlier dialog
    // here.
    TPDFDoc_Options options;
    if (!ShowPdfOptionsDialog(options, &doc, parent_.data()))
        return std::nullopt;
    return options;
}

std::optional<std::filesystem::path> TQtExportDialogs::EbookFile(const std::filesystem::path& proposed)
{
    return ChooseEbookFile(proposed, parent_.data());
}

std::optional<TEbookChoice> TQtExportDialogs::EbookOptions(
    TDoc& doc, const TEbookMetadata& proposed, const TEbookOptions& options)
{
    return ShowEbookDialog(doc, proposed, options, parent_.data());
}

std::optional<std::filesystem::path> TQtExportDialogs::WebPageFile(const std::filesystem::path& proposed)
{
    return ChooseWebPageFile(proposed, parent_.data());
}

bool TQtExportDialogs::WebPageOptions(TSaveAsWebModel& model, const std::filesystem::path& file)
{
    return ShowSaveAsWebDialog(model, file, parent_.data());
}

std::optional<TBatchChoice> TQtExportDialogs::BatchConversion(const TBatchChoice& remembered)
{
    return ShowBatchConversionDialog(remembered, parent_.data());
}

std::optional<TPDFDoc_Options> TQtExportDialogs::BatchPdfOptions()
{
    TPDFDoc_Options options;
    // A batch has no single document to offer, hence the null where PdfOptions passes its
    // document.
    if (!ShowPdfOptionsDialog(options, nullptr, parent_.data()))
        return std::nullopt;
    return options;
}

void TQtExportDialogs::BatchRunning(bool running)
{
    if (running) {
        // Qt stacks override cursors, so each call with true needs exactly one with false, or the
        // wait cursor stays.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        return;
    }
    QApplication::restoreOverrideCursor();
    if (TMainForm2* main = GetMainForm()) {
        main->SetStatusMessage(0, {});
        main->UpdateBarsNow();
    }
}

void TQtExportDialogs::BatchProgress(int number, int count, const std::filesystem::path& file)
{
    // The status bar names the document being converted.
    if (TMainForm2* main = GetMainForm()) {
        main->SetStatusMessage(2, BatchStatusText(number, count, file));
        main->UpdateBarsNow();
    }
    // Lets the status bar repaint while the conversion holds the thread. Pending user input is
    // delivered too, so other handlers can run inside this call.
    QApplication::processEvents();
}

void InstallExportCommandUi(TCommandManager& commands, QWidget& parent)
{
    // One set per main window; a new main window's set replaces the handlers of the old one.
    static std::unique_ptr<TQtExportDialogs> dialogs;
    auto made = std::make_unique<TQtExportDialogs>(&parent);
    // The commands are registered with the new set while the old one is still alive. Assigning
    // `dialogs` first would destroy the old set while the handlers still referred to it; moving
    // the pointer leaves the new object's address unchanged.
    RegisterExportHandlers(commands, *made);
    dialogs = std::move(made);
}

} // namespace vel
