// The print and export dialogs as the print and export commands see them (IExportDialogs).
#pragma once

#include "commands/handlers/ExportHandlers.h"

#include <QPointer>

class QWidget;

namespace vel {

class TQtExportDialogs final : public IExportDialogs {
public:
    explicit TQtExportDialogs(QWidget* parent);
    std::optional<TPrintAnswer> PrintDialog(IPrintSpooler& spooler, const TPrintQuestion& question) override;
    std::unique_ptr<IPrintJobHost> PrintJobHost() override;
    IPrintSpooler& Spooler() override;
    std::optional<TPDFDoc_Options> PdfOptions(const TDoc& doc) override;
    std::optional<std::filesystem::path> EbookFile(const std::filesystem::path& proposed) override;
    std::optional<TEbookChoice> EbookOptions(
        TDoc& doc, const TEbookMetadata& proposed, const TEbookOptions& options) override;
    std::optional<std::filesystem::path> WebPageFile(const std::filesystem::path& proposed) override;
    bool WebPageOptions(TSaveAsWebModel& model, const std::filesystem::path& file) override;
    std::optional<TBatchChoice> BatchConversion(const TBatchChoice& remembered) override;
    std::optional<TPDFDoc_Options> BatchPdfOptions() override;
    void BatchRunning(bool running) override;
    void BatchProgress(int number, int count, const std::filesystem::path& file) override;

private:
    // The main window may go before the command manager does; the dialogs then have no parent.
    QPointer<QWidget> parent_;
};

// Registers the print and export commands (RegisterExportHandlers) with the dialogs over `parent`.
void InstallExportCommandUi(TCommandManager& commands, QWidget& parent);

} // namespace vel
