// The plain-text reader on outside bytes: encoding guess, decoding and line breaks.
#include "FuzzEngine.h"
#include "document/doc/Doc.h"
#include "formats/import/load/DocLoad.h"
#include "platform/Memory.h"

#include <cstddef>
#include <cstdint>
#include <span>

// Sets up the engine once, then loads each input from memory as format 6 into a new document, with
// no check of its own on the result.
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
    options.Format = 6;
    options.Block = &block;
    vel::TLoadFlags flags;
    // Testing the size first keeps empty input from reading data[0]. FF FE 41 00 sets the flag; FF
    // FE 41, of odd length, doesn't.
    flags.Utf16Block = size > 0 && data[0] == 0xFF && size % 2 == 0;
    vel::LoadDocument(*doc, options, flags);
    return 0;
}
