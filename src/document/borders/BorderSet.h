// Border sets: the borders of a paragraph group, stored once in a program-wide table and referred to
// by index, so that a paragraph format carries 16 bits instead of 80 bytes. Also the small length
// routines with which table code treats nearly equal edges as one edge.
#pragma once

#include "document/model/CharFormat.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vel {

inline constexpr int32_t kNoBorderStyle = 255;
inline constexpr int32_t kDoubleBorderStyle = 3;
inline constexpr int32_t kDefaultBorderSpacing = 80;
inline constexpr int32_t kMaxBorderSpacing = 620;

struct TBorderSide {
    int32_t Width; // twips
    int32_t Style; // kNoBorderStyle = no border
    int32_t Colour; // colour value; kAutoColor automatic
    int32_t Spacing; // twips between border and text, 0..620
};
static_assert(sizeof(TBorderSide) == 16);

enum : int { bsLeft = 0, bsTop = 1, bsRight = 2, bsBottom = 3, bsBetween = 4 };

// Five sides; the between side always has the top side's spacing.
struct TBorderSet {
    TBorderSide Sides[5];
};
static_assert(sizeof(TBorderSet) == 80);

// The room a side takes across its line, in twips: its width, or three times its width for a double
// border (two lines of the width with a gap as wide between them); 0 without a border.
int32_t BorderSideExtent(const TBorderSide& side);

// All bytes zero, then every side without a border, automatic colour, spacing 80.
void InitBorderSet(TBorderSet& set);

// The index of the table entry that matches the set, appending it (with its spacings clamped) when
// none does. Entry 0 is five sides without a border.
uint16_t InternBorderSet(const TBorderSet& set);

// The entry of an index. An index that is not in the table (a damaged paragraph format) resolves to
// entry 0, no border, instead of reading past the table.
const TBorderSet& GetBorderSet(int32_t index);

// Number of entries; 1 right after set-up.
size_t BorderSetCount();

// Which of two meeting borders is drawn: 1 a wins, -1 b wins, 0 neither is preferred. A null side or
// one whose style is unset (0x80000000) loses to any set side. The priority
// bytes (or null) are those of the two cells the borders belong to; at equal width the cell whose
// byte is set loses.
int CompareBorderSides(const TBorderSide* a, const TBorderSide* b, const uint8_t* priorityA = nullptr,
    const uint8_t* priorityB = nullptr);

// The brightness by which two equally wide borders of different colours are ranked; automatic
// counts as 0.
int32_t ColourBrightness(int32_t colour);

// a − b, or 0 when they differ by 3 twips or less.
int32_t SignificantDifference(int32_t a, int32_t b);
// True when two lengths differ by less than 4 twips: the same table edge.
bool LengthsNearlyEqual(int32_t a, int32_t b);
// The value of the list, searched from its end, that is nearly equal to the length, else the length.
int32_t SnapToNearValue(int32_t length, const std::vector<int32_t>& values);

// The table's engine unit: it lives from the document engine's set-up to its teardown.
void SetUpBorderTable();
void TearDownBorderTable();

} // namespace vel
