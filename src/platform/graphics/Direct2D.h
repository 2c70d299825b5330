// The hardware text renderer, used when present. This platform has none:
// start-up leaves it unavailable, and the painters draw all text through the canvas (the classic
// path), exactly as on a system where the renderer's libraries are missing.
#pragma once

#include "platform/graphics/Geometry.h"

namespace vel {

// Start-up and shut-down of the renderer. InitDirect2D finds no renderer here and returns quietly.
void InitDirect2D();
void DoneDirect2D();
// Non-zero once start-up succeeded (never on this platform); documents then render text with it.
int DirectWriteAvailable();

struct TColorF {
    float r = 0, g = 0, b = 0, a = 1;
};
// A colour value as the renderer's colour: channels divided by 255, alpha 1.
TColorF ColorToD2D(TColor color);

} // namespace vel
