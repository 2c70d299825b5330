// TSharedFont: a font at a size with its metrics and a cache of character widths, shared by every
// request with the same key; TKerningPairs: the kerning table of a font key.
#pragma once

#include "document/model/CharFormat.h"
#include "platform/graphics/FontFace.h"

#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace vel {

// The text metrics of a font in device units, as the platform reports them.
struct TTextMetric {
    int32_t Height = 0;
    int32_t Ascent = 0;
    int32_t Descent = 0;
    int32_t InternalLeading = 0;
    int32_t ExternalLeading = 0;
    int32_t AveCharWidth = 0;
    int32_t MaxCharWidth = 0;
    int32_t Weight = 400;
    int32_t Overhang = 0;
    int32_t DigitizedAspectX = 96;
    int32_t DigitizedAspectY = 96;
    char16_t FirstChar = 0;
    char16_t LastChar = 0;
    char16_t DefaultChar = 0;
    char16_t BreakChar = 32;
    uint8_t Italic = 0;
    uint8_t Underlined = 0;
    uint8_t StruckOut = 0;
    uint8_t PitchAndFamily = 0;
    uint8_t CharSet = 0;
};

inline constexpr int32_t kUnmeasuredWidth = int32_t(0x80000000u);

class TSharedFont {
public:
    // The font drawn by canvases (the platform's font handle).
    TFontDesc Handle;
    int32_t Descent = 0; // device units, the line gap's lower half included
    int32_t LineHeight = 0; // ascent + descent
    int32_t ExtraAscent = 0; // the ascent used less the platform ascent
    std::vector<char16_t> WideCodes; // codes of 256 and above measured so far, ascending
    std::vector<int32_t> WideWidths;
    int32_t UseCount = 0;
    TCharFormat Key {}; // the record the font was made for, slot 1 = height in device units
    TTextMetric Metrics; // ascent and descent as used (line gap split)
    std::array<int32_t, 256> Widths;

    // The advance of a character in device units. Codes below 256 are measured once; the en, em and
    // four-per-em spaces are computed from the em size without measuring.
    int32_t GetCharWidth(char32_t code);
    // em = font height less internal leading.
    int32_t EmSize() const { return Metrics.Height - Metrics.InternalLeading; }

private:
    int32_t Measure(char32_t code) const;
};

// True when two requests denote the same shared font: font entry, height, bold, italic and scale.
inline bool SameFontKey(const TCharFormat& a, const TCharFormat& b)
{
    return a[csFont] == b[csFont] && a[csSize] == b[csSize] && a[csBold] == b[csBold]
        && a[csItalic] == b[csItalic] && a[csScale] == b[csScale];
}
// `record` with slot 1 replaced by the height.
inline TCharFormat FontKeyOf(const TCharFormat& record, int32_t height)
{
    TCharFormat k = record;
    k[csSize] = height;
    return k;
}

struct TKernPair {
    char16_t first;
    char16_t second;
    int32_t amount;
};

// The kerning of a font key in device units. The pairs of a first character are taken from the face
// and scaled when text first asks for that character, so a table costs what its text uses.
class TKerningPairs {
public:
    TKerningPairs() = default;
    TKerningPairs(const TCharFormat& key, TFontFacePtr face, double emPixels);

    TCharFormat Key {};

    // The amount of a pair in device units (0 when the face does not kern it).
    int32_t Amount(char16_t first, char16_t second) const;

private:
    TFontFacePtr face_;
    double emPixels_ = 0; // the em size times the horizontal stretch
    int32_t unitsPerEm_ = 1000;
    mutable std::unordered_map<char16_t, std::vector<TKernPair>> byFirst_; // ascending by second
};

// The kerning amount of a pair in a table (0 when the table is null or lacks the pair).
int32_t GetKernAmount(const TKerningPairs* table, char16_t first, char16_t second);

} // namespace vel
