/*
 * Holds and converts the pixels that the picture codecs share. A raster is one byte vector cut
 * into rows by the stride, plus a palette for indexed formats; Allocate sets size, format and
 * stride together, and the row pointers rely on them agreeing. ColorAt reads a pixel as a 32-bit
 * colour whatever the format, and conversion, colour counting, comparison and the copy to a
 * drawing surface build on it. The two surface functions also translate between straight and
 * premultiplied alpha.
 */
#include "containers/pictures/Raster.h"

#include "platform/graphics/Bitmap.h"

#include <algorithm>
#include <unordered_set>

namespace vel {

namespace {

size_t BytesPerPixel(TPixelFormat format)
{
    return format <= TPixelFormat::Indexed8 ? 1 : 4;
}

} // namespace

bool IsPictureSizeAllowed(int64_t width, int64_t height, TPixelFormat format)
{
    return IsBitmapSizeAllowed(width, height, int(BytesPerPixel(format)));
}

void TRaster::Allocate(int32_t width, int32_t height, TPixelFormat format)
{
    // Checked before a member changes, so a refused size leaves the raster as it was.
    if (!IsPictureSizeAllowed(width, height, format))
        throw EPictureError(
            "picture size out of bounds: " + std::to_string(width) + " x " + std::to_string(height));
    width_ = width;
    height_ = height;
    format_ = format;
    stride_ = static_cast<size_t>(width) * BytesPerPixel(format);
    pixels_.assign(stride_ * static_cast<size_t>(height), 0);
    if (!IsIndexed()) {
        for (int32_t y = 0; y < height; ++y)
            std::fill_n(Row32(y), width, 0xFF000000u);
    }
}

void TRaster::Clear()
{
    width_ = height_ = 0;
    stride_ = 0;
    pixels_.clear();
    pixels_.shrink_to_fit();
    palette_.clear();
    format_ = TPixelFormat::Rgb24;
}

uint32_t TRaster::ColorAt(int32_t x, int32_t y) const
{
    if (!IsIndexed())
        return Row32(y)[x];
    const uint8_t index = Row(y)[x];
    if (index >= palette_.size())
        return 0xFF000000u;
    const TRgb& c = palette_[index];
    return MakeArgb(255, c.r, c.g, c.b);
}

void TRaster::ConvertToRgb24()
{
    if (format_ == TPixelFormat::Rgb24)
        return;
    if (Empty()) {
        format_ = TPixelFormat::Rgb24;
        return;
    }
    // The result is built apart because ColorAt still reads the old pixels and palette. A throw
    // from Allocate leaves this raster untouched, and the final move also replaces the palette
    // with an empty one.
    TRaster out;
    out.Allocate(width_, height_, TPixelFormat::Rgb24);
    for (int32_t y = 0; y < height_; ++y) {
        uint32_t* dst = out.Row32(y);
        for (int32_t x = 0; x < width_; ++x) {
            const uint32_t c = ColorAt(x, y);
            const uint8_t a = ArgbA(c);
            // Half-transparent black, 0x80000000, has a = 128 and gives (0 + 127 * 255) / 255 =
            // 127 per channel, so 0xFF7F7F7F.
            dst[x] = a == 255 ? c
                              : MakeArgb(255, BlendOntoWhite(ArgbR(c), a), BlendOntoWhite(ArgbG(c), a),
                                  BlendOntoWhite(ArgbB(c), a));
        }
    }
    *this = std::move(out);
}

// Alpha is masked off, so colours that differ in alpha alone count once. Past the limit the result
// is limit + 1, which tells the caller that there are more but not how many.
int TRaster::CountColors(int limit) const
{
    std::unordered_set<uint32_t> seen;
    for (int32_t y = 0; y < height_; ++y) {
        for (int32_t x = 0; x < width_; ++x) {
            seen.insert(ColorAt(x, y) & 0xFFFFFFu);
            if (static_cast<int>(seen.size()) > limit)
                return static_cast<int>(seen.size());
        }
    }
    return static_cast<int>(seen.size());
}

// Compares colours, not stored bytes: an indexed raster can equal an Rgb24 one, and the order of
// the palette does not matter.
bool TRaster::SamePixels(const TRaster& other) const
{
    if (width_ != other.width_ || height_ != other.height_)
        return false;
    for (int32_t y = 0; y < height_; ++y)
        for (int32_t x = 0; x < width_; ++x)
            if (ColorAt(x, y) != other.ColorAt(x, y))
                return false;
    return true;
}

std::unique_ptr<TBitmap> ToSurfaceBitmap(const TRaster& raster)
{
    const bool alpha = raster.Format() == TPixelFormat::Argb32;
    auto bitmap = std::make_unique<TBitmap>(raster.Width(), raster.Height(), alpha);
    bitmap->BeginDirectAccess();
    for (int32_t y = 0; y < raster.Height(); ++y) {
        uint32_t* dst = bitmap->Row(y);
        for (int32_t x = 0; x < raster.Width(); ++x) {
            const uint32_t c = raster.ColorAt(x, y);
            if (!alpha) {
                dst[x] = c & 0xFFFFFFu;
                continue;
            }
            const uint32_t a = ArgbA(c);
            dst[x] = MakeArgb(uint8_t(a), uint8_t((ArgbR(c) * a + 127) / 255),
                uint8_t((ArgbG(c) * a + 127) / 255), uint8_t((ArgbB(c) * a + 127) / 255));
        }
    }
    bitmap->EndDirectAccess();
    return bitmap;
}

TRaster FromSurfaceBitmap(const TBitmap& bitmap)
{
    TRaster raster;
    if (bitmap.Width() <= 0 || bitmap.Height() <= 0)
        return raster;
    raster.Allocate(
        bitmap.Width(), bitmap.Height(), bitmap.HasAlpha() ? TPixelFormat::Argb32 : TPixelFormat::Rgb24);
    bitmap.BeginDirectAccess();
    for (int32_t y = 0; y < bitmap.Height(); ++y) {
        const uint32_t* src = bitmap.Row(y);
        uint32_t* dst = raster.Row32(y);
        for (int32_t x = 0; x < bitmap.Width(); ++x) {
            const uint32_t c = src[x];
            if (!bitmap.HasAlpha()) {
                dst[x] = c | 0xFF000000u;
                continue;
            }
            const uint32_t a = ArgbA(c);
            // The colour cannot be recovered at alpha 0, and the division below needs a nonzero
            // alpha.
            if (a == 0) {
                dst[x] = 0;
                continue;
            }
            // Undoes the premultiplication: 100 at alpha 128 gives (25500 + 64) / 128 = 199,
            // although ToSurfaceBitmap makes that 100 from 200, so a round trip can shift a
            // channel slightly. The cap at 255 catches a channel larger than its alpha, which
            // would otherwise wrap in a byte.
            auto straight
                = [a](uint32_t v) { return uint8_t(std::min<uint32_t>(255, (v * 255 + a / 2) / a)); };
            dst[x] = MakeArgb(uint8_t(a), straight(ArgbR(c)), straight(ArgbG(c)), straight(ArgbB(c)));
        }
    }
    bitmap.EndDirectAccess();
    return raster;
}

} // namespace vel
