/*
 * Carries out the save command: it proposes a name, lets the save dialog change it, has the
 * document exported to that path and opens the result if the options ask for it. Each step runs
 * only if the one before succeeded, and a missing dialog interface counts as cancelled.
 */
#include "formats/export/pdf/PdfCommand.h"

#include "document/doc/Doc.h"
#include "document/doc/ModeFlags.h"
#include "document/interfaces/FileServices.h"
#include "document/interfaces/ShellServices.h"
#include "document/interfaces/UiPresenters.h"
#include "formats/export/pdf/PdfDoc.h"
#include "formats/export/pdf/PdfExport.h"
#include "formats/filecommands/FileCommands.h"
#include "services/EngineServices.h"
#include "services/links/Links.h"

namespace vel {

namespace fs = std::filesystem;

fs::path ProposedPdfName(const TDoc& doc)
{
    fs::path name = doc.FileName.filename();
    if (name.empty())
        name = "Document";
    name.replace_extension(".pdf");
    fs::path folder = doc.FileName.parent_path();
    // A document without a file may still have a name with a folder in it; the flag makes that
    // folder be ignored.
    if (doc.Flag(TModeFlag::NoFileYet) || folder.empty()) {
        folder = EngineService<IDocSettings>().NewDocumentsFolder();
    }
    return folder.empty() ? name : folder / name;
}

int SaveDocAsPdf(TDoc& doc, const TPDFDoc_Options& options)
{
    IFileCommandUi* ui = UiPresenters().FileUi;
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
    // Only a name without any extension gets .pdf; another extension the user typed stays.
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
