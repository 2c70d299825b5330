#include "platform/printing/PrintSpooler.h"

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

std::string OptionOf(const cups_dest_t& dest, const char* name)
{
    const char* value = cupsGetOption(name, dest.num_options, dest.options);
    return value ? value : "";
}

// The destinations of the server, freed with the list.
class TCupsDests {
public:
    TCupsDests() { count_ = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests_); }
    ~TCupsDests() { cupsFreeDests(count_, dests_); }
    TCupsDests(const TCupsDests&) = delete;
    TCupsDests& operator=(const TCupsDests&) = delete;
    std::span<cups_dest_t> All() const { return { dests_, size_t(std::max(0, count_)) }; }
    cups_dest_t* Find(const std::string& name) const
    {
        return cupsGetDest(name.c_str(), nullptr, count_, dests_);
    }

private:
    cups_dest_t* dests_ = nullptr;
    int count_ = 0;
};

int32_t TwipsToHundredthsMm(int32_t twips)
{
    return int32_t((int64_t(twips) * 2540 + 720) / 1440);
}

std::string CupsMessage(const char* fallback)
{
    const char* message = cupsLastErrorString();
    return message && *message ? message : fallback;
}

constexpr const char* kNotAccepted = "The printing system did not accept the job.";

// A job's document sent over a connection of its own while it is written: the data goes out in HTTP
// chunks, the print server keeps it and starts the job when the document ends. The connection is the
// stream's alone, so the window may ask the server other things meanwhile.
class TCupsSpoolStream final : public ISpoolStream {
public:
    TCupsSpoolStream(http_t* http, std::string printer, int job)
        : http_(http)
        , printer_(std::move(printer))
        , job_(job)
    {
    }
    ~TCupsSpoolStream() override
    {
        if (!ended_)
            Cancel();
    }
    TCupsSpoolStream(const TCupsSpoolStream&) = delete;
    TCupsSpoolStream& operator=(const TCupsSpoolStream&) = delete;

    // Opens the job's one document; false (with the server's words kept) when it was refused.
    bool Start(const std::string& title)
    {
        if (cupsStartDocument(http_, printer_.c_str(), job_, title.c_str(), CUPS_FORMAT_PDF, 1)
            == HTTP_STATUS_CONTINUE)
            return true;
        Fail();
        return false;
    }
    const std::string& Message() const { return message_; }

    bool Write(std::string_view bytes) override
    {
        if (!message_.empty() || ended_)
            return false;
        if (!bytes.empty()
            && cupsWriteRequestData(http_, bytes.data(), bytes.size()) != HTTP_STATUS_CONTINUE) {
            Fail();
            return false;
        }
        return true;
    }

    TSpoolResult Finish() override
    {
        TSpoolResult result;
        result.JobId = job_;
        if (message_.empty() && !ended_) {
            const ipp_status_t status = cupsFinishDocument(http_, printer_.c_str());
            if (status < IPP_STATUS_REDIRECTION_OTHER_SITE) {
                ended_ = true;
                Close();
                result.Ok = true;
                return result;
            }
            Fail();
        }
        result.Message = message_.empty() ? kNotAccepted : message_;
        Cancel();
        return result;
    }

    void Cancel() override
    {
        if (!http_)
            return;
        ended_ = true;
        // Closing the connection drops the unfinished document; the job itself is withdrawn over the
        // program's usual connection.
        Close();
        cupsCancelJob2(CUPS_HTTP_DEFAULT, printer_.c_str(), job_, 0);
    }

private:
    void Fail()
    {
        if (message_.empty())
            message_ = CupsMessage(kNotAccepted);
    }
    void Close()
    {
        if (http_)
            httpClose(http_);
        http_ = nullptr;
    }

    http_t* http_;
    std::string printer_;
    int job_;
    std::string message_;
    bool ended_ = false;
};

class TCupsSpooler final : public IPrintSpooler {
public:
    std::vector<TPrinterInfo> Printers() override
    {
        TCupsDests dests;
        std::vector<TPrinterInfo> out;
        for (const cups_dest_t& dest : dests.All()) {
            // Instances ("printer/instance") are the same printer with other saved options.
            if (dest.instance)
                continue;
            TPrinterInfo info;
            info.Name = dest.name;
            info.Info = OptionOf(dest, "printer-info");
            info.Location = OptionOf(dest, "printer-location");
            info.MakeAndModel = OptionOf(dest, "printer-make-and-model");
            info.StateMessage = OptionOf(dest, "printer-state-reasons");
            const std::string state = OptionOf(dest, "printer-state");
            info.State = state.empty() ? psIdle : std::atoi(state.c_str());
            info.IsDefault = dest.is_default != 0;
            out.push_back(std::move(info));
        }
        return out;
    }

    TPrintOptionList PrinterOptions(const std::string& printer) override
    {
        TCupsDests dests;
        TPrintOptionList out;
        if (const cups_dest_t* dest = dests.Find(printer))
            for (int i = 0; i < dest->num_options; ++i)
                out.emplace_back(dest->options[i].name, dest->options[i].value);
        std::sort(out.begin(), out.end());
        return out;
    }

