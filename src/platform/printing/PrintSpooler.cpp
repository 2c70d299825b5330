/*
 * Sends PDF documents to CUPS and answers questions about its printers and papers, with libcups
 * opened at run time. The CUPS functions are resolved together into one table, and each spooler
 * method asks for that table first and gives an empty or refused answer when it is null. A
 * document travels either as a finished file through Submit or through a stream from Open, which
 * is written piece by piece and then ends in Finish or Cancel. A stream that is destroyed before
 * it has ended withdraws its job, so callers need no cleanup of their own. The free functions at
 * the end convert between twips and the hundredths of a millimetre CUPS uses, and build option
 * values for a job.
 */
#include "platform/printing/PrintSpooler.h"

#include "platform/SharedLibrary.h"

#include <cups/cups.h>
#include <cups/pwg.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <span>
#include <string_view>

namespace vel {

namespace {

// libcups, opened when the printers are first asked for: it brings a TLS library, service discovery
// and a dozen more that every start would otherwise load and relocate before the first window.
struct TCupsApi {
    // The pointer types come from the CUPS headers through decltype, so a call through the table
    // is checked like a direct call, yet nothing here needs the library at link time. A new entry
    // also needs its Resolve call in Cups().
    decltype(&::cupsGetOption) getOption = nullptr;
    decltype(&::cupsGetDests2) getDests2 = nullptr;
    decltype(&::cupsFreeDests) freeDests = nullptr;
    decltype(&::cupsGetDest) getDest = nullptr;
    decltype(&::cupsLastErrorString) lastErrorString = nullptr;
    decltype(&::cupsStartDocument) startDocument = nullptr;
    decltype(&::cupsWriteRequestData) writeRequestData = nullptr;
    decltype(&::cupsFinishDocument) finishDocument = nullptr;
    decltype(&::cupsCancelJob2) cancelJob2 = nullptr;
    decltype(&::httpClose) httpClose = nullptr;
    decltype(&::httpConnect2) httpConnect2 = nullptr;
    decltype(&::cupsServer) server = nullptr;
    decltype(&::ippPort) ippPort = nullptr;
    decltype(&::cupsEncryption) encryption = nullptr;
    decltype(&::cupsCopyDestInfo) copyDestInfo = nullptr;
    decltype(&::cupsFreeDestInfo) freeDestInfo = nullptr;
    decltype(&::cupsGetDestMediaBySize) getDestMediaBySize = nullptr;
    decltype(&::cupsAddOption) addOption = nullptr;
    decltype(&::cupsFreeOptions) freeOptions = nullptr;
    decltype(&::cupsPrintFile2) printFile2 = nullptr;
    decltype(&::cupsCreateJob) createJob = nullptr;
    decltype(&::pwgMediaForSize) mediaForSize = nullptr;
    decltype(&::pwgFormatSizeName) formatSizeName = nullptr;
};

TSharedLibrary& CupsLibrary()
{
    // One object serves both the resolving in Cups() and the error text in CupsUnavailable(), so
    // the reason reported belongs to the attempt that failed.
    static TSharedLibrary library(VEL_SONAME_CUPS);
    return library;
}

// The library's functions, or nullptr when it cannot be opened (CupsLibrary().Error() says why).
const TCupsApi* Cups()
{
    // The lambda runs once per process and its answer is kept, a failure included: a library that
    // could not be opened is not tried again until the program restarts.
    static const TCupsApi* const api = []() -> const TCupsApi* {
        TSharedLibrary& library = CupsLibrary();
        // Static because the returned pointer refers to it long after the lambda has ended;
        // objects that keep a reference to the table rely on this too.
        static TCupsApi f;
        const bool resolved = library.Resolve("cupsGetOption", f.getOption)
            && library.Resolve("cupsGetDests2", f.getDests2) && library.Resolve("cupsFreeDests", f.freeDests)
            && library.Resolve("cupsGetDest", f.getDest)
            && library.Resolve("cupsLastErrorString", f.lastErrorString)
            && library.Resolve("cupsStartDocument", f.startDocument)
            && library.Resolve("cupsWriteRequestData", f.writeRequestData)
            && library.Resolve("cupsFinishDocument", f.finishDocument)
            && library.Resolve("cupsCancelJob2", f.cancelJob2) && library.Resolve("httpClose", f.httpClose)
            && library.Resolve("httpConnect2", f.httpConnect2) && library.Resolve("cupsServer", f.server)
            && library.Resolve("ippPort", f.ippPort) && library.Resolve("cupsEncryption", f.encryption)
            && library.Resolve("cupsCopyDestInfo", f.copyDestInfo)
            && library.Resolve("cupsFreeDestInfo", f.freeDestInfo)
            && library.Resolve("cupsGetDestMediaBySize", f.getDestMediaBySize)
            && library.Resolve("cupsAddOption", f.addOption)
            && library.Resolve("cupsFreeOptions", f.freeOptions)
            && library.Resolve("cupsPrintFile2", f.printFile2)
            && library.Resolve("cupsCreateJob", f.createJob)
            && library.Resolve("pwgMediaForSize", f.mediaForSize)
            && library.Resolve("pwgFormatSizeName", f.formatSizeName);
        // All or nothing: the chain above stops at the first name that does not resolve, and the
        // partly filled table is then withheld, so callers need not test single pointers.
        return resolved ? &f : nullptr;
    }();
    return api;
}

// Why nothing can be printed when the library is missing.
std::string CupsUnavailable()
{
    return "The printing system cannot be used: " + CupsLibrary().Error();
}

// A missing option and an option with an empty value both come back as an empty string, so callers
// cannot tell them apart.
std::string OptionOf(const TCupsApi& cups, const cups_dest_t& dest, const char* name)
{
    const char* value = cups.getOption(name, dest.num_options, dest.options);
    return value ? value : "";
}

// The destinations of the server, freed with the list.
class TCupsDests {
public:
    explicit TCupsDests(const TCupsApi& cups)
        : cups_(cups)
    {
        // CUPS allocates the array and stores its address in dests_; the same count and pointer
        // must go back to cupsFreeDests, which is why copying is deleted.
        count_ = cups_.getDests2(CUPS_HTTP_DEFAULT, &dests_);
    }
    ~TCupsDests() { cups_.freeDests(count_, dests_); }
    TCupsDests(const TCupsDests&) = delete;
    TCupsDests& operator=(const TCupsDests&) = delete;
    // The count is clamped first, since a negative one converted to size_t would make an enormous
    // span.
    std::span<cups_dest_t> All() const { return { dests_, size_t(std::max(0, count_)) }; }
    // The null instance asks for the plain queue, not one of its saved instances. The pointer
    // leads into the list and dies with this object.
    cups_dest_t* Find(const std::string& name) const
    {
        return cups_.getDest(name.c_str(), nullptr, count_, dests_);
    }

private:
    const TCupsApi& cups_;
    cups_dest_t* dests_ = nullptr;
    int count_ = 0;
};

// An inch is 1440 twips or 2540 hundredths of a millimetre. Adding 720, half the divisor, rounds
// non-negative sizes to the nearest unit, and the 64-bit product cannot overflow. For example
// 11906 twips give 30241960 / 1440 = 21001.
int32_t TwipsToHundredthsMm(int32_t twips)
{
    return int32_t((int64_t(twips) * 2540 + 720) / 1440);
}

// The text describes the latest CUPS request, so it has to be fetched before another request
// replaces it. An empty text counts as none and yields the fallback.
std::string CupsMessage(const TCupsApi& cups, const char* fallback)
{
    const char* message = cups.lastErrorString();
    return message && *message ? message : fallback;
}

// Must not be empty: TCupsSpoolStream treats a non-empty message as its sign of failure, and this
// is the text it falls back on.
constexpr const char* kNotAccepted = "The printing system did not accept the job.";

// A job's document sent over a connection of its own while it is written: the data goes out in HTTP
// chunks, the print server keeps it and starts the job when the document ends. The connection is the
// stream's alone, so the window may ask the server other things meanwhile.
class TCupsSpoolStream final : public ISpoolStream {
public:
    // Takes over an open connection and a job that already exists on the server; from here on the
    // stream closes the one and finishes or withdraws the other.
    TCupsSpoolStream(const TCupsApi& cups, http_t* http, std::string printer, int job)
        : cups_(cups)
        , http_(http)
        , printer_(std::move(printer))
        , job_(job)
    {
    }
    ~TCupsSpoolStream() override
    {
        // A successful Finish has set ended_, so the accepted job survives. A stream whose Start
        // failed, or that was dropped halfway, is withdrawn here.
        if (!ended_)
            Cancel();
    }
    TCupsSpoolStream(const TCupsSpoolStream&) = delete;
    TCupsSpoolStream& operator=(const TCupsSpoolStream&) = delete;

