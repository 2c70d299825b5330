// "Save as PDF" (command 232) after its options dialog: the save dialog proposes the document's name
// with the extension .pdf, the PDF writer writes the file, and the desktop opens it when the options
// ask for that. The options dialog itself is the window layer's (ui/formats/export/pdf/PdfForm), which
// registers the command with the command manager.
#pragma once
#include "services/CommandIds.h"

#include <filesystem>

namespace vel {

class TDoc;
struct TPDFDoc_Options;

// The name the save dialog proposes: the document's file name with the extension .pdf, in its own
// folder, or in the folder for new documents while it has no file yet.
std::filesystem::path ProposedPdfName(const TDoc& doc);

// Asks for the file name, writes the PDF and opens it through the desktop when asked to. Answers a
// TSaveCommandResult (saved, cancelled, or the file could not be written; the user has been told).
int SaveDocAsPdf(TDoc& doc, const TPDFDoc_Options& options);

} // namespace vel
