/*
 * Paints the miniature into a bitmap of the target's size and copies it to the canvas in one step
 * at the end. It settles a single scale in twips per pixel, then draws each page in turn: paper,
 * text columns, header and footer bars, page-number mark and frame, later items over earlier ones.
 * Page settings are in twips and go through the scale, while the page gap and the line and bar
 * heights are already pixels.
 */
#include "document/thumbnails/PageThumbnail.h"

#include "document/colors/ColorManager.h"
#include "document/pages/ColumnGeometry.h"
#include "platform/Rounding.h"
#include "platform/graphics/CairoCanvas.h"

#include <algorithm>
#include <cmath>

namespace vel {

namespace {

constexpr int32_t kPageGap = 5; // pixels between two facing pages

struct TThumbColors {
    TColor background, paper, border, text, lines;
};

// The starting values serve when there is no colour manager; otherwise paper, border, text and
// lines are replaced from its screen palette. The mask keeps the low 24 bits of each entry.
TThumbColors ColorsFromPalette()
{
    TThumbColors c { 0xF0F0F0, 0xFFFFFF, 0xA0A0A0, 0x000000, 0xB0B0B0 };
    if (TColorManager* cm = ColorManager()) {
        TColorPalette& p = cm->ScreenPalette();
        c.paper = p[sePageBackground] & 0xFFFFFF;
        c.border = p[sePageBorder] & 0xFFFFFF;
        c.text = p[seAutoText] & 0xFFFFFF;
        c.lines = p[sePageMarginBorder] & 0xFFFFFF;
    }
    return c;
}

// The text lines of the miniature are drawn half-way between the text colour and the paper.
TColor Blend(TColor a, TColor b)
{
    return RGBColor(uint8_t((ColorRed(a) + ColorRed(b)) / 2), uint8_t((ColorGreen(a) + ColorGreen(b)) / 2),
        uint8_t((ColorBlue(a) + ColorBlue(b)) / 2));
}

// One unset value is enough to leave the page out, since the kUnset32 marker would otherwise be
// scaled like a real size.
bool AnyUnset(const TPageParams& p)
{
    for (int32_t v : { p.PageWidth, p.PageHeight, p.LeftMargin, p.RightMargin, p.TopMargin, p.BottomMargin })
        if (v == kUnset32)
            return true;
    return false;
}

} // namespace

void DrawPageThumbnail(TCanvas& canvas, const TRect& rect, const TPageParams& page,
    const TSectionFormat& columns, const TThumbHeaderFooter& hf, bool singlePage,
    const TThumbnailMetrics& metrics)
{
    const int32_t w = rect.Width(), h = rect.Height();
    if (w <= 0 || h <= 0)
        return;
    TBitmap bitmap(w, h);
    TCairoCanvas c(bitmap);
    c.FillRect({ 0, 0, w, h }, canvas.Brush().color);

    if (!AnyUnset(page) && page.PageWidth > 0 && page.PageHeight > 0) {
        const TThumbColors col = ColorsFromPalette();
        const int32_t pages = page.MirrorMargins == 1 && !singlePage ? 2 : 1;
        const int32_t g = metrics.viewMargin;
        // The gap comes off before scaling because it is in pixels. For one page, a 100 by 120
        // area with margin 8 leaves 92 by 112; a 12240 by 15840 page needs 133.0 and 141.4 twips
        // per pixel, the larger wins, and the paper becomes 87 by 112.
        const double availW = double(w - g - (pages - 1) * kPageGap), availH = double(h - g);
        if (availW > 0 && availH > 0) {
            // Twips per pixel: the larger of what the width and the height need.
            const double scale
                = std::max(double(page.PageWidth) * pages / availW, double(page.PageHeight) / availH);
            auto px = [scale](double twips) { return RoundHalfEven(twips / scale); };
            const int32_t pw = px(page.PageWidth), ph = px(page.PageHeight);
            const int32_t total = pages * pw + (pages - 1) * kPageGap;
            const int32_t x0 = (w - total) / 2, y0 = (h - ph) / 2;
            // At least 1, or the loop that draws the text lines would never advance.
            const int32_t unit = std::max(1, metrics.baseUnit);
            const TColor bar = Blend(col.text, col.paper);

            for (int32_t i = 0; i < pages; ++i) {
                const int32_t left = x0 + i * (pw + kPageGap);
                const TRect paper { left, y0, left + pw, y0 + ph };
                // Must come before the paper, which covers all of it except one pixel along the
                // right and bottom edges.
                c.FillRect(paper.Offset(1, 1), col.border); // a thin shadow
                c.FillRect(paper, col.paper);
                c.FrameRect(paper, TBrush::Solid(col.border));

                // The second page of a facing pair has its margins exchanged.
                const int32_t lm = i == 1 ? page.RightMargin : page.LeftMargin;
                const int32_t rm = i == 1 ? page.LeftMargin : page.RightMargin;
                const TRect text { left + px(lm), y0 + px(page.TopMargin), left + pw - px(rm),
                    y0 + ph - px(page.BottomMargin) };
                // Margins that leave no text area also skip this page's bars, page-number mark and
                // frame.
                if (text.IsEmpty())
                    continue;

                // Column extents scaled to the miniature.
                TPageParams geom = page;
                // Worked out on the copy, so the caller's page stays unchanged. Exchanging the
                // side margins does not alter their sum, so both facing pages get the same width.
                geom.TextWidth = page.PageWidth - page.LeftMargin - page.RightMargin;
                const int32_t count = UsableColumnCount(columns);
                for (int32_t k = 0; k < count; ++k) {
                    TColumnGeometry cg { 0, geom.TextWidth, 0, 0, geom.TextWidth };
                    if (count > 1)
                        GetColumnGeometry(columns, geom, k, cg);
                    // The right edge is scaled from position plus width in one go, so two separate
                    // roundings cannot add up, and it never passes the text area.
                    const int32_t cl = text.left + px(cg.X),
                                  cr = std::min(text.right, text.left + px(cg.X + cg.Width));
                    if (cr <= cl)
                        continue;
                    int line = 0;
                    // Lines are one pixel high and two units apart. With unit 2 and an area from
                    // 10 to 30 they fall at 10, 14, 18, 22 and 26; at 30 no unit fits.
                    for (int32_t y = text.top; y + unit <= text.bottom; y += 2 * unit, ++line) {
                        // Every sixth line is short, like the end of a paragraph.
                        const int32_t end = (line % 6 == 5) ? cl + (cr - cl) * 3 / 5 : cr;
                        c.FillRect({ cl, y, end, y + 1 }, bar);
                    }
                    if (columns.LineBetween == 1 && k + 1 < count) {
                        const int32_t x = text.left + px(cg.X + cg.Width + cg.Gap / 2.0);
                        c.FillRect({ x, text.top, x + 1, text.bottom }, col.lines);
                    }
                }

                // Header and footer bars across the text width, at their distances from the edges.
                const int32_t headerY = y0 + px(page.HeaderDistance);
                const int32_t footerY = y0 + ph - px(page.FooterDistance) - unit;
                if (hf.header)
                    c.FillRect({ text.left, headerY, text.right, headerY + unit }, col.lines);
                if (hf.footer)
                    c.FillRect({ text.left, footerY, text.right, footerY + unit }, col.lines);

                if (hf.pageNumber != TThumbPageNumber::None) {
                    // Inside and outside depend on the page: a single page and the right page of a pair
                    // are odd (right-hand) pages, whose inside edge is on the left.
                    const bool rightHand = pages == 1 || i == 1;
                    TThumbPageNumber pos = hf.pageNumber;
                    if (pos == TThumbPageNumber::Inside)
                        pos = rightHand ? TThumbPageNumber::Left : TThumbPageNumber::Right;
                    else if (pos == TThumbPageNumber::Outside)
                        pos = rightHand ? TThumbPageNumber::Right : TThumbPageNumber::Left;
                    const int32_t mark = 3 * unit;
                    // None is excluded above and Inside and Outside are already resolved, so the
                    // last case is Center.
                    const int32_t mx = pos == TThumbPageNumber::Left ? text.left
                        : pos == TThumbPageNumber::Right             ? text.right - mark
                                                                     : (text.left + text.right - mark) / 2;
                    // Starting one unit above the bar centres the three-unit mark on it: with unit
                    // 2, a bar from 20 to 22 gets a mark from 18 to 24.
                    const int32_t my = hf.pageNumberInHeader ? headerY - unit : footerY - unit;
                    c.FillRect({ mx, my, mx + mark, my + 3 * unit }, col.text);
                }
                if (hf.frame)
                    c.FrameRect(text.Inflate(unit, unit), TBrush::Solid(col.text));
            }
        }
    }
    // Pending drawing has to reach the bitmap before it is copied.
    c.Flush();
    canvas.DrawBitmap(bitmap, { 0, 0, w, h }, rect);
}

} // namespace vel
