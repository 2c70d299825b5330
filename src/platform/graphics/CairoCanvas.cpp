/*
 * Draws shapes, rectangles, regions and pictures with Cairo, as whole pixels on a bitmap or as
 * vectors on a PDF or recording surface. Drawing calls map logical coordinates to device ones, set
 * the Cairo context up with BeginDevice, add a path and a source, and undo the setup with
 * EndDevice, so transform and clip live in st_ and not in the context between calls. A non-null
 * bitmap_ marks the raster case and opens a second route, where pixels are combined row by row for
 * raster operations. Finish belongs after the last drawing; the destructor calls it when nobody
 * else has.
 */
#include "platform/graphics/CairoCanvas.h"

#include "platform/graphics/RasterOps.h"

#include <algorithm>
#include <cairo-pdf.h>
#include <cairo.h>
#include <cmath>
#include <numbers>
#include <utility>

namespace vel {

namespace {

// Is the path made of horizontal and vertical lines only (no curves)?
bool IsAxisAlignedPolyline(const TPath& p)
{
    TPointF cur {}, start {};
    for (const auto& e : p.Elements()) {
        switch (e.verb) {
        case TPath::TVerb::Move:
            cur = start = e.p[0];
            break;
        case TPath::TVerb::Line:
            // A line fails only when both coordinates change, compared exactly. A line of zero
            // length passes.
            if (e.p[0].x != cur.x && e.p[0].y != cur.y)
                return false;
            cur = e.p[0];
            break;
        case TPath::TVerb::Curve:
            return false;
        case TPath::TVerb::Close:
            // Closing draws an edge back to the start, which has to be straight too: (0,0), (5,0),
            // (5,5) and a close is refused, because the closing edge is a diagonal.
            if (start.x != cur.x && start.y != cur.y)
                return false;
            cur = start;
            break;
        }
    }
    return true;
}

// The pixels a one-pixel line from a to b covers, the end pixel left out as the platform does.
TRect SegmentPixels(TPointF a, TPointF b)
{
    // The start pixel is covered and the end pixel is not, whichever way the line runs. From (2,5)
    // to (6,5) this gives columns 2 to 5; from (6,5) to (2,5) it gives columns 3 to 6. A line that
    // starts and ends in the same pixel gives an empty rectangle. Diagonals must be ruled out
    // beforehand, since only one row or one column is returned.
    const int32_t ax = FloorToPixel(a.x), ay = FloorToPixel(a.y);
    const int32_t bx = FloorToPixel(b.x), by = FloorToPixel(b.y);
    if (ay == by)
        return ax <= bx ? TRect { ax, ay, bx, ay + 1 } : TRect { bx + 1, ay, ax + 1, ay + 1 };
    return ay <= by ? TRect { ax, ay, ax + 1, by } : TRect { ax, by + 1, ax + 1, ay + 1 };
}

// A span of device coordinates rounded to whole pixels, at least one pixel long: a span shorter
// than a pixel takes the pixel its middle falls in.
// A span far off the surface (a picture may ask for any size) is held within +-2^30 first, so its
// pixels and their sums stay ints.
std::pair<int32_t, int32_t> SnapSpan(double from, double to)
{
    constexpr double kLimit = 1 << 30;
    // Only NaN differs from itself; it becomes 0 here, because clamp would let it through and
    // lround has no useful answer for it.
    from = from == from ? std::clamp(from, -kLimit, kLimit) : 0;
    to = to == to ? std::clamp(to, -kLimit, kLimit) : 0;
    int32_t a = int32_t(std::lround(from)), b = int32_t(std::lround(to));
    // For 2.6 to 2.9 both ends round to 3, which would leave nothing; the middle, 2.75, lies in
    // pixel 2, so the span becomes 2 to 3.
    if (b <= a) {
        a = int32_t(std::floor((from + to) / 2));
        b = a + 1;
    }
    return { a, b };
}

// A picture's place on the device: the destination box (which may run backwards, to mirror the
// picture) and the scale from source pixels to it, in doubles, so no edge or size of any int
// rectangle overflows.
struct TBitmapPlacement {
    // left, top, width and height describe the box with its sides in normal order; a mirrored
    // picture shows only in a negative scaleX or scaleY.
    double left, top, width, height, scaleX, scaleY;
};
// A source 10 wide sent to left 100, right 80 gives a box from 80, 20 wide, with scaleX -2.
// Callers translate to dst.left, not to the box's left, so source column 0 lands at 100 and the
// far edge at 80. The source must not be empty, as its size is a divisor.
TBitmapPlacement PlaceBitmap(const TRect& src, const TRect& dst)
{
    const double dw = double(dst.right) - dst.left, dh = double(dst.bottom) - dst.top;
    return { std::min<double>(dst.left, dst.right), std::min<double>(dst.top, dst.bottom), std::fabs(dw),
        std::fabs(dh), dw / (double(src.right) - src.left), dh / (double(src.bottom) - src.top) };
}

} // namespace

// Takes a reference of its own on the bitmap's surface, which balances the cairo_surface_destroy
// in the destructor.
TCairoCanvas::TCairoCanvas(TBitmap& bitmap)
    : TShapeCanvas(bitmap.Width(), bitmap.Height(), 96)
    , surface_(cairo_surface_reference(bitmap.Surface()))
    , bitmap_(&bitmap)
    , kind_(TCanvasKind::Raster)
{
    cr_ = cairo_create(surface_);
}

// Takes over the caller's reference to the surface instead of adding one, so the caller must not
// destroy it afterwards.
TCairoCanvas::TCairoCanvas(
    cairo_surface_t* surface, TCanvasKind kind, int32_t width, int32_t height, int32_t dpi)
    : TShapeCanvas(width, height, dpi)
    , surface_(surface)
    , kind_(kind)
{
    cr_ = cairo_create(surface_);
}

std::unique_ptr<TCairoCanvas> TCairoCanvas::CreatePdf(
    const std::filesystem::path& file, int32_t width, int32_t height, int32_t dpi, TCanvasKind kind)
{
    if (dpi <= 0 || width <= 0 || height <= 0)
        return nullptr;
    // PDF surfaces are measured in points, 72 to the inch. At 600 dpi the scale is 0.12, and a
    // page 4960 units wide becomes 595.2 points.
    const double scale = 72.0 / dpi;
    cairo_surface_t* s = cairo_pdf_surface_create(file.c_str(), width * scale, height * scale);
    // Cairo reports a failed creation through the surface's status and not with a null pointer,
    // and the error surface is still released like a normal one.
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return nullptr;
    }
    std::unique_ptr<TCairoCanvas> c(new TCairoCanvas(s, kind, width, height, dpi));
    c->baseScale_ = scale;
    return c;
}

