// A picture's colour settings as a shape holds them (brightness, contrast, greyscale, black and
// white), and painting a picture with them.
#pragma once

#include <cstdint>

namespace vel {

class TShapeProps;
struct TPicturePaint;
class TDocGraphic;

// Shape properties of the settings: contrast as a 16.16 factor (65536 unchanged), brightness from
// -32768 to 32768 (0 unchanged), and the greyscale and black-and-white flags.
inline constexpr int32_t spPictureContrast = 264;
inline constexpr int32_t spPictureBrightness = 265;
inline constexpr int32_t spPictureGray = 317;
inline constexpr int32_t spPictureBiLevel = 318;

// The settings of a washed-out picture (a watermark): brightness 85 %, contrast 15 %.
inline constexpr int32_t kWashoutBrightness = 0x599A;
inline constexpr int32_t kWashoutContrast = 0x4CCD;

struct TPictureAdjust {
    int32_t Brightness = 0;
    int32_t Contrast = 0x10000;
    bool Gray = false;
    bool BiLevel = false;
    bool Pale = false; // lightened, as pale painting shows a picture
    bool Changes() const { return Brightness != 0 || Contrast != 0x10000 || Gray || BiLevel; }
};

// The settings a shape's properties give; Pale from the paint request's pale flag.
TPictureAdjust PictureAdjustOf(const TShapeProps& props, uint32_t paintFlags);
// A colour (0x00RRGGBB) after the settings: contrast stretches each channel about its middle,
// brightness lifts it by up to the whole range (full brightness is white), then greyscale or black
// and white (at half brightness), then the lightening of pale painting. A washed-out picture is
// lifted by half the range: its darkest colours turn light grey and white stays white.
uint32_t AdjustPictureColor(uint32_t rgb, const TPictureAdjust& adjust);
// Paints the picture through a copy at the target size to which the settings are applied.
void PaintAdjustedPicture(TDocGraphic& graphic, const TPicturePaint& request, const TPictureAdjust& adjust);

} // namespace vel
