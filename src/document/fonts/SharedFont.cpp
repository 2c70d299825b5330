#include "document/fonts/SharedFont.h"

#include "platform/Rounding.h"

#include <algorithm>

namespace vel {

int32_t TSharedFont::Measure(char32_t code) const
{
    // The advance is the whole of the character's A + B + C widths: its design advance at the size.
    return FontCharAdvance(Handle, code);
}

int32_t TSharedFont::GetCharWidth(char32_t code)
{
    if (code < 256) {
        int32_t& w = Widths[code];
        if (w == kUnmeasuredWidth)
            w = Measure(code);
        return w;
    }
    // Characters outside the Basic Multilingual Plane are measured each time: the wide cache keys are
    // 16-bit codes.
    if (code > 0xFFFF)
        return Measure(code);
    const char16_t c = char16_t(code);
    auto it = std::lower_bound(WideCodes.begin(), WideCodes.end(), c);
    const size_t at = size_t(it - WideCodes.begin());
    if (it != WideCodes.end() && *it == c)
        return WideWidths[at];
    int32_t w;
    switch (c) {
    case 0x2002:
        w = MulDiv(EmSize(), 50, 100);
        break; // en space
    case 0x2005:
        w = MulDiv(EmSize(), 25, 100);
        break; // four-per-em space
    case 0x2003:
        w = EmSize();
        break; // em space
    default:
        w = Measure(code);
        break;
    }
    WideCodes.insert(it, c);
    WideWidths.insert(WideWidths.begin() + std::ptrdiff_t(at), w);
    return w;
}

int32_t GetKernAmount(const TKerningPairs* table, char16_t first, char16_t second)
{
    if (!table)
        return 0;
    const auto& p = table->Pairs;
    auto it = std::lower_bound(
        p.begin(), p.end(), std::make_pair(first, second), [](const TKernPair& k, auto key) {
            return k.first != key.first ? k.first < key.first : k.second < key.second;
        });
    return it != p.end() && it->first == first && it->second == second ? it->amount : 0;
}

} // namespace vel
