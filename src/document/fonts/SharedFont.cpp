/*
 * Looks up character widths and kerning amounts in device units, working them out on demand and
 * caching them by 16-bit code. Widths use a direct array for low codes and a pair of sorted
 * vectors above; kerning is cached per first character, even when that character has no pairs.
 */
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
        // The sentinel marks an empty slot, so Widths must be filled with it before the first
        // call; a measured 0 stays cached.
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
        // With an em of 20 this gives 10, and the next case gives 5.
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
    // Both vectors must grow at the same index, which was taken earlier because this insert
    // invalidates the iterator.
    WideCodes.insert(it, c);
    WideWidths.insert(WideWidths.begin() + std::ptrdiff_t(at), w);
    return w;
}

TKerningPairs::TKerningPairs(const TCharFormat& key, TFontFacePtr face, double emPixels)
    : Key(key)
    , face_(std::move(face))
    , emPixels_(emPixels)
    , unitsPerEm_(face_ ? face_->DesignMetrics().unitsPerEm : 1000)
{
}

int32_t TKerningPairs::Amount(char16_t first, char16_t second) const
{
    if (!face_)
        return 0;
    auto found = byFirst_.find(first);
    if (found == byFirst_.end()) {
        std::vector<TKernPair> scaled;
        for (const TDesignKernPair& p : face_->KerningPairsAfter(first)) {
            // Pairs that scale to 0 are dropped, since a missing pair also yields 0.
            const int32_t amount = DesignToPixels(p.amount, emPixels_, unitsPerEm_);
            if (amount != 0)
                scaled.push_back({ p.first, p.second, amount });
        }
        found = byFirst_.emplace(first, std::move(scaled)).first;
    }
    const std::vector<TKernPair>& pairs = found->second;
    // The binary search relies on the face listing pairs ascending by second, as nothing here
    // sorts them.
    const auto it = std::partition_point(
        pairs.begin(), pairs.end(), [second](const TKernPair& k) { return k.second < second; });
    return it != pairs.end() && it->second == second ? it->amount : 0;
}

int32_t GetKernAmount(const TKerningPairs* table, char16_t first, char16_t second)
{
    return table ? table->Amount(first, second) : 0;
}

} // namespace vel
