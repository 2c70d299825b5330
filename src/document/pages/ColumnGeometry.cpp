#include "document/pages/ColumnGeometry.h"

#include "platform/Rounding.h"

#include <algorithm>

namespace vel {

namespace {

// The width the columns share: the page's width less its margins. The stored text width is the
// default page's (nothing derives it from a section's own page), so a page narrower than the default
// got columns wider than its text, the last ones off the page.
int32_t ColumnsWidth(const TPageParams& page)
{
    if (page.PageWidth > 0 && page.LeftMargin >= 0 && page.RightMargin >= 0)
        return std::max(0, page.PageWidth - page.LeftMargin - page.RightMargin);
    return page.TextWidth;
}

// The gap and width every evenly spaced column gets.
void EvenColumn(
    const TSectionFormat& format, const TPageParams& page, int32_t count, int32_t& gap, int32_t& width)
{
    const int32_t text = ColumnsWidth(page);
    gap = 0;
    if (count > 1)
        gap = std::min(format.Spacing, (text * 7 / 10) / (count - 1));
    width = std::max(0, (text - gap * (count - 1)) / count);
}

} // namespace

void GetColumnGeometry(
    const TSectionFormat& format, const TPageParams& page, int32_t index, TColumnGeometry& out)
{
    const int32_t count = UsableColumnCount(format);
    index = std::clamp(index, 0, count - 1);
    int32_t previousGap = 0;
    if (format.EvenlySpaced != 0) {
        EvenColumn(format, page, count, out.Gap, out.Width);
        out.X = index * (out.Gap + out.Width);
        previousGap = out.Gap;
    } else {
        out.X = 0;
        for (int32_t i = 0; i < index; ++i)
            out.X += format.Columns[i].Width + format.Columns[i].SpaceAfter;
        out.Width = format.Columns[index].Width;
        out.Gap = format.Columns[index].SpaceAfter;
        if (index > 0)
            previousGap = format.Columns[index - 1].SpaceAfter;
    }
    out.Left = out.X;
    if (index > 0)
        out.Left -= int32_t(uint32_t(previousGap) >> 1);
    out.Right = out.X + out.Width;
    if (index < count - 1)
        out.Right += out.Gap / 2;
}

void FitColumnWidths(TSectionFormat& format, const TPageParams& page)
{
    const int32_t count = UsableColumnCount(format);
    if (format.EvenlySpaced != 0 || count < 2)
        return;
    int64_t widths = 0;
    int64_t spaces = 0;
    for (int32_t i = 0; i < count; ++i) {
        widths += format.Columns[i].Width;
        if (i < count - 1)
            spaces += format.Columns[i].SpaceAfter;
    }
    const int32_t text = ColumnsWidth(page);
    if (widths + spaces == text)
        return;
    const int32_t available = int32_t(std::clamp<int64_t>(text - spaces, 0, INT32_MAX));
    if (widths <= 0 || widths > INT32_MAX) {
        // Widths that cannot be scaled (all zero, as a file may leave them) share the width equally.
        for (int32_t i = 0; i < count; ++i)
            format.Columns[i].Width = available / count;
        return;
    }
    for (int32_t i = 0; i < count; ++i)
        format.Columns[i].Width = MulDiv(format.Columns[i].Width, available, int32_t(widths));
}

} // namespace vel
