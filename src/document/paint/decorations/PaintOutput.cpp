/*
 * Sends fills and waves to the PDF sink or the canvas, and looks up the palette colours the
 * painters use. A sink takes precedence when both targets are set, and with neither nothing is
 * drawn. Border lines reduce to one or two fills, while a canvas wave becomes a single polyline of
 * turning points.
 */
#include "document/paint/decorations/PaintOutput.h"

#include "document/borders/BorderSet.h"
#include "document/colors/ColorManager.h"
#include "document/doc/Doc.h"
#include "document/paint/pdf/PdfSink.h"

#include <vector>

namespace vel {

TColor PaletteColor(int index)
{
    TColorManager* cm = ColorManager();
    if (cm) {
        const TColorPalette& p = cm->CurrentPalette();
        // A palette whose text and page colours are one has not been loaded from a scheme.
        if (p[seAutoText] != p[sePageBackground])
            return p[index] & 0xFFFFFFu;
    }
    return GetSchemeColor(TColorScheme(), index) & 0xFFFFFFu;
}

TColor PageGroundColor(const TDoc& doc)
{
    return doc.PageColor >= 0 ? TColor(doc.PageColor) & 0xFFFFFFu : PaletteColor(3);
}

TColor ContrastPaletteColor(TColor colour)
{
    if (TColorManager* cm = ColorManager())
        return cm->ContrastColor(colour) & 0xFFFFFFu;
    return colour & 0xFFFFFFu;
}

void TPaintOutput::Fill(const TRect& rect, TColor colour) const
{
    if (rect.IsEmpty())
        return;
    if (Pdf)
        Pdf->FillRect(rect, int32_t(colour));
    else if (Canvas)
        Canvas->FillRect(rect, colour & 0xFFFFFFu);
}

void FillBorderLine(const TPaintOutput& out, const TRect& rect, bool vertical, int32_t style, TColor colour)
{
    const int32_t thickness = vertical ? rect.Width() : rect.Height();
    // Below three pixels a third would be zero and both lines would vanish, so a thin double
    // border is drawn solid. A thickness of 8 gives two lines of 2 with a gap of 4.
    if (style != kDoubleBorderStyle || thickness < 3) {
        out.Fill(rect, colour);
        return;
    }
    const int32_t line = thickness / 3;
    TRect first = rect, second = rect;
    if (vertical) {
        first.right = rect.left + line;
        second.left = rect.right - line;
    } else {
        first.bottom = rect.top + line;
        second.top = rect.bottom - line;
    }
    out.Fill(first, colour);
    out.Fill(second, colour);
}

void TPaintOutput::Wave(int32_t x1, int32_t x2, int32_t y, int32_t amplitude, int32_t period, int32_t stroke,
    TColor colour, int32_t phaseOrigin) const
{
    if (x2 <= x1)
        return;
    if (Pdf)
        Pdf->Wave(x1, x2, y, amplitude, period, stroke, colour & 0xFFFFFFu);
    else if (Canvas)
        DrawWaveLine(*Canvas, x1, x2, y, amplitude, period, stroke, colour, phaseOrigin);
}

void DrawWaveLine(TCanvas& canvas, int32_t x1, int32_t x2, int32_t y, int32_t amplitude, int32_t period,
    int32_t stroke, TColor colour, int32_t phaseOrigin)
{
    if (x2 <= x1 || period < 2)
        return;
    const int32_t half = period / 2;
    // y of the zigzag at x: crests at multiples of the period from the origin.
    auto at = [&](int32_t x) {
        // The second modulo keeps the phase non-negative left of the origin: with period 8, x
        // three pixels before it gives 5, not -3.
        int32_t l = ((x - phaseOrigin) % period + period) % period;
        int32_t rise = l < half ? l : period - l; // 0 at a crest, half at a trough
        return y + (2 * amplitude * rise + half / 2) / half;
    };
    std::vector<TPoint> points;
    points.push_back({ x1, at(x1) });
    // The turning points inside the span.
    int32_t first = x1 - (((x1 - phaseOrigin) % half) + half) % half + half;
    // The first turning point lies strictly right of x1, so the starting point is not repeated:
    // period 8, origin 0 and x1 = 10 give 12, then 16.
    for (int32_t x = first; x < x2; x += half)
        points.push_back({ x, at(x) });
    points.push_back({ x2, at(x2) });
    canvas.Save();
    TPen pen = TPen::Solid(colour & 0xFFFFFFu, stroke);
    // Flat caps end the stroke at x1 and x2, so neighbouring pieces meet without overlapping.
    pen.cap = TLineCap::Flat;
    canvas.SelectPen(pen);
    canvas.Polyline(points);
    canvas.Restore();
}

} // namespace vel
