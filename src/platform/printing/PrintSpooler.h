// The printers of the system and the road of a print file to one of them. The program prints by
// writing PDF (one file per spooler document) and handing it to the spooler, either as it is written
// (a spool stream: each sheet goes out as it is painted) or as a finished file; the spooler here is
// CUPS, reached through libcups, and tests put a recording one in its place.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vel {

// IPP printer states.
enum TPrinterState : int { psIdle = 3, psProcessing = 4, psStopped = 5 };

struct TPrinterInfo {
    std::string Name;
    std::string Info; // the printer's description ("printer-info")
    std::string Location;
    std::string MakeAndModel;
    std::string StateMessage;
    int State = psIdle;
    bool IsDefault = false;
};

// A paper the printer offers, in hundredths of a millimetre, with the border it cannot print on.
struct TPrinterMedia {
    std::string Name; // the PWG self-describing name ("na_letter_8.5x11in")
    int32_t Width = 0;
    int32_t Length = 0;
    int32_t Left = 0;
    int32_t Bottom = 0;
    int32_t Right = 0;
    int32_t Top = 0;
};

using TPrintOptionList = std::vector<std::pair<std::string, std::string>>;

struct TSpoolResult {
    bool Ok = false;
    int JobId = 0;
    std::string Message; // the spooler's own words when it refused
};

// One spooler document on its way to the printer: the job exists from the start, the printer gets it
// once it is finished, and nothing is printed when it is cancelled (or dropped unfinished).
class ISpoolStream {
public:
    virtual ~ISpoolStream() = default;
    // False once the spooler refused the data; Finish then answers why.
    virtual bool Write(std::string_view bytes) = 0;
    // Hands the document over.
    virtual TSpoolResult Finish() = 0;
    // Withdraws the job.
    virtual void Cancel() = 0;
};

class IPrintSpooler {
public:
    virtual ~IPrintSpooler() = default;
    virtual std::vector<TPrinterInfo> Printers() = 0;
    // The options the printer's queue holds ("media", "sides", ...), for the Properties window.
    virtual TPrintOptionList PrinterOptions(const std::string& printer) = 0;
    // The printer's paper for a size (hundredths of a millimetre, either way round), with its
    // unprintable border; nullopt when the printer names none close to it.
    virtual std::optional<TPrinterMedia> MediaForSize(
        const std::string& printer, int32_t width, int32_t length)
        = 0;
    // Hands a finished file to the printer as one job.
    virtual TSpoolResult Submit(const std::string& printer, const std::string& title,
        const std::filesystem::path& file, const TPrintOptionList& options)
        = 0;
    // Starts a job whose one document (PDF) is written as it is made; nullptr with the spooler's
    // words in `refusal` when it refused the job. The default gathers the document in a temporary
    // file and hands that over through Submit when it is finished.
    virtual std::unique_ptr<ISpoolStream> Open(const std::string& printer, const std::string& title,
        const TPrintOptionList& options, TSpoolResult& refusal);
};

// The spooler of the system (CUPS).
IPrintSpooler& SystemSpooler();

// The border a printer cannot print on, in twips.
struct TPrinterMargins {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Right = 0;
    int32_t Bottom = 0;
};
// The smallest margins the spooler's default printer leaves on a paper of the size (twips, either way
// round); nullopt without a default printer or when it names no paper of that size.
std::optional<TPrinterMargins> DefaultPrinterMinMargins(
    IPrintSpooler& spooler, int32_t widthTwips, int32_t heightTwips);

// The PWG media name of a paper in twips: a standard name when one lies within a millimetre, else a
// custom size by its dimensions ("custom_200x300mm_200x300mm"), so the printer gets the paper by name
// and nothing is registered on it. Empty when the printing library cannot be opened.
std::string MediaNameForSize(int32_t widthTwips, int32_t heightTwips);

// The IPP "sides" value of a two-sided job: long-edge binding for a book in portrait and for a
// tablet in landscape, short-edge binding for the other two; "one-sided" without a duplex printer.
std::string SidesValue(bool duplexPrinter, uint8_t binding, bool landscape);

} // namespace vel
