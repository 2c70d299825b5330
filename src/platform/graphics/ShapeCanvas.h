// TShapeCanvas: the part of a drawing backend that is the same for every surface that draws vectors:
// each figure call (lines, polygons, rectangles, ellipses, arcs, paths) becomes one path in logical
// coordinates, filled with the brush and stroked with the pen by the backend's DrawShape, and text
// output is laid out (glyphs, advances, alignment, the current position) before the backend draws it.
// The Cairo canvas and the PDF canvas share it, so a figure looks the same on the screen and in an
// exported file.
#pragma once

#include "platform/graphics/CanvasState.h"

#include <vector>

namespace vel {

// The dash pattern of a styled pen, in units of `unit` (device pixels for cosmetic pens, the pen
// width for geometric ones); empty for solid and null pens.
std::vector<double> PenDashes(const TPen& pen, double unit);

// One glyph of a laid-out text run.
struct TPlacedGlyph {
    uint32_t glyph = 0;
    char32_t ch = 0; // the character it draws
    double x = 0; // from the run's left edge, logical units
};

// A text run laid out for drawing: its glyphs, its width, and where its left edge and baseline are
// (the reference point of the call moved by the text alignment).
struct TTextLayout {
    std::vector<TPlacedGlyph> glyphs;
    int32_t total = 0;
    int32_t x = 0; // the reference point (after the current position, when alignment uses it)
    int32_t y = 0;
    int32_t left = 0;
    int32_t baseline = 0;
};

class TShapeCanvas : public TStatefulCanvas {
public:
    void FrameRect(const TRect& rect, const TBrush& brush) override;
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
    void FillPath(const TPath& path) override;
    void StrokePath(const TPath& path) override;
    void StrokeAndFillPath(const TPath& path) override;

protected:
    using TStatefulCanvas::TStatefulCanvas;

    // Fills the figure (logical coordinates) with the brush and then strokes it with the pen.
    virtual void DrawShape(const TPath& logical, bool fill, bool stroke) = 0;
    // The block transfers that paint without reading the surface (the brush, black, white) as fills;
    // false for the other operations, which the backend handles or leaves.
    bool PatBltAsFill(const TRect& rect, TRop rop);
    // Lays a run out with the selected font: one glyph per code point (a surrogate pair takes the
    // advances of both its units), the text alignment applied and the current position moved when
    // the alignment asks for it.
    TTextLayout LayOutText(int32_t x, int32_t y, std::u16string_view text, std::span<const int32_t> advances);

private:
    void ArcPath(TPath& path, const TRect& box, TPoint start, TPoint end, int kind) const;
};

} // namespace vel
