/*
 * Turns a shape's colour properties into a settings record and recolours pictures with it, one
 * pixel at a time. PictureAdjustOf builds the record, and PaintAdjustedPicture draws the plain
 * picture into a white bitmap, passes its pixels through AdjustPictureColor and draws the result
 * on the real canvas. The picture's own data is not altered.
 */
#include "document/pictures/PictureSettings.h"

#include "document/pictures/DocGraphic.h"
#include "document/pictures/ShapeProps.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/CairoCanvas.h"

#include <algorithm>
#include <cmath>

namespace vel {

TPictureAdjust PictureAdjustOf(const TShapeProps& props, uint32_t paintFlags)
{
    TPictureAdjust adjust;
    adjust.Brightness = std::clamp(props.GetProp(spPictureBrightness), -32768, 32768);
    adjust.Contrast = std::max(0, props.GetProp(spPictureContrast));
    adjust.Gray = props.GetProp(spPictureGray) > 0;
    adjust.BiLevel = props.GetProp(spPictureBiLevel) > 0;
    adjust.Pale = (paintFlags & 2) != 0;
    return adjust;
}

// The steps run in a fixed order, each on the clamped result of the one before. With the washout
// settings black becomes -127.5 * 0.3 + 127.5 + 127.5 = 216.75, so 217, and white clamps to 255.
uint32_t AdjustPictureColor(uint32_t rgb, const TPictureAdjust& adjust)
{
    const double contrast = adjust.Contrast / 65536.0;
    const bool washout = adjust.Brightness == kWashoutBrightness && adjust.Contrast == kWashoutContrast;
    const double lift = washout ? 127.5 : adjust.Brightness * 255.0 / 32768.0;
    int32_t channel[3];
    for (int k = 0; k < 3; ++k) {
        const double v = double((rgb >> (16 - 8 * k)) & 0xFF);
        channel[k] = std::clamp(int32_t(std::lround((v - 127.5) * contrast + 127.5 + lift)), 0, 255);
    }
    if (adjust.Gray || adjust.BiLevel) {
        // The weights add up to 1000 and 500 rounds, so a grey stays itself. Pure red gives 76,
        // which black and white turns to 0.
        const int32_t luma = (channel[0] * 299 + channel[1] * 587 + channel[2] * 114 + 500) / 1000;
        const int32_t grey = adjust.BiLevel ? (luma >= 128 ? 255 : 0) : luma;
        channel[0] = channel[1] = channel[2] = grey;
    }
    if (adjust.Pale)
        for (int32_t& v : channel)
            v += (255 - v) * 7 / 10;
    return uint32_t(channel[0]) << 16 | uint32_t(channel[1]) << 8 | uint32_t(channel[2]);
}

void PaintAdjustedPicture(TDocGraphic& graphic, const TPicturePaint& request, const TPictureAdjust& adjust)
{
    const TRect& rect = request.rect;
    if (!request.canvas || rect.IsEmpty())
        return;
    // A copy larger than a picture may be is made smaller and stretched when it is drawn.
    int32_t width = rect.Width(), height = rect.Height();
    // Both sides halve together to roughly keep the proportions, and neither falls below 1.
    while (!IsBitmapSizeAllowed(width, height, 4)) {
        width = std::max(1, width / 2);
        height = std::max(1, height / 2);
    }
    TBitmap copy(width, height);
    copy.Fill(0xFFFFFF);
    {
        TCairoCanvas inner(copy);
        // The flags are zero because the lightening comes from adjust.Pale; passing the pale bit
        // on would lighten twice.
        TPicturePaint plain { &inner, { 0, 0, width, height }, 0, request.color };
        graphic.Paint(plain);
        inner.Flush();
    }
    copy.BeginDirectAccess();
    for (int32_t y = 0; y < copy.Height(); ++y) {
        uint32_t* row = copy.Row(y);
        for (int32_t x = 0; x < copy.Width(); ++x)
            row[x] = AdjustPictureColor(row[x] & 0xFFFFFF, adjust);
    }
    copy.EndDirectAccess();
    request.canvas->DrawBitmap(copy, { 0, 0, copy.Width(), copy.Height() }, rect);
}

} // namespace vel
