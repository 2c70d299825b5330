// Code pages of RTF text: which code page a font's character set stands for, and a converter that
// keeps a table per single-byte code page so that runs of text convert without a call into ICU.
#pragma once

#include "platform/Charsets.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

namespace vel {

// The Windows code page of a font character set (\fcharset), or 0 when the set names none.
int CodePageOfCharset(int charset);

// The code page that decodes document text in a font of the character set. Symbol fonts are read
// as 1252 (the document keeps their 8-bit codes); the Far-East and Thai sets use their own multi-byte
// or Thai code pages; OEM and unknown sets fall back to 1252.
int TextCodePageOfCharset(int charset);

// Whether the code page has lead bytes (a character may take two bytes).
bool IsMultiByteCodePage(int codePage);

class TRtfTextConverter {
public:
    // Appends the UTF-16 text of the bytes in the code page to `out`.
    void Convert(const uint8_t* bytes, size_t count, int codePage, std::u16string& out);
    // The unit of each byte of a single-byte code page; null for a code page with lead bytes.
    const std::array<char16_t, 256>* SingleByteTable(int codePage)
    {
        return IsMultiByteCodePage(codePage) ? nullptr : &Table(codePage);
    }
    // Whether the table last given keeps every printable ASCII byte (0x20-0x7F) as its own unit.
    bool LastTableKeepsAscii() const { return lastKeepsAscii_; }

private:
    // The table of a single-byte code page, made once for the program's life.
    const std::array<char16_t, 256>& Table(int codePage);
    int lastPage_ = 0;
    const std::array<char16_t, 256>* lastTable_ = nullptr;
    bool lastKeepsAscii_ = false;
};

} // namespace vel
