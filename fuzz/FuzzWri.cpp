// The Windows Write reader on outside bytes, through the load method as a memory block of format 5,
// whatever the bytes hold: page counts, text ends, property pages, font tables and pictures that
// point anywhere.
#include "FuzzEngine.h"
#include "document/doc/Doc.h"
#include "document/model/ParContent.h"
#include "formats/import/load/DocLoad.h"
#include "formats/import/load/DocLoadState.h"
#include "platform/Memory.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

// The engine, and what reading the first file sets up once for the whole run (the code page
// converters, the fonts), are made before the first input: a file of a header page that says where
// its text ends, a page of one paragraph of text, an empty property page (default runs) and a font
// table of one font.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    vel::fuzz::SetUpEngine();
    vel::fuzz::WithoutLeakChecks([] {
        std::vector<uint8_t> file(4 * 128, 0);
        const char text[] = "Warm up.\r\n";
        std::copy(text, text + sizeof text - 1, file.begin() + 128);
        const uint32_t fcMac = 128 + sizeof text - 1;
        file[0] = 0x31, file[1] = 0xBE, file[5] = 0xAB;
        file[14] = uint8_t(fcMac), file[15] = uint8_t(fcMac >> 8);
        file[18] = 2, file[28] = 3, file[96] = 4;
        const char font[] = "\x01\x00\x07\x00\x20"
                            "Arial";
        std::copy(font, font + sizeof font, file.begin() + 3 * 128);
        (void)LLVMFuzzerTestOneInput(file.data(), file.size());
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vel::fuzz::BeginInput();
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
