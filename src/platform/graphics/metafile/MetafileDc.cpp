/*
 * Stands between the records of a metafile and a TCanvas: it keeps the drawing state a record may
 * change (pen, brush, font, mapping, current position, object table) and turns record calls into
 * canvas calls. Changes to the mapping go through ApplyTransform, which recomputes the
 * logical-to-device matrix and reselects the pen, because the pen's width depends on the scale.
 * While a path is open, figures are collected in path_ in logical units instead of being drawn,
 * and a later fill, stroke or clip call uses them up. Clip regions built here are cut back to the
 * region recorded at construction, so drawing cannot leave the destination. The canvas state is
 * saved first thing in the constructor and restored in the destructor.
 */
#include "platform/graphics/metafile/MetafileDc.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>

namespace vel {

namespace {

// Bounds the object table: CreateObject drops an object whose slot would be 65536 or higher.
constexpr size_t kMaxObjects = 65536;

TPointF F(TPoint p)
{
    return { double(p.x), double(p.y) };
}

// Counter-clockwise angle (degrees, y down on the device) of the ray from the box's centre through p.
double RayAngle(const TRect& box, TPoint p)
{
    // In doubles throughout: the box comes from the file and may span the whole int32 range.
    const double cx = (double(box.left) + box.right) / 2, cy = (double(box.top) + box.bottom) / 2;
    // Each radius is at least 1, so a box without width or height does not divide by zero below.
    const double rx = std::max(1.0, (double(box.right) - box.left) / 2),
                 ry = std::max(1.0, (double(box.bottom) - box.top) / 2);
    // The centre itself has no direction; it counts as angle 0.
    if (p.x == cx && p.y == cy)
        return 0;
    // Dividing by the radii first gives the angle on the unit circle, the same measure
    // PointOnEllipse takes. For the box 0,0,200,100 and the point (100,0) this is atan2(50/50,
    // 0/100), so 90 degrees; the result lies within -180 to 180.
    return std::atan2(-(p.y - cy) / ry, (p.x - cx) / rx) * 180 / std::numbers::pi;
}

// The inverse of RayAngle: 90 degrees in the box 0,0,200,100 gives (100,0), the top of the
// ellipse. Arcs use it to find where the current position ends up.
TPoint PointOnEllipse(const TRect& box, double deg)
{
    const double cx = (double(box.left) + box.right) / 2, cy = (double(box.top) + box.bottom) / 2;
    const double a = deg * std::numbers::pi / 180;
    return { ClampToInt32(cx + std::cos(a) * (double(box.right) - box.left) / 2),
        ClampToInt32(cy - std::sin(a) * (double(box.bottom) - box.top) / 2) };
}

// The upright box around all four mapped corners. Two corners would do for plain scaling, but not
// once the matrix rotates: a 100 by 100 square turned by 45 degrees needs a box about 141 wide.
TRect MapRect(const TMatrix& m, const TRect& r)
{
    const TPointF a = m.Apply({ double(r.left), double(r.top) }),
                  b = m.Apply({ double(r.right), double(r.bottom) });
    const TPointF c = m.Apply({ double(r.left), double(r.bottom) }),
                  d = m.Apply({ double(r.right), double(r.top) });
    const double l = std::min({ a.x, b.x, c.x, d.x }), rr = std::max({ a.x, b.x, c.x, d.x });
    const double t = std::min({ a.y, b.y, c.y, d.y }), bb = std::max({ a.y, b.y, c.y, d.y });
    // Coordinates are held within 2^30 either way before they are narrowed to int32_t, so a huge
    // scale cannot wrap them around.
    auto clampI = [](double v) { return int32_t(std::clamp(std::lround(v), -(1L << 30), 1L << 30)); };
    return { clampI(l), clampI(t), clampI(rr), clampI(bb) };
}

// Works rectangle by rectangle, so under a rotation the result is made of bounding boxes and
// covers more than the turned region would.
TRegion MapRegion(const TMatrix& m, const TRegion& region)
{
    std::vector<TRect> rects;
    rects.reserve(region.Rects().size());
    for (const TRect& r : region.Rects())
        rects.push_back(MapRect(m, r));
    return TRegion::FromRects(rects);
}

} // namespace

// Sorts the sides so that width and height are never negative: 10,20,5,30 becomes 5,20,10,30.
TRect NormalizedRect(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    return { std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom) };
}

TRect BltBox(int32_t x, int32_t y, int32_t width, int32_t height)
{
    // Position and size are limited one by one, before they are combined. The limit is symmetric,
    // so a negative width or height keeps its sign.
    const auto held = [](int32_t v) { return std::clamp(v, -kMaxLogicalCoordinate, kMaxLogicalCoordinate); };
    return TRect::FromBox(held(x), held(y), held(width), held(height));
}

