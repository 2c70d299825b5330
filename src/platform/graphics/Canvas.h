// TCanvas: the drawing surface that the painters, the picture code, printing and the PDF export draw
// on. It keeps the classic device-context state model (a selected pen, brush and font, text colour
// and background mode, a clip region, a world transform, saved states), so painting code and metafile
// playback translate one call to one call.
//
// Backends: TCairoCanvas (CairoCanvas.h) draws on an image surface (the service bitmap, thumbnails,
// pictures) or on a PDF/recording surface (printing); TRecordingCanvas (RecordingCanvas.h) lists the
// calls as text so tests can compare what a painter drew.
#pragma once

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/FontFace.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Path.h"
#include "platform/graphics/Region.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace vel {

// Line styles of a pen. The values are those of metafile pen records (low bits of the pen style).
enum class TPenStyle : uint8_t {
    Solid = 0,
    Dash = 1, // 18 on, 6 off (cosmetic pens, in pixels)
    Dot = 2, // 3 on, 3 off
    DashDot = 3,
    DashDotDot = 4,
    Null = 5,
    InsideFrame = 6, // solid; the figure's outline lies inside its bounding box
    UserStyle = 7, // on/off lengths in TPen::dashes
    Alternate = 8, // every other pixel
};
enum class TLineCap : uint8_t { Round = 0, Square = 1, Flat = 2 };
enum class TLineJoin : uint8_t { Round = 0, Bevel = 1, Miter = 2 };

// A pen. Width 0 or 1 with `cosmetic` draws one device pixel wide whatever the transform.
struct TPen {
    TPenStyle style = TPenStyle::Solid;
    int32_t width = 1; // in logical units (device pixels for cosmetic pens)
    TColor color = 0;
    bool cosmetic = true;
    TLineCap cap = TLineCap::Round;
    TLineJoin join = TLineJoin::Round;
    double miterLimit = 10;
    std::vector<double> dashes; // UserStyle: alternating on and off lengths

    static TPen Solid(TColor color, int32_t width = 1)
    {
        TPen pen;
        pen.width = width;
        pen.color = color;
        return pen;
    }
    static TPen Null()
    {
        TPen pen;
        pen.style = TPenStyle::Null;
        pen.width = 0;
        return pen;
    }
};

enum class TBrushStyle : uint8_t { Solid = 0, Null = 1, Hatched = 2, Pattern = 3 };
// Hatch styles of metafile brushes.
enum class THatchStyle : uint8_t {
    Horizontal = 0,
    Vertical = 1,
    FDiagonal = 2,
    BDiagonal = 3,
    Cross = 4,
    DiagCross = 5
};

struct TBrush {
    TBrushStyle style = TBrushStyle::Solid;
    TColor color = 0xFFFFFF;
    THatchStyle hatch = THatchStyle::Horizontal;
    std::shared_ptr<const TBitmap> pattern; // Pattern: tiled from the device origin

    static TBrush Solid(TColor color)
    {
        TBrush brush;
        brush.color = color;
        return brush;
    }
    static TBrush Null()
    {
        TBrush brush;
        brush.style = TBrushStyle::Null;
        brush.color = 0;
        return brush;
    }
};

// Ternary raster operations of block transfers, with their platform values so that metafile
// records pass straight through. Any other 0x00XX.... value is also accepted: the operation index
// is the third byte (bits 16-23), a truth table over pattern (0xF0), source (0xCC) and destination (0xAA).
enum class TRop : uint32_t {
    SrcCopy = 0x00CC0020,
    SrcPaint = 0x00EE0086,
    SrcAnd = 0x008800C6,
    SrcInvert = 0x00660046,
    SrcErase = 0x00440328,
    NotSrcCopy = 0x00330008,
    NotSrcErase = 0x001100A6,
    MergeCopy = 0x00C000CA,
    MergePaint = 0x00BB0226,
    PatCopy = 0x00F00021,
    PatPaint = 0x00FB0A09,
    PatInvert = 0x005A0049,
    DstInvert = 0x00550009,
    Blackness = 0x00000042,
    Whiteness = 0x00FF0062,
};
constexpr uint8_t RopIndex(TRop rop)
{
    return uint8_t(uint32_t(rop) >> 16);
}