    // Opens the job's one document; false (with the server's words kept) when it was refused.
    bool Start(const std::string& title)
    {
        // The final 1 marks this as the job's last document, so the server need not wait for
        // another. HTTP_STATUS_CONTINUE means the server is ready for the data.
        if (cups_.startDocument(http_, printer_.c_str(), job_, title.c_str(), CUPS_FORMAT_PDF, 1)
            == HTTP_STATUS_CONTINUE)
            return true;
        Fail();
        return false;
    }
    const std::string& Message() const { return message_; }

    bool Write(std::string_view bytes) override
    {
        // A kept message means an earlier step failed, so later pieces are turned away without
        // touching the connection and the first reason stays.
        if (!message_.empty() || ended_)
            return false;
        // An empty piece succeeds without being sent: in HTTP chunked coding a chunk of length
        // zero marks the end of the body.
        if (!bytes.empty()
            && cups_.writeRequestData(http_, bytes.data(), bytes.size()) != HTTP_STATUS_CONTINUE) {
            Fail();
            return false;
        }
        return true;
    }

    // Ends the document and reads the server's verdict. If a write failed earlier, the server is
    // not asked and the kept message is reported. Each path closes the connection, and a failure
    // also withdraws the job.
    TSpoolResult Finish() override
    {
        TSpoolResult result;
        result.JobId = job_;
        if (message_.empty() && !ended_) {
            const ipp_status_t status = cups_.finishDocument(http_, printer_.c_str());
            // The IPP success codes all lie below the redirection range, including those that say
            // some attributes were ignored or substituted, so such a job counts as accepted.
            if (status < IPP_STATUS_REDIRECTION_OTHER_SITE) {
                // Set before returning so that the destructor does not cancel the job that was
                // just accepted.
                ended_ = true;
                Close();
                result.Ok = true;
                return result;
            }
            Fail();
        }
        // A second call after a success also lands here: it reports a refusal, but Cancel finds no
        // connection and leaves the accepted job alone.
        result.Message = message_.empty() ? kNotAccepted : message_;
        Cancel();
        return result;
    }

