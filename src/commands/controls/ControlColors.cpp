/*
 * Derives a control palette from one background colour, which CurrentControlColors takes from the
 * settings and hands to ControlColorsFor. The background's luminance picks the branch: a light one
 * changes just the track and otherwise keeps the struct's defaults, a dark one replaces everything
 * but highlightText.
 */
#include "commands/controls/ControlColors.h"

#include "document/colors/ColorManager.h"
#include "services/settings/ConfigMan.h"

#include <algorithm>

namespace vel {

namespace {

uint8_t Toward(uint8_t from, uint8_t to, int numerator, int denominator)
{
    // The signed difference lets a channel fall as well as rise: 255 towards 0 by 6/100 gives 255
    // - 15 = 240. A fraction above one can overshoot and wrap in the cast.
    return uint8_t(from + (int(to) - int(from)) * numerator / denominator);
}

TColor Mix(TColor a, TColor b, int numerator, int denominator)
{
    return RGBColor(Toward(ColorRed(a), ColorRed(b), numerator, denominator),
        Toward(ColorGreen(a), ColorGreen(b), numerator, denominator),
        Toward(ColorBlue(a), ColorBlue(b), numerator, denominator));
}

} // namespace

TColor PaleColor(TColor color, int numerator, int denominator)
{
    // A denominator of zero or less counts as 1, so the mix never divides by zero.
    return Mix(color, RGBColor(255, 255, 255), numerator, std::max(1, denominator));
}

TColor DarkenColor(TColor color, int numerator, int denominator)
{
    return Mix(color, 0, numerator, std::max(1, denominator));
}

TControlColors ControlColorsFor(TColor uiBackground)
{
    TControlColors colors;
    // Drops the top byte, so the stored background holds colour channels only.
    colors.background = uiBackground & 0xFFFFFF;
    colors.dark = contrast::RelativeLuminance(colors.background) < 0.25;
    if (!colors.dark) {
        // Light and custom light backgrounds: black text, a track a shade off the background.
        colors.track = DarkenColor(colors.background, 6, 100);
        return colors;
    }
    const TColor white = RGBColor(255, 255, 255);
    colors.text = RGBColor(0xE8, 0xE8, 0xE8);
    colors.grey = Mix(colors.background, white, 35, 100);
    colors.track = Mix(colors.background, white, 8, 100);
    colors.highlight = RGBColor(0x26, 0x4F, 0x78);
    // Links and the hover colour keep a readable contrast on the dark background.
    colors.link = contrast::EnsureContrastColor(RGBColor(0x4D, 0xA3, 0xFF), colors.background, 40);
    colors.hover = contrast::EnsureContrastColor(RGBColor(0xFF, 0x60, 0x60), colors.background, 40);
    return colors;
}

TControlColors CurrentControlColors()
{
    const TColorSchemeOptions& scheme = GetConfigMan().colorScheme;
    const int mode = std::clamp<int>(scheme.currentMode, 0, int(scheme.modeUi.size()) - 1);
    return ControlColorsFor(TColor(scheme.modeUi[size_t(mode)]));
}

} // namespace vel