// Binary raster operations of pens and brushes (the platform's values 1-16).
enum class TRop2 : uint8_t {
    Black = 1,
    NotMergePen = 2,
    MaskNotPen = 3,
    NotCopyPen = 4,
    MaskPenNot = 5,
    Not = 6,
    XorPen = 7,
    NotMaskPen = 8,
    MaskPen = 9,
    NotXorPen = 10,
    Nop = 11,
    MergeNotPen = 12,
    CopyPen = 13,
    MergePenNot = 14,
    MergePen = 15,
    White = 16,
};

enum class TBkMode : uint8_t { Transparent = 1, Opaque = 2 };
enum class TFillMode : uint8_t { Alternate = 1, Winding = 2 };
// How a stretched block transfer samples: smooth (halftone) or nearest pixel.
enum class TStretchMode : uint8_t { Smooth, Nearest };

// Text alignment flags of the platform: one horizontal and one vertical choice, plus whether text
// output moves the current position.
enum TTextAlign : uint32_t {
    txaLeft = 0,
    txaRight = 2,
    txaCenter = 6,
    txaTop = 0,
    txaBottom = 8,
    txaBaseline = 24,
    txaUpdateCP = 1,
};
inline constexpr uint32_t kTextAlignHorzMask = 6;
inline constexpr uint32_t kTextAlignVertMask = 24;

// Options of TextOut.
enum TTextOutOptions : uint32_t {
    etoOpaque = 2, // fill the rectangle with the background colour first
    etoClipped = 4, // clip the text to the rectangle
};

// How a clip operation combines with the current clip.
enum class TClipMode : uint8_t { And = 1, Or = 2, Xor = 3, Diff = 4, Copy = 5 };

enum class TCanvasKind : uint8_t {
    Raster, // an image in memory: the service bitmap, thumbnails, pictures
    Printer, // a printed page (PDF surface handed to the print system)
    Vector, // a PDF or recording surface for export
    Recording, // the test canvas that lists calls
};

// Direct access to the pixels of a raster canvas (see TCanvas::LockPixels).
struct TPixelBuffer {
    uint32_t* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t strideWords = 0; // words per row
    uint32_t* Row(int32_t y) const { return pixels + size_t(y) * size_t(strideWords); }
};

// Text metrics of the selected font, in device pixels.
struct TCanvasTextMetrics {
    int32_t ascent = 0;
    int32_t descent = 0;
    int32_t height = 0; // ascent + descent
    int32_t internalLeading = 0;
    int32_t averageWidth = 0;
};

class TCanvas {
public:
    virtual ~TCanvas() = default;

    // --- the device
    virtual TCanvasKind Kind() const = 0;
    // Size of the surface in device pixels (a page in device units for printers and PDF).
    virtual int32_t Width() const = 0;
    virtual int32_t Height() const = 0;
    virtual int32_t DpiX() const { return 96; }
    virtual int32_t DpiY() const { return 96; }

    // --- saved states: pen, brush, font, colours, modes, current position, clip and transform.
    // Save answers the new depth (1 for the first); Restore(-1) goes back one level, Restore(n)
    // to the state saved as level n. Restoring a level that does not exist does nothing and answers false.
    virtual int Save() = 0;
    virtual bool Restore(int level = -1) = 0;

    // --- the world transform from logical coordinates to device pixels
    virtual void SetTransform(const TMatrix& m) = 0;
    virtual TMatrix Transform() const = 0;

