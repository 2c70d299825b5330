// TMetafileDc: the device-context state a metafile's records change (mapping, objects, colours, modes,
// path bracket, clipping, saved states), translated into TCanvas calls. Shared by the EMF and WMF players.
#pragma once

#include "platform/graphics/Canvas.h"
#include "platform/graphics/metafile/Metafile.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace vel {

// A logical font as a metafile describes it.
struct TMetafileFont {
    int32_t height = 0; // negative: character (em) height; positive: cell height; logical units
    int32_t width = 0;
    int32_t escapement = 0; // tenths of a degree
    int32_t weight = 400;
    bool italic = false, underline = false, strikeOut = false;
    uint8_t charset = 0;
    std::string face; // UTF-8
};

struct TMetafileObject {
    enum class TKind : uint8_t { Pen, Brush, Font, Palette, Region };
    TKind kind = TKind::Pen;
    TPen pen;
    TBrush brush;
    TMetafileFont font;
    TRegion region; // logical units, as the region records give it
};

// Record geometry helpers.
TRect NormalizedRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
// The box of a bitmap record (a place and a size, either of which a file may set to anything), its
// values held within the platform's logical space of +-2^27 units: beyond that no device draws, and
// within it every edge, size and mirrored size stays an int.
inline constexpr int32_t kMaxLogicalCoordinate = 1 << 27;
TRect BltBox(int32_t x, int32_t y, int32_t width, int32_t height);

class TMetafileDc {
public:
    // Saves the canvas state and clips it to `dst`; the destructor puts the canvas back.
    TMetafileDc(TCanvas& canvas, const TRect& dst, bool wmf);
    ~TMetafileDc();
    TMetafileDc(const TMetafileDc&) = delete;
    TMetafileDc& operator=(const TMetafileDc&) = delete;

    TCanvas& Canvas() { return canvas_; }

    // --- mapping. EMF: the reference device is mapped onto dst by `playback`. WMF: the current window
    // is mapped onto dst, whatever the records say of viewports and mapping modes.
    void SetPlayback(const TMatrix& m);
    void SetReferenceDevice(double pixelsPerMmX, double pixelsPerMmY);
    void SetMapMode(int mode);
    void SetWindowOrg(double x, double y);
    void SetWindowExt(double x, double y);
    void SetViewportOrg(double x, double y);
    void SetViewportExt(double x, double y);
    void OffsetWindowOrg(double dx, double dy);
    void ScaleWindowExt(double xNum, double xDen, double yNum, double yDen);
    void ScaleViewportExt(double xNum, double xDen, double yNum, double yDen);
    void SetWorldTransform(const TMatrix& m);
    void ModifyWorldTransform(const TMatrix& m, int mode);
    // Logical coordinates to the canvas's device pixels, and the reference device to them.
    TMatrix LogicalToDevice() const;
    TMatrix ReferenceToDevice() const;

    // --- objects
    // Objects live only in the slots records fill: a table size the header claims costs nothing.
    size_t ObjectCount() const { return objects_.size(); }
    // Stores an object at an index (EMF) or in the first free slot (WMF, index < 0).
    void CreateObject(int64_t index, TMetafileObject object);
    void SelectObject(uint32_t index);
    void DeleteObject(uint32_t index);

    // --- state
    void SetTextColor(TColor c);
    void SetBkColor(TColor c);
    void SetBkMode(int mode);
    void SetTextAlign(uint32_t align);
    void SetRop2(int rop);
    void SetPolyFillMode(int mode);
    void SetStretchMode(int mode);
    void SetArcDirection(int direction) { st_.clockwise = direction == 2; }
    void SetMiterLimit(double limit);
    void SetCharExtra(int32_t extra);
    void SaveDc();
    void RestoreDc(int32_t relative);

