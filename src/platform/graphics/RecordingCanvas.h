// TRecordingCanvas: a canvas that lists every call as a line of text, so that a test can compare what
// a painter drew with an expected list, and a reviewer can read a painting change in a diff.
// It keeps the full drawing state (clip, transform, fonts) like any canvas, and can pass every call
// on to another canvas as well, so a test may record and render at once.
#pragma once

#include "platform/graphics/CanvasState.h"

#include <string>
#include <vector>

namespace vel {

class TRecordingCanvas final : public TStatefulCanvas {
public:
    // `target`, when given, receives every call too (and answers pixel locks).
    explicit TRecordingCanvas(
        int32_t width = 1000, int32_t height = 1000, int32_t dpi = 96, TCanvas* target = nullptr);

    // The lines recorded so far. Drawing calls are always recorded; state changes (pen, brush, font,
    // colours, modes, clip, transform, save and restore) only while RecordState is on (default on).
    const std::vector<std::string>& Lines() const { return lines_; }
    std::string Text() const; // the lines joined with "\n"
    void Clear() { lines_.clear(); }
    void RecordState(bool on) { recordState_ = on; }
    // Adds a line of the caller's own (a marker between painting steps).
    void Note(std::string_view text) { lines_.emplace_back(text); }

    TCanvasKind Kind() const override { return TCanvasKind::Recording; }

    int Save() override;
    bool Restore(int level = -1) override;
    void SetTransform(const TMatrix& m) override;
    void SelectPen(const TPen& pen) override;
    void SelectBrush(const TBrush& brush) override;
    void SelectFont(const TFontDesc& font) override;
    void SetTextColor(TColor color) override;
    void SetBkColor(TColor color) override;
    void SetBkMode(TBkMode mode) override;
    void SetTextAlign(uint32_t align) override;
    void SetRop2(TRop2 rop) override;
    void SetFillMode(TFillMode mode) override;
    void SetStretchMode(TStretchMode mode) override;
    void SetCharExtra(int32_t extra) override;
    void SetClipRegion(const TRegion& region) override;
    void RemoveClip() override;
    void IntersectClipRect(const TRect& rect) override;
    void ExcludeClipRect(const TRect& rect) override;
    void ClipToPath(const TPath& path, TClipMode mode) override;

    void FillRect(const TRect& rect, TColor color) override;
    void FillRect(const TRect& rect, const TBrush& brush) override;
    void FrameRect(const TRect& rect, const TBrush& brush) override;
    void InvertRect(const TRect& rect) override;
    void DrawFocusRect(const TRect& rect) override;
    void FillRegion(const TRegion& region, const TBrush& brush) override;
    void InvertRegion(const TRegion& region) override;
    void PatBlt(const TRect& rect, TRop rop) override;
    void GradientFillRect(const TRect& rect, TColor from, TColor to, bool vertical) override;
    void MoveTo(TPoint p) override;
    void LineTo(TPoint p) override;
    void Polyline(std::span<const TPoint> points) override;
    void Polygon(std::span<const TPoint> points) override;
    void PolyPolygon(std::span<const TPoint> points, std::span<const int32_t> counts) override;
    void PolyBezier(std::span<const TPoint> points) override;
    void Rectangle(const TRect& rect) override;
    void RoundRect(const TRect& rect, int32_t cornerWidth, int32_t cornerHeight) override;
    void Ellipse(const TRect& rect) override;
    void Arc(const TRect& box, TPoint start, TPoint end) override;
    void Chord(const TRect& box, TPoint start, TPoint end) override;
    void Pie(const TRect& box, TPoint start, TPoint end) override;
    void SetPixel(TPoint p, TColor color) override;
    void FillPath(const TPath& path) override;
    void StrokePath(const TPath& path) override;
    void StrokeAndFillPath(const TPath& path) override;
    void TextOut(int32_t x, int32_t y, std::u16string_view text, std::span<const int32_t> advances = {},
        uint32_t options = 0, const TRect* rect = nullptr) override;
    void DrawBitmap(
        const TBitmap& bitmap, const TRect& src, const TRect& dst, TRop rop = TRop::SrcCopy) override;
    void AlphaBlendBitmap(
        const TBitmap& bitmap, const TRect& src, const TRect& dst, uint8_t constantAlpha) override;
    void CopyTo(
        TCanvas& target, const TRect& srcDevice, TPoint dstLogical, TRop rop = TRop::SrcCopy) const override;
    const TBitmap* TargetBitmap() const override { return target_ ? target_->TargetBitmap() : nullptr; }
    bool LockPixels(TPixelBuffer& out) override;
    void UnlockPixels(const TRect& changed) override;
    void Flush() override;

    // The text forms used in the lines, for building expected lists.
    static std::string ColorText(TColor c); // "#RRGGBB", or "auto"
    static std::string RectText(const TRect& r); // "l,t,r,b"

private:
    void Add(std::string line);
    void AddState(std::string line);

    TCanvas* target_;
    mutable std::vector<std::string> lines_; // CopyTo, a const call, is listed too
    bool recordState_ = true;
};

} // namespace vel