TMetafileDc::TMetafileDc(TCanvas& canvas, const TRect& dst, bool wmf)
    : canvas_(canvas)
    , dst_(dst)
    , wmf_(wmf)
{
    // Comes before any other canvas call, so that the restore in the destructor also undoes the
    // clip and the settings made below.
    baseLevel_ = canvas_.Save();
    // The caller's own transform; it becomes the last factor of LogicalToDevice, so it must be
    // read before ApplyTransform replaces it.
    initial_ = canvas_.Transform();
    // `dst` is in the caller's coordinates, so it has to be applied while the caller's transform
    // is still set.
    canvas_.IntersectClipRect(dst);
    // No clip region on the canvas means that all of it may be drawn on. baseClip_ is in device
    // pixels and stays the outer limit for later clip changes.
    if (!canvas_.GetClipRegion(baseClip_))
        baseClip_ = TRegion(TRect { 0, 0, canvas_.Width(), canvas_.Height() });
    st_.pen = TPen::Solid(0, 0);
    st_.brush = TBrush::Solid(0xFFFFFF);
    // The canvas may still carry the caller's settings, so the starting state is pushed to it
    // explicitly.
    canvas_.SelectBrush(st_.brush);
    canvas_.SetTextColor(st_.textColor);
    canvas_.SetBkColor(st_.bkColor);
    canvas_.SetBkMode(st_.bkMode);
    canvas_.SetTextAlign(0);
    canvas_.SetRop2(st_.rop2);
    canvas_.SetFillMode(st_.fillMode);
    canvas_.SetCharExtra(0);
    ApplyTransform();
    ApplyPen();
}

TMetafileDc::~TMetafileDc()
{
    // Goes back to the level taken at the start, even when the metafile saved more often than it
    // restored.
    canvas_.Restore(baseLevel_);
}

// ---------------------------------------------------------------- mapping

void TMetafileDc::SetPlayback(const TMatrix& m)
{
    // Maps reference-device pixels to the destination. Only the EMF branch of LogicalToDevice uses
    // it.
    playback_ = m;
    ApplyTransform();
}

void TMetafileDc::SetReferenceDevice(double pixelsPerMmX, double pixelsPerMmY)
{
    // Unusable values leave the old resolution in place. The canvas transform is not refreshed
    // here, so a new resolution shows only after the next mapping change; set it before playing
    // records.
    if (pixelsPerMmX > 0 && pixelsPerMmY > 0 && std::isfinite(pixelsPerMmX) && std::isfinite(pixelsPerMmY)) {
        ppmX_ = pixelsPerMmX;
        ppmY_ = pixelsPerMmY;
    }
}

void TMetafileDc::SetMapMode(int mode)
{
    // A WMF keeps its mode because LogicalToDevice stretches its window over the destination
    // whatever the mode is.
    if (mode < 1 || mode > 8 || wmf_)
        return;
    st_.mapMode = mode;
    ApplyTransform();
}

void TMetafileDc::SetWindowOrg(double x, double y)
{
    st_.winOrgX = x;
    st_.winOrgY = y;
    ApplyTransform();
}

void TMetafileDc::SetWindowExt(double x, double y)
{
    // The extents are divisors in LogicalToDevice, so zero is refused and the old pair stays.
    // Negative extents are accepted and mirror the axis.
    if (x == 0 || y == 0 || !std::isfinite(x) || !std::isfinite(y))
        return;
    st_.winExtX = x;
    st_.winExtY = y;
    ApplyTransform();
}

void TMetafileDc::SetViewportOrg(double x, double y)
{
    st_.vpOrgX = x;
    st_.vpOrgY = y;
    ApplyTransform();
}

void TMetafileDc::SetViewportExt(double x, double y)
{
    if (x == 0 || y == 0 || !std::isfinite(x) || !std::isfinite(y))
        return;
    st_.vpExtX = x;
    st_.vpExtY = y;
    ApplyTransform();
}

void TMetafileDc::OffsetWindowOrg(double dx, double dy)
{
    SetWindowOrg(st_.winOrgX + dx, st_.winOrgY + dy);
}

void TMetafileDc::ScaleWindowExt(double xNum, double xDen, double yNum, double yDen)
{
    // A zero denominator leaves the extent alone; a zero numerator gives a zero extent, which
    // SetWindowExt refuses. An extent of 1000 scaled by 1/2 becomes 500.
    if (xDen != 0 && yDen != 0)
        SetWindowExt(st_.winExtX * xNum / xDen, st_.winExtY * yNum / yDen);
}

void TMetafileDc::ScaleViewportExt(double xNum, double xDen, double yNum, double yDen)
{
    if (xDen != 0 && yDen != 0)
        SetViewportExt(st_.vpExtX * xNum / xDen, st_.vpExtY * yNum / yDen);
}

void TMetafileDc::SetWorldTransform(const TMatrix& m)
{
    // One infinite or NaN entry would spread to the coordinates mapped afterwards, so the old
    // transform is kept instead.
    if (!std::isfinite(m.m11) || !std::isfinite(m.m12) || !std::isfinite(m.m21) || !std::isfinite(m.m22)
        || !std::isfinite(m.dx) || !std::isfinite(m.dy))
        return;
    st_.world = m;
    ApplyTransform();
}

void TMetafileDc::ModifyWorldTransform(const TMatrix& m, int mode)
{
    switch (mode) {
    case 1: // identity
        SetWorldTransform(TMatrix::Identity());
        break;
    case 2: // left multiply: the new transform applies first
        SetWorldTransform(m.Then(st_.world));
        break;
    // right multiply: the new transform applies after the existing one
    case 3:
        SetWorldTransform(st_.world.Then(m));
        break;
    case 4:
        SetWorldTransform(m);
        break;
    default:
        break;
    }
}

