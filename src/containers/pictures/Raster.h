// TRaster: a decoded raster picture with its palette, which every codec reads into and writes from.
// (Drawing surfaces are platform/graphics TBitmap; ToSurfaceBitmap and FromSurfaceBitmap convert.)
#pragma once

#include "platform/graphics/Bitmap.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace vel {

// Raised when picture bytes cannot be decoded (or a bitmap cannot be made). Callers treat the
// picture as unreadable: they show a placeholder and carry on; no message is shown from here.
class EPictureError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Pixel formats. Indexed formats keep one palette index per byte (whatever the nominal depth, so
// the codecs never pack and unpack bits in memory); the depth still matters when a bitmap is
// written out. Rgb24 and Argb32 both keep 32-bit pixels 0xAARRGGBB in native order (bytes B, G, R, A
// on little-endian machines, Cairo's ARGB32 layout); Rgb24 pixels are always opaque. Argb32 alpha is
// straight (not premultiplied); whoever hands pixels to Cairo premultiplies them.
enum class TPixelFormat : uint8_t { Indexed1 = 1, Indexed4 = 4, Indexed8 = 8, Rgb24 = 24, Argb32 = 32 };

struct TRgb {
    uint8_t r = 0, g = 0, b = 0;
    bool operator==(const TRgb&) const = default;
};

// True when a bitmap of this size may be made: the picture limits of platform/graphics/Bitmap.h
// (kMaxPictureSide, kMaxPictureBytes), checked before any allocation.
bool IsPictureSizeAllowed(int64_t width, int64_t height, TPixelFormat format);

class TRaster {
public:
    TRaster() = default;
    virtual ~TRaster() = default;
    TRaster(const TRaster&) = default;
    TRaster& operator=(const TRaster&) = default;
    TRaster(TRaster&&) noexcept = default;
    TRaster& operator=(TRaster&&) noexcept = default;

    // Gives the bitmap a new size and format; pixels become 0 (indexed) or opaque black.
    // Throws EPictureError when the size is out of bounds. The palette is kept.
    void Allocate(int32_t width, int32_t height, TPixelFormat format);
    void Clear();

    bool Empty() const { return width_ == 0 || height_ == 0; }
    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    TPixelFormat Format() const { return format_; }
    bool IsIndexed() const { return format_ <= TPixelFormat::Indexed8; }
    int BitsPerPixel() const { return static_cast<int>(format_); }
    // Bytes between rows: width for indexed formats, width * 4 otherwise.
    size_t Stride() const { return stride_; }

    uint8_t* Row(int32_t y) { return pixels_.data() + static_cast<size_t>(y) * stride_; }
    const uint8_t* Row(int32_t y) const { return pixels_.data() + static_cast<size_t>(y) * stride_; }
    uint32_t* Row32(int32_t y) { return reinterpret_cast<uint32_t*>(Row(y)); }
    const uint32_t* Row32(int32_t y) const { return reinterpret_cast<const uint32_t*>(Row(y)); }
    std::vector<uint8_t>& Pixels() { return pixels_; }
    const std::vector<uint8_t>& Pixels() const { return pixels_; }

    std::vector<TRgb>& Palette() { return palette_; }
    const std::vector<TRgb>& Palette() const { return palette_; }

    // The colour at a pixel as 0xAARRGGBB; an index beyond the palette reads as black.
    uint32_t ColorAt(int32_t x, int32_t y) const;

    // Turns the bitmap into an opaque 32-bit one in place (indexed pixels through the palette,
    // Argb32 pixels blended onto white). Nothing when it already is Rgb24.
    void ConvertToRgb24();

    // The number of distinct colours, counting stops once more than `limit` are found.
    int CountColors(int limit = 256) const;

    bool SamePixels(const TRaster& other) const;

private:
    int32_t width_ = 0;
    int32_t height_ = 0;
    TPixelFormat format_ = TPixelFormat::Rgb24;
    size_t stride_ = 0;
    std::vector<uint8_t> pixels_;
    std::vector<TRgb> palette_;
};

inline uint32_t MakeArgb(uint8_t a, uint8_t r, uint8_t g, uint8_t b)
{
    return (uint32_t(a) << 24) | (uint32_t(r) << 16) | (uint32_t(g) << 8) | b;
}
inline uint8_t ArgbA(uint32_t c)
{
    return uint8_t(c >> 24);
}
inline uint8_t ArgbR(uint32_t c)
{
    return uint8_t(c >> 16);
}
inline uint8_t ArgbG(uint32_t c)
{
    return uint8_t(c >> 8);
}
inline uint8_t ArgbB(uint32_t c)
{
    return uint8_t(c);
}

// c' = (a * c + (255 - a) * 255) / 255: a colour with coverage a laid over white.
inline uint8_t BlendOntoWhite(uint8_t c, uint8_t a)
{
    return uint8_t((a * c + (255 - a) * 255) / 255);
}

// The raster as a drawing surface (opaque unless it is Argb32, whose alpha is premultiplied there).
std::unique_ptr<TBitmap> ToSurfaceBitmap(const TRaster& raster);
// A drawing surface's pixels as a raster: Rgb24, or Argb32 with straight alpha.
TRaster FromSurfaceBitmap(const TBitmap& bitmap);

} // namespace vel
