// TPdfCanvas: the canvas the document painter paints exported pages on. Every drawing call becomes
// PDF content of the current page: fills and figures as paths, text as glyphs of embedded subset
// fonts placed at the advances the layout measured, pictures as shared image objects, gradients as
// shadings, clipping as clip paths. Its paint sink (Sink()) takes what the painter hands only to an
// export: text runs, wavy lines, line-box clips, outline entries and link annotations.
//
// Content is written in device pixels: each page starts with a transform from pixels (y down) to
// PDF points (y up), so coordinates stay short and exact.
#pragma once

#include "document/paint/pdf/PdfSink.h"
#include "formats/export/pdf/PdfDoc.h"
#include "formats/export/pdf/PdfFonts.h"
#include "formats/export/pdf/PdfImages.h"
#include "platform/graphics/ShapeCanvas.h"

#include <array>
#include <functional>
#include <map>
#include <optional>

namespace vel {

// Whether a link may go into the file: web, FTP, mail and file addresses. Anything else (script
// and data addresses, addresses that start programs) is left out of the file.
bool IsAllowedLinkScheme(std::string_view uri);

class TPdfCanvas final : public TShapeCanvas {
public:
    TPdfCanvas(TPDFDoc& doc, int32_t dpi);
    ~TPdfCanvas() override;

    // Starts drawing page `index` of the document, `width` x `height` device pixels.
    void BeginPage(int32_t index, int32_t width, int32_t height);
    // Stores the page's content.
    void EndPage();
    // Printing places several document pages on one sheet: between BeginCell and EndCell the page's
    // pixels (`width` x `height`) are mapped onto the sheet's by `matrix` (a b c d e f, as PDF's "cm"
    // maps them: x' = a x + c y + e, y' = b x + d y + f, in the sheet's pixels).
    void BeginCell(const std::array<double, 6>& matrix, int32_t width, int32_t height);
    void EndCell();
    // A print file carries no outline and no links: its pages are sheets, not the document's pages.
    void SetPrinting(bool printing) { printing_ = printing; }
    // Embeds the fonts used (after the last page).
    void FinishFonts() { fonts_.Finish(); }
    // Links to other lines of the document are kept by position (an export that writes each page
    // as it is laid out cannot know their pages yet) until WriteDeferredLinks.
    void DeferLinkTargets() { deferLinks_ = true; }
    // Writes the kept links whose target `find` places: (paragraph, offset) to page and top of the
    // target's line in page pixels, false when the target was never laid out (no link then).
    void WriteDeferredLinks(
        const std::function<bool(int32_t par, int32_t offset, int32_t& page, int32_t& top)>& find);
    TPdfPaintSink& Sink();

    TCanvasKind Kind() const override { return TCanvasKind::Vector; }

    bool Restore(int level = -1) override;
    void SetClipRegion(const TRegion& region) override;
    void RemoveClip() override;
    void IntersectClipRect(const TRect& rect) override;
    void ExcludeClipRect(const TRect& rect) override;
    void ClipToPath(const TPath& path, TClipMode mode) override;

    void FillRect(const TRect& rect, TColor color) override;
    void FillRect(const TRect& rect, const TBrush& brush) override;
    void InvertRect(const TRect&) override { }
    void DrawFocusRect(const TRect&) override { }
    void FillRegion(const TRegion& region, const TBrush& brush) override;
    void InvertRegion(const TRegion&) override { }
    void PatBlt(const TRect& rect, TRop rop) override;
    void GradientFillRect(const TRect& rect, TColor from, TColor to, bool vertical) override;
    void SetPixel(TPoint p, TColor color) override;

    void TextOut(int32_t x, int32_t y, std::u16string_view text, std::span<const int32_t> advances = {},
        uint32_t options = 0, const TRect* rect = nullptr) override;

    void DrawBitmap(
        const TBitmap& bitmap, const TRect& src, const TRect& dst, TRop rop = TRop::SrcCopy) override;
    bool DrawJpeg(std::span<const uint8_t> jpeg, const TRect& dst) override;
    void AlphaBlendBitmap(
        const TBitmap& bitmap, const TRect& src, const TRect& dst, uint8_t constantAlpha) override;
    void CopyTo(TCanvas&, const TRect&, TPoint, TRop) const override { }
    bool LockPixels(TPixelBuffer&) override { return false; }
    void UnlockPixels(const TRect&) override { }
    void Flush() override { }

protected:
    void DrawShape(const TPath& logical, bool fill, bool stroke) override;

private:
    class TSink;
    friend class TSink;
    // What the content stream's graphics state holds, so unchanged settings are not written again;
    // a page starts with PDF's defaults (black, one unit wide, solid).
    struct TGraphicsState {
        int64_t fill = 0;
        int64_t stroke = 0;
        double lineWidth = 1;
        std::string dash = "[] 0";
        int cap = 0;
        int join = 0;
        int textRender = 0;
    };

    void Op(std::string_view text) { out_ += text; }
    void Num(double v);
    void Point(TPointF p);
    void AppendPath(const TPath& devicePath);
    void WriteLink(int32_t page, const TPdfLinkAnnotation& link);
    // Sets the fill ("rg") or stroke ("RG") colour unless the content has it already.
    void SetColour(TColor color, int64_t& current, const char* op);
    void SetFill(TColor color) { SetColour(color, gs_.fill, "rg\n"); }
    void SetStroke(TColor color) { SetColour(color, gs_.stroke, "RG\n"); }
    // Brings the content's clip up to the canvas's (and the sink's line-box clips); false when
    // nothing can be seen.
    bool SyncClip();
    void ClipChanged() { clipDirty_ = true; }
    void FillDevicePath(const TPath& devicePath, const TBrush& brush, bool winding);
    void StrokeDevicePath(const TPath& devicePath, const TPen& pen);
    std::string HatchPattern(const TBrush& brush);
    void PlaceImage(uint32_t image, const TRect& dst, const char* graphicsState);
    std::string GraphicsStateResource(const std::string& entries);
    void DrawText(const TTextLayout& layout, const TRect* clip);
    void SinkText(int32_t x, int32_t baseline, std::u16string_view text, std::span<const int32_t> advances);
    const TFontFacePtr& EmbeddableFace(const TFontFacePtr& face);
    // A font size in device pixels moved to the nearest half point when it lies within half a pixel
    // of it: the layout rounds sizes to pixels, the document means points.
    double SnapFontSize(double emPixels) const;

    TPDFDoc& doc_;
    TPdfFonts fonts_;
    TPdfImages images_;
    std::unique_ptr<TSink> sink_;
    std::string out_;
    int32_t page_ = -1;
    TGraphicsState gs_;
    TGraphicsState outer_; // the state outside the open clip group
    bool clipOpen_ = false;
    bool clipDirty_ = true;
    std::optional<TRegion> emittedClip_;
    bool visible_ = true;
    std::vector<TRect> lineClips_; // the sink's clips, device pixels
    std::map<std::string, uint32_t> sharedObjects_; // graphics states, patterns and shadings by body
    std::map<const TFontFace*, TFontFacePtr> substitutes_;
    bool printing_ = false;
    bool deferLinks_ = false;
    std::vector<std::pair<int32_t, TPdfLinkAnnotation>> deferredLinks_; // page, link
    bool cellOpen_ = false;
    TGraphicsState sheetState_; // the state outside the open cell
    int32_t sheetWidth_ = 1;
    int32_t sheetHeight_ = 1;
};

} // namespace vel
