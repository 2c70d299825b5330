// A print job: the document (or a copy of its selection) laid out as the PDF export lays it out,
// its pages placed on sheets as the plan says (cells of an N-up grid, quarter-turned where needed,
// shrunk to the printer's printable area when the user agrees), each spooler document written as
// one PDF through the export's canvas and handed to the printer (or written to a file).
#pragma once

#include "formats/export/print/PrintPlan.h"
#include "platform/printing/PrintSpooler.h"

#include <filesystem>
#include <string>

namespace vel {

class TDoc;

// The two-sided information the user gave for a printer.
struct TDuplexInfo {
    uint8_t DuplexPrinter = 0; // 1: the printer prints both sides itself
    uint8_t Binding = 0; // 0 book, 1 tablet
    uint8_t SheetHandling = 0; // bit 0 prints on the upper side, bit 1 delivers printed side up
};

// "000" .. "113"; a shorter code reads as "000".
TDuplexInfo DecodeDuplexInfo(std::string_view code);
std::string EncodeDuplexInfo(const TDuplexInfo& info);
// The code stored for a printer in the list "name||code||name||code||..."; empty when absent.
std::string FindPrinterDuplexCode(std::string_view list, std::string_view printer);
// The list with the printer's entry put first with its new code.
std::string StorePrinterDuplexCode(std::string_view list, std::string_view printer, std::string_view code);

// The words of the prompt before the second pass of manual two-sided printing: the sheet count and
// the side of the stack that must face up when it goes back into the tray.
std::string SecondPassPromptText(int32_t sheets, const TDuplexInfo& info);

// The captions of the two-sided options wizard and of the prompt between the passes. They name the
// printer when it has a name; a job on the default printer (no name) gets the plain caption.
std::string TwoSidedOptionsCaption(std::string_view printer);
std::string TwoSidedStepCaption(std::string_view printer);

// Printing the whole document makes it the document's last printing: the date is kept with the
// document and every PRINTDATE field shows it.
void StampPrintDate(TDoc& doc);

struct TPrintRequest {
    std::string Printer;
    bool ToFile = false;
    std::filesystem::path File;
    std::vector<TPageRange> Ranges; // unused when printing the selection
    bool SelectionOnly = false;
    TPrintSubset Subset = TPrintSubset::All;
    bool Reverse = false;
    int32_t Copies = 1;
    bool Collate = true;
    bool TwoSided = false;
    TDuplexInfo Duplex;
    bool Booklets = false;
    int32_t BookletSize = kBookletMax;
    bool CutLines = false;
    int PagesPerSheetChoice = 0; // 0..5
    int PaperSize = 0; // 0: the document's page size; N: entry N-1 of the paper-size table
};

// What the job needs of the window while it runs.
class IPrintJobHost {
public:
    virtual ~IPrintJobHost() = default;
    // The step prompt before a pass of manual two-sided printing; false stops the job there.
    virtual bool ConfirmPass(const std::string& printer, int32_t sheets, int step, const TDuplexInfo& info)
        = 0;
    // Lets pending window events through; true once the user asked to stop the job.
    virtual bool Cancelled() = 0;
};

enum class TPrintJobResult : uint8_t {
    Printed, // everything planned was handed over (or the user declined a later pass)
    Cancelled, // stopped by the user before anything was handed over, or at the margin question
    Failed, // the spooler or the file refused; the user was told why
    NothingToPrint,
};

TPrintJobResult RunPrintJob(
    TDoc& doc, const TPrintRequest& request, IPrintSpooler& spooler, IPrintJobHost& host);

} // namespace vel