std::unique_ptr<TCairoCanvas> TCairoCanvas::CreateRecording(int32_t width, int32_t height, int32_t dpi)
{
    // The recorded area is at least 1 x 1, even when the canvas is given a size of zero or less.
    cairo_rectangle_t extents { 0, 0, double(std::max(width, 1)), double(std::max(height, 1)) };
    cairo_surface_t* s = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &extents);
    return std::unique_ptr<TCairoCanvas>(new TCairoCanvas(s, TCanvasKind::Vector, width, height, dpi));
}

TCairoCanvas::~TCairoCanvas()
{
    // The result of Finish is lost here, so a caller who has to know whether a PDF was written
    // must call Finish itself.
    if (!finished_)
        Finish();
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
}

void TCairoCanvas::NewPage(int32_t width, int32_t height)
{
    if (finished_)
        return;
    // The page is ended before the size changes, because Cairo accepts a new PDF page size only
    // while nothing has been drawn on the page. With no size given, or on a surface that is not a
    // PDF, the old size stays.
    cairo_show_page(cr_);
    if (width > 0 && height > 0 && cairo_surface_get_type(surface_) == CAIRO_SURFACE_TYPE_PDF) {
        width_ = width;
        height_ = height;
        cairo_pdf_surface_set_size(surface_, width * baseScale_, height * baseScale_);
    }
}

bool TCairoCanvas::Finish()
{
    // Only the first call reports Cairo's status; later calls just answer true.
    if (finished_)
        return true;
    finished_ = true;
    cairo_surface_flush(surface_);
    // A bitmap's surface is shared with the bitmap and is only flushed. Finishing it would end its
    // use for the bitmap's owner too.
    if (!bitmap_)
        cairo_surface_finish(surface_);
    return cairo_surface_status(surface_) == CAIRO_STATUS_SUCCESS
        && cairo_status(cr_) == CAIRO_STATUS_SUCCESS;
}

