// The section format record: how a section begins (its break kind) and how its text is divided into
// columns. It is copied and compared as a whole, so it keeps a fixed layout.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vel {

// Break kinds of a section.
enum : uint8_t { sbContinuous = 0, sbNewPage = 1, sbEvenPage = 2, sbOddPage = 3 };
// The break kind of a section format record that sets nothing.
inline constexpr uint8_t kUnsetBreakKind = 255;

inline constexpr int32_t kMaxColumns = 64;

// One column. Only Width and SpaceAfter are stored (and only for individually sized columns); the
// other words are filled from the geometry.
struct TColumnRecord {
    int32_t Offset;
    int32_t Width;
    int32_t SpaceAfter;
    int32_t BandLeft;
    int32_t BandRight;
};
static_assert(sizeof(TColumnRecord) == 20);

struct TSectionFormat {
    uint8_t BreakKind;
    uint8_t Reserved[3];
    int32_t ColumnCount;
    int32_t EvenlySpaced; // non-zero: all columns alike
    int32_t Spacing; // gap between evenly spaced columns, twips
    int32_t LineBetween; // 1: a separator line between columns
    TColumnRecord Columns[kMaxColumns];
};
static_assert(sizeof(TSectionFormat) == 20 + 64 * 20);
static_assert(offsetof(TSectionFormat, ColumnCount) == 4);
static_assert(offsetof(TSectionFormat, Columns) == 20);

// New page, one column, equal widths, spacing 720, no line, every column record zero.
void DefaultSectionFormat(TSectionFormat& format);

// The column count as the geometry uses it: a count read from a file outside 1..64 is brought into
// that range, so that nothing indexes past the column records or divides by zero.
int32_t UsableColumnCount(const TSectionFormat& format);

bool SameSectionFormat(const TSectionFormat& a, const TSectionFormat& b);

} // namespace vel
