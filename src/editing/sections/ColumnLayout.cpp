/*
 * Builds the column presets and holds the working copy of a section's columns while they are
 * edited. A layout is either evenly spaced, where one spacing value determines all the widths, or
 * individual, where each column stores its own width and gap. The setters branch on that mode, and
 * the getters ask the column geometry for what the page will show instead of reading the stored
 * fields. Edits to a column do nothing while the column count is undefined.
 */
#include "editing/sections/ColumnLayout.h"

#include "document/pages/ColumnGeometry.h"

#include <algorithm>

namespace vel {

TSectionFormat ColumnPreset(int preset, int32_t textWidth)
{
    TSectionFormat format {};
    DefaultSectionFormat(format);
    // The break kind stays unset so that applying a preset keeps the one each section has.
    format.BreakKind = kUnsetBreakKind;
    format.LineBetween = 0;
    format.Spacing = kPresetColumnSpacing;
    if (preset == cpLeft || preset == cpRight) {
        const int32_t rest = std::max(0, textWidth - kPresetColumnSpacing);
        // Integer division may leave a unit over: a rest of 1000 gives 333 and 666. Text no wider
        // than the spacing gives two zero widths.
        const int32_t narrow = rest / 3;
        const int32_t wide = rest * 2 / 3;
        format.ColumnCount = 2;
        format.EvenlySpaced = 0;
        format.Columns[0].Width = preset == cpLeft ? narrow : wide;
        format.Columns[0].SpaceAfter = kPresetColumnSpacing;
        format.Columns[1].Width = preset == cpLeft ? wide : narrow;
        return format;
    }
    format.ColumnCount = std::clamp(preset, int(cpOne), int(cpSix)) + 1;
    format.EvenlySpaced = 1;
    return format;
}

// The line between and the break kind are not compared, so a preset is still recognised after the
// line is switched on.
bool ColumnsEqual(const TSectionFormat& a, const TSectionFormat& b)
{
    if (a.ColumnCount != b.ColumnCount || a.EvenlySpaced != b.EvenlySpaced || a.Spacing != b.Spacing)
        return false;
    // Stored widths mean nothing in an evenly spaced layout, so differences in them are ignored.
    if (a.EvenlySpaced != 0)
        return true;
    const int32_t count = UsableColumnCount(a);
    for (int32_t i = 0; i < count; ++i)
        if (a.Columns[i].Width != b.Columns[i].Width || a.Columns[i].SpaceAfter != b.Columns[i].SpaceAfter)
            return false;
    return true;
}

void DistributeColumnsEvenly(TSectionFormat& format, const TPageParams& page)
{
    const int32_t count = UsableColumnCount(format);
    if (count < 2)
        return;
    const int32_t evenly = format.EvenlySpaced;
    // The geometry yields equal widths only in evenly spaced mode, so the mode is switched on for
    // the loop and put back afterwards.
    format.EvenlySpaced = 1;
    for (int32_t i = 0; i < count; ++i) {
        TColumnGeometry geometry {};
        GetColumnGeometry(format, page, i, geometry);
        format.Columns[i].Width = geometry.Width;
        format.Columns[i].SpaceAfter = i < count - 1 ? geometry.Gap : 0;
    }
    format.EvenlySpaced = evenly;
}

TColumnLayoutEdit::TColumnLayoutEdit(const TSectionFormat& format, const TPageParams& page)
    : format_(format)
    , page_(page)
{
    if (format_.Spacing < 0)
        format_.Spacing = kPresetColumnSpacing;
    // Individual widths that do not fill the text (or a file's zero widths) are brought to it, so
    // that the boxes show what the page will hold.
    if (CountDefined() && !EqualWidths())
        FitColumnWidths(format_, page_);
}

void TColumnLayoutEdit::ApplyPreset(int preset)
{
    const int32_t line = format_.LineBetween;
    format_ = ColumnPreset(preset, page_.TextWidth);
    format_.LineBetween = line;
}

bool TColumnLayoutEdit::IsPreset(int preset) const
{
    return CountDefined() && ColumnsEqual(format_, ColumnPreset(preset, page_.TextWidth));
}

void TColumnLayoutEdit::SetCount(int32_t count)
{
    count = std::clamp(count, 1, kMaxColumns);
    if (count == 1) {
        ApplyPreset(cpOne);
        return;
    }
    // Lowering the count keeps the stored widths; raising it, or setting one where none was
    // defined, shares the text out again.
    const bool more = !CountDefined() || count > format_.ColumnCount;
    format_.ColumnCount = count;
    if (more)
        DistributeColumnsEvenly(format_, page_);
}

void TColumnLayoutEdit::SetLineBetween(int32_t line)
{
    format_.LineBetween = line;
}

void TColumnLayoutEdit::SetWidth(int32_t column, int32_t width)
{
    if (!CountDefined() || column < 0 || column >= format_.ColumnCount)
        return;
    width = std::max(0, width);
    if (EqualWidths()) {
        const int32_t count = format_.ColumnCount;
        // Equal widths follow from the spacing, so the spacing is what changes: three columns of
        // 2800 in a text of 9000 leave 600, or 300 per gap. Widths too large for the text end at
        // zero spacing.
        if (count > 1)
            format_.Spacing = std::max(0, page_.TextWidth - width * count) / (count - 1);
        return;
    }
    format_.Columns[column].Width = width;
}

void TColumnLayoutEdit::SetSpacing(int32_t column, int32_t spacing)
{
    if (!CountDefined() || column < 0 || column >= format_.ColumnCount)
        return;
    spacing = std::max(0, spacing);
    if (EqualWidths())
        format_.Spacing = spacing;
    else
        format_.Columns[column].SpaceAfter = spacing;
}

void TColumnLayoutEdit::SetEqualWidths(bool on)
{
    format_.EvenlySpaced = on ? 1 : 0;
    // Distributing in both directions means that individual widths start out equal when the mode
    // is turned off, and that earlier ones are overwritten when it is turned on.
    DistributeColumnsEvenly(format_, page_);
}

int32_t TColumnLayoutEdit::Width(int32_t column) const
{
    // A single or undefined count reads as one column across the whole text, with no gap.
    if (!CountDefined() || format_.ColumnCount <= 1)
        return page_.TextWidth;
    TColumnGeometry geometry {};
    GetColumnGeometry(format_, page_, column, geometry);
    return geometry.Width;
}

int32_t TColumnLayoutEdit::Spacing(int32_t column) const
{
    if (!CountDefined() || format_.ColumnCount <= 1)
        return 0;
    TColumnGeometry geometry {};
    GetColumnGeometry(format_, page_, column, geometry);
    return geometry.Gap;
}

} // namespace vel