    // --- figures (drawn, or added to the path while a path bracket is open)
    void MoveTo(TPoint p);
    void LineTo(TPoint p);
    TPoint Current() const { return st_.current; }
    void Polyline(std::span<const TPoint> points);
    void PolylineTo(std::span<const TPoint> points);
    void Polygon(std::span<const TPoint> points);
    void PolyPolygon(std::span<const TPoint> points, std::span<const int32_t> counts);
    void PolyPolyline(std::span<const TPoint> points, std::span<const int32_t> counts);
    void PolyBezier(std::span<const TPoint> points);
    void PolyBezierTo(std::span<const TPoint> points);
    void PolyDraw(std::span<const TPoint> points, std::span<const uint8_t> types);
    void Rectangle(const TRect& r);
    void RoundRect(const TRect& r, int32_t w, int32_t h);
    void Ellipse(const TRect& r);
    enum class TArcKind { Arc, ArcTo, Chord, Pie };
    void Arc(TArcKind kind, const TRect& box, TPoint start, TPoint end);
    void AngleArc(TPoint center, double radius, double startDeg, double sweepDeg);
    void SetPixel(TPoint p, TColor color);
    void FillRegion(const TRegion& logical, uint32_t brushIndex);
    void PatBlt(const TRect& r, uint32_t rop);
    void GradientRect(const TRect& r, TColor from, TColor to, bool vertical);

    // --- path bracket
    void BeginPath();
    void EndPath() { inPath_ = false; }
    void AbortPath();
    void CloseFigure();
    void FillPath();
    void StrokePath();
    void StrokeAndFillPath();
    void SelectClipPath(int mode);

    // --- clipping
    void IntersectClipRect(const TRect& r);
    void ExcludeClipRect(const TRect& r);
    // A region in reference-device units (EMF) or logical units (WMF); nullptr = no region.
    void SelectClipRegion(const TRegion* region, int mode, bool logicalUnits);
    void OffsetClip(int32_t dx, int32_t dy);

    // --- text: `advances` in logical units (may be empty). Options are ETO_* values.
    void TextOut(TPoint reference, std::u16string_view text, std::span<const int32_t> advances,
        uint32_t options, const TRect* rect);

    // --- pictures: `src` in the bitmap's top-down pixels, `dst` logical.
    void DrawBitmap(const TBitmap& bitmap, const TRect& src, const TRect& dst, uint32_t rop);
    void AlphaBlend(const TBitmap& bitmap, const TRect& src, const TRect& dst, uint8_t constantAlpha);

private:
    struct TState {
        int mapMode = 1;
        double winOrgX = 0, winOrgY = 0, winExtX = 1, winExtY = 1;
        double vpOrgX = 0, vpOrgY = 0, vpExtX = 1, vpExtY = 1;
        TMatrix world;
        TPen pen;
        TBrush brush;
        TMetafileFont font;
        TColor textColor = 0, bkColor = 0xFFFFFF;
        TBkMode bkMode = TBkMode::Opaque;
        uint32_t textAlign = 0;
        TRop2 rop2 = TRop2::CopyPen;
        TFillMode fillMode = TFillMode::Alternate;
        TPoint current;
        bool clockwise = false;
        double miterLimit = 10;
        int32_t charExtra = 0;
        int canvasLevel = 0;
    };

    void ApplyTransform();
    void ApplyPen();
    void SetStockObject(uint32_t index);
    void PathPoints(std::span<const TPoint> points, bool startFigure, bool close);
    // Draws a figure (filled when `fill`), or adds it to the open path.
    void Figure(const TPath& figure, bool fill);
    void ClipTo(const TRegion& deviceRegion, int mode);
    double DeviceScaleX() const;

    TCanvas& canvas_;
    TRect dst_;
    bool wmf_;
    TMatrix initial_;
    TMatrix playback_;
    double ppmX_ = 96 / 25.4, ppmY_ = 96 / 25.4;
    TRegion baseClip_;
    int baseLevel_ = 0;
    TState st_;
    std::vector<TState> saved_;
    const TMetafileObject* Object(uint32_t index) const;

    std::map<uint32_t, TMetafileObject> objects_;
    std::set<uint32_t> freeSlots_; // WMF: slots freed by deletions, below nextSlot_
    int64_t nextSlot_ = 0; // WMF: the lowest slot never used
    TPath path_;
    bool inPath_ = false;
};

} // namespace vel
