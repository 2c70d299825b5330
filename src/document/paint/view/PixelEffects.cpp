/*
 * Recolours pixels in place for highlights, for the spotlight and for plain dimming. Each effect
 * clips its rectangles to the buffer, computes new red, green and blue values from those already
 * there and writes them with the top byte zero. Since the result depends on the present content,
 * running an effect twice over the same pixels can change them again.
 */
#include "document/paint/view/PixelEffects.h"

#include <algorithm>
#include <vector>

namespace vel {

namespace {

TRect Limit(const TPixelBuffer& px, const TRect& r)
{
    return r.Intersect({ 0, 0, px.width, px.height });
}

} // namespace

TColor HighlightLayerColor(TColor selection, int layer)
{
    if (layer == 0)
        return selection & 0xFFFFFFu;
    // Other layers get a pale version, each channel a third nearer to 255 and at least 208: 0
    // gives 85 and is raised to 208, 240 gives 245.
    auto lift = [](int c) { return uint8_t(std::max(208, c + (255 - c) / 3)); };
    return RGBColor(lift(ColorRed(selection)), lift(ColorGreen(selection)), lift(ColorBlue(selection)));
}

void BlendHighlight(TPixelBuffer& px, const TRegion& region, int layer, TColor selection, int32_t scrollX,
    int32_t scrollY, bool darkPage)
{
    const uint32_t h = ColorToPixel(HighlightLayerColor(selection, layer));
    const int hr = int(h >> 16) & 255, hg = int(h >> 8) & 255, hb = int(h) & 255;
    const bool dark = hr + hg + hb < 384;
    const bool tint = darkPage && layer > 0;
    // White paper takes the highlight colour in both cases. Under a dark colour black text turns
    // white (hc + 255, capped); under a light one it lies 170 below the highlight, so with 208 it
    // becomes 38 and stays readable.
    auto channel = [dark](int hc, int p) {
        return dark ? std::min(255, hc + 255 - p) : std::max(0, hc - (255 - p) * 2 / 3);
    };
    auto blend = [&](uint32_t p) {
        if (tint)
            return (uint32_t(std::min(255, int(p >> 16 & 255) + kDarkPageHighlightTint[0])) << 16)
                | (uint32_t(std::min(255, int(p >> 8 & 255) + kDarkPageHighlightTint[1])) << 8)
                | uint32_t(std::min(255, int(p & 255) + kDarkPageHighlightTint[2]));
        return (uint32_t(channel(hr, int(p >> 16) & 255)) << 16)
            | (uint32_t(channel(hg, int(p >> 8) & 255)) << 8) | uint32_t(channel(hb, int(p) & 255));
    };
    auto wanted = [&](int32_t x, int32_t y) {
        int32_t sum = x + y + scrollX + scrollY;
        if (layer == 0)
            return true;
        if (layer == 1) {
            // Adding 6 keeps the remainder positive for negative sums: -1 gives 5. Two of every
            // six diagonals are painted.
            int32_t m = ((sum % 6) + 6) % 6;
            return m == 0 || m == 1;
        }
        return (sum & 1) != 0;
    };
    // Bottom rows first, as the surface is stored; equal neighbours reuse the previous result.
    std::vector<TRect> rects = region.Rects();
    std::sort(rects.begin(), rects.end(), [](const TRect& a, const TRect& b) { return a.top > b.top; });
    // No masked pixel can equal this start value, so the first one is always computed.
    uint32_t last = 0xFFFFFFFFu, lastResult = 0;
    for (const TRect& r0 : rects) {
        const TRect r = Limit(px, r0);
        for (int32_t y = r.bottom - 1; y >= r.top; --y) {
            uint32_t* row = px.Row(y);
            for (int32_t x = r.left; x < r.right; ++x) {
                if (!wanted(x, y))
                    continue;
                uint32_t p = row[x] & 0xFFFFFFu;
                if (p != last) {
                    last = p;
                    lastResult = blend(p);
                }
                row[x] = lastResult;
            }
        }
    }
}

int SpotlightLevel(uint32_t bits)
{
    // The highest of the tested bits wins: 0x0A holds 0x08 and 0x02 and gives 3.
    if (bits & 0x10)
        return 4;
    if (bits & 0x08)
        return 3;
    if (bits & 0x04)
        return 2;
    if (bits & 0x02)
        return 1;
    return 0;
}

void DimOutsideBand(TPixelBuffer& px, const TRect& clip0, const TRect& band, int level, bool blur)
{
    const TRect clip = Limit(px, clip0);
    if (clip.IsEmpty())
        return;
    // Level 0 gives 6, level 4 gives 2. Dividing by 18 (three channels times 6) leaves white at
    // 255 for level 0 and takes it to 85 for level 4; the blurred form divides by 198 because it
    // sums 11 pixels.
    const int32_t factor = 6 - std::clamp(level, 0, 4);
    std::vector<int32_t> sums(size_t(clip.Width()));
    for (int32_t y = clip.bottom - 1; y >= clip.top; --y) {
        uint32_t* row = px.Row(y);
        for (int32_t x = clip.left; x < clip.right; ++x) {
            uint32_t p = row[x];
            // The sums are taken before the row is overwritten, so the blur averages the original
            // pixels, not ones already greyed.
            sums[size_t(x - clip.left)]
                = int32_t((p >> 16) & 255) + int32_t((p >> 8) & 255) + int32_t(p & 255);
        }
        const bool rowInBand = y >= band.top && y < band.bottom;
        int32_t running = 0;
        if (blur) {
            // The window of x - 5 .. x + 5; positions outside the row count as white.
            for (int32_t k = -5; k <= 5; ++k) {
                int32_t i = k; // window for x = clip.left
                running += (i >= 0 && i < clip.Width()) ? sums[size_t(i)] : 765;
            }
        }
        for (int32_t x = clip.left; x < clip.right; ++x) {
            const int32_t i = x - clip.left;
            if (!(rowInBand && x >= band.left && x < band.right)) {
                int32_t grey = blur ? factor * running / 198 : factor * sums[size_t(i)] / 18;
                grey = std::clamp(grey, 0, 255);
                row[x] = (uint32_t(grey) << 16) | (uint32_t(grey) << 8) | uint32_t(grey);
            }
            if (blur) {
                // The window moves on inside the band too, or the sum would be wrong to the right
                // of it. At i = 5, position 0 leaves and 11 enters.
                int32_t out = i - 5, in = i + 6;
                running -= (out >= 0 && out < clip.Width()) ? sums[size_t(out)] : 765;
                running += (in >= 0 && in < clip.Width()) ? sums[size_t(in)] : 765;
            }
        }
    }
}

void DimPixels(TPixelBuffer& px, const TRect& rect)
{
    const TRect r = Limit(px, rect);
    for (int32_t y = r.top; y < r.bottom; ++y) {
        uint32_t* row = px.Row(y);
        for (int32_t x = r.left; x < r.right; ++x) {
            uint32_t p = row[x];
            // Each channel keeps five sixths, rounded down: 255 becomes 212, 100 becomes 83.
            row[x] = ((((p >> 16) & 255) * 5 / 6) << 16) | ((((p >> 8) & 255) * 5 / 6) << 8)
                | ((p & 255) * 5 / 6);
        }
    }
}

} // namespace vel
