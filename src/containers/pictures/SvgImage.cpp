/*
 * Keeps an SVG drawing as raw bytes and turns it into pixels on request. Parse does its work at
 * most once per load, through a librsvg opened at run time, and leaves either a handle or the
 * placeholder size; the size queries and the cairo drawing methods call it first. RenderToBitmap
 * draws through cairo into a raster, from which the PNG renderings are made. These, the PNG stream
 * and the zlib data are built on first use and kept until the picture is loaded anew or cleared,
 * which also ends references handed out earlier.
 */
#include "containers/pictures/SvgImage.h"

#include "platform/SharedLibrary.h"
#include "platform/graphics/Canvas.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <cstring>
#include <librsvg/rsvg.h>
#include <string>
#include <zlib.h>

namespace vel {

namespace {

// Reads one of the root element's lengths in pixels at 96 per inch; false for relative units,
// which keep the default.
bool LengthToPixels(const RsvgLength& length, double& out)
{
    double perUnit = 0;
    switch (length.unit) {
    case RSVG_UNIT_PX:
        perUnit = 1;
        break;
    case RSVG_UNIT_IN:
        perUnit = 96;
        break;
    case RSVG_UNIT_CM:
        perUnit = 96 / 2.54;
        break;
    case RSVG_UNIT_MM:
        perUnit = 96 / 25.4;
        break;
    case RSVG_UNIT_PT:
        perUnit = 96.0 / 72;
        break;
    case RSVG_UNIT_PC:
        perUnit = 16;
        break;
    default:
        return false;
    }
    out = length.length * perUnit;
    return std::isfinite(out);
}

// Whole pixels, truncated toward zero; a size that is not positive or absurdly large cannot be used
// as a picture size, so it keeps the default.
int32_t WholePixels(double value, int32_t fallback)
{
    // Written as a negated comparison so that NaN is refused too. 0.9 gives the fallback and 1.99
    // gives 1; testing the upper limit before the cast keeps huge values out of the conversion.
    if (!(value >= 1) || value > kMaxPictureSide)
        return fallback;
    return static_cast<int32_t>(value);
}

void DrawPlaceholder(cairo_t* cr, double x, double y, double width, double height)
{
    cairo_save(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 13);
    std::vector<std::string> lines;
    std::string text = kSvgErrorText;
    size_t start = 0;
    for (size_t cut; (cut = text.find('\r', start)) != std::string::npos; start = cut + 1)
        lines.push_back(text.substr(start, cut - start));
    lines.push_back(text.substr(start));
    cairo_font_extents_t font;
    cairo_font_extents(cr, &font);
    const double total = font.height * lines.size();
    // Cairo places text by its baseline, hence the added ascent. In a height of 200 with a font
    // height of 15, three lines take 45 and the block starts 77.5 below y.
    double top = y + (height - total) / 2 + font.ascent;
    for (const std::string& line : lines) {
        cairo_text_extents_t ext;
        cairo_text_extents(cr, line.c_str(), &ext);
        cairo_move_to(cr, x + (width - ext.x_advance) / 2, top);
        cairo_show_text(cr, line.c_str());
        top += font.height;
    }
    cairo_restore(cr);
}

// librsvg, opened when the first SVG picture is parsed: it brings an image-loading and a text-shaping
// stack of its own that documents without SVG pictures never need. GObject's functions come from the
// libraries it depends on.
struct TRsvgApi {
    decltype(&::rsvg_handle_new_from_data) newFromData = nullptr;
    decltype(&::rsvg_handle_get_intrinsic_dimensions) intrinsicDimensions = nullptr;
    decltype(&::rsvg_handle_render_document) renderDocument = nullptr;
    decltype(&::g_object_unref) objectUnref = nullptr;
    decltype(&::g_error_free) errorFree = nullptr;
};

// The functions, or nullptr when the library cannot be opened (every SVG picture then shows as
// the placeholder a damaged one shows).
const TRsvgApi* Rsvg()
{
    // Runs once, and a failure is remembered as well, so the library is not tried again for each
    // picture. The library object is static because the function pointers are used long after this
    // returns.
    static const TRsvgApi* const api = []() -> const TRsvgApi* {
        static TSharedLibrary library(VEL_SONAME_RSVG);
        static TRsvgApi f;
        // One missing function makes the whole table unavailable, so callers test only the table
        // and not its members.
        const bool resolved = library.Resolve("rsvg_handle_new_from_data", f.newFromData)
            && library.Resolve("rsvg_handle_get_intrinsic_dimensions", f.intrinsicDimensions)
            && library.Resolve("rsvg_handle_render_document", f.renderDocument)
            && library.Resolve("g_object_unref", f.objectUnref)
            && library.Resolve("g_error_free", f.errorFree);
        return resolved ? &f : nullptr;
    }();
    return api;
}

} // namespace

TSVGImage::TSVGImage() = default;
TSVGImage::~TSVGImage()
{
    DropParsed();
}

void TSVGImage::DropParsed()
{
    // A handle exists only if the table was available when it was made, so the result of Rsvg()
    // needs no test here.
    if (handle_)
        Rsvg()->objectUnref(handle_);
    handle_ = nullptr;
    parseTried_ = false;
    fallback_.reset();
    sized_.reset();
}

void TSVGImage::Clear()
{
    DropParsed();
    bytes_.clear();
    pngStream_.reset();
    compressed_.reset();
}

void TSVGImage::LoadFromBytes(std::span<const uint8_t> bytes)
{
    Clear();
    bytes_.assign(bytes.begin(), bytes.end());
    renderCount_ = 0;
}

void TSVGImage::LoadFromStream(TMemory& stream)
{
    const auto bytes = stream.Bytes().subspan(stream.Position());
    stream.Seek(stream.Size());
    LoadFromBytes(bytes);
}

void TSVGImage::Assign(const TSVGImage& other)
{
    LoadFromBytes(other.bytes_);
}

void TSVGImage::Parse()
{
    if (parseTried_)
        return;
    // Set before any work, so bytes that fail to parse are not parsed again on each query. The
    // size set next is what stays when one of the early returns below is taken.
    parseTried_ = true;
    width_ = height_ = kSvgPlaceholderSize;
    if (bytes_.empty())
        return;
    const TRsvgApi* rsvg = Rsvg();
    if (!rsvg)
        return;
    GError* error = nullptr;
    // Made from memory with no base file, so the picture cannot pull in files from the disk.
    RsvgHandle* handle = rsvg->newFromData(bytes_.data(), bytes_.size(), &error);
    if (!handle) {
        if (error)
            rsvg->errorFree(error);
        return;
    }
    handle_ = handle;
    gboolean hasWidth = FALSE, hasHeight = FALSE, hasViewBox = FALSE;
    RsvgLength w {}, h {};
    RsvgRectangle viewBox {};
    rsvg->intrinsicDimensions(handle_, &hasWidth, &w, &hasHeight, &h, &hasViewBox, &viewBox);
    double pixels = 0;
    // A width of 2in gives 192, while 50% or a missing width gives 100. Both sides come out as at
    // least 1, which Draw relies on when it divides by them.
    width_ = hasWidth && LengthToPixels(w, pixels) ? WholePixels(pixels, 100) : 100;
    height_ = hasHeight && LengthToPixels(h, pixels) ? WholePixels(pixels, 100) : 100;
}

bool TSVGImage::IsValid()
{
    Parse();
    return handle_ != nullptr;
}

int32_t TSVGImage::Width()
{
    Parse();
    return width_;
}

int32_t TSVGImage::Height()
{
    Parse();
    return height_;
}

void TSVGImage::Draw(cairo_t* cr, double x, double y, double width, double height)
{
    Parse();
    cairo_save(cr);
    cairo_rectangle(cr, x, y, width, height);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill(cr);
    if (handle_ && width > 0 && height > 0) {
        cairo_rectangle(cr, x, y, width, height);
        cairo_clip(cr);
        cairo_translate(cr, x, y);
        // The document is laid out at its own size and stretched to the rectangle, each axis on
        // its own: a 100 x 50 picture in 200 x 200 is scaled by 2 and by 4.
        cairo_scale(cr, width / width_, height / height_);
        const RsvgRectangle viewport { 0, 0, double(width_), double(height_) };
        GError* error = nullptr;
        // A failed rendering is not reported: the white ground and whatever was drawn so far
        // remain.
        if (!Rsvg()->renderDocument(handle_, cr, &viewport, &error) && error)
            Rsvg()->errorFree(error);
    } else {
        DrawPlaceholder(cr, x, y, width, height);
    }
    cairo_restore(cr);
}

bool TSVGImage::DrawTransparent(cairo_t* cr, double x, double y, double width, double height)
{
    Parse();
    if (!handle_ || width <= 0 || height <= 0)
        return false;
    cairo_save(cr);
    // Here the rectangle itself is the viewport, without the separate stretching per axis that
    // Draw applies. The result is also false for an empty rectangle or when rendering fails.
    const RsvgRectangle viewport { x, y, width, height };
    GError* error = nullptr;
    const bool drawn = Rsvg()->renderDocument(handle_, cr, &viewport, &error);
    if (error)
        Rsvg()->errorFree(error);
    cairo_restore(cr);
    return drawn;
}

void TSVGImage::Draw(TCanvas& canvas, const TRect& rect)
{
    if (rect.IsEmpty())
        return;
    try {
        // The raster's own size serves as the source because a picture too large to decode can
        // come back smaller than asked for. An EPictureError leaves the canvas without the
        // picture.
        const TRaster& raster = GetPngAtSize(rect.Width(), rect.Height());
        const auto surface = ToSurfaceBitmap(raster);
        canvas.DrawBitmap(*surface, { 0, 0, raster.Width(), raster.Height() }, rect);
    } catch (const EPictureError&) {
    }
}

TRaster TSVGImage::RenderToBitmap(int32_t width, int32_t height)
{
    TRaster bitmap;
    bitmap.Allocate(width, height, TPixelFormat::Rgb24);
    // Cairo draws straight into the bitmap's memory, so the context and surface are finished and
    // destroyed before the pixels are touched below. On failure cairo still returns a surface
    // object, which has to be destroyed.
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        bitmap.Pixels().data(), CAIRO_FORMAT_RGB24, width, height, static_cast<int>(bitmap.Stride()));
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        throw EPictureError("SVG: cannot make a drawing surface");
    }
    cairo_t* cr = cairo_create(surface);
    Draw(cr, 0, 0, width, height);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);
    // Cairo leaves the unused byte of RGB24 pixels undefined; our 24-bit pixels are opaque.
    for (int32_t y = 0; y < height; ++y) {
        uint32_t* row = bitmap.Row32(y);
        for (int32_t x = 0; x < width; ++x)
            row[x] |= 0xFF000000u;
    }
    ++renderCount_;
    return bitmap;
}