    void Cancel() override
    {
        // The null connection doubles as the "already over" mark, so repeated calls, and a call
        // after a successful Finish, do nothing.
        if (!http_)
            return;
        ended_ = true;
        // Closing the connection drops the unfinished document; the job itself is withdrawn over the
        // program's usual connection.
        Close();
        // The last argument, 0, cancels the job without purging it from the server's records.
        cups_.cancelJob2(CUPS_HTTP_DEFAULT, printer_.c_str(), job_, 0);
    }

private:
    // Keeps the first reason; later failures are usually consequences of it and would hide it.
    void Fail()
    {
        if (message_.empty())
            message_ = CupsMessage(cups_, kNotAccepted);
    }
    void Close()
    {
        if (http_)
            cups_.httpClose(http_);
        http_ = nullptr;
    }

    // Refers to the static table in Cups(), which outlives the stream.
    const TCupsApi& cups_;
    http_t* http_;
    std::string printer_;
    int job_;
    // Empty while all went well; any text means the stream has failed for good.
    std::string message_;
    // True once the document was accepted or the job withdrawn, and then nothing is left for the
    // destructor to do.
    bool ended_ = false;
};

class TCupsSpooler final : public IPrintSpooler {
public:
    // An unusable library gives an empty list, the same answer as a system without printers.
    std::vector<TPrinterInfo> Printers() override
    {
        std::vector<TPrinterInfo> out;
        const TCupsApi* cups = Cups();
        if (!cups)
            return out;
        TCupsDests dests(*cups);
        for (const cups_dest_t& dest : dests.All()) {
            // Instances ("printer/instance") are the same printer with other saved options.
            if (dest.instance)
                continue;
            TPrinterInfo info;
            info.Name = dest.name;
            info.Info = OptionOf(*cups, dest, "printer-info");
            info.Location = OptionOf(*cups, dest, "printer-location");
            info.MakeAndModel = OptionOf(*cups, dest, "printer-make-and-model");
            info.StateMessage = OptionOf(*cups, dest, "printer-state-reasons");
            const std::string state = OptionOf(*cups, dest, "printer-state");
            // The state arrives as decimal text, so "5" becomes psStopped. A queue that reports no
            // state is shown as idle.
            info.State = state.empty() ? psIdle : std::atoi(state.c_str());
            info.IsDefault = dest.is_default != 0;
            out.push_back(std::move(info));
        }
        return out;
    }

