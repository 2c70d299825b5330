// TSVGImage: SVG pictures. Keeps the file's bytes unchanged and has librsvg parse and draw them;
// where a raster form is needed it renders itself into PNG pictures, which it caches.
#pragma once

#include "containers/pictures/PngImage.h"
#include "platform/Memory.h"

#include <memory>
#include <span>
#include <vector>

typedef struct _cairo cairo_t;
typedef struct _RsvgHandle RsvgHandle;

namespace vel {

class TCanvas;
struct TRect;

// The placeholder text drawn in place of an SVG that cannot be parsed ("\r" breaks the line).
inline constexpr const char* kSvgErrorText = "Error\rdisplaying\rSVG.";

class TSVGImage {
public:
    TSVGImage();
    ~TSVGImage();
    TSVGImage(const TSVGImage&) = delete;
    TSVGImage& operator=(const TSVGImage&) = delete;

    // Clears the picture and keeps the bytes.
    void LoadFromBytes(std::span<const uint8_t> bytes);
    void LoadFromStream(TMemory& stream);
    void Assign(const TSVGImage& other);
    void Clear();

    bool Empty() const { return bytes_.empty(); }
    const std::vector<uint8_t>& Bytes() const { return bytes_; }
    // True when the bytes parsed as SVG (they are parsed once, on first need).
    bool IsValid();

    // The root element's width and height as whole numbers (100 where the file gives none or gives
    // one that cannot be read as a length); 200 x 200 when the data does not parse.
    int32_t Width();
    int32_t Height();

    // Draws the picture scaled into the rectangle on a white ground, or the placeholder text when
    // it does not parse.
    void Draw(cairo_t* cr, double x, double y, double width, double height);
    // Draws only the picture into the rectangle, leaving what is below it where the picture is clear
    // (icons); false when the bytes do not parse.
    bool DrawTransparent(cairo_t* cr, double x, double y, double width, double height);
    // The same onto a canvas: the rendering at the rectangle's size, copied into it.
    void Draw(TCanvas& canvas, const TRect& rect);
    // A picture of the given size drawn on white (opaque 24-bit).
    TRaster RenderToBitmap(int32_t width, int32_t height);

    // The rendering at own size, made on first use and kept.
    const TPNGImage& PNGFallback();
    // The rendering at a size: the own-size one when it matches, else a second one that is kept and
    // drawn again only when another size is asked for.
    const TPNGImage& GetPngAtSize(int32_t width, int32_t height);
    const TPNGImage& RenderAt(int32_t width, int32_t height) { return GetPngAtSize(width, height); }
    // The PNG file bytes of the own-size rendering.
    const TMemory& GetPngStream();
    // The SVG bytes compressed with zlib (for RTF pictures).
    const TMemory& GetCompressedData();

    // How many renderings were drawn since loading (lets callers see that caches are used).
    int RenderCount() const { return renderCount_; }

private:
    void Parse();
    void DropParsed();

    std::vector<uint8_t> bytes_;
    RsvgHandle* handle_ = nullptr;
    bool parseTried_ = false;
    int32_t width_ = 0, height_ = 0;
    std::unique_ptr<TPNGImage> fallback_;
    std::unique_ptr<TPNGImage> sized_;
    std::unique_ptr<TMemory> pngStream_;
    std::unique_ptr<TMemory> compressed_;
    int renderCount_ = 0;
};

// Size of the square shown for an SVG that does not parse, in pixels at 96 per inch.
inline constexpr int32_t kSvgPlaceholderSize = 200;

} // namespace vel
