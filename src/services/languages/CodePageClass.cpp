#include "services/languages/CodePageClass.h"

#include "platform/TextConv.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <vector>

namespace vel {

namespace {

// Characters beyond Latin-1 taken as Western besides those of code page 1252's upper half: the near
// forms it maps as well.
constexpr std::array<char16_t, 29> kWesternExtras = { 0x0110, 0x0152, 0x0153, 0x0160, 0x0161, 0x0178, 0x017D,
    0x017E, 0x0189, 0x0191, 0x0192, 0x02C6, 0x02C9, 0x02CA, 0x02DA, 0x02DC, 0x0301, 0x0304, 0x0305, 0x0308,
    0x030A, 0x0327, 0x2018, 0x2019, 0x201C, 0x201D, 0x201E, 0x2026, 0x20AC };

// The characters of the upper half of a code page, sorted, read from the code page itself.
struct TUpperHalf {
    std::vector<char16_t> chars;
    bool Holds(char16_t c) const { return std::binary_search(chars.begin(), chars.end(), c); }
};

TUpperHalf ReadUpperHalf(int codePage)
{
    TUpperHalf half;
    for (int b = 0x80; b <= 0xFF; ++b) {
        const uint8_t byte = uint8_t(b);
        const std::u16string text = CodePageToUtf16(std::span<const uint8_t>(&byte, 1), codePage);
        if (text.size() == 1 && text[0] != 0xFFFD && text[0] != 0x1A)
            half.chars.push_back(text[0]);
    }
    std::sort(half.chars.begin(), half.chars.end());
    return half;
}

struct TTables {
    // The Western code page comes first: the punctuation it shares with the others (dashes, bullet,
    // daggers, per mille, trade mark) never makes a text Baltic or Central European.
    TUpperHalf western = ReadUpperHalf(1252);
    TUpperHalf baltic = ReadUpperHalf(1257);
    TUpperHalf central = ReadUpperHalf(1250);
    TUpperHalf turkish = ReadUpperHalf(1254);
    TUpperHalf arabic = ReadUpperHalf(1256);
};

const TTables& Tables()
{
    static const TTables tables;
    return tables;
}

bool IsWestern(char16_t c)
{
    if (c <= 0x00FF || Tables().western.Holds(c))
        return true;
    return std::find(kWesternExtras.begin(), kWesternExtras.end(), c) != kWesternExtras.end();
}

bool IsGreek(char16_t c)
{
    return (c >= 0x0384 && c <= 0x03CE) || c == 0x030D;
}

bool IsCyrillic(char16_t c)
{
    return (c >= 0x0401 && c <= 0x045F && c != 0x040D && c != 0x0450 && c != 0x045D) || c == 0x0490
        || c == 0x0491;
}

bool IsHebrew(char16_t c)
{
    return (c >= 0x05B0 && c <= 0x05C3) || (c >= 0x05D0 && c <= 0x05EA) || (c >= 0x05F0 && c <= 0x05F4);
}

} // namespace

int CodePageClassOfChar(char16_t c)
{
    if (IsWestern(c))
        return 3;
    const TTables& t = Tables();
    if (t.baltic.Holds(c))
        return 8;
    if (t.central.Holds(c))
        return 1;
    if (t.turkish.Holds(c))
        return 5;
    if (IsGreek(c))
        return 4;
    if (IsCyrillic(c))
        return 2;
    if (IsHebrew(c))
        return 6;
    // Arabic: the letters and signs of the Arabic block that code page 1256 holds.
    if (c >= 0x0600 && c <= 0x06FF && t.arabic.Holds(c))
        return 7;
    return 0;
}

} // namespace vel