    // The list is sorted by name and then by value, so its order does not depend on the server. An
    // unknown printer gives an empty list.
    TPrintOptionList PrinterOptions(const std::string& printer) override
    {
        TPrintOptionList out;
        const TCupsApi* cups = Cups();
        if (!cups)
            return out;
        TCupsDests dests(*cups);
        if (const cups_dest_t* dest = dests.Find(printer))
            for (int i = 0; i < dest->num_options; ++i)
                out.emplace_back(dest->options[i].name, dest->options[i].value);
        std::sort(out.begin(), out.end());
        return out;
    }

    std::optional<TPrinterMedia> MediaForSize(
        const std::string& printer, int32_t width, int32_t length) override
    {
        const TCupsApi* cups = Cups();
        if (!cups)
            return std::nullopt;
        TCupsDests dests(*cups);
        cups_dest_t* dest = dests.Find(printer);
        if (!dest)
            return std::nullopt;
        // The deleter is the resolved function from the table; the name inside decltype is used
        // for its type alone. Declared after dests, the info is released before the destination it
        // describes.
        std::unique_ptr<cups_dinfo_t, decltype(&cupsFreeDestInfo)> info(
            cups->copyDestInfo(CUPS_HTTP_DEFAULT, dest), cups->freeDestInfo);
        if (!info)
            return std::nullopt;
        cups_size_t size {};
        // The shorter side is passed as the width, so both ways round ask for the same upright
        // paper.
        if (!cups->getDestMediaBySize(CUPS_HTTP_DEFAULT, dest, info.get(), std::min(width, length),
                std::max(width, length), CUPS_MEDIA_FLAGS_DEFAULT, &size))
            return std::nullopt;
        // The values follow the member order of TPrinterMedia, where Bottom comes before Right; a
        // swap would compile and give wrong borders.
        return TPrinterMedia { size.media, size.width, size.length, size.left, size.bottom, size.right,
            size.top };
    }

    TSpoolResult Submit(const std::string& printer, const std::string& title,
        const std::filesystem::path& file, const TPrintOptionList& options) override
    {
        TSpoolResult result;
        const TCupsApi* cups = Cups();
        if (!cups) {
            result.Message = CupsUnavailable();
            return result;
        }
        // cupsAddOption grows the array through the pointer and returns the new count, so each
        // call must receive the previous result. A repeated name replaces the earlier value.
        cups_option_t* list = nullptr;
        int count = 0;
        for (const auto& [name, value] : options)
            count = cups->addOption(name.c_str(), value.c_str(), count, &list);
        // The whole file is sent before this returns, with a job number above zero on success and
        // 0 on failure. The options are needed until then and freed right after.
        const int job
            = cups->printFile2(CUPS_HTTP_DEFAULT, printer.c_str(), file.c_str(), title.c_str(), count, list);
        cups->freeOptions(count, list);
        result.JobId = job;
        result.Ok = job > 0;
        if (!result.Ok)
            result.Message = CupsMessage(*cups, kNotAccepted);
        return result;
    }

