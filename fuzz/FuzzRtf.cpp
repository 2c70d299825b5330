// The RTF reader on outside bytes: groups, destinations, escapes, code pages and binary data.
#include "FuzzEngine.h"
#include "document/doc/Doc.h"
#include "document/model/ParContent.h"
#include "formats/import/load/DocLoad.h"
#include "platform/Memory.h"

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    vel::fuzz::SetUpEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vel::fuzz::BeginInput();
    vel::TMemory block(std::span<const uint8_t>(data, size));
    auto doc = vel::NewDocWithoutForm();
    vel::TDocOpeningOptions options;
    options.Source = 1;
    options.Format = 0;
    options.Block = &block;
    vel::TLoadFlags flags;
    flags.CompleteDocument = size > 0 && (data[0] & 1);
    vel::LoadDocument(*doc, options, flags);
    // Whatever the input, the paragraphs hold well-formed content.
    for (const auto& par : doc->Pars) {
        if (!vel::IsWellFormedContent(par->Content.Data(), par->Content.Size()))
            __builtin_trap();
    }
    return 0;
}
