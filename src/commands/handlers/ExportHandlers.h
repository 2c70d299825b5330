// The commands that print a document or write it out in another form: Print, Print preview and its
// closing, Save as PDF, Save as eBook, Save as web page and Batch conversion. The dialogs are asked
// through IExportDialogs, which the program's windows install; what the commands decide without
// asking (the document, the printer named at start-up, the proposed eBook file, the preview's
// fitting) is decided here.
#pragma once

#include "formats/export/pdf/PdfDoc.h"

#include <filesystem>
#include <optional>
#include <string>

namespace vel {

class TCommandManager;
class TDoc;

class IExportDialogs {
public:
    virtual ~IExportDialogs() = default;
    // Prints the document: the Print dialog (confirming itself when `noDialog`), or straight to the
    // named printer when `printer` is not empty, then the print job with its progress.
    virtual void Print(TDoc& doc, const std::string& printer, bool noDialog) = 0;
    // The PDF options of the document; nullopt on Cancel.
    virtual std::optional<TPDFDoc_Options> PdfOptions(const TDoc& doc) = 0;
    // The file to save the eBook as, starting from `proposed`; nullopt on Cancel.
    virtual std::optional<std::filesystem::path> EbookFile(const std::filesystem::path& proposed) = 0;
    // The eBook dialog (metadata, cover, options) for the document, then the export to `book`.
    virtual void SaveAsEbook(TDoc& doc, const std::filesystem::path& book) = 0;
    // The file and the options of a web page, then the export.
    virtual void SaveAsWebPage(TDoc& doc) = 0;
    // The Batch conversion dialog and the conversion it asks for.
    virtual void BatchConversion() = 0;
};

// The eBook file proposed for a document: its own name (or "Document") with the .epub extension.
std::filesystem::path ProposedEbookFile(const TDoc& doc);

// Registers Print, Print preview, Close print preview, Save as PDF, Save as eBook, Save as web page
// and Batch conversion. The dialogs must outlive the manager's handlers.
void RegisterExportHandlers(TCommandManager& commands, IExportDialogs& dialogs);

} // namespace vel