TMatrix TMetafileDc::LogicalToDevice() const
{
    if (wmf_) {
        // The window is mapped onto the destination rectangle.
        const double sx = dst_.Width() / st_.winExtX, sy = dst_.Height() / st_.winExtY;
        // The window origin lands on the rectangle's top left corner. With left 100, width 200,
        // window origin 10 and extent 50, sx is 4: logical 10 goes to 100 and logical 60 to 300.
        const TMatrix page { sx, 0, 0, sy, dst_.left - st_.winOrgX * sx, dst_.top - st_.winOrgY * sy };
        return page.Then(initial_);
    }
    double sx = 1, sy = 1;
    // Millimetres per logical unit, indexed by the mapping mode; only entries 2 to 6 are read.
    static constexpr double kUnitMm[7] = { 0, 0, 0.1, 0.01, 0.254, 0.0254, 25.4 / 1440 };
    switch (st_.mapMode) {
    case 1:
        break;
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
        sx = ppmX_ * kUnitMm[st_.mapMode];
        // In these modes y grows upwards, hence the minus. At 4 pixels per millimetre, mode 2
        // gives 0.4 pixels per unit, so y = 100 lies 40 pixels above the origin.
        sy = -ppmY_ * kUnitMm[st_.mapMode];
        break;
    case 7: {
        sx = st_.vpExtX / st_.winExtX;
        sy = st_.vpExtY / st_.winExtY;
        // Mode 7 keeps the proportions: both axes take the smaller scale, each with its own sign.
        // Scales of 2 and -3 become 2 and -2.
        const double s = std::min(std::abs(sx), std::abs(sy));
        sx = std::copysign(s, sx);
        sy = std::copysign(s, sy);
        break;
    }
    default:
        sx = st_.vpExtX / st_.winExtX;
        sy = st_.vpExtY / st_.winExtY;
        break;
    }
    // Subtracts the window origin, scales, then adds the viewport origin, all in one matrix.
    const TMatrix page { sx, 0, 0, sy, st_.vpOrgX - st_.winOrgX * sx, st_.vpOrgY - st_.winOrgY * sy };
    // The order matters: world units, then page to reference device, then reference device to
    // destination, then the caller's transform.
    return st_.world.Then(page).Then(playback_).Then(initial_);
}

TMatrix TMetafileDc::ReferenceToDevice() const
{
    // For coordinates already in reference-device pixels, which skip the world and page steps. A
    // WMF has no such stage here, so its logical mapping is used.
    return wmf_ ? LogicalToDevice() : playback_.Then(initial_);
}

double TMetafileDc::DeviceScaleX() const
{
    const TMatrix m = LogicalToDevice();
    // The length of a mapped horizontal unit, which a rotation does not change: at scale 3 turned
    // by 90 degrees m11 is 0 and m12 is 3, so the result is still 3.
    return std::hypot(m.m11, m.m12);
}

void TMetafileDc::ApplyTransform()
{
    canvas_.SetTransform(LogicalToDevice());
    // Whether the pen falls below one pixel depends on the scale just set, so it is selected
    // again.
    ApplyPen();
}

// ---------------------------------------------------------------- objects

const TMetafileObject* TMetafileDc::Object(uint32_t index) const
{
    const auto it = objects_.find(index);
    return it != objects_.end() ? &it->second : nullptr;
}

// A negative index asks for a slot to be chosen. With slots 0, 1 and 2 taken and 1 deleted, the
// next object gets 1 and the one after it 3. An explicit index replaces what the slot held.
void TMetafileDc::CreateObject(int64_t index, TMetafileObject object)
{
    if (index < 0) {
        // The lowest free slot: one a deletion freed, else the next one never used.
        if (!freeSlots_.empty()) {
            index = *freeSlots_.begin();
            freeSlots_.erase(freeSlots_.begin());
        } else {
            index = nextSlot_++;
        }
    }
    // Tested after the slot is chosen, so the limit holds for chosen and explicit indices alike.
    if (uint64_t(index) >= kMaxObjects)
        return;
    objects_[uint32_t(index)] = std::move(object);
}

// Takes the index without its high bit. Indices not listed leave the selection as it is.
void TMetafileDc::SetStockObject(uint32_t index)
{
    static constexpr TColor kBrushGrey[5] = { 0xFFFFFF, 0xC0C0C0, 0x808080, 0x404040, 0 };
    switch (index) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4:
        st_.brush = TBrush::Solid(kBrushGrey[index]);
        canvas_.SelectBrush(st_.brush);
        break;
    case 5:
        st_.brush = TBrush::Null();
        canvas_.SelectBrush(st_.brush);
        break;
    case 18:
        st_.brush = TBrush::Solid(0xFFFFFF);
        canvas_.SelectBrush(st_.brush);
        break;
    case 6:
        // Width 0 is turned into a one-pixel pen by ApplyPen.
        st_.pen = TPen::Solid(0xFFFFFF, 0);
        ApplyPen();
        break;
    case 7:
    case 19:
        st_.pen = TPen::Solid(0, 0);
        ApplyPen();
        break;
    case 8:
        st_.pen = TPen::Null();
        ApplyPen();
        break;
    case 10:
    case 11:
    case 16:
        st_.font = TMetafileFont {};
        st_.font.face = "monospace";
        break;
    case 12:
    case 13:
    case 14:
    case 17:
        st_.font = TMetafileFont {};
        break;
    default:
        break;
    }
}

