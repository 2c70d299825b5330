// The standard paper and envelope sizes and the look-ups that name a page size.
#pragma once

#include <cstdint>
#include <string>

namespace vel {

struct TPaperSize {
    int32_t width; // twips, portrait
    int32_t height; // twips, portrait
    int16_t paperId; // the printer paper identifier, 0 when printers have none
    int16_t textId; // the display name; its two dimensions stand between "^" marks
};

// 0..35 standard sizes (14..35 envelopes), then kCustomPaperSize.
inline constexpr int kStandardPaperSizeCount = 36;
inline constexpr int kCustomPaperSize = 36;
inline constexpr int kPaperSizeCount = 37;
inline constexpr int kFirstEnvelopeSize = 14;
inline constexpr int kPaperA4 = 9;
inline constexpr int kPaperIsoB4 = 11;
inline constexpr int kPaperJisB4 = 12;

// The entry of an index 0..36; any other index gives the custom entry.
const TPaperSize& GetPaperSize(int index);

// The entry's name, in landscape with the two dimensions exchanged, without the "^" marks.
std::string GetPaperSizeName(int index, bool landscape);

// The first standard entry within 20 twips of the size in either orientation, or kCustomPaperSize.
int FindPaperSize(int32_t width, int32_t height);
// The same over the envelopes only, or -1.
int FindEnvelopeSize(int32_t width, int32_t height);
// The printer paper identifier of FindPaperSize's entry (0 for a custom size).
int GetPaperId(int32_t width, int32_t height);

} // namespace vel
