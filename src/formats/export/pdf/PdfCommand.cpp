#include "formats/export/pdf/PdfCommand.h"

#include "document/doc/Doc.h"
#include "document/services/DocServices.h"
#include "document/services/FileServices.h"
#include "formats/export/pdf/PdfDoc.h"
#include "formats/export/pdf/PdfExport.h"
#include "formats/filecommands/FileCommands.h"
#include "services/shell/Links.h"

namespace vel {

namespace fs = std::filesystem;

fs::path ProposedPdfName(const TDoc& doc)
{
    fs::path name = doc.FileName.filename();
    if (name.empty())
        name = "Document";
    name.replace_extension(".pdf");
    fs::path folder = doc.FileName.parent_path();
    if (doc.Flag(mfNoFileYet) || folder.empty()) {
        const IDocSettings* settings = DocServices().Settings;
        folder = settings ? settings->NewDocumentsFolder() : fs::path();
    }
    return folder.empty() ? name : folder / name;
}

int SaveDocAsPdf(TDoc& doc, const TPDFDoc_Options& options)
{
    IFileCommandUi* ui = DocServices().FileUi;
    if (!ui)
        return scCancelled;
    TSaveDialogRequest request;
    request.Title = "Save as PDF";
    request.Mode = sdmPdf;
    request.Format = doc.FormatCode;
    request.FileName = ProposedPdfName(doc);
    if (!ui->RunSaveDialog(request))
        return scCancelled;
    fs::path file = request.FileName;
    if (file.extension().empty())
        file.replace_extension(".pdf");
    if (!ExportToPdf(doc, file, options))
        return scCannotCreate;
    // The desktop's PDF reader gets the file as one argument; nothing goes through a shell.
    if ((options.Flags & pdfoOpenAfterExport) && DesktopLauncher())
        DesktopLauncher()->OpenPath(file);
    return scSaved;
}

} // namespace vel