void TMetafileDc::SelectObject(uint32_t index)
{
    // The high bit marks a stock object, which does not live in the object table.
    if (index & 0x80000000u) {
        SetStockObject(index & 0x7FFFFFFFu);
        return;
    }
    const TMetafileObject* found = Object(index);
    if (!found)
        return;
    // The cases below copy the pen, brush or font into the state, so deleting the object later
    // does not disturb the selection.
    const TMetafileObject& obj = *found;
    switch (obj.kind) {
    case TMetafileObject::TKind::Pen:
        st_.pen = obj.pen;
        ApplyPen();
        break;
    case TMetafileObject::TKind::Brush:
        st_.brush = obj.brush;
        canvas_.SelectBrush(st_.brush);
        break;
    case TMetafileObject::TKind::Font:
        st_.font = obj.font;
        break;
    case TMetafileObject::TKind::Region:
        // Selecting a region replaces the clip (mode 5); the region is read in logical units.
        SelectClipRegion(&obj.region, 5, true);
        break;
    case TMetafileObject::TKind::Palette:
        break;
    }
}

void TMetafileDc::DeleteObject(uint32_t index)
{
    // Only a slot that really held an object is freed, so deleting twice does no harm. Indices
    // from nextSlot_ up have not been handed out yet and do not belong in the free list.
    if (objects_.erase(index) && index < uint32_t(nextSlot_))
        freeSlots_.insert(index);
}

void TMetafileDc::ApplyPen()
{
    // Works on a copy, so the width the metafile asked for survives: width 5 at scale 0.1 is drawn
    // one pixel wide, and after a change to scale 1 it is 5 again.
    TPen pen = st_.pen;
    pen.miterLimit = st_.miterLimit;
    // Width 0 is one device pixel whatever the mapping; a pen thinner than a pixel after mapping is
    // drawn one pixel wide too, as the platform does.
    if (pen.style != TPenStyle::Null && (pen.width <= 0 || pen.width * DeviceScaleX() < 1.0)) {
        pen.cosmetic = true;
        pen.width = 1;
    } else if (pen.style != TPenStyle::Null) {
        pen.cosmetic = false;
    }
    canvas_.SelectPen(pen);
}

// ---------------------------------------------------------------- state

void TMetafileDc::SetTextColor(TColor c)
{
    // Only the low 24 bits are colour; the top byte of the record's value is dropped.
    st_.textColor = c & 0xFFFFFF;
    canvas_.SetTextColor(st_.textColor);
}

void TMetafileDc::SetBkColor(TColor c)
{
    st_.bkColor = c & 0xFFFFFF;
    canvas_.SetBkColor(st_.bkColor);
}

void TMetafileDc::SetBkMode(int mode)
{
    // Other values are ignored, so the cast below yields only modes 1 and 2.
    if (mode != 1 && mode != 2)
        return;
    st_.bkMode = TBkMode(mode);
    canvas_.SetBkMode(st_.bkMode);
}

void TMetafileDc::SetTextAlign(uint32_t align)
{
    st_.textAlign = align & (kTextAlignHorzMask | kTextAlignVertMask | txaUpdateCP);
    // The canvas is not told about txaUpdateCP, because TextOut here moves the current position
    // itself.
    canvas_.SetTextAlign(st_.textAlign & ~uint32_t(txaUpdateCP));
}

void TMetafileDc::SetRop2(int rop)
{
    if (rop < 1 || rop > 16)
        return;
    st_.rop2 = TRop2(rop);
    canvas_.SetRop2(st_.rop2);
}

void TMetafileDc::SetPolyFillMode(int mode)
{
    if (mode != 1 && mode != 2)
        return;
    st_.fillMode = TFillMode(mode);
    canvas_.SetFillMode(st_.fillMode);
}

void TMetafileDc::SetStretchMode(int mode)
{
    canvas_.SetStretchMode(mode == 3 ? TStretchMode::Nearest : TStretchMode::Smooth);
}

void TMetafileDc::SetMiterLimit(double limit)
{
    // NaN fails the comparison and infinity the second test; either way the old limit stays.
    if (limit >= 1 && std::isfinite(limit)) {
        st_.miterLimit = limit;
        ApplyPen();
    }
}

void TMetafileDc::SetCharExtra(int32_t extra)
{
    st_.charExtra = extra;
    canvas_.SetCharExtra(extra);
}

void TMetafileDc::SaveDc()
{
    // A runaway sequence of saves is bounded like everything else a file asks for.
    if (saved_.size() >= 1024)
        return;
    // The level goes into the state before the copy is pushed, so each saved state knows the
    // canvas level that belongs to it.
    st_.canvasLevel = canvas_.Save();
    saved_.push_back(st_);
}

void TMetafileDc::RestoreDc(int32_t relative)
{
    // Negative counts back from the newest save, positive counts from the oldest, starting at 1.
    // With three saves, -1 gives index 2 and 1 gives index 0; 0 gives -1 and is ignored.
    int64_t index = relative < 0 ? int64_t(saved_.size()) + relative : int64_t(relative) - 1;
    if (index < 0 || index >= int64_t(saved_.size()))
        return;
    st_ = saved_[size_t(index)];
    canvas_.Restore(st_.canvasLevel);
    // Drops the restored save together with those made after it. The state was copied out above,
    // so this must stay behind it.
    saved_.resize(size_t(index));
    // The transform is rebuilt from the restored state, since playback_ is not part of what is
    // saved.
    ApplyTransform();
}

// ---------------------------------------------------------------- figures

