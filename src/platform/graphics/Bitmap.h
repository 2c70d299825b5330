// TBitmap: a 32-bit off-screen picture whose pixels the program may write directly.
#pragma once

#include "platform/graphics/Geometry.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

typedef struct _cairo_surface cairo_surface_t;

namespace vel {

// Limits on bitmaps made for pictures that files describe, checked before anything is allocated:
// no side longer than the largest page (22 inches) shows at 600 dpi, and no more pixel data than
// the budget for decoded pictures (256 MB). A picture beyond them is treated as damaged.
inline constexpr int32_t kMaxPictureSide = 22 * 600;
inline constexpr uint64_t kMaxPictureBytes = 0x10000000;
// True when a picture bitmap of this size and depth may be made.
bool IsBitmapSizeAllowed(int64_t width, int64_t height, int bytesPerPixel);

// Pixels are 32-bit words, rows from top to bottom. Without alpha a pixel is 0x00RRGGBB (the top
// byte ignored); with alpha it is premultiplied 0xAARRGGBB. Stride() is in bytes and may exceed
// Width() * 4. Whoever writes pixels directly while a canvas draws on the bitmap must go through
// the canvas's pixel lock (Canvas.h), which flushes pending drawing first.
class TBitmap {
public:
    // A bitmap of the size, cleared to black (transparent with alpha). A size of 0 is allowed and
    // gives an empty bitmap; negative sizes count as 0. Throws std::bad_alloc when the surface
    // cannot be made.
    TBitmap(int32_t width, int32_t height, bool hasAlpha = false);
    ~TBitmap();
    TBitmap(const TBitmap&) = delete;
    TBitmap& operator=(const TBitmap&) = delete;

    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    int32_t Stride() const { return stride_; }
    bool HasAlpha() const { return hasAlpha_; }
    uint32_t* Row(int32_t y) { return reinterpret_cast<uint32_t*>(data_ + size_t(y) * size_t(stride_)); }
    const uint32_t* Row(int32_t y) const
    {
        return reinterpret_cast<const uint32_t*>(data_ + size_t(y) * size_t(stride_));
    }
    // Pixel read and write without a canvas; outside the bitmap, Pixel answers 0 and SetPixel does nothing.
    uint32_t Pixel(int32_t x, int32_t y) const;
    void SetPixel(int32_t x, int32_t y, uint32_t pixel);
    void Fill(uint32_t pixel);

    std::unique_ptr<TBitmap> Clone() const;
    // Writes a PNG file, fast rather than small (PngWriter.h); false when it cannot be written.
    bool WritePng(const std::filesystem::path& file) const;
    // Reads a PNG file; nullptr when it cannot be read.
    static std::unique_ptr<TBitmap> ReadPng(const std::filesystem::path& file);

    // The backing surface, for the Cairo canvas.
    cairo_surface_t* Surface() const { return surface_; }
    // Brackets for direct pixel writes on a surface that Cairo also draws on.
    void BeginDirectAccess() const;
    void EndDirectAccess() const;

private:
    cairo_surface_t* surface_ = nullptr;
    uint8_t* data_ = nullptr;
    int32_t width_ = 0;
    int32_t height_ = 0;
    int32_t stride_ = 0;
    bool hasAlpha_ = false;
};

} // namespace vel
