// Column layouts as the Columns dialog edits them: the ready-made patterns, the comparison that
// tells which pattern a layout is, the even distribution of individually sized columns, and the
// rules by which the dialog's boxes change a layout (record in, record out).
#pragma once

#include "document/pages/PageParams.h"
#include "document/pages/SectionFormat.h"

#include <cstdint>

namespace vel {

// The count of a layout whose sections differ.
inline constexpr int32_t kColumnCountUnset = int32_t(0x80000000);
inline constexpr int32_t kPresetColumnSpacing = 720;

// The patterns: one to six equal columns, a narrow left column and a narrow right one.
enum TColumnPattern : int { cpOne = 0, cpTwo, cpThree, cpFour, cpFive, cpSix, cpLeft, cpRight, cpCount };

// The pattern's layout for a page whose text is `textWidth` wide (the side patterns give one column
// a third of the width less the gap, the other the rest). No line between.
TSectionFormat ColumnPreset(int preset, int32_t textWidth);

// Same count, width rule and spacing, and for individual widths the same width and spacing of each
// column. The line between does not count.
bool ColumnsEqual(const TSectionFormat& a, const TSectionFormat& b);

// For two or more columns: each column takes the width and spacing the equal layout gives it.
void DistributeColumnsEvenly(TSectionFormat& format, const TPageParams& page);

// The layout being edited in the Columns dialog. Widths and spacings are twips.
class TColumnLayoutEdit {
public:
    TColumnLayoutEdit(const TSectionFormat& format, const TPageParams& page);

    const TSectionFormat& Format() const { return format_; }
    int32_t TextWidth() const { return page_.TextWidth; }
    // The count, or kColumnCountUnset.
    int32_t Count() const { return format_.ColumnCount; }
    bool CountDefined() const { return format_.ColumnCount != kColumnCountUnset; }
    bool EqualWidths() const { return format_.EvenlySpaced != 0; }

    // A pattern; the line between is kept.
    void ApplyPreset(int preset);
    bool IsPreset(int preset) const;
    // 1 gives the one-column pattern; more columns than before are spread evenly, fewer keep the
    // widths of those that remain.
    void SetCount(int32_t count);
    void SetLineBetween(int32_t line);
    // With equal widths the width of the first column decides the common spacing.
    void SetWidth(int32_t column, int32_t width);
    void SetSpacing(int32_t column, int32_t spacing);
    void SetEqualWidths(bool on);

    // What a column's boxes show: the whole text width for one column.
    int32_t Width(int32_t column) const;
    int32_t Spacing(int32_t column) const;

private:
    TSectionFormat format_;
    TPageParams page_;
};

} // namespace vel