void TMetafileDc::PathPoints(std::span<const TPoint> points, bool startFigure, bool close)
{
    if (points.empty())
        return;
    // Without a current point a line has nothing to start from, so the first point opens a figure
    // even when the caller wanted to continue one.
    if (startFigure || !path_.HasCurrentPoint())
        path_.MoveTo(F(points[0]));
    else
        path_.LineTo(F(points[0]));
    for (size_t i = 1; i < points.size(); ++i)
        path_.LineTo(F(points[i]));
    if (close)
        path_.Close();
}

void TMetafileDc::MoveTo(TPoint p)
{
    st_.current = p;
    if (inPath_)
        path_.MoveTo(F(p));
    canvas_.MoveTo(p);
}

void TMetafileDc::LineTo(TPoint p)
{
    if (inPath_) {
        if (!path_.HasCurrentPoint())
            path_.MoveTo(F(st_.current));
        path_.LineTo(F(p));
    } else {
        // PolylineTo, the arcs and others move only st_.current, so the canvas's own position may
        // be out of date and is set first.
        canvas_.MoveTo(st_.current);
        canvas_.LineTo(p);
    }
    st_.current = p;
}

void TMetafileDc::Polyline(std::span<const TPoint> points)
{
    // Outside a path a single point draws nothing; inside one it still starts a figure.
    if (points.size() < 2 && !inPath_)
        return;
    if (inPath_)
        PathPoints(points, true, false);
    else
        canvas_.Polyline(points);
}

void TMetafileDc::PolylineTo(std::span<const TPoint> points)
{
    if (points.empty())
        return;
    if (inPath_) {
        if (!path_.HasCurrentPoint())
            path_.MoveTo(F(st_.current));
        PathPoints(points, false, false);
    } else {
        // The line starts at the current position, which is not among the record's points.
        std::vector<TPoint> all { st_.current };
        all.insert(all.end(), points.begin(), points.end());
        canvas_.Polyline(all);
    }
    st_.current = points.back();
}

void TMetafileDc::Polygon(std::span<const TPoint> points)
{
    if (points.size() < 2)
        return;
    if (inPath_)
        PathPoints(points, true, true);
    else
        canvas_.Polygon(points);
}

void TMetafileDc::PolyPolygon(std::span<const TPoint> points, std::span<const int32_t> counts)
{
    if (inPath_) {
        size_t at = 0;
        for (int32_t n : counts) {
            // The counts must not be negative and must add up to no more than the number of
            // points, because subspan does not check them.
            PathPoints(points.subspan(at, size_t(n)), true, true);
            at += size_t(n);
        }
        return;
    }
    canvas_.PolyPolygon(points, counts);
}

void TMetafileDc::PolyPolyline(std::span<const TPoint> points, std::span<const int32_t> counts)
{
    size_t at = 0;
    for (int32_t n : counts) {
        Polyline(points.subspan(at, size_t(n)));
        at += size_t(n);
    }
}

void TMetafileDc::PolyBezier(std::span<const TPoint> points)
{
    if (points.size() < 4)
        return;
    // One start point plus whole groups of three; leftovers are cut. Nine points give 1 + 8 / 3 *
    // 3 = 7, two curves.
    const size_t usable = 1 + (points.size() - 1) / 3 * 3;
    points = points.first(usable);
    if (inPath_) {
        path_.MoveTo(F(points[0]));
        for (size_t i = 1; i + 2 < points.size(); i += 3)
            path_.CurveTo(F(points[i]), F(points[i + 1]), F(points[i + 2]));
    } else {
        canvas_.PolyBezier(points);
    }
}

void TMetafileDc::PolyBezierTo(std::span<const TPoint> points)
{
    // The current position is the start here, so only whole groups of three count: eight points
    // give six.
    const size_t usable = points.size() / 3 * 3;
    if (usable == 0)
        return;
    points = points.first(usable);
    if (inPath_) {
        if (!path_.HasCurrentPoint())
            path_.MoveTo(F(st_.current));
        for (size_t i = 0; i + 2 < points.size(); i += 3)
            path_.CurveTo(F(points[i]), F(points[i + 1]), F(points[i + 2]));
    } else {
        std::vector<TPoint> all { st_.current };
        all.insert(all.end(), points.begin(), points.end());
        canvas_.PolyBezier(all);
    }
    st_.current = points.back();
}

void TMetafileDc::PolyDraw(std::span<const TPoint> points, std::span<const uint8_t> types)
{
    TPath figure;
    // Lines and curves that come before any move start at the current position.
    figure.MoveTo(F(st_.current));
    const size_t n = std::min(points.size(), types.size());
    for (size_t i = 0; i < n; ++i) {
        // The lowest bit only says that the figure closes after this point; the rest is the kind:
        // 6 moves, 2 draws a line, 4 starts a curve of three points.
        const uint8_t type = types[i] & ~1;
        if (type == 6) {
            figure.MoveTo(F(points[i]));
        } else if (type == 2) {
            figure.LineTo(F(points[i]));
        } else if (type == 4 && i + 2 < n) {
            figure.CurveTo(F(points[i]), F(points[i + 1]), F(points[i + 2]));
            // Steps to the curve's last point, so the close bit and the new current position below
            // are taken from there.
            i += 2;
        }
        if (types[i] & 1)
            figure.Close();
        st_.current = points[i];
    }
    Figure(figure, false);
}

