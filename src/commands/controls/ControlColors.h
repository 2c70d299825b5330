// The colours the program's own controls (scroll bars, hyper boxes, lists, trees) paint with. They
// follow the interface colour mode: the mode's background decides the rest, so that a dark
// background gets light text, a darker track and links that stay readable on it.
#pragma once

#include "platform/graphics/Geometry.h"

namespace vel {

struct TControlColors {
    TColor background = RGBColor(255, 255, 255);
    TColor text = 0;
    TColor grey = RGBColor(0xA0, 0xA0, 0xA0);
    TColor track = RGBColor(0xF0, 0xF0, 0xF0);
    TColor highlight = RGBColor(0x00, 0x78, 0xD7);
    TColor highlightText = RGBColor(255, 255, 255);
    TColor link = RGBColor(0, 0, 255);
    TColor hover = RGBColor(255, 0, 0);
    bool dark = false;
};

// The colours for an interface background (0x00BBGGRR).
TControlColors ControlColorsFor(TColor uiBackground);
// The colours of the colour mode in force (light when no settings are loaded).
TControlColors CurrentControlColors();

// The colour moved towards white by numerator / denominator of the way.
TColor PaleColor(TColor color, int numerator, int denominator);
// The colour moved towards black by numerator / denominator of the way.
TColor DarkenColor(TColor color, int numerator, int denominator);

} // namespace vel