void TCairoCanvas::ReplayTo(TBitmap& bitmap, double scale) const
{
    // On a canvas of another kind nothing is drawn.
    if (cairo_surface_get_type(surface_) != CAIRO_SURFACE_TYPE_RECORDING)
        return;
    cairo_t* cr = cairo_create(bitmap.Surface());
    // The scale is set before the source, because Cairo fixes a source's position by the matrix in
    // force when it is set. With scale 0.5 a recorded point (200,100) lands at (100,50).
    cairo_scale(cr, scale, scale);
    cairo_set_source_surface(cr, surface_, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
}

// ---- device space helpers

void TCairoCanvas::BeginDevice() const
{
    // Cairo's save and restore do not cover the current path, so a leftover path has to be cleared
    // separately before the clip is built.
    cairo_save(cr_);
    cairo_identity_matrix(cr_);
    cairo_scale(cr_, baseScale_, baseScale_);
    cairo_new_path(cr_);
    // The clip is in device units, so it is added after the base scale. A clip region without
    // rectangles leaves an empty path, and clipping to that hides everything; no clip at all means
    // no limit.
    if (st_.clip) {
        for (const TRect& r : st_.clip->Rects())
            cairo_rectangle(cr_, r.left, r.top, r.Width(), r.Height());
        cairo_clip(cr_);
    }
    cairo_set_antialias(cr_, IsRaster() ? CAIRO_ANTIALIAS_NONE : CAIRO_ANTIALIAS_DEFAULT);
}

void TCairoCanvas::EndDevice() const
{
    cairo_restore(cr_);
}

void TCairoCanvas::SetSourceColor(TColor c) const
{
    cairo_set_source_rgb(cr_, ColorRed(c) / 255.0, ColorGreen(c) / 255.0, ColorBlue(c) / 255.0);
}

// Call this between BeginDevice and EndDevice: a tiled source is fixed by the current matrix, so
// tiles start at the device origin and adjacent shapes show one continuous pattern.
void TCairoCanvas::SetSourceBrush(const TBrush& brush) const
{
    if (brush.style == TBrushStyle::Hatched) {
        // An 8 x 8 tile of the hatch, on the background colour when the background mode is opaque.
        cairo_surface_t* tile = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8);
        cairo_t* t = cairo_create(tile);
        if (st_.bkMode == TBkMode::Opaque) {
            const TColor b = st_.bkColor;
            cairo_set_source_rgb(t, ColorRed(b) / 255.0, ColorGreen(b) / 255.0, ColorBlue(b) / 255.0);
            cairo_paint(t);
        }
        const TColor c = brush.color;
        cairo_set_source_rgb(t, ColorRed(c) / 255.0, ColorGreen(c) / 255.0, ColorBlue(c) / 255.0);
        const THatchStyle h = brush.hatch;
        if (h == THatchStyle::Horizontal || h == THatchStyle::Cross)
            cairo_rectangle(t, 0, 4, 8, 1);
        if (h == THatchStyle::Vertical || h == THatchStyle::Cross)
            cairo_rectangle(t, 4, 0, 1, 8);
        // FDiagonal runs from the top left down to the right and BDiagonal from the top right down
        // to the left. Both touch opposite corners of the tile, so the lines continue across
        // repeated tiles.
        for (int i = 0; i < 8; ++i) {
            if (h == THatchStyle::FDiagonal || h == THatchStyle::DiagCross)
                cairo_rectangle(t, i, i, 1, 1);
            if (h == THatchStyle::BDiagonal || h == THatchStyle::DiagCross)
                cairo_rectangle(t, 7 - i, i, 1, 1);
        }
        // All marks are filled as one path. Where the lines of a cross overlap, the pixel is
        // simply covered, as the rectangles wind the same way.
        cairo_fill(t);
        cairo_destroy(t);
        cairo_pattern_t* pat = cairo_pattern_create_for_surface(tile);
        cairo_pattern_set_extend(pat, CAIRO_EXTEND_REPEAT);
        cairo_pattern_set_filter(pat, CAIRO_FILTER_NEAREST);
        cairo_set_source(cr_, pat);
        // The context holds its own reference to the pattern, and the pattern holds one to the
        // tile, so both can be released at once.
        cairo_pattern_destroy(pat);
        cairo_surface_destroy(tile);
        return;
    }
    // A pattern brush without a usable picture falls through to its plain colour.
    if (brush.style == TBrushStyle::Pattern && brush.pattern && brush.pattern->Width() > 0) {
        cairo_pattern_t* pat = cairo_pattern_create_for_surface(brush.pattern->Surface());
        cairo_pattern_set_extend(pat, CAIRO_EXTEND_REPEAT);
        cairo_pattern_set_filter(pat, CAIRO_FILTER_NEAREST);
        cairo_set_source(cr_, pat);
        cairo_pattern_destroy(pat);
        return;
    }
    SetSourceColor(brush.color);
}

void TCairoCanvas::AppendPath(const TPath& p) const
{
    for (const auto& e : p.Elements()) {
        switch (e.verb) {
        case TPath::TVerb::Move:
            cairo_move_to(cr_, e.p[0].x, e.p[0].y);
            break;
        case TPath::TVerb::Line:
            cairo_line_to(cr_, e.p[0].x, e.p[0].y);
            break;
        case TPath::TVerb::Curve:
            cairo_curve_to(cr_, e.p[0].x, e.p[0].y, e.p[1].x, e.p[1].y, e.p[2].x, e.p[2].y);
            break;
        case TPath::TVerb::Close:
            cairo_close_path(cr_);
            break;
        }
    }
}

// The square root of the determinant is the average scale of the transform: 2 across and 8 down
// give 4, so a pen of width 3 becomes 12. Rotation does not change it, and fabs takes care of
// mirroring. Thinner results are raised to one pixel.
double TCairoCanvas::PenDeviceWidth(const TPen& pen) const
{
    // Cosmetic pens are one pixel whatever the transform; geometric ones scale with it.
    if (pen.cosmetic)
        return 1.0;
    const TMatrix& m = st_.transform;
    return std::max(1.0, pen.width * std::sqrt(std::fabs(m.m11 * m.m22 - m.m12 * m.m21)));
}