// The shared end of the shape methods: outside a path the figure is drawn at once, inside one its
// elements are appended to path_ and `fill` has no effect, as the later path call decides.
void TMetafileDc::Figure(const TPath& figure, bool fill)
{
    if (!inPath_) {
        if (fill)
            canvas_.StrokeAndFillPath(figure);
        else
            canvas_.StrokePath(figure);
        return;
    }
    for (const auto& e : figure.Elements()) {
        switch (e.verb) {
        case TPath::TVerb::Move:
            path_.MoveTo(e.p[0]);
            break;
        case TPath::TVerb::Line:
            path_.LineTo(e.p[0]);
            break;
        case TPath::TVerb::Curve:
            path_.CurveTo(e.p[0], e.p[1], e.p[2]);
            break;
        case TPath::TVerb::Close:
            path_.Close();
            break;
        }
    }
}

void TMetafileDc::Rectangle(const TRect& r)
{
    TPath figure;
    figure.AddRect(r.left, r.top, r.right, r.bottom);
    Figure(figure, true);
}

void TMetafileDc::RoundRect(const TRect& r, int32_t w, int32_t h)
{
    const double l = r.left, t = r.top, rr = r.right, b = r.bottom;
    // `w` and `h` are the full size of the corner ellipse, so they are halved, and capped at half
    // the side: on a rectangle 60 wide, w = 40 gives a radius of 20 and w = 100 gives 30.
    const double rx = std::min(std::abs(w) / 2.0, (rr - l) / 2),
                 ry = std::min(std::abs(h) / 2.0, (b - t) / 2);
    TPath figure;
    if (rx <= 0 || ry <= 0) {
        figure.AddRect(l, t, rr, b);
    } else {
        // The four quarter arcs run counter-clockwise from the right side: top right, top left,
        // bottom left, bottom right.
        figure.AddArc(rr - 2 * rx, t, rr, t + 2 * ry, 0, 90, false);
        figure.AddArc(l, t, l + 2 * rx, t + 2 * ry, 90, 90, true);
        figure.AddArc(l, b - 2 * ry, l + 2 * rx, b, 180, 90, true);
        figure.AddArc(rr - 2 * rx, b - 2 * ry, rr, b, 270, 90, true);
        figure.Close();
    }
    Figure(figure, true);
}

void TMetafileDc::Ellipse(const TRect& r)
{
    TPath figure;
    figure.AddEllipse(r.left, r.top, r.right, r.bottom);
    Figure(figure, true);
}

void TMetafileDc::Arc(TArcKind kind, const TRect& box, TPoint start, TPoint end)
{
    const double a0 = RayAngle(box, start), a1 = RayAngle(box, end);
    // Adding 720 keeps the argument of fmod positive, as the angles differ by 360 at most. From 90
    // to 0 degrees the counter-clockwise sweep is 630 mod 360 = 270, the clockwise one -90.
    double sweep = st_.clockwise ? -std::fmod(a0 - a1 + 720, 360.0) : std::fmod(a1 - a0 + 720, 360.0);
    // Start and end on the same ray mean the whole ellipse, not an empty arc.
    if (sweep == 0)
        sweep = st_.clockwise ? -360 : 360;
    TPath figure;
    switch (kind) {
    case TArcKind::ArcTo:
        figure.MoveTo(F(st_.current));
        figure.AddArc(box.left, box.top, box.right, box.bottom, a0, sweep, true);
        // Set after MoveTo has used the old position.
        st_.current = PointOnEllipse(box, a0 + sweep);
        break;
    case TArcKind::Pie:
        figure.MoveTo({ (double(box.left) + box.right) / 2, (double(box.top) + box.bottom) / 2 });
        figure.AddArc(box.left, box.top, box.right, box.bottom, a0, sweep, true);
        figure.Close();
        break;
    case TArcKind::Chord:
        figure.AddArc(box.left, box.top, box.right, box.bottom, a0, sweep, false);
        figure.Close();
        break;
    case TArcKind::Arc:
        figure.AddArc(box.left, box.top, box.right, box.bottom, a0, sweep, false);
        break;
    }
    // Only the closed kinds are filled; the open arcs are stroked.
    Figure(figure, kind == TArcKind::Pie || kind == TArcKind::Chord);
}

void TMetafileDc::AngleArc(TPoint center, double radius, double startDeg, double sweepDeg)
{
    // The radius limit keeps the box in a range where its sides can still be subtracted and halved
    // sensibly.
    if (!std::isfinite(radius) || !std::isfinite(startDeg) || !std::isfinite(sweepDeg) || radius > (1 << 28))
        return;
    const TRect box { ClampToInt32(center.x - radius), ClampToInt32(center.y - radius),
        ClampToInt32(center.x + radius), ClampToInt32(center.y + radius) };
    // Ten turns either way are the most that is drawn, which bounds the work a file can ask for.
    sweepDeg = std::clamp(sweepDeg, -3600.0, 3600.0);
    TPath figure;
    figure.MoveTo(F(st_.current));
    figure.AddArc(box.left, box.top, box.right, box.bottom, startDeg, sweepDeg, true);
    st_.current = PointOnEllipse(box, startDeg + sweepDeg);
    Figure(figure, false);
}

void TMetafileDc::SetPixel(TPoint p, TColor color)
{
    // A path cannot hold single pixels, so they are dropped while one is open.
    if (!inPath_)
        canvas_.SetPixel(p, color & 0xFFFFFF);
}