    std::unique_ptr<ISpoolStream> Open(const std::string& printer, const std::string& title,
        const TPrintOptionList& options, TSpoolResult& refusal) override
    {
        const TCupsApi* cups = Cups();
        if (!cups) {
            refusal.Message = CupsUnavailable();
            return nullptr;
        }
        // A blocking connection with a limit of 30000 milliseconds for connecting, to the server,
        // port and encryption the user's CUPS settings name.
        http_t* http = cups->httpConnect2(
            cups->server(), cups->ippPort(), nullptr, AF_UNSPEC, cups->encryption(), 1, 30000, nullptr);
        if (!http) {
            refusal.Message = CupsMessage(*cups, "The print server cannot be reached.");
            return nullptr;
        }
        cups_option_t* list = nullptr;
        int count = 0;
        for (const auto& [name, value] : options)
            count = cups->addOption(name.c_str(), value.c_str(), count, &list);
        const int job = cups->createJob(http, printer.c_str(), title.c_str(), count, list);
        cups->freeOptions(count, list);
        if (job <= 0) {
            // The message is copied before the connection is closed, while it still describes the
            // refused job.
            refusal.Message = CupsMessage(*cups, kNotAccepted);
            cups->httpClose(http);
            return nullptr;
        }
        // The stream owns the connection and the job from here on, so the paths below must not
        // close or cancel them.
        auto stream = std::make_unique<TCupsSpoolStream>(*cups, http, printer, job);
        if (!stream->Start(title)) {
            // The message has to be copied out now, because returning destroys the stream that
            // holds it.
            refusal.Message = stream->Message();
            refusal.JobId = job;
            return nullptr; // the stream withdraws the job as it goes
        }
        return stream;
    }
};

// The default spool stream: the document gathers in a temporary file, handed over whole.
class TFileSpoolStream final : public ISpoolStream {
public:
    // Takes over the open file and its path. The spooler is held by reference and must outlive the
    // stream, since Finish calls its Submit.
    TFileSpoolStream(IPrintSpooler& spooler, std::string printer, std::string title, TPrintOptionList options,
        std::filesystem::path file, std::FILE* out)
        : spooler_(spooler)
        , printer_(std::move(printer))
        , title_(std::move(title))
        , options_(std::move(options))
        , file_(std::move(file))
        , out_(out)
    {
    }
    ~TFileSpoolStream() override { Cancel(); }
    TFileSpoolStream(const TFileSpoolStream&) = delete;
    TFileSpoolStream& operator=(const TFileSpoolStream&) = delete;

