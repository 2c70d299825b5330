// TCairoCanvas: the canvas on Cairo. On a bitmap (the service bitmap, thumbnails, pictures) it draws
// like the platform's device contexts: shapes without anti-aliasing, exact raster operations and
// direct pixel access. On a PDF or recording surface (printing, export) it draws vectors; raster
// operations other than copying then fall back to their nearest Cairo operator.
#pragma once

#include "platform/graphics/ShapeCanvas.h"

#include <filesystem>
#include <memory>

typedef struct _cairo cairo_t;

namespace vel {

class TCairoCanvas final : public TShapeCanvas {
public:
    // Draws on the bitmap, which must outlive the canvas.
    explicit TCairoCanvas(TBitmap& bitmap);
    // A PDF file whose pages are `width` x `height` device units of `dpi` per inch.
    static std::unique_ptr<TCairoCanvas> CreatePdf(const std::filesystem::path& file, int32_t width,
        int32_t height, int32_t dpi, TCanvasKind kind = TCanvasKind::Vector);
    // A recording surface (unbounded vector drawing that can be replayed onto a bitmap).
    static std::unique_ptr<TCairoCanvas> CreateRecording(int32_t width, int32_t height, int32_t dpi = 96);
    ~TCairoCanvas() override;
    TCairoCanvas(const TCairoCanvas&) = delete;
    TCairoCanvas& operator=(const TCairoCanvas&) = delete;

    // PDF: ends the current page and starts the next one, of a new size when given. The drawing state
    // (pen, brush, font, clip, transform) carries over.
    void NewPage(int32_t width = 0, int32_t height = 0);
    // PDF: completes the file. Further drawing is ignored. False when Cairo reported an error.
    bool Finish();
    // Recording: draws what was recorded onto a bitmap, scaled by `scale`.
    void ReplayTo(TBitmap& bitmap, double scale = 1) const;

    TCanvasKind Kind() const override { return kind_; }

    void FillRect(const TRect& rect, TColor color) override;
    void FillRect(const TRect& rect, const TBrush& brush) override;
    void InvertRect(const TRect& rect) override;
    void DrawFocusRect(const TRect& rect) override;
    void FillRegion(const TRegion& region, const TBrush& brush) override;
    void InvertRegion(const TRegion& region) override;
    void PatBlt(const TRect& rect, TRop rop) override;
    void GradientFillRect(const TRect& rect, TColor from, TColor to, bool vertical) override;

    void SetPixel(TPoint p, TColor color) override;

    void TextOut(int32_t x, int32_t y, std::u16string_view text, std::span<const int32_t> advances = {},
        uint32_t options = 0, const TRect* rect = nullptr) override;

    void DrawBitmap(
        const TBitmap& bitmap, const TRect& src, const TRect& dst, TRop rop = TRop::SrcCopy) override;
    void AlphaBlendBitmap(
        const TBitmap& bitmap, const TRect& src, const TRect& dst, uint8_t constantAlpha) override;
    void CopyTo(
        TCanvas& target, const TRect& srcDevice, TPoint dstLogical, TRop rop = TRop::SrcCopy) const override;
    const TBitmap* TargetBitmap() const override { return bitmap_; }

    bool LockPixels(TPixelBuffer& out) override;
    void UnlockPixels(const TRect& changed) override;
    void Flush() override;

private:
    TCairoCanvas(cairo_surface_t* surface, TCanvasKind kind, int32_t width, int32_t height, int32_t dpi);
    bool IsRaster() const { return bitmap_ != nullptr; }
    // Cairo in device space (with the PDF base scale) and the current clip applied.
    void BeginDevice() const;
    void EndDevice() const;
    void SetSourceColor(TColor color) const;
    void SetSourceBrush(const TBrush& brush) const;
    void AppendPath(const TPath& devicePath) const;
    // The shape operations: fill the path with the brush, then stroke it with the pen.
    void DrawShape(const TPath& logical, bool fill, bool stroke) override;
    void FillDevicePath(const TPath& devicePath, const TBrush& brush, bool winding);
    void StrokeDevicePath(const TPath& devicePath, const TPen& pen);
    double PenDeviceWidth(const TPen& pen) const;
    // Raster ROP2 drawing: the shape goes into a mask first, then each covered pixel is combined.
    bool NeedsRop2Mask() const;
    template <typename Fn> void WithRop2Mask(Fn&& drawMask);
    void CombinePixels(const TRegion& area, uint32_t (*op)(uint32_t dst, uint32_t arg), uint32_t arg);
    void RasterRop3(const TRect& deviceDst, const TBitmap* src, const TRect* srcRect, TRop rop);

    cairo_surface_t* surface_ = nullptr;
    cairo_t* cr_ = nullptr;
    TBitmap* bitmap_ = nullptr;
    TCanvasKind kind_;
    double baseScale_ = 1; // device units to Cairo units (72 / dpi on PDF)
    bool finished_ = false;
};

} // namespace vel