    // --- drawing state
    virtual void SelectPen(const TPen& pen) = 0;
    virtual void SelectBrush(const TBrush& brush) = 0;
    // Selects a font; a description without face selects nothing drawable (text is skipped).
    virtual void SelectFont(const TFontDesc& font) = 0;
    virtual const TPen& Pen() const = 0;
    virtual const TBrush& Brush() const = 0;
    virtual const TFontDesc& Font() const = 0;
    virtual void SetTextColor(TColor color) = 0;
    virtual TColor TextColor() const = 0;
    virtual void SetBkColor(TColor color) = 0;
    virtual TColor BkColor() const = 0;
    virtual void SetBkMode(TBkMode mode) = 0;
    virtual TBkMode BkMode() const = 0;
    virtual void SetTextAlign(uint32_t align) = 0;
    virtual uint32_t TextAlign() const = 0;
    virtual void SetRop2(TRop2 rop) = 0;
    virtual TRop2 Rop2() const = 0;
    virtual void SetFillMode(TFillMode mode) = 0;
    virtual TFillMode FillMode() const = 0;
    virtual void SetStretchMode(TStretchMode mode) = 0;
    // Extra space added after every character of TextOut without advances (logical units).
    virtual void SetCharExtra(int32_t extra) = 0;

    // --- clipping. A clip region is in device pixels; rectangles and paths are in logical
    // coordinates and pass through the transform.
    virtual void SetClipRegion(const TRegion& region) = 0;
    virtual void RemoveClip() = 0;
    virtual void IntersectClipRect(const TRect& rect) = 0;
    virtual void ExcludeClipRect(const TRect& rect) = 0;
    virtual void ClipToPath(const TPath& path, TClipMode mode) = 0;
    // The clip in device pixels; false (and `out` = the whole surface) when nothing clips.
    virtual bool GetClipRegion(TRegion& out) const = 0;
    // The bounding box of what can be drawn, in device pixels.
    virtual TRect ClipBox() const = 0;

    // --- rectangles (device-style: right and bottom exclusive), with a colour or the selected brush.
    // These ignore the pen and the raster operation, like the platform's rectangle fills.
    virtual void FillRect(const TRect& rect, TColor color) = 0;
    virtual void FillRect(const TRect& rect, const TBrush& brush) = 0;
    // A one-unit frame inside the rectangle, in the brush's colour.
    virtual void FrameRect(const TRect& rect, const TBrush& brush) = 0;
    // Inverts the pixels of the rectangle (every colour bit flipped).
    virtual void InvertRect(const TRect& rect) = 0;
    // The dotted inverted frame of keyboard focus.
    virtual void DrawFocusRect(const TRect& rect) = 0;
    virtual void FillRegion(const TRegion& region, const TBrush& brush) = 0;
    virtual void InvertRegion(const TRegion& region) = 0;
    // Fills the rectangle with the selected brush combined by the raster operation (pattern ops only).
    virtual void PatBlt(const TRect& rect, TRop rop) = 0;
    // A rectangle shaded from `from` to `to`, left to right or top to bottom.
    virtual void GradientFillRect(const TRect& rect, TColor from, TColor to, bool vertical) = 0;

    // --- lines and figures with the selected pen (outline) and brush (interior), in logical coordinates
    virtual void MoveTo(TPoint p) = 0;
    virtual void LineTo(TPoint p) = 0;
    virtual TPoint CurrentPosition() const = 0;
    virtual void Polyline(std::span<const TPoint> points) = 0;
    virtual void Polygon(std::span<const TPoint> points) = 0;
    // Several polygons filled as one figure under the fill mode.
    virtual void PolyPolygon(std::span<const TPoint> points, std::span<const int32_t> counts) = 0;
    // A start point followed by groups of three (two control points and an end point).
    virtual void PolyBezier(std::span<const TPoint> points) = 0;
    virtual void Rectangle(const TRect& rect) = 0;
    virtual void RoundRect(const TRect& rect, int32_t cornerWidth, int32_t cornerHeight) = 0;
    virtual void Ellipse(const TRect& rect) = 0;
    // Arc, chord and pie of the ellipse in the box, counter-clockwise from the ray through `start` to
    // the ray through `end`.
    virtual void Arc(const TRect& box, TPoint start, TPoint end) = 0;
    virtual void Chord(const TRect& box, TPoint start, TPoint end) = 0;
    virtual void Pie(const TRect& box, TPoint start, TPoint end) = 0;
    virtual void SetPixel(TPoint p, TColor color) = 0;
    // Paths built by the caller (a metafile's path bracket, shapes).
    virtual void FillPath(const TPath& path) = 0;
    virtual void StrokePath(const TPath& path) = 0;
    virtual void StrokeAndFillPath(const TPath& path) = 0;