// Expects device coordinates, with the logical transform already applied, as BeginDevice resets
// Cairo's matrix. The same holds for StrokeDevicePath.
void TCairoCanvas::FillDevicePath(const TPath& devicePath, const TBrush& brush, bool winding)
{
    if (brush.style == TBrushStyle::Null || devicePath.IsEmpty())
        return;
    BeginDevice();
    AppendPath(devicePath);
    cairo_set_fill_rule(cr_, winding ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
    SetSourceBrush(brush);
    cairo_fill(cr_);
    EndDevice();
}

void TCairoCanvas::StrokeDevicePath(const TPath& devicePath, const TPen& pen)
{
    if (pen.style == TPenStyle::Null || devicePath.IsEmpty())
        return;
    const double width = PenDeviceWidth(pen);
    const bool solid = pen.style == TPenStyle::Solid || pen.style == TPenStyle::InsideFrame;
    // One-pixel straight lines are filled pixel runs, exactly the pixels the platform sets.
    if (IsRaster() && solid && width == 1 && IsAxisAlignedPolyline(devicePath)) {
        BeginDevice();
        SetSourceColor(pen.color);
        TPointF cur {}, start {};
        for (const auto& e : devicePath.Elements()) {
            TPointF to = e.p[0];
            if (e.verb == TPath::TVerb::Move) {
                cur = start = to;
                continue;
            }
            if (e.verb == TPath::TVerb::Close)
                to = start;
            // Each run leaves out its end pixel and the next run starts on it. For a closed
            // outline with corners (0,0), (4,0), (4,3), (0,3) the runs cover 4, 3, 4 and 3 pixels,
            // which is each of the 14 border pixels once.
            const TRect r = SegmentPixels(cur, to);
            cairo_rectangle(cr_, r.left, r.top, r.Width(), r.Height());
            cur = to;
        }
        cairo_fill(cr_);
        EndDevice();
        return;
    }
    BeginDevice();
    // Odd widths on a raster are centred on pixel centres, as the platform draws them.
    const bool offset = IsRaster() && int(std::lround(width)) % 2 == 1;
    // The shift comes before AppendPath, because Cairo transforms points as they are added. A
    // vertical line at x = 10, 3 wide, then spans 9 to 12, three whole pixels, instead of 8.5 to
    // 11.5.
    if (offset)
        cairo_translate(cr_, 0.5, 0.5);
    AppendPath(devicePath);
    cairo_set_line_width(cr_, width);
    cairo_set_line_cap(cr_,
        pen.cosmetic                      ? CAIRO_LINE_CAP_BUTT
            : pen.cap == TLineCap::Round  ? CAIRO_LINE_CAP_ROUND
            : pen.cap == TLineCap::Square ? CAIRO_LINE_CAP_SQUARE
                                          : CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(cr_,
        pen.join == TLineJoin::Round       ? CAIRO_LINE_JOIN_ROUND
            : pen.join == TLineJoin::Bevel ? CAIRO_LINE_JOIN_BEVEL
                                           : CAIRO_LINE_JOIN_MITER);
    cairo_set_miter_limit(cr_, pen.miterLimit);
    // Dash lengths are measured in pen widths, or in single pixels for cosmetic pens. An empty
    // list means an unbroken line.
    const auto dashes = PenDashes(pen, pen.cosmetic ? 1.0 : width);
    if (!dashes.empty()) {
        // The gaps of a styled line show the background colour when the background mode is opaque.
        if (st_.bkMode == TBkMode::Opaque) {
            // The background goes down as an unbroken line first, so this must run before the dash
            // is set. The preserving stroke keeps the path for the pen's own stroke below.
            SetSourceColor(st_.bkColor);
            cairo_stroke_preserve(cr_);
        }
        cairo_set_dash(cr_, dashes.data(), int(dashes.size()), 0);
    }
    SetSourceColor(pen.color);
    cairo_stroke(cr_);
    EndDevice();
}

// Needs pixels that can be read back, so on a vector canvas the mode is ignored and DrawShape
// paints normally.
bool TCairoCanvas::NeedsRop2Mask() const
{
    return IsRaster() && st_.rop2 != TRop2::CopyPen;
}

template <typename Fn> void TCairoCanvas::WithRop2Mask(Fn&& drawMask)
{
    // The shape is drawn in white on a black copy-sized mask; every pixel it covers is then combined
    // with the destination by the binary raster operation. `drawMask` answers the colour it drew with.
    TBitmap mask(width_, height_);
    // Surface, context and bitmap are swapped together, so the normal drawing helpers work on the
    // mask unchanged. bitmap_ has to stay non-null for IsRaster to hold, which keeps anti-aliasing
    // off and each mask pixel either covered or not. The clip in st_ still applies, as the mask is
    // the size of the canvas.
    TBitmap* keep = bitmap_;
    cairo_t* keepCr = cr_;
    cairo_surface_t* keepSurface = surface_;
    bitmap_ = &mask;
    surface_ = mask.Surface();
    cr_ = cairo_create(surface_);
    const TColor color = drawMask();
    cairo_destroy(cr_);
    cr_ = keepCr;
    surface_ = keepSurface;
    bitmap_ = keep;
    mask.BeginDirectAccess();
    bitmap_->BeginDirectAccess();
    // The mask tells only which pixels are covered; the colour comes from drawMask's answer. The
    // top byte of a mask pixel is left out of the test.
    const uint32_t pen = ColorToPixel(color);
    const uint8_t code = uint8_t(st_.rop2);
    for (int32_t y = 0; y < height_; ++y) {
        const uint32_t* m = mask.Row(y);
        uint32_t* d = bitmap_->Row(y);
        for (int32_t x = 0; x < width_; ++x)
            if (m[x] & 0x00FFFFFF)
                d[x] = ApplyRop2(code, pen, d[x]);
    }
    bitmap_->EndDirectAccess();
}

void TCairoCanvas::DrawShape(const TPath& logical, bool fill, bool stroke)
{
    const TPath device = ToDevice(logical);
    const bool winding = st_.fillMode == TFillMode::Winding;
    if (!NeedsRop2Mask()) {
        if (fill)
            FillDevicePath(device, st_.brush, winding);
        if (stroke)
            StrokeDevicePath(device, st_.pen);
        return;
    }
    // Fill and stroke get separate masks because they combine with different colours. The stroke
    // comes second and works on the result of the fill where the two overlap.
    if (fill && st_.brush.style != TBrushStyle::Null) {
        WithRop2Mask([&] {
            FillDevicePath(device, TBrush::Solid(0xFFFFFF), winding);
            return st_.brush.color;
        });
    }
    if (stroke && st_.pen.style != TPenStyle::Null) {
        WithRop2Mask([&] {
            TPen white = st_.pen;
            white.color = 0xFFFFFF;
            const TBkMode keepMode = st_.bkMode;
            // With an opaque background the gaps of a dashed line would be painted into the mask
            // and then count as covered by the pen.
            st_.bkMode = TBkMode::Transparent;
            StrokeDevicePath(device, white);
            st_.bkMode = keepMode;
            return st_.pen.color;
        });
    }
}

// ---- rectangles

void TCairoCanvas::FillRect(const TRect& rect, TColor color)
{
    FillRect(rect, TBrush::Solid(color));
}

void TCairoCanvas::FillRect(const TRect& rect, const TBrush& brush)
{
    if (rect.IsEmpty() || brush.style == TBrushStyle::Null)
        return;
    TPath p;
    p.AddRect(rect.left, rect.top, rect.right, rect.bottom);
    const TMatrix m = Transform();
    if (IsRaster() && m.IsAxisAligned()) {
        // A scaled-down picture of a page turns a one-pixel border, rule or underline into half a
        // pixel, which a raster without anti-aliasing drops or keeps by where it falls. Rectangles
        // are snapped to whole device pixels and keep at least one in each direction.
        const TPath device = ToDevice(p);
        // The bounds start inside out, so the first point sets all four. Taking minimum and
        // maximum also puts the sides in order after a mirroring or quarter-turn transform.
        double l = 1e300, t = 1e300, r = -1e300, b = -1e300;
        for (const auto& e : device.Elements()) {
            if (e.verb == TPath::TVerb::Close)
                continue;
            l = std::min(l, e.p[0].x);
            r = std::max(r, e.p[0].x);
            t = std::min(t, e.p[0].y);
            b = std::max(b, e.p[0].y);
        }
        // Only the part on the surface is filled: the painter's fixed-point coordinates cannot
        // carry the edges of a rectangle far off it.
        TPath snapped;
        const auto [x0, x1] = SnapSpan(l, r);
        const auto [y0, y1] = SnapSpan(t, b);
        // One pixel of margin keeps outside edges outside: on a surface 100 wide, -5000 to 5000
        // becomes -1 to 101. A rectangle wholly to the right ends up with both sides at 101 and
        // fills nothing.
        snapped.AddRect(std::clamp(x0, -1, width_ + 1), std::clamp(y0, -1, height_ + 1),
            std::clamp(x1, -1, width_ + 1), std::clamp(y1, -1, height_ + 1));
        FillDevicePath(snapped, brush, false);
        return;
    }
    FillDevicePath(ToDevice(p), brush, false);
}

// Takes device coordinates and calls `op` with the present pixel and `arg`. Works on raster
// canvases only, as bitmap_ is used unchecked.
void TCairoCanvas::CombinePixels(const TRegion& area, uint32_t (*op)(uint32_t, uint32_t), uint32_t arg)
{
    const TRegion clipped = [&] {
        TRegion r = area;
        // Rows are written directly, without Cairo's bounds or clip, so the area is cut to the
        // surface and the clip by hand.
        r.IntersectRect({ 0, 0, width_, height_ });
        if (st_.clip)
            r.Intersect(*st_.clip);
        return r;
    }();
    if (clipped.IsEmpty())
        return;
    bitmap_->BeginDirectAccess();
    for (const TRect& r : clipped.Rects())
        for (int32_t y = r.top; y < r.bottom; ++y) {
            uint32_t* row = bitmap_->Row(y);
            for (int32_t x = r.left; x < r.right; ++x)
                row[x] = op(row[x], arg);
        }
    bitmap_->EndDirectAccess();
}

void TCairoCanvas::InvertRect(const TRect& rect)
{
    InvertRegion(TRegion(ToDeviceRect(rect)));
}

// The region is in device coordinates and the transform is not applied; InvertRect maps its
// rectangle before calling this.
void TCairoCanvas::InvertRegion(const TRegion& region)
{
    if (region.IsEmpty())
        return;
    if (IsRaster()) {
        // The exclusive or flips the three colour bytes and keeps the top one: 0x00123456 becomes
        // 0x00EDCBA9, and a second pass brings it back.
        CombinePixels(
            region, [](uint32_t d, uint32_t) { return d ^ 0x00FFFFFFu; }, 0);
        return;
    }
    // Vector surfaces cannot invert; the difference with white is the same for opaque content.
    BeginDevice();
    for (const TRect& r : region.Rects())
        cairo_rectangle(cr_, r.left, r.top, r.Width(), r.Height());
    cairo_set_operator(cr_, CAIRO_OPERATOR_DIFFERENCE);
    cairo_set_source_rgb(cr_, 1, 1, 1);
    cairo_fill(cr_);
    EndDevice();
}

void TCairoCanvas::DrawFocusRect(const TRect& rect)
{
    const TRect r = ToDeviceRect(rect);
    if (r.IsEmpty())
        return;
    // Every other pixel of the outline, inverted, so drawing it twice removes it.
    TRegion dots;
    std::vector<TRect> cells;
    for (int32_t x = r.left; x < r.right; x += 2) {
        cells.push_back({ x, r.top, x + 1, r.top + 1 });
        // In a rectangle one pixel high the bottom row is the top row, so its cells are not listed
        // again. The same goes for the right column below.
        if (r.bottom - 1 > r.top)
            cells.push_back({ x, r.bottom - 1, x + 1, r.bottom });
    }
    // The sides start two pixels down, as the top row has already marked the corner. For a 5 x 5
    // rectangle the rows give columns 0, 2 and 4, and the sides add only row 2.
    for (int32_t y = r.top + 2; y < r.bottom - 1; y += 2) {
        cells.push_back({ r.left, y, r.left + 1, y + 1 });
        if (r.right - 1 > r.left)
            cells.push_back({ r.right - 1, y, r.right, y + 1 });
    }
    InvertRegion(TRegion::FromRects(cells));
}

// Like InvertRegion, this takes device coordinates and does not apply the transform.
void TCairoCanvas::FillRegion(const TRegion& region, const TBrush& brush)
{
    if (region.IsEmpty() || brush.style == TBrushStyle::Null)
        return;
    BeginDevice();
    for (const TRect& r : region.Rects())
        cairo_rectangle(cr_, r.left, r.top, r.Width(), r.Height());
    SetSourceBrush(brush);
    cairo_fill(cr_);
    EndDevice();
}

// Tries the simplest route first: a plain fill, then inversion, then the truth table on a raster.
// On a vector canvas only PatInvert is left, drawn as a difference with the brush; other codes
// draw nothing.
void TCairoCanvas::PatBlt(const TRect& rect, TRop rop)
{
    if (PatBltAsFill(rect, rop))
        return;
    if (rop == TRop::DstInvert) {
        InvertRect(rect);
        return;
    }
    if (IsRaster()) {
        RasterRop3(ToDeviceRect(rect), nullptr, nullptr, rop);
        return;
    }
    if (rop == TRop::PatInvert) {
        BeginDevice();
        const TRect r = ToDeviceRect(rect);
        cairo_rectangle(cr_, r.left, r.top, r.Width(), r.Height());
        cairo_set_operator(cr_, CAIRO_OPERATOR_DIFFERENCE);
        SetSourceBrush(st_.brush);
        cairo_fill(cr_);
        EndDevice();
    }
}

void TCairoCanvas::GradientFillRect(const TRect& rect, TColor from, TColor to, bool vertical)
{
    const TRect r = ToDeviceRect(rect);
    if (r.IsEmpty())
        return;
    BeginDevice();
    // The gradient runs between the edges of the mapped rectangle in device units, so the two
    // colours fall on its opposite sides. The coordinate across the run does not matter and is 0.
    cairo_pattern_t* g = vertical ? cairo_pattern_create_linear(0, r.top, 0, r.bottom)
                                  : cairo_pattern_create_linear(r.left, 0, r.right, 0);
    cairo_pattern_add_color_stop_rgb(
        g, 0, ColorRed(from) / 255.0, ColorGreen(from) / 255.0, ColorBlue(from) / 255.0);
    cairo_pattern_add_color_stop_rgb(
        g, 1, ColorRed(to) / 255.0, ColorGreen(to) / 255.0, ColorBlue(to) / 255.0);
    cairo_rectangle(cr_, r.left, r.top, r.Width(), r.Height());
    cairo_set_source(cr_, g);
    cairo_fill(cr_);
    cairo_pattern_destroy(g);
    EndDevice();
}

// ---- pixels of figures

void TCairoCanvas::SetPixel(TPoint p, TColor color)
{
    const TPointF d = st_.transform.Apply({ double(p.x), double(p.y) });
    // Rounds down to the pixel that holds the mapped point: at a scale of one half, (5,3) maps to
    // (2.5,1.5) and sets pixel (2,1).
    const TPoint dp { FloorToPixel(d.x), FloorToPixel(d.y) };
    if (IsRaster()) {
        // The pixel is written without Cairo, so bounds and clip are checked here.
        if (dp.x < 0 || dp.y < 0 || dp.x >= width_ || dp.y >= height_
            || (st_.clip && !st_.clip->Contains(dp)))
            return;
        bitmap_->SetPixel(dp.x, dp.y, ColorToPixel(color));
        return;
    }
    TPath px;
    px.AddRect(dp.x, dp.y, dp.x + 1, dp.y + 1);
    FillDevicePath(px, TBrush::Solid(color), false);
}

// ---- pictures

void TCairoCanvas::RasterRop3(const TRect& dst, const TBitmap* src, const TRect* srcRect, TRop rop)
{
    // Every pixel of the destination inside the clip is combined from pattern, source and destination
    // by the operation's truth table. Only the part that lands on the surface is worked on: the
    // source is brought to the destination's scale for that part alone, so a picture stretched far
    // beyond the surface (a file may ask for any size) costs no more than the surface itself.
    TRect d { std::min(dst.left, dst.right), std::min(dst.top, dst.bottom), std::max(dst.left, dst.right),
        std::max(dst.top, dst.bottom) };
    TRegion area = ClipOr(d);
    area.IntersectRect({ 0, 0, width_, height_ });
    if (area.IsEmpty())
        return;
    const TRect visible = area.Bounds();
    // The source is copied into a bitmap of its own before any destination pixel changes, so a
    // source that is this canvas's own bitmap is not read half altered.
    std::unique_ptr<TBitmap> scaled;
    if (src && srcRect) {
        scaled = std::make_unique<TBitmap>(visible.Width(), visible.Height());
        cairo_t* cr = cairo_create(scaled->Surface());
        // The copy's origin is the corner of the visible part. If the destination runs from -500
        // to 500 and the surface starts at 0, the shift is -500; a source 10 wide is scaled by
        // 100, so its column 5 lands at column 0 of the copy.
        cairo_translate(cr, double(d.left) - visible.left, double(d.top) - visible.top);
        cairo_scale(cr, (double(d.right) - d.left) / srcRect->Width(),
            (double(d.bottom) - d.top) / srcRect->Height());
        cairo_set_source_surface(cr, src->Surface(), -srcRect->left, -srcRect->top);
        // Edge pixels repeat outwards so smoothing does not fade the picture's border.
        cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
        cairo_pattern_set_filter(cairo_get_source(cr),
            st_.stretchMode == TStretchMode::Nearest ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_flush(scaled->Surface());
    }
    // The pattern operand is the brush's plain colour, also for hatched and pattern brushes.
    const uint32_t pat = ColorToPixel(st_.brush.color);
    const uint8_t code = RopIndex(rop);
    bitmap_->BeginDirectAccess();
    for (const TRect& r : area.Rects())
        for (int32_t y = r.top; y < r.bottom; ++y) {
            uint32_t* row = bitmap_->Row(y);
            // Rows and columns of the copy count from the visible corner, not from the surface's.
            // Without a source the operand is 0.
            const uint32_t* from = scaled ? scaled->Row(y - visible.top) : nullptr;
            for (int32_t x = r.left; x < r.right; ++x)
                row[x] = ApplyRop3(code, pat, from ? from[x - visible.left] : 0, row[x]);
        }
    bitmap_->EndDirectAccess();
}

void TCairoCanvas::DrawBitmap(const TBitmap& bitmap, const TRect& src, const TRect& dst, TRop rop)
{
    // Only zero sizes are refused; a negative size passes and mirrors the picture through
    // PlaceBitmap.
    if (src.Width() == 0 || src.Height() == 0 || dst.Width() == 0 || dst.Height() == 0)
        return;
    // The exact truth table needs pixels and an upright destination. Rotated pictures and vector
    // surfaces go through Cairo's operators below.
    if (rop != TRop::SrcCopy && IsRaster() && st_.transform.IsAxisAligned()) {
        RasterRop3(ToDeviceRect(dst), &bitmap, &src, rop);
        return;
    }
    BeginDevice();
    if (!st_.transform.IsIdentity()) {
        const TMatrix& m = st_.transform;
        // Cairo's order is xx, yx, xy, yy, x0, y0, so x becomes m11 * x + m21 * y + dx.
        cairo_matrix_t cm { m.m11, m.m12, m.m21, m.m22, m.dx, m.dy };
        cairo_transform(cr_, &cm);
    }
    const TBitmapPlacement place = PlaceBitmap(src, dst);
    cairo_rectangle(cr_, place.left, place.top, place.width, place.height);
    // The clip is essential: padding extends the picture's edge pixels without end, and the paint
    // below fills all that the clip allows. It is set before the picture's own scale, as the box
    // is in logical units.
    cairo_clip(cr_);
    cairo_translate(cr_, dst.left, dst.top);
    cairo_scale(cr_, place.scaleX, place.scaleY);
    cairo_set_source_surface(cr_, bitmap.Surface(), -double(src.left), -double(src.top));
    cairo_pattern_set_extend(cairo_get_source(cr_), CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(cairo_get_source(cr_),
        st_.stretchMode == TStretchMode::Nearest ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
    // These agree with the bit operations at the extremes: a black source leaves the destination
    // alone under DIFFERENCE, as exclusive or and or do, and a white one leaves it alone under
    // MULTIPLY, as and does. Other codes paint the picture normally.
    switch (rop) {
    case TRop::SrcInvert:
    case TRop::SrcPaint:
        cairo_set_operator(cr_, CAIRO_OPERATOR_DIFFERENCE);
        break;
    case TRop::SrcAnd:
        cairo_set_operator(cr_, CAIRO_OPERATOR_MULTIPLY);
        break;
    default:
        break;
    }
    cairo_paint(cr_);
    EndDevice();
}

void TCairoCanvas::AlphaBlendBitmap(
    const TBitmap& bitmap, const TRect& src, const TRect& dst, uint8_t constantAlpha)
{
    if (src.Width() <= 0 || src.Height() <= 0 || dst.Width() == 0 || dst.Height() == 0)
        return;
    BeginDevice();
    // BeginDevice turns smoothing off on a raster; blended pictures get it back. The stretch mode
    // is not consulted here either.
    cairo_set_antialias(cr_, CAIRO_ANTIALIAS_DEFAULT);
    if (!st_.transform.IsIdentity()) {
        const TMatrix& m = st_.transform;
        cairo_matrix_t cm { m.m11, m.m12, m.m21, m.m22, m.dx, m.dy };
        cairo_transform(cr_, &cm);
    }
    const TBitmapPlacement place = PlaceBitmap(src, dst);
    cairo_rectangle(cr_, place.left, place.top, place.width, place.height);
    cairo_clip(cr_);
    cairo_translate(cr_, dst.left, dst.top);
    cairo_scale(cr_, place.scaleX, place.scaleY);
    cairo_set_source_surface(cr_, bitmap.Surface(), -double(src.left), -double(src.top));
    cairo_pattern_set_extend(cairo_get_source(cr_), CAIRO_EXTEND_PAD);
    // The constant scales the opacity of the whole picture: 255 leaves it as it is, 0 draws
    // nothing.
    cairo_paint_with_alpha(cr_, constantAlpha / 255.0);
    EndDevice();
}

void TCairoCanvas::CopyTo(TCanvas& target, const TRect& srcDevice, TPoint dstLogical, TRop rop) const
{
    if (!bitmap_)
        return;
    // Cairo may still hold drawing back; the flush brings it into the pixels before another canvas
    // reads them. The copy keeps its size in units of the target, whose own transform then
    // applies.
    cairo_surface_flush(surface_);
    target.DrawBitmap(*bitmap_, srcDevice,
        TRect::FromBox(dstLogical.x, dstLogical.y, srcDevice.Width(), srcDevice.Height()), rop);
}

// ---- pixels

bool TCairoCanvas::LockPixels(TPixelBuffer& out)
{
    // A vector canvas has no pixels, so the answer is false and `out` stays untouched.
    if (!IsRaster())
        return false;
    cairo_surface_flush(surface_);
    out.pixels = bitmap_->Row(0);
    out.width = width_;
    out.height = height_;
    // The stride is in bytes and a pixel takes four, so 400 bytes are 100 words. Step between rows
    // with this and not with the width, as rows may be padded.
    out.strideWords = bitmap_->Stride() / 4;
    return true;
}

// Has to follow direct writes, so that Cairo drops what it may have cached of the old pixels. An
// empty rectangle stands for the whole surface and not for no change.
void TCairoCanvas::UnlockPixels(const TRect& changed)
{
    if (!IsRaster())
        return;
    if (changed.IsEmpty())
        cairo_surface_mark_dirty(surface_);
    else
        cairo_surface_mark_dirty_rectangle(
            surface_, changed.left, changed.top, changed.Width(), changed.Height());
}

void TCairoCanvas::Flush()
{
    cairo_surface_flush(surface_);
}

} // namespace vel
