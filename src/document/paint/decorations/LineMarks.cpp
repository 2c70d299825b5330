/*
 * Supplies the shapes and texts of marks drawn in and around a text line: tab leaders and arrows,
 * break labels, line break marks, brackets and the spelling wave. The functions keep no state
 * between calls. Most just return a layout, a string or a list of rectangles, leaving the painting
 * to the caller; WriteSpellingWave is the exception, writing straight into a pixel buffer and
 * returning the area it touched.
 */
#include "document/paint/decorations/LineMarks.h"

#include <algorithm>
#include <cstdlib>

namespace vel {

// Returns 0 for a value that has no leader, which LayoutLeader takes as nothing to lay out.
char16_t LeaderChar(int leader)
{
    switch (leader) {
    case 1:
        return u'.';
    case 2:
        return u'-';
    case 3:
        return u'_';
    default:
        return 0;
    }
}

TLeaderLayout LayoutLeader(int leader, int32_t width, int32_t charWidth, bool centreTab)
{
    TLeaderLayout out;
    if (LeaderChar(leader) == 0 || width <= 0 || charWidth <= 0)
        return out;
    out.Count = width / charWidth;
    if (leader == 3) {
        // Underscores get more characters than fit, at least one extra: width 100 with 7-pixel
        // characters holds 14, and max(15, 16) makes it 16.
        out.Count = std::max(out.Count + 1, out.Count * 12 / 10);
        return out;
    }
    int32_t rest = width % charWidth;
    // The leftover goes in front, so the last character ends at the right edge; a centre tab
    // splits it. Width 100 with 7-pixel characters leaves 2, giving an offset of 2, or 1 when
    // centred.
    out.FirstOffset = centreTab ? rest / 2 : rest;
    return out;
}

std::vector<TRect> TabArrowBars(int32_t left, int32_t width, int32_t midY, int32_t unit)
{
    const int32_t size = 3 * unit; // the arrow size
    const int32_t length = 2 * size;
    const int32_t x = left + (width - length) / 2;
    std::vector<TRect> bars { { x, midY, x + length, midY + unit } };
    // The head: columns two pixels wide, each shorter towards the point.
    const int32_t columns = std::max(1, size / 2);
    // With unit 2 the arrow is 12 long and has 3 columns, starting 6, 4 and 2 pixels before the
    // tip and reaching 3, 2 and 1 pixels beyond the shaft on both sides.
    for (int32_t i = 0; i < columns; ++i) {
        int32_t half = columns - i;
        int32_t cx = x + length - 2 * (columns - i);
        bars.push_back({ cx, midY - half, cx + 2, midY + unit + half });
    }
    return bars;
}

std::u16string BreakLabelText(char16_t breakChar, int sectionBreakKind)
{
    // The break character decides first; the section kind counts only when it is neither 8 nor 6.
    // Kind 1 and unknown kinds share the next-page label.
    switch (breakChar) {
    case 8:
        return u"Page Break";
    case 6:
        return u"Column Break";
    default:
        break;
    }
    switch (sectionBreakKind) {
    case 0:
        return u"Section Break (Continuous)";
    case 2:
        return u"Section Break (Even Page)";
    case 3:
        return u"Section Break (Odd Page)";
    default:
        return u"Section Break (Next Page)";
    }
}

std::vector<TRect> LineBreakMarkBars(int32_t x, int32_t y, int32_t u)
{
    // The mark fills a box of 10 by 7 units. The head points left, growing from 1 to 3 to 5 units
    // high, and the last bar rises at the right end.
    return {
        TRect::FromBox(x, y + 4 * u, 9 * u, u),
        TRect::FromBox(x + u, y + 3 * u, 2 * u, 3 * u),
        TRect::FromBox(x + 2 * u, y + 2 * u, 2 * u, 5 * u),
        TRect::FromBox(x + 9 * u, y, u, 4 * u),
    };
}

std::vector<TRect> MarkBracketBars(
    int32_t x, int32_t top, int32_t height, bool opening, bool indexEntry, int32_t u, int32_t frame)
{
    const int32_t width = (indexEntry ? 8 : 5) * u;
    const int32_t bottom = top + height;
    // Built for an opening bracket, mirrored for a closing one around x.
    std::vector<TRect> bars;
    if (!indexEntry) {
        bars = { { x, top, x + frame, bottom }, { x, top, x + width, top + frame },
            { x, bottom - frame, x + width, bottom } };
    } else {
        // An index entry bracket has its upright set back by half the width, with a band filling
        // the space before it. Height 40 and frame 1 give a band of 8, starting 16 below the top.
        const int32_t step = width / 2;
        const int32_t band = std::max(frame, height / 5);
        const int32_t mid = top + (height - band) / 2;
        bars = { { x + step, top, x + step + frame, bottom }, { x + step, top, x + width, top + frame },
            { x + step, bottom - frame, x + width, bottom }, { x, mid, x + step, mid + band } };
    }
    if (!opening)
        for (TRect& r : bars)
            r = { 2 * x - r.right, r.top, 2 * x - r.left, r.bottom };
    return bars;
}

int32_t SpellingBlendFactor(int level)
{
    // A divisor for the step from background to mark: 1 means no blending, 16 the faintest edge
    // and 2 the strongest. Levels outside 0 to 4 are clamped.
    static const int32_t kFactors[5] = { 1, 16, 8, 4, 2 };
    return kFactors[std::clamp(level, 0, 4)];
}

TRect WriteSpellingWave(TPixelBuffer& px, const TRect& clip, const TSpellingWave& w)
{
    TRect written;
    const int32_t unit = std::max(1, w.Unit);
    // Rounded up to a multiple of 4, so that half and quarter below are exact: 10 becomes 12.
    const int32_t period = std::max(4, (w.Period + 3) / 4 * 4);
    // Cutting to the buffer matters because put checks just y; the loop's bounds alone keep x
    // inside the row.
    const TRect limit = clip.Intersect({ 0, 0, px.width, px.height });
    const int32_t left = std::max(w.Left, limit.left);
    const int32_t right = std::min(w.Right, limit.right - unit);
    if (left >= right)
        return written;
    const int32_t f = SpellingBlendFactor(w.AntiAliasLevel);
    const uint32_t mark = ColorToPixel(w.Mark);
    uint32_t blend = mark;
    if (f > 1) {
        const uint32_t b = ColorToPixel(w.Background);
        blend = 0;
        for (int shift = 0; shift <= 16; shift += 8) {
            int32_t bc = int32_t((b >> shift) & 0xFF), mc = int32_t((mark >> shift) & 0xFF);
            // Each channel is mixed by itself: background 255, mark 0 and f = 4 give 255 - 63 =
            // 192.
            blend |= uint32_t(bc - (bc - mc) / f) << shift;
        }
    }
    auto put = [&](int32_t x, int32_t y, uint32_t value) {
        if (y < limit.top || y >= limit.bottom)
            return;
        px.Row(y)[x] = value;
        written = written.Union({ x, y, x + 1, y + 1 });
    };
    const int32_t half = period / 2, quarter = period / 4;
    for (int32_t x = left; x < right; ++x) {
        // The phase counts from LineX, not from the clip, so pieces painted separately join up.
        // The second modulo keeps it non-negative when x lies left of LineX.
        int32_t l = ((x - w.LineX) % period + period) % period;
        // A triangle wave: period 8 gives offsets 0, -1, -2, -1, 0, 1, 2, 1.
        int32_t v = std::abs(l % half - quarter) - quarter;
        int32_t offset = l < half ? v : -v;
        int32_t top = w.Baseline + 2 * unit + offset - 1;
        if (f > 1)
            put(x, top, blend);
        for (int32_t k = 1; k <= w.Thickness; ++k)
            put(x, top + k, mark);
        if (f > 1)
            put(x, top + w.Thickness + 1, blend);
    }
    return written;
}

} // namespace vel
