#include "platform/printing/PrintSpooler.h"

#include <cups/cups.h>
#include <cups/pwg.h>

#include <algorithm>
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
        if (!result.Ok) {
            const char* message = cupsLastErrorString();
            result.Message = message && *message ? message : "The printing system did not accept the job.";
        }
        return result;
    }
};

} // namespace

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
