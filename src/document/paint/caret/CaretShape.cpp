/*
 * Works out how large the caret is and where its bar sits, and on request paints it into one
 * bitmap shared by the whole program. DrawCaretShape fills in the geometry first and goes on to
 * paint when cdDraw is set, sizing the bitmap from that same geometry so the two agree. The scaled
 * marker is cached beside the caret bitmap and copied into it pixel by pixel. A pointer from
 * CaretBitmap lasts until the next drawing call or FreeCaretBitmaps, since both destroy the bitmap
 * it points to.
 */
#include "document/paint/caret/CaretShape.h"

#include "platform/Rounding.h"
#include "platform/graphics/CairoCanvas.h"

#include <algorithm>
#include <memory>

namespace vel {

namespace {

constexpr int32_t kMarkerCanvas = 64;

struct TCaretBitmaps {
    std::unique_ptr<TBitmap> Caret;
    std::unique_ptr<TBitmap> Marker; // M x M, already scaled
    TColor MarkerColour = 0;
    int32_t MarkerSize = -1;
    bool MarkerCircle = false;
    int32_t MarkerPaints = 0;
};

TCaretBitmaps& Bitmaps()
{
    static TCaretBitmaps bitmaps;
    return bitmaps;
}

uint32_t Complement(TColor c)
{
    return ColorToPixel(~c & 0xFFFFFFu);
}

// The marker at 64 x 64 with a 3-pixel pen, then scaled to size x size.
void PaintMarker(TCaretBitmaps& b, TColor colour, int32_t size, bool circle)
{
    TBitmap big(kMarkerCanvas, kMarkerCanvas);
    {
        // The inner scope ends this canvas before the picture is read as the source of the scaled
        // copy.
        TCairoCanvas canvas(big);
        canvas.FillRect({ 0, 0, kMarkerCanvas, kMarkerCanvas }, 0);
        // Drawn in the complement so the inverted copy shows the colour.
        const TColor stored = PixelToColor(Complement(colour));
        canvas.SelectPen(TPen::Solid(stored, 3));
        canvas.SelectBrush(TBrush::Solid(stored));
        if (circle)
            canvas.Ellipse({ 2, 2, kMarkerCanvas - 2, kMarkerCanvas - 2 });
        else {
            // A drop: a round body with a pointed top, filled.
            canvas.Ellipse({ 6, 20, kMarkerCanvas - 6, kMarkerCanvas - 2 });
            const TPoint tip[3] = { { kMarkerCanvas / 2, 1 }, { 9, 34 }, { kMarkerCanvas - 9, 34 } };
            canvas.Polygon(tip);
        }
    }
    b.Marker = std::make_unique<TBitmap>(size, size);
    TCairoCanvas small(*b.Marker);
    small.SetStretchMode(TStretchMode::Smooth);
    small.DrawBitmap(big, { 0, 0, kMarkerCanvas, kMarkerCanvas }, { 0, 0, size, size });
    b.MarkerColour = colour;
    b.MarkerSize = size;
    b.MarkerCircle = circle;
    ++b.MarkerPaints;
}

} // namespace

void DrawCaretShape(TDoc*, const TCaretOptions& o, const TCaretFont& font, uint32_t flags,
    TCaretGeometry& out, const TCaretEnvironment& env)
{
    const bool overtype = (flags & cdOvertype) != 0;
    const int32_t systemWidth = env.SystemWidth >= 1 ? env.SystemWidth : 2;
    const int32_t modeWidth = overtype ? o.OvertypeWidth : o.InsertWidth;
    const TColor modeColour = overtype ? o.OvertypeColor : o.InsertColor;
    // White stands for the default. Its complement would be 0, the same as the bitmap's
    // background, so the bar would vanish; the pixel of a black bar is used instead.
    const uint32_t barPixel = (modeColour & 0xFFFFFFu) != 0xFFFFFFu ? Complement(modeColour) : 0xFFFFFFu;
    const int32_t barWidth = modeWidth > 0 ? modeWidth : systemWidth;

    // The marker.
    const bool asked = (o.Flags & cfMarkerWhenAsked) && env.HighlightAsked;
    int32_t m = 0;
    if ((o.Flags & cfMarkerAlways) || asked) {
        // A highlight request overrides MarkerSize even when the marker is always on: 9 gives 23
        // pixels at 96 dpi.
        int32_t s = asked ? 9 : o.MarkerSize;
        m = MulDiv(s * 2 + 5, env.ScreenDpi, 96);
        // Marker and bar need the same parity to share a centre. Size 3 gives 11 at 96 dpi; beside
        // a 2-pixel bar it becomes 12, leaving exactly 5 pixels on each side.
        if ((m - barWidth) % 2 != 0)
            ++m;
    }

    int32_t height = font.Height;
    if (font.SmallCaps)
        height = height * 100 / 80;
    height = std::max(1, height);

    int32_t width = barWidth;
    int32_t steps = 0;
    out.CaretXOffset = 0;
    if (font.Italic && env.SlantBesideItalic) {
        // One step per 4 rows, rounded up, counted before the marker adds its height: 18 rows give
        // 5 steps, and a 2-pixel bar then needs 2 + 4 = 6 pixels of width.
        steps = (height + 3) / 4;
        width += steps - 1;
        out.CaretXOffset = (font.Overhang + 3) / 4 + 1;
    }
    out.CaretYOffset = 0;
    if (m > 0) {
        if (steps > 0)
            width += m + 2;
        else
            width = std::max(width, m);
        // The bar starts on the marker's last row, so the two overlap by one row. With m = 12 and
        // a 16-row font the offset is 11 and the height 16 + 22 = 38.
        out.CaretYOffset = m - 1;
        height += 2 * m - 2;
    }
    out.CaretWidth = width;
    out.CaretHeight = height;

    // Without cdDraw the bitmap of the last draw stays as it was, so it need not match the
    // geometry just returned.
    if (!(flags & cdDraw))
        return;
    TCaretBitmaps& b = Bitmaps();
    b.Caret = std::make_unique<TBitmap>(width, height);
    b.Caret->Fill(0);
    if (m > 0) {
        const bool circle = (o.Flags & cfMarkerCircle) != 0;
        if (!b.Marker || b.MarkerColour != o.MarkerColor || b.MarkerSize != m || b.MarkerCircle != circle)
            PaintMarker(b, o.MarkerColor, m, circle);
        // Upside down at the top, centred.
        const int32_t mx = (width - m) / 2;
        for (int32_t y = 0; y < m; ++y)
            for (int32_t x = 0; x < m; ++x)
                b.Caret->SetPixel(mx + x, y, b.Marker->Pixel(x, m - 1 - y));
    }
    // The bar, from its top (below the marker) to the bottom.
    const int32_t top = out.CaretYOffset;
    if (steps == 0) {
        const int32_t bx = (width - barWidth) / 2;
        for (int32_t y = top; y < height; ++y)
            for (int32_t x = bx; x < bx + barWidth; ++x)
                b.Caret->SetPixel(x, y, barPixel);
    } else {
        // Steps of 4 pixels from the bottom up, each one pixel further right.
        const int32_t bx = m > 0 ? (width - (barWidth + steps - 1)) / 2 : 0;
        for (int32_t i = 0; i < steps; ++i) {
            // The clamp shortens the last step when the height is no multiple of 4: with 18 rows
            // and no marker, the fifth step covers rows 0 and 1.
            int32_t y2 = height - 4 * i, y1 = std::max(top, y2 - 4);
            for (int32_t y = y1; y < y2; ++y)
                for (int32_t x = bx + i; x < bx + i + barWidth && x < width; ++x)
                    b.Caret->SetPixel(x, y, barPixel);
        }
    }
}

const TBitmap* CaretBitmap()
{
    return Bitmaps().Caret.get();
}

int32_t CaretMarkerPaintCount()
{
    return Bitmaps().MarkerPaints;
}

void FreeCaretBitmaps()
{
    TCaretBitmaps& b = Bitmaps();
    // MarkerPaints is left alone, so the paint count carries on across a free.
    b.Caret.reset();
    b.Marker.reset();
    b.MarkerSize = -1;
}

} // namespace vel
