// The sizes of everything on the bars, from the button size, the spacing and the logical DPI. The
// constants of the bars are given for 96 DPI and multiplied by DPI / 96 (integer division) once; the
// icons themselves are drawn at the device pixel ratio by the window system, so nothing is scaled twice.
#pragma once

#include <cstdint>

namespace vel {

// The logical DPI the toolbar constants scale by (96 unless the program is told otherwise).
void SetToolbarDpi(int dpi);
// A 96-DPI constant at the current DPI.
int32_t ScaleToolbar(int32_t value96);

struct TToolbarMetrics {
    int32_t image = 24; // image size
    int32_t button = 30; // B: image plus padding
    int32_t gap = 2; // G
    int32_t arrow = 11; // A: drop-arrow width
    int32_t arrowGlyph = 9; // width of the drop-arrow glyph
    int32_t frame = 1; // F
    int32_t margin = 2; // m
    int32_t smallGlyph = 24; // glyphs and the band's scroll buttons
};

TToolbarMetrics ComputeToolbarMetrics(int buttonSize, bool compact);

} // namespace vel
