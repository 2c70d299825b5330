// Text decoding of outside bytes: UTF-8 validation and decoding, and the code pages the readers use.
#include "FuzzEngine.h"
#include "platform/TextConv.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

// The code page converters the library opens on first use live for the whole run: each page is
// used once before the first input.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    vel::fuzz::WithoutLeakChecks([] {
        for (uint8_t page = 0; page < 7; ++page) {
            const uint8_t text[] = { page, 'a', 0xE9, 0x82, 0xA0 };
            (void)LLVMFuzzerTestOneInput(text, sizeof text);
        }
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::span<const uint8_t> bytes(data, size);
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    vel::IsValidUtf8(bytes, true);
    const std::u16string wide = vel::Utf8ToUtf16(text);
    vel::Utf16ToUtf8(wide);
    const int pages[] = { 1252, 932, 936, 949, 950, 874, 1251 };
    const int cp = size ? pages[data[0] % 7] : 1252;
    const std::u16string decoded = vel::CodePageToUtf16(bytes, cp);
    vel::Utf16ToCodePage(decoded, cp);
    return 0;
}
