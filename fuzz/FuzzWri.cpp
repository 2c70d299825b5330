// The Windows Write reader on outside bytes, through the load method as a memory block of format 5,
// whatever the bytes hold: page counts, text ends, property pages, font tables and pictures that
// point anywhere.
#include "document/doc/Doc.h"
#include "document/model/ParContent.h"
#include "formats/import/load/DocLoad.h"
#include "formats/import/load/DocLoadState.h"
#include "platform/Memory.h"
#include "services/Engine.h"
#include "shell/EngineStart.h"

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool up = [] {
        vel::StartEngine();
        return true;
    }();
    (void)up;
    auto doc = vel::NewDocWithoutForm();
    vel::TDocOpeningOptions options;
    vel::TLoadFlags flags;
    flags.CompleteDocument = true;
    vel::TMemory block(std::span<const uint8_t>(data, size));
    options.Source = 1;
    options.Format = 5;
    options.Block = &block;
    vel::LoadDocument(*doc, options, flags);
    for (const auto& par : doc->Pars) {
        if (!vel::IsWellFormedContent(par->Content.Data(), par->Content.Size()))
            __builtin_trap();
    }
    return 0;
}
