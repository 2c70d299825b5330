#include "ui/formats/export/ExportDialogsUi.h"

#include "ui/formats/export/batch/BatchConvForm.h"
#include "ui/formats/export/epub/EbookForm.h"
#include "ui/formats/export/html/SaveAsWebForm.h"
#include "ui/formats/export/pdf/PdfForm.h"
#include "ui/formats/export/print/PrintForm.h"

#include <QWidget>

#include <memory>

namespace vel {

TQtExportDialogs::TQtExportDialogs(QWidget* parent)
    : parent_(parent)
{
}

void TQtExportDialogs::Print(TDoc& doc, const std::string& printer, bool noDialog)
{
    PrintDocument(doc, parent_.data(), printer, noDialog);
}

std::optional<TPDFDoc_Options> TQtExportDialogs::PdfOptions(const TDoc& doc)
{
    TPDFDoc_Options options;
    if (!ShowPdfOptionsDialog(options, &doc, parent_.data()))
        return std::nullopt;
    return options;
}

std::optional<std::filesystem::path> TQtExportDialogs::EbookFile(const std::filesystem::path& proposed)
{
    return ChooseEbookFile(proposed, parent_.data());
}

void TQtExportDialogs::SaveAsEbook(TDoc& doc, const std::filesystem::path& book)
{
    SaveDocAsEbook(doc, book, parent_.data());
}

void TQtExportDialogs::SaveAsWebPage(TDoc& doc)
{
    ShowSaveAsWebPageDialog(doc, parent_.data());
}

void TQtExportDialogs::BatchConversion()
{
    RunBatchConversionDialog(parent_.data());
}

void InstallExportCommandUi(TCommandManager& commands, QWidget& parent)
{
    // One set per main window; a new main window's set replaces the handlers of the old one.
    static std::unique_ptr<TQtExportDialogs> dialogs;
    auto made = std::make_unique<TQtExportDialogs>(&parent);
    RegisterExportHandlers(commands, *made);
    dialogs = std::move(made);
}

} // namespace vel
