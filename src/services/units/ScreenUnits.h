// Lengths on the screen: twips <-> pixels at the screen resolution, font heights, and the scaling of
// interface lengths by the interface font.
//
// The screen resolution is the logical one (96 unless a setting says otherwise), never the physical
// one, so that a document breaks into the same lines on every machine and in every test. It lives
// here, in one place; start-up sets it from the settings.
#pragma once

#include <cstdint>

namespace vel {

inline constexpr int32_t kDefaultScreenDpi = 96;
inline constexpr int32_t kDefaultUiFontHeight = 13;

int32_t ScreenDpi();
// Values outside 48-960 are refused (the previous value stays); the answer tells whether it was taken.
bool SetScreenDpi(int32_t dpi);

// The pixel height of the interface font; 13 is the height the interface lengths were drawn for.
int32_t UiFontHeight();
bool SetUiFontHeight(int32_t height);

// MulDiv(v, 1440, screen DPI).
int32_t ScreenPixelsToTwips(int32_t v);
// v x DPI / 1440, plus 1 when the remainder is at least 720.
int32_t TwipsToScreenPixels(int32_t v);
// twips x zoom x DPI / 144000, plus 1 when the remainder exceeds 71999.
int32_t TwipsToScreenPixelsZoomed(int32_t twips, int32_t zoomPercent);
// A font height for a size in half-points: minus (size x DPI / 144, plus 1 when the remainder
// exceeds 71).
int32_t HalfPointsToFontHeight(int32_t halfPoints);
// MulDiv(v, UI font height, 13); unchanged when the height is 13.
int32_t ScaleByUiFont(int32_t v);
// MulDiv(v, percent, 100).
int32_t ScalePercent(int32_t v, int32_t percent);

} // namespace vel
