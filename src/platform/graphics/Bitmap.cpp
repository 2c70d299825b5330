/*
 * Wraps a Cairo image surface and gives the program direct access to its pixels. The address and
 * stride are fetched once, in the constructor, and Row works from them. Because Cairo may hold
 * drawing back or keep its own view of the surface, direct reads come after a flush, and direct
 * writes to a surface in use are followed by marking it dirty.
 */
#include "platform/graphics/Bitmap.h"

#include "platform/graphics/PngWriter.h"

#include <cairo.h>
#include <cstring>
#include <fstream>
#include <new>

namespace vel {

bool IsBitmapSizeAllowed(int64_t width, int64_t height, int bytesPerPixel)
{
    // The side limits alone are not enough: 13200 x 13200 at 4 bytes passes them but needs
    // 696960000 bytes and is refused, while 8000 x 8000 needs 256000000 and is allowed.
    if (width <= 0 || height <= 0 || width > kMaxPictureSide || height > kMaxPictureSide
        || bytesPerPixel <= 0)
        return false;
    // Both sides are below 2^14, so the product fits easily in 64 bits.
    return uint64_t(width) * uint64_t(height) * uint64_t(bytesPerPixel) <= kMaxPictureBytes;
}

TBitmap::TBitmap(int32_t width, int32_t height, bool hasAlpha)
    : width_(width > 0 ? width : 0)
    , height_(height > 0 ? height : 0)
    , hasAlpha_(hasAlpha)
{
    surface_
        = cairo_image_surface_create(hasAlpha ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, width_, height_);
    // Cairo reports failure through the surface's status, not a null pointer. The surface is
    // released here because the destructor does not run when a constructor throws.
    if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface_);
        throw std::bad_alloc();
    }
    data_ = cairo_image_surface_get_data(surface_);
    stride_ = cairo_image_surface_get_stride(surface_);
    // Cairo clears new image surfaces to zero: black, or transparent with alpha.
}

TBitmap::~TBitmap()
{
    cairo_surface_destroy(surface_);
}

uint32_t TBitmap::Pixel(int32_t x, int32_t y) const
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return 0;
    cairo_surface_flush(surface_);
    return Row(y)[x];
}

void TBitmap::SetPixel(int32_t x, int32_t y, uint32_t pixel)
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return;
    cairo_surface_flush(surface_);
    Row(y)[x] = pixel;
    // Only the one changed pixel is reported, so Cairo need not treat the rest as altered.
    cairo_surface_mark_dirty_rectangle(surface_, x, y, 1, 1);
}

void TBitmap::Fill(uint32_t pixel)
{
    BeginDirectAccess();
    // Zero is the same in each byte, so the rows and any padding between them can be cleared in
    // one block.
    if (pixel == 0 && height_ > 0) {
        std::memset(data_, 0, size_t(stride_) * size_t(height_));
        EndDirectAccess();
        return;
    }
    for (int32_t y = 0; y < height_; ++y) {
        uint32_t* row = Row(y);
        for (int32_t x = 0; x < width_; ++x)
            row[x] = pixel;
    }
    EndDirectAccess();
}

std::unique_ptr<TBitmap> TBitmap::Clone() const
{
    auto copy = std::make_unique<TBitmap>(width_, height_, hasAlpha_);
    cairo_surface_flush(surface_);
    // Copied row by row, over the visible width only, so padding at the row ends is left out.
    for (int32_t y = 0; y < height_; ++y)
        std::copy(Row(y), Row(y) + width_, copy->Row(y));
    cairo_surface_mark_dirty(copy->surface_);
    return copy;
}

bool TBitmap::WritePng(const std::filesystem::path& file) const
{
    if (width_ == 0 || height_ == 0)
        return false;
    const std::vector<uint8_t> png = EncodePng(*this);
    if (png.empty())
        return false;
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    // Closing flushes the last buffered bytes, so a failure there still shows in the stream state
    // tested next.
    out.close();
    return bool(out);
}

std::unique_ptr<TBitmap> TBitmap::ReadPng(const std::filesystem::path& file)
{
    cairo_surface_t* png = cairo_image_surface_create_from_png(file.c_str());
    if (cairo_surface_status(png) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(png);
        return nullptr;
    }
    // A PNG in another surface format than ARGB32 is painted into a bitmap without alpha.
    const bool alpha = cairo_image_surface_get_format(png) == CAIRO_FORMAT_ARGB32;
    auto bmp = std::make_unique<TBitmap>(
        cairo_image_surface_get_width(png), cairo_image_surface_get_height(png), alpha);
    cairo_t* cr = cairo_create(bmp->surface_);
    // The source operator replaces the target's pixels, alpha included, instead of blending over
    // the cleared bitmap.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, png, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(png);
    cairo_surface_flush(bmp->surface_);
    return bmp;
}

// Completes pending Cairo drawing, so that it cannot land on top of the pixels written next.
void TBitmap::BeginDirectAccess() const
{
    cairo_surface_flush(surface_);
}

// Tells Cairo that the pixels changed behind its back; it belongs after the last direct write.
void TBitmap::EndDirectAccess() const
{
    cairo_surface_mark_dirty(surface_);
}

} // namespace vel
