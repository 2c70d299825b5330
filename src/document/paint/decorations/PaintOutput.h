// TPaintOutput: where the painters' fills and wavy lines go. On the screen and on a printer they are
// drawn on the canvas; during a PDF export fills and waves go to the export's sink instead, so that
// they become vector content of the page rather than pixels.
#pragma once

#include "platform/graphics/Canvas.h"

#include <cstdint>

namespace vel {

class TDoc;
class TPdfPaintSink;

struct TPaintOutput {
    TCanvas* Canvas = nullptr;
    TPdfPaintSink* Pdf = nullptr;
    // Painting for a printer or the PDF export rather than the screen.
    bool Device = false;

    void Fill(const TRect& rect, TColor colour) const;
    void Wave(int32_t x1, int32_t x2, int32_t y, int32_t amplitude, int32_t period, int32_t stroke,
        TColor colour, int32_t phaseOrigin) const;
};

// A border line filling `rect` across its thickness (the rectangle's width for a vertical line, its
// height for a horizontal one): a double border (style 3) as two lines of a third of it each, the
// outer thirds; any other style as one line.
void FillBorderLine(const TPaintOutput& out, const TRect& rect, bool vertical, int32_t style, TColor colour);

// A colour of the current palette (0 text, 1 selection, 2 formatting marks, 3 page, 5 around the
// pages, 6 page border); the built-in scheme's colour while no palette has been loaded yet.
TColor PaletteColor(int index);
// The colour a page is laid in: the document's own page colour when it has one, else palette
// colour 3.
TColor PageGroundColor(const TDoc& doc);
// A colour adjusted for contrast against the page colour of the current palette.
TColor ContrastPaletteColor(TColor colour);

// A wavy line on a canvas: a zigzag from x1 to x2 whose crests lie at y and troughs at y + 2 ×
// amplitude, one period per crest, stroked `stroke` pixels wide. The zigzag's phase is counted from
// phaseOrigin, so waves drawn piece by piece join up.
void DrawWaveLine(TCanvas& canvas, int32_t x1, int32_t x2, int32_t y, int32_t amplitude, int32_t period,
    int32_t stroke, TColor colour, int32_t phaseOrigin);

} // namespace vel