void TMetafileDc::FillRegion(const TRegion& logical, uint32_t brushIndex)
{
    // The selected brush is the fallback when the index names no object or one that is not a
    // brush.
    TBrush brush = st_.brush;
    if (brushIndex & 0x80000000u) {
        const uint32_t stock = brushIndex & 0x7FFFFFFF;
        static constexpr TColor kGrey[5] = { 0xFFFFFF, 0xC0C0C0, 0x808080, 0x404040, 0 };
        brush = stock < 5 ? TBrush::Solid(kGrey[stock]) : TBrush::Null();
    } else if (const TMetafileObject* object = Object(brushIndex);
               object && object->kind == TMetafileObject::TKind::Brush) {
        brush = object->brush;
    }
    // The region is mapped here and handed over in device pixels.
    canvas_.FillRegion(MapRegion(LogicalToDevice(), logical), brush);
}

void TMetafileDc::PatBlt(const TRect& r, uint32_t rop)
{
    canvas_.PatBlt(r, TRop(rop));
}

void TMetafileDc::GradientRect(const TRect& r, TColor from, TColor to, bool vertical)
{
    canvas_.GradientFillRect(r, from, to, vertical);
}

// ---------------------------------------------------------------- paths

void TMetafileDc::BeginPath()
{
    path_.Clear();
    // From here on figures are collected with their logical points, unmapped; a path left over
    // from before is gone.
    inPath_ = true;
}

void TMetafileDc::AbortPath()
{
    path_.Clear();
    inPath_ = false;
}

void TMetafileDc::CloseFigure()
{
    if (inPath_)
        path_.Close();
}

void TMetafileDc::FillPath()
{
    canvas_.FillPath(path_);
    // Drawing uses the path up, so a second fill or stroke without a new path has nothing to draw.
    path_.Clear();
}

void TMetafileDc::StrokePath()
{
    canvas_.StrokePath(path_);
    path_.Clear();
}

void TMetafileDc::StrokeAndFillPath()
{
    canvas_.StrokeAndFillPath(path_);
    path_.Clear();
}

void TMetafileDc::SelectClipPath(int mode)
{
    if (mode < 1 || mode > 5)
        return;
    canvas_.ClipToPath(path_, TClipMode(mode));
    path_.Clear();
    // Whatever the path says, drawing stays inside the picture's rectangle.
    TRegion clip;
    if (canvas_.GetClipRegion(clip)) {
        // Union and similar modes could otherwise widen the clip beyond baseClip_.
        clip.Intersect(baseClip_);
        canvas_.SetClipRegion(clip);
    }
}

// ---------------------------------------------------------------- clipping

void TMetafileDc::IntersectClipRect(const TRect& r)
{
    canvas_.IntersectClipRect(r);
}
void TMetafileDc::ExcludeClipRect(const TRect& r)
{
    canvas_.ExcludeClipRect(r);
}

// `device` is in device pixels. Modes 1 to 4 combine it with the current clip; other values
// replace the clip.
void TMetafileDc::ClipTo(const TRegion& device, int mode)
{
    TRegion current;
    if (!canvas_.GetClipRegion(current))
        current = baseClip_;
    TRegion result;
    switch (mode) {
    case 1:
        result = current;
        result.Intersect(device);
        break;
    case 2:
        result = current;
        result.Union(device);
        break;
    case 3:
        result = current;
        result.Xor(device);
        break;
    case 4:
        result = current;
        result.Subtract(device);
        break;
    default:
        result = device;
        break;
    }
    // Done for all modes, since union, xor and replace can reach outside the picture.
    result.Intersect(baseClip_);
    canvas_.SetClipRegion(result);
}

void TMetafileDc::SelectClipRegion(const TRegion* region, int mode, bool logicalUnits)
{
    if (!region) {
        // No region with mode 5 resets the clip to the picture's own; with other modes there is
        // nothing to combine and the call is ignored.
        if (mode == 5)
            canvas_.SetClipRegion(baseClip_);
        return;
    }
    ClipTo(MapRegion(logicalUnits ? LogicalToDevice() : ReferenceToDevice(), *region), mode);
}

void TMetafileDc::OffsetClip(int32_t dx, int32_t dy)
{
    TRegion current;
    if (!canvas_.GetClipRegion(current))
        return;
    const TMatrix m = LogicalToDevice();
    // The offset is logical and the region is in pixels, so it is scaled first: 10 units at scale
    // 2 move the clip by 20 pixels.
    current.Offset(int32_t(std::lround(dx * m.m11)), int32_t(std::lround(dy * m.m22)));
    current.Intersect(baseClip_);
    canvas_.SetClipRegion(current);
}

// ---------------------------------------------------------------- text

