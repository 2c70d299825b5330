// Text decoding of outside bytes: UTF-8 validation and decoding, and the code pages the readers use.
#include "platform/TextConv.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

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
