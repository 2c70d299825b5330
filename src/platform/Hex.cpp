#include "platform/Hex.h"

namespace vel {

uint8_t HexDigitValue(uint8_t c)
{
    if (c >= '0' && c <= '9')
        return uint8_t(c - '0');
    if (c >= 'a' && c <= 'f')
        return uint8_t(c - 'a' + 10);
    if (c >= 'A' && c <= 'F')
        return uint8_t(c - 'A' + 10);
    return 0xFF;
}

size_t HexToBytes(const char*& src, const char* srcEnd, uint8_t* dst, size_t count)
{
    size_t written = 0;
    while (written < count && srcEnd - src >= 2) {
        const uint8_t hi = HexDigitValue(uint8_t(src[0]));
        const uint8_t lo = HexDigitValue(uint8_t(src[1]));
        // A pair whose second character is no digit ends the run as well: reading it as a
        // half byte would turn damaged picture data into garbage silently.
        if (hi == 0xFF || lo == 0xFF)
            break;
        dst[written++] = uint8_t(hi << 4 | lo);
        src += 2;
    }
    return written;
}

void BytesToHex(const uint8_t* src, char* dst, size_t count)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    for (size_t i = 0; i < count; ++i) {
        dst[2 * i] = kDigits[src[i] >> 4];
        dst[2 * i + 1] = kDigits[src[i] & 0x0F];
    }
}

} // namespace vel