    std::optional<TPrinterMedia> MediaForSize(
        const std::string& printer, int32_t width, int32_t length) override
    {
        TCupsDests dests;
        cups_dest_t* dest = dests.Find(printer);
        if (!dest)
            return std::nullopt;
        std::unique_ptr<cups_dinfo_t, decltype(&cupsFreeDestInfo)> info(
            cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest), &cupsFreeDestInfo);
        if (!info)
            return std::nullopt;
        cups_size_t size {};
        if (!cupsGetDestMediaBySize(CUPS_HTTP_DEFAULT, dest, info.get(), std::min(width, length),
                std::max(width, length), CUPS_MEDIA_FLAGS_DEFAULT, &size))
            return std::nullopt;
        return TPrinterMedia { size.media, size.width, size.length, size.left, size.bottom, size.right,
            size.top };
    }

    TSpoolResult Submit(const std::string& printer, const std::string& title,
        const std::filesystem::path& file, const TPrintOptionList& options) override
    {
        cups_option_t* list = nullptr;
        int count = 0;
        for (const auto& [name, value] : options)
            count = cupsAddOption(name.c_str(), value.c_str(), count, &list);
        const int job
            = cupsPrintFile2(CUPS_HTTP_DEFAULT, printer.c_str(), file.c_str(), title.c_str(), count, list);
        cupsFreeOptions(count, list);
        TSpoolResult result;
        result.JobId = job;
        result.Ok = job > 0;
        if (!result.Ok)
            result.Message = CupsMessage(kNotAccepted);
        return result;
    }

    std::unique_ptr<ISpoolStream> Open(const std::string& printer, const std::string& title,
        const TPrintOptionList& options, TSpoolResult& refusal) override
    {
        http_t* http
            = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 30000, nullptr);
        if (!http) {
            refusal.Message = CupsMessage("The print server cannot be reached.");
            return nullptr;
        }
        cups_option_t* list = nullptr;
        int count = 0;
        for (const auto& [name, value] : options)
            count = cupsAddOption(name.c_str(), value.c_str(), count, &list);
        const int job = cupsCreateJob(http, printer.c_str(), title.c_str(), count, list);
        cupsFreeOptions(count, list);
        if (job <= 0) {
            refusal.Message = CupsMessage(kNotAccepted);
            httpClose(http);
            return nullptr;
        }
        auto stream = std::make_unique<TCupsSpoolStream>(http, printer, job);
        if (!stream->Start(title)) {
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
        if (std::fwrite(bytes.data(), 1, bytes.size(), out_) != bytes.size())
            failed_ = true;
        return !failed_;
    }
    TSpoolResult Finish() override
    {
        TSpoolResult result;
        if (!out_)
            return { false, 0, kNotAccepted };
        failed_ = std::fclose(out_) != 0 || failed_;
        out_ = nullptr;
        if (failed_)
            result.Message = "The print file could not be written.";
        else
            result = spooler_.Submit(printer_, title_, file_, options_);
        std::error_code ignored;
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
    const int fd = mkstemps(name.data(), 4);
    std::FILE* out = fd >= 0 ? fdopen(fd, "wb") : nullptr;
    if (!out) {
        if (fd >= 0) {
            close(fd);
            std::filesystem::remove(name, error);
        }
        refusal.Message = "The print file could not be created.";
        return nullptr;
    }
    return std::make_unique<TFileSpoolStream>(*this, printer, title, options, name, out);
}

IPrintSpooler& SystemSpooler()
{
    static TCupsSpooler spooler;
    return spooler;
}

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
    const auto twips
        = [](int32_t hundredthsMm) { return int32_t((int64_t(hundredthsMm) * 1440 + 1270) / 2540); };
    TPrinterMargins margins { twips(media->Left), twips(media->Top), twips(media->Right),
        twips(media->Bottom) };
    // The printer describes the paper upright; a landscape page turns its border a quarter round.
    if (widthTwips > heightTwips)
        margins = { margins.Top, margins.Right, margins.Bottom, margins.Left };
    return margins;
}

std::string MediaNameForSize(int32_t widthTwips, int32_t heightTwips)
{
    const int32_t w = TwipsToHundredthsMm(std::min(widthTwips, heightTwips));
    const int32_t h = TwipsToHundredthsMm(std::max(widthTwips, heightTwips));
    // libcups answers a size it does not know with a custom name of its own; only standard names
    // are taken from it.
    if (const pwg_media_t* media = pwgMediaForSize(w, h);
        media && media->pwg && std::string_view(media->pwg).substr(0, 7) != "custom_")
        return media->pwg;
    // A custom size is named in whole millimetres: twips rarely make a round number of hundredths.
    const int32_t wMm = (w + 50) / 100 * 100;
    const int32_t hMm = (h + 50) / 100 * 100;
    char name[128] = {};
    if (pwgFormatSizeName(name, sizeof name, "custom", nullptr, wMm, hMm, nullptr))
        return name;
    return {};
}

std::string SidesValue(bool duplexPrinter, uint8_t binding, bool landscape)
{
    if (!duplexPrinter)
        return "one-sided";
    const bool longEdge = (binding == 0 && !landscape) || (binding == 1 && landscape);
    return longEdge ? "two-sided-long-edge" : "two-sided-short-edge";
}

} // namespace vel