    bool Write(std::string_view bytes) override
    {
        if (!out_ || failed_)
            return false;
        // A short write is remembered, so a document with a gap in it cannot be submitted even if
        // later writes would succeed.
        if (std::fwrite(bytes.data(), 1, bytes.size(), out_) != bytes.size())
            failed_ = true;
        return !failed_;
    }
    TSpoolResult Finish() override
    {
        TSpoolResult result;
        // After an earlier Finish or Cancel there is no file left to submit, so the answer is a
        // refusal.
        if (!out_)
            return { false, 0, kNotAccepted };
        // The close comes first in the expression so that it runs even after a failed write. Its
        // result counts, because buffered bytes may meet a full disk only now.
        failed_ = std::fclose(out_) != 0 || failed_;
        out_ = nullptr;
        if (failed_)
            result.Message = "The print file could not be written.";
        else
            result = spooler_.Submit(printer_, title_, file_, options_);
        std::error_code ignored;
        // The file goes whether or not Submit succeeded, so a spooler's Submit must be done with
        // the file when it returns.
        std::filesystem::remove(file_, ignored);
        return result;
    }
    void Cancel() override
    {
        if (!out_)
            return;
        std::fclose(out_);
        out_ = nullptr;
        std::error_code ignored;
        std::filesystem::remove(file_, ignored);
    }

private:
    IPrintSpooler& spooler_;
    std::string printer_, title_;
    TPrintOptionList options_;
    std::filesystem::path file_;
    // Null once the document was finished or cancelled; the other methods test this to see whether
    // the stream is still open.
    std::FILE* out_;
    bool failed_ = false;
};

} // namespace

std::unique_ptr<ISpoolStream> IPrintSpooler::Open(const std::string& printer, const std::string& title,
    const TPrintOptionList& options, TSpoolResult& refusal)
{
    std::error_code error;
    std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    if (error)
        folder = "/tmp";
    std::string name = (folder / "velmoria-print-XXXXXX.pdf").string();
    // mkstemps replaces the six X in place and creates the file in one step, so name then holds
    // the real path. The 4 is the length of ".pdf", which stays as it is.
    const int fd = mkstemps(name.data(), 4);
    std::FILE* out = fd >= 0 ? fdopen(fd, "wb") : nullptr;
    if (!out) {
        // The file was created but no stream could be made for it, so the descriptor and the file
        // must both be given back here.
        if (fd >= 0) {
            close(fd);
            std::filesystem::remove(name, error);
        }
        refusal.Message = "The print file could not be created.";
        return nullptr;
    }
    return std::make_unique<TFileSpoolStream>(*this, printer, title, options, name, out);
}

// Creating the spooler does not open libcups; that waits for the first method that calls Cups().
IPrintSpooler& SystemSpooler()
{
    static TCupsSpooler spooler;
    return spooler;
}

// Takes the default printer from the list, looks up its paper for the size and converts the border
// back to twips. Sizes of zero or below give nullopt before the printer is asked.
std::optional<TPrinterMargins> DefaultPrinterMinMargins(
    IPrintSpooler& spooler, int32_t widthTwips, int32_t heightTwips)
{
    std::string printer;
    for (const TPrinterInfo& info : spooler.Printers())
        if (info.IsDefault)
            printer = info.Name;
    if (printer.empty() || widthTwips <= 0 || heightTwips <= 0)
        return std::nullopt;
    const std::optional<TPrinterMedia> media
        = spooler.MediaForSize(printer, TwipsToHundredthsMm(widthTwips), TwipsToHundredthsMm(heightTwips));
    if (!media)
        return std::nullopt;
    // The reverse of TwipsToHundredthsMm, rounded by half of 2540: a border of 635 gives 915670 /
    // 2540 = 360 twips, a quarter inch.
    const auto twips
        = [](int32_t hundredthsMm) { return int32_t((int64_t(hundredthsMm) * 1440 + 1270) / 2540); };
    // The order here is left, top, right, bottom. For landscape each value moves one place: an
    // upright 1, 2, 3, 4 becomes left 2, top 3, right 4, bottom 1.
    TPrinterMargins margins { twips(media->Left), twips(media->Top), twips(media->Right),
        twips(media->Bottom) };
    // The printer describes the paper upright; a landscape page turns its border a quarter round.
    if (widthTwips > heightTwips)
        margins = { margins.Top, margins.Right, margins.Bottom, margins.Left };
    return margins;
}

std::string MediaNameForSize(int32_t widthTwips, int32_t heightTwips)
{
    // The shorter side becomes the width, so a landscape page gets the same paper name as a
    // portrait one.
    const int32_t w = TwipsToHundredthsMm(std::min(widthTwips, heightTwips));
    const int32_t h = TwipsToHundredthsMm(std::max(widthTwips, heightTwips));
    // libcups answers a size it does not know with a custom name of its own; only standard names
    // are taken from it.
    const TCupsApi* cups = Cups();
    if (!cups)
        return {};
    if (const pwg_media_t* media = cups->mediaForSize(w, h);
        media && media->pwg && std::string_view(media->pwg).substr(0, 7) != "custom_")
        return media->pwg;
    // A custom size is named in whole millimetres: twips rarely make a round number of hundredths.
    const int32_t wMm = (w + 50) / 100 * 100;
    // Rounds to the nearest 100 hundredths: a paper 11339 twips wide converts to 20001 and is
    // named as 20000, which is 200 mm.
    const int32_t hMm = (h + 50) / 100 * 100;
    char name[128] = {};
    // With no name given, libcups forms one from the dimensions. A result of 0 means no name could
    // be made, and the caller gets an empty string.
    if (cups->formatSizeName(name, sizeof name, "custom", nullptr, wMm, hMm, nullptr))
        return name;
    return {};
}

std::string SidesValue(bool duplexPrinter, uint8_t binding, bool landscape)
{
    if (!duplexPrinter)
        return "one-sided";
    // A binding other than 0 and 1 matches neither case and so gives the short edge.
    const bool longEdge = (binding == 0 && !landscape) || (binding == 1 && landscape);
    return longEdge ? "two-sided-long-edge" : "two-sided-short-edge";
}

} // namespace vel