const TPNGImage& TSVGImage::PNGFallback()
{
    if (!fallback_) {
        int32_t w = Width(), h = Height();
        // A picture too large to hold decoded is drawn smaller, keeping its proportions.
        if (!IsPictureSizeAllowed(w, h, TPixelFormat::Rgb24)) {
            const double scale = 4096.0 / std::max(w, h);
            // The longer side becomes about 4096. The lower limit of 1 matters for thin pictures:
            // at a scale of 0.25 a height of 2 would otherwise become 0.
            w = std::max(1, int32_t(w * scale));
            h = std::max(1, int32_t(h * scale));
        }
        fallback_ = std::make_unique<TPNGImage>(RenderToBitmap(w, h));
    }
    return *fallback_;
}

const TPNGImage& TSVGImage::GetPngAtSize(int32_t width, int32_t height)
{
    if (width == Width() && height == Height())
        return PNGFallback();
    // Only one extra size is held, so asking for another replaces it and ends the reference
    // returned before.
    if (!sized_ || sized_->Width() != width || sized_->Height() != height)
        sized_ = std::make_unique<TPNGImage>(RenderToBitmap(width, height));
    return *sized_;
}

const TMemory& TSVGImage::GetPngStream()
{
    if (!pngStream_) {
        TPNGImage copy(PNGFallback());
        auto stream = std::make_unique<TMemory>();
        copy.SaveToStream(*stream);
        stream->Seek(0);
        pngStream_ = std::move(stream);
    }
    return *pngStream_;
}

const TMemory& TSVGImage::GetCompressedData()
{
    if (!compressed_) {
        // compressBound gives the worst case for the buffer; compress2 then sets size to the bytes
        // really written, and only those are kept.
        uLongf size = compressBound(static_cast<uLong>(bytes_.size()));
        std::vector<uint8_t> out(size);
        if (compress2(out.data(), &size, bytes_.data(), static_cast<uLong>(bytes_.size()), Z_BEST_COMPRESSION)
            != Z_OK)
            throw EPictureError("SVG: compression failed");
        compressed_ = std::make_unique<TMemory>(std::span<const uint8_t>(out.data(), size));
    }
    return *compressed_;
}

} // namespace vel