    // --- text with the selected font, text colour, background mode and alignment. `advances`, when
    // given, holds one advance per UTF-16 unit (the second unit of a surrogate pair gets 0 or its
    // share); otherwise the font's own advances (plus the character extra) are used. `rect` is the
    // opaque or clip rectangle of the options.
    virtual void TextOut(int32_t x, int32_t y, std::u16string_view text,
        std::span<const int32_t> advances = {}, uint32_t options = 0, const TRect* rect = nullptr)
        = 0;
    // Advances of the text in the selected font, one per UTF-16 unit, in logical units.
    virtual void MeasureText(std::u16string_view text, std::vector<int32_t>& advances) const = 0;
    virtual TCanvasTextMetrics TextMetrics() const = 0;

    // --- pictures. `src` is a rectangle of the bitmap, `dst` one of the canvas (logical); sizes that
    // differ stretch (negative sizes mirror).
    virtual void DrawBitmap(
        const TBitmap& bitmap, const TRect& src, const TRect& dst, TRop rop = TRop::SrcCopy)
        = 0;
    // Places a JPEG picture's own bytes into the rectangle, on canvases that store compressed pictures
    // as they are (an exported PDF keeps the JPEG instead of its decoded pixels). Answers false when
    // the canvas does not take them; the caller then draws the decoded bitmap.
    virtual bool DrawJpeg(std::span<const uint8_t> jpeg, const TRect& dst)
    {
        (void)jpeg;
        (void)dst;
        return false;
    }
    // Blends a bitmap: each pixel's own alpha when the bitmap has alpha, times `constantAlpha` (0-255).
    virtual void AlphaBlendBitmap(
        const TBitmap& bitmap, const TRect& src, const TRect& dst, uint8_t constantAlpha)
        = 0;
    // Copies a rectangle of this raster canvas onto another canvas (the service bitmap to a window).
    virtual void CopyTo(
        TCanvas& target, const TRect& srcDevice, TPoint dstLogical, TRop rop = TRop::SrcCopy) const = 0;
    // The bitmap a raster canvas draws on (nullptr for other canvases).
    virtual const TBitmap* TargetBitmap() const { return nullptr; }

    // --- direct pixel access (raster canvases only). Everything drawn through the canvas so far is
    // flushed before the pixels are handed out, so pixel writes and canvas drawing keep their order;
    // UnlockPixels tells the canvas which pixels changed. Answers false on canvases without pixels.
    virtual bool LockPixels(TPixelBuffer& out) = 0;
    virtual void UnlockPixels(const TRect& changed) = 0;

    // Completes pending drawing (a PDF page is finished by its canvas, see CairoCanvas.h).
    virtual void Flush() = 0;
};

// Locks the pixels of a canvas for the scope.
class TPixelLock {
public:
    explicit TPixelLock(TCanvas& canvas)
        : canvas_(canvas)
    {
        locked_ = canvas.LockPixels(buffer_);
    }
    ~TPixelLock()
    {
        if (locked_)
            canvas_.UnlockPixels(changed_);
    }
    TPixelLock(const TPixelLock&) = delete;
    TPixelLock& operator=(const TPixelLock&) = delete;

    bool Locked() const { return locked_; }
    const TPixelBuffer& Buffer() const { return buffer_; }
    // Widens the area reported as changed when the lock ends.
    void MarkChanged(const TRect& rect) { changed_ = changed_.Union(rect); }

private:
    TCanvas& canvas_;
    TPixelBuffer buffer_;
    TRect changed_;
    bool locked_ = false;
};

} // namespace vel
