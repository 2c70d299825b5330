// Text encodings: UTF-8 <-> UTF-16 and Windows code pages <-> UTF-16, all through ICU.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vel {

// Malformed UTF-8 becomes U+FFFD per bad sequence; unpaired surrogates in UTF-16 become U+FFFD.
std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);

// True when the bytes are well-formed UTF-8. With `allowTruncatedTail` a multi-byte sequence cut
// off by the end of the bytes (a buffer boundary) still counts as valid.
bool IsValidUtf8(std::span<const uint8_t> bytes, bool allowTruncatedTail = false);

// Code page numbers are the Windows ones (1252, 1251, 932, 936, 949, 950, 874, 437, 850, 65001 ...).
// An unknown code page falls back to 1252, which is what the documents we read expect.
bool IsCodePageSupported(int codePage);
std::u16string CodePageToUtf16(std::span<const uint8_t> bytes, int codePage);
inline std::u16string CodePageToUtf16(std::string_view bytes, int codePage)
{
    return CodePageToUtf16({ reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size() }, codePage);
}
// Characters the code page cannot hold become `substitute`; `lossy` (when given) tells whether
// that happened.
std::string Utf16ToCodePage(
    std::u16string_view text, int codePage, char substitute = '?', bool* lossy = nullptr);
// Whether every character of the text has a representation in the code page.
bool CanEncodeInCodePage(std::u16string_view text, int codePage);

} // namespace vel
