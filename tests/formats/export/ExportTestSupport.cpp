#include "ExportTestSupport.h"

#include "document/model/TabStops.h"
#include "platform/Files.h"

namespace vel::test {

std::unique_ptr<TDoc> EmptyDoc()
{
    auto doc = NewDocWithoutForm();
    TDocBuilder clear(*doc);
    return doc;
}

std::string SaveToMemory(TDoc& doc, int32_t format, int32_t encoding, uint8_t flags,
    const TSaveSettings& settings, const TTextRange* range)
{
    TMemory out;
    TDocSavingOptions options;
    options.Destination = 1;
    options.Format = format;
    options.TextEncoding = encoding;
    options.Flags = flags;
    options.Range = range ? *range : MainTextRange(doc);
    options.Output = &out;
    if (SaveDocument(doc, options, settings) != 0)
        return "<failed>";
    return std::string(reinterpret_cast<const char*>(out.Data()), out.Size());
}

int SaveToFile(TDoc& doc, const std::filesystem::path& file, int32_t format, int32_t encoding, uint8_t flags,
    const TSaveSettings& settings)
{
    TDocSavingOptions options;
    options.Destination = 0;
    options.Format = format;
    options.TextEncoding = encoding;
    options.Flags = flags;
    options.Range = MainTextRange(doc);
    options.FileName = file;
    return SaveDocument(doc, options, settings);
}

std::string ReadAll(const std::filesystem::path& file)
{
    return ReadFileBytes(file);
}

void AppendRun(TPar& par, const TCharFormat& format, std::u16string_view text)
{
    for (int slot = 0; slot < kCharSlotCount; ++slot)
        if (format[slot] != kUnset32)
            par.AppendCode(uint8_t(slot), uint32_t(format[slot]));
    par.AppendText(text);
}

int32_t InternTabStop(int32_t position, uint8_t alignment, uint8_t leader)
{
    TTabTable tabs;
    AddTabStop(tabs, position, alignment, leader);
    return TabManager().InternTable(tabs);
}

} // namespace vel::test
