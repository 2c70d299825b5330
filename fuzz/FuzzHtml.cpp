// The HTML import on outside bytes: tag soup, attributes, references, style sheets, lists, tables and
// pictures, as the clipboard hands HTML over (the bytes wrapped in the clipboard's header, or taken as
// the block itself when the first byte is odd).
#include "FuzzEngine.h"
#include "document/doc/Doc.h"
#include "document/model/ParContent.h"
#include "formats/import/html/ClipboardHtml.h"
#include "formats/import/load/DocLoad.h"
#include "platform/Memory.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    vel::fuzz::SetUpEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vel::fuzz::BeginInput();
    const bool raw = size > 0 && (data[0] & 1);
    const std::string block = raw ? std::string(reinterpret_cast<const char*>(data), size)
                                  : vel::WrapHtmlForClipboard(std::span<const uint8_t>(data, size));
    vel::TMemory memory(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(block.data()), block.size()));
    auto doc = vel::NewDocWithoutForm();
    vel::TDocOpeningOptions options;
    options.Source = 1;
    options.Format = vel::dfClipboardHtml;
    options.Block = &memory;
    vel::TLoadFlags flags;
    flags.CompleteDocument = size > 1 && (data[1] & 1);
    vel::LoadDocument(*doc, options, flags);
    // Whatever the input, the paragraphs hold well-formed content.
    for (const auto& par : doc->Pars) {
        if (!vel::IsWellFormedContent(par->Content.Data(), par->Content.Size()))
            __builtin_trap();
    }
    return 0;
}
