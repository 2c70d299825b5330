// The print and export dialogs as the print and export commands see them (IExportDialogs).
#pragma once

#include "commands/handlers/ExportHandlers.h"

#include <QPointer>

class QWidget;

namespace vel {

class TQtExportDialogs final : public IExportDialogs {
public:
    explicit TQtExportDialogs(QWidget* parent);
    void Print(TDoc& doc, const std::string& printer, bool noDialog) override;
    std::optional<TPDFDoc_Options> PdfOptions(const TDoc& doc) override;
    std::optional<std::filesystem::path> EbookFile(const std::filesystem::path& proposed) override;
    void SaveAsEbook(TDoc& doc, const std::filesystem::path& book) override;
    void SaveAsWebPage(TDoc& doc) override;
    void BatchConversion() override;

private:
    // The main window may go before the command manager does; the dialogs then have no parent.
    QPointer<QWidget> parent_;
};

// Registers the print and export commands (RegisterExportHandlers) with the dialogs over `parent`.
void InstallExportCommandUi(TCommandManager& commands, QWidget& parent);

} // namespace vel