void TMetafileDc::TextOut(TPoint reference, std::u16string_view text, std::span<const int32_t> advances,
    uint32_t options, const TRect* rect)
{
    if (inPath_)
        return;
    const TMatrix m = LogicalToDevice();
    const bool updateCp = (st_.textAlign & txaUpdateCP) != 0;
    // With txaUpdateCP set, text starts at the current position and the record's reference point
    // is ignored.
    const TPoint ref = updateCp ? st_.current : reference;
    const TPointF p = m.Apply(F(ref));
    const double sx = std::hypot(m.m11, m.m12), sy = std::hypot(m.m21, m.m22);
    // Positions this far out are given up, which also keeps the conversions to int32_t below in
    // range.
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || std::abs(p.x) > 1e7 || std::abs(p.y) > 1e7)
        return;

    // The opaque or clip rectangle, relative to the reference point in device pixels.
    TRect deviceRect;
    const TRect* rectArg = nullptr;
    if (rect && (options & (etoOpaque | etoClipped))) {
        deviceRect = MapRect(m, *rect).Offset(-int32_t(std::lround(p.x)), -int32_t(std::lround(p.y)));
        rectArg = &deviceRect;
    }

    const TMetafileFont& lf = st_.font;
    TFontDesc fd;
    fd.face = ResolveMetafileFont(lf.face, lf.weight, lf.italic);
    const int level = canvas_.Save();
    // The canvas only translates from here on, with the reference point at 0,0 on a whole pixel.
    // Scale and rotation therefore have to go into the font, the advances and the rectangle.
    canvas_.SetTransform(TMatrix::Translation(std::round(p.x), std::round(p.y)));
    std::vector<int32_t> deviceAdvances;
    if (fd.face) {
        const TFaceDesignMetrics& dm = fd.face->DesignMetrics();
        double em;
        // A negative height is the em size itself, a positive one the cell height, ascent plus
        // descent. Height 24 at scale 1, with 1000 units per em and a cell of 1200, gives an em of
        // 20.
        if (lf.height < 0)
            em = -double(lf.height) * sy;
        else if (lf.height > 0)
            em = lf.height * sy * dm.unitsPerEm / std::max(1, dm.winAscent + dm.winDescent);
        else
            em = 16 * sy; // the default font of the reference device
        // Glyphs larger than the canvas show no more of themselves, but cost their whole size to
        // draw: a font is never taller than the canvas it is drawn on is wide or high.
        fd.emPixels = std::min(em, double(std::max({ canvas_.Width(), canvas_.Height(), 16 })));
        // The width asked for, divided by the face's average width at this size: with em 20 and an
        // average of 500 in 1000 units the natural width is 10, so a width of 5 gives 0.5. It uses
        // `em` before the cap, so the cap does not change the proportions.
        if (lf.width > 0 && dm.avgCharWidth > 0 && em > 0)
            fd.scaleX = std::clamp(lf.width * sx / (em * dm.avgCharWidth / dm.unitsPerEm), 0.1, 10.0);
        // Bold is imitated only when the face found is not bold enough by itself, and slant
        // likewise.
        fd.syntheticBold = lf.weight >= 600 && dm.weight < 600;
        fd.syntheticItalic = lf.italic && !dm.italic;
        // A rotated world turns the baseline too.
        const double turn = std::atan2(m.m12, m.m11) * 1800 / std::numbers::pi;
        // Both values are in tenths of a degree. With y pointing down a positive turn is clockwise
        // while the escapement runs the other way, so it is subtracted.
        fd.escapement = SaturatingSub(lf.escapement, int32_t(std::lround(turn)));
        fd.underline = lf.underline;
        fd.strikeOut = lf.strikeOut;
    }
    canvas_.SelectFont(fd);
    canvas_.SetCharExtra(ClampToInt32(st_.charExtra * sx));
    if (!advances.empty()) {
        // Whole-pixel advances from the running sum, so rounding does not drift along the line.
        int64_t sum = 0;
        int32_t previous = 0;
        deviceAdvances.reserve(advances.size());
        for (int32_t a : advances) {
            sum += a;
            // With advances 3, 3, 3 at scale 0.5 the running ends are 2, 3 and 5, so the steps are
            // 2, 1, 2; rounding each alone would give 6 in total instead of 5.
            const int32_t at = int32_t(std::clamp<double>(std::lround(sum * sx), -1e9, 1e9));
            deviceAdvances.push_back(at - previous);
            previous = at;
        }
    }
    // Text under half a pixel is skipped, unless it brings a rectangle that still has to be
    // painted.
    if (fd.emPixels >= 0.5 || rectArg)
        canvas_.TextOut(0, 0, text, deviceAdvances, options & (etoOpaque | etoClipped), rectArg);
    if (updateCp) {
        int64_t total = 0;
        if (!advances.empty()) {
            for (int32_t a : advances)
                total += a;
        } else if (fd.face && sx > 0) {
            std::vector<int32_t> measured;
            // Measured with the font selected above, so it has to come before the restore. The
            // result is in pixels and is divided by sx, because the current position is logical.
            canvas_.MeasureText(text, measured);
            for (int32_t a : measured)
                total += a;
            total = int64_t(std::lround(total / sx));
        }
        // Left-aligned text moves the position right by its width, right-aligned text moves it
        // left, and centred text leaves it where it is.
        const uint32_t horz = st_.textAlign & kTextAlignHorzMask;
        if (horz == txaLeft)
            st_.current.x = int32_t(std::clamp<int64_t>(ref.x + total, INT32_MIN, INT32_MAX));
        else if (horz == txaRight)
            st_.current.x = int32_t(std::clamp<int64_t>(ref.x - total, INT32_MIN, INT32_MAX));
    }
    // Brings back the mapping, font and character spacing that were replaced for this text.
    canvas_.Restore(level);
}

// ---------------------------------------------------------------- pictures

void TMetafileDc::DrawBitmap(const TBitmap& bitmap, const TRect& src, const TRect& dst, uint32_t rop)
{
    // Bitmaps add nothing to a path, so they are skipped while one is open.
    if (inPath_)
        return;
    canvas_.DrawBitmap(bitmap, src, dst, TRop(rop));
}

void TMetafileDc::AlphaBlend(const TBitmap& bitmap, const TRect& src, const TRect& dst, uint8_t constantAlpha)
{
    if (inPath_)
        return;
    canvas_.AlphaBlendBitmap(bitmap, src, dst, constantAlpha);
}

} // namespace vel
