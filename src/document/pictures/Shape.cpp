/*
 * Keeps a shape's geometry, wrap outline and painting together in an object that other code can
 * reach by handle. Construction enters the shape in a shared registry and destruction takes it
 * out, so a stored handle can be checked through ShapeOfHandle where a raw pointer could dangle.
 * The wrap outline is cached: after a change to Rect, the wrap kind or the wrap polygon,
 * InvalidateWrapRegion must run before GetWrapRegion is read again. Painting chooses between a
 * rule's bar, a recoloured copy and the plain picture, then lays the selection handles on top.
 */
#include "document/pictures/Shape.h"

#include "containers/pictures/PngImage.h"
#include "document/pictures/PictureSettings.h"
#include "platform/Rounding.h"
#include "platform/graphics/Path.h"
#include "services/Engine.h"

#include <algorithm>
#include <cmath>

namespace vel {

namespace {

THandleRegistry<TShape>& Registry()
{
    // A function-local static is built on first use, so a shape can register whatever the order in
    // which source files are initialised.
    static THandleRegistry<TShape> registry;
    return registry;
}

void ClearRegistry()
{
    Registry().Clear();
}

} // namespace

VEL_ENGINE_UNIT(TEngineUnitOrder::DocumentRegistries, "shape registry", nullptr, ClearRegistry);

TShape::TShape(TDoc* doc)
    : Doc(doc)
    , Graphic(std::make_unique<TDocGraphic>(this))
    , handle_(Registry().Register(this))
{
    Props.SetProp(spShapeType, kShapeTypePictureFrame);
}

// The body runs before the members are destroyed, so the handle is withdrawn while Graphic and
// Props still exist.
TShape::~TShape()
{
    Registry().Unregister(handle_);
}

TShape* ShapeOfHandle(TShapeHandle handle)
{
    return Registry().Get(handle);
}

int32_t TShape::GetWrapKind(bool draftView) const
{
    if (draftView && Props.WrapKind != wkTopBottom)
        return wkSquare;
    return Props.WrapKind;
}

void TShape::GetScale(int32_t& x, int32_t& y) const
{
    // Fitting to the page uses one factor for both directions and leaves ScaleX and ScaleY
    // untouched for when it is turned off.
    if (Props.FitToPage) {
        x = y = Props.FitScale;
    } else {
        x = Props.ScaleX;
        y = Props.ScaleY;
    }
}

void TShape::GetNaturalPixelSize(int32_t& width, int32_t& height) const
{
    width = std::clamp(TwipsToPixels(Props.NaturalWidth, 96), 0, 4000);
    height = std::clamp(TwipsToPixels(Props.NaturalHeight, 96), 0, 4000);
}

void TShape::ShrinkToFit(int32_t availableWidth, int32_t availableHeight, bool force, bool fitOption)
{
    if (!force && !fitOption)
        return;
    if (Props.NaturalWidth <= 0 || Props.NaturalHeight <= 0)
        return;
    // Percentages in 64 bits, rounded down and kept within 1 to 100. A natural size of 6000 x 3000
    // in a space of 4500 x 3000 gives 75 and 100, so both scales become 75 if ScaleX was larger.
    const int64_t sx = int64_t(availableWidth) * 100 / Props.NaturalWidth;
    const int64_t sy = int64_t(availableHeight) * 100 / Props.NaturalHeight;
    const int32_t s = int32_t(std::max<int64_t>(1, std::min<int64_t>({ 100, sx, sy })));
    if (s < Props.ScaleX)
        Props.ScaleX = Props.ScaleY = s;
}

bool TShape::IsHorizontalRule() const
{
    // The first three properties mark a rule by being present, whatever their value; spHorizRule
    // must also be positive.
    return Props.HasProp(spPctHR) || Props.HasProp(spHeightHR) || Props.HasProp(spWidthHR)
        || (Props.HasProp(spHorizRule) && Props.GetProp(spHorizRule) > 0);
}

bool TShape::SetSolidColorPicture()
{
    const TColor fill = TColor(Props.GetProp(spFillColor));
    TPNGImage png;
    png.Allocate(1, 1, TPixelFormat::Rgb24);
    png.Row32(0)[0] = MakeArgb(255, ColorRed(fill), ColorGreen(fill), ColorBlue(fill));
    TMemory stream;
    png.SaveToStream(stream);
    // A picture used in place belongs to the user: its file is left alone and a data file of our own
    // takes the pixel (SetDataFile never writes over a file it does not own).
    if (!Graphic->SetDataFile(nullptr, stream.Bytes(), false))
        return false;
    // Set only after the data file is in place, so a failure leaves the kind as it was.
    Graphic->PictureKind = pkPng;
    return true;
}

TRect TShape::GetBounds() const
{
    TRect bounds = Rect;
    if (!Props.HasWrapPolygon())
        return bounds;
    const int64_t w = Rect.Width(), h = Rect.Height();
    for (const auto& [px, py] : Props.WrapPolygon) {
        // Vertices may lie outside 0..21600: with a width of 4000, x = -2160 moves the left edge
        // out by 400. The product is formed in 64 bits.
        const int32_t x = Rect.left + int32_t(px * w / 21600), y = Rect.top + int32_t(py * h / 21600);
        bounds.left = std::min(bounds.left, x);
        bounds.right = std::max(bounds.right, x);
        bounds.top = std::min(bounds.top, y);
        bounds.bottom = std::max(bounds.bottom, y);
    }
    return bounds;
}

uint32_t TShape::GetHandleRects(const TRect& r, std::array<TRect, 8>& rects) const
{
    const int32_t s = kHandleSize;
    const int32_t cx = (r.left + r.right) / 2 - s / 2, cy = (r.top + r.bottom) / 2 - s / 2;
    const int32_t left = r.left, top = r.top, right = r.right - s, bottom = r.bottom - s;
    // The order fixes the handle numbers: top row, the two sides, then bottom row. The bits below
    // and the tests in ResizeByHandle rely on it.
    const TPoint at[8] = { { left, top }, { cx, top }, { right, top }, { left, cy }, { right, cy },
        { left, bottom }, { cx, bottom }, { right, bottom } };
    for (int i = 0; i < 8; ++i)
        rects[i] = TRect::FromBox(at[i].x, at[i].y, s, s);
    uint32_t shown = 1u | (1u << 2) | (1u << 5) | (1u << 7);
    // Middle handles need room for three squares along their side, 24 pixels; on shorter sides
    // they would crowd the corners.
    if (r.Width() >= 3 * s)
        shown |= (1u << 1) | (1u << 6);
    if (r.Height() >= 3 * s)
        shown |= (1u << 3) | (1u << 4);
    return shown;
}

// The edge or corner opposite the handle stays put. With the aspect ratio locked a corner takes
// the larger factor: 2000 x 1000 dragged to 3000 x 1200 gives 1.5 and 1.2, so 3000 x 1500. Side
// handles change one direction only.
TRect TShape::ResizeByHandle(int handle, int32_t draggedWidth, int32_t draggedHeight) const
{
    const double w = std::max(1, Rect.Width()), h = std::max(1, Rect.Height());
    double fx = draggedWidth / w, fy = draggedHeight / h;
    const bool corner = handle == 1 || handle == 3 || handle == 6 || handle == 8;
    if (corner && Props.GetProp(spLockAspectRatio) > 0)
        fx = fy = std::max(fx, fy);
    if (handle == 2 || handle == 7)
        fx = 1;
    if (handle == 4 || handle == 5)
        fy = 1;
    // Neither side goes below 72 twips, so a drag to zero or past the fixed edge cannot empty or
    // invert the rectangle.
    const int32_t nw = std::max(72, int32_t(std::lround(w * fx)));
    const int32_t nh = std::max(72, int32_t(std::lround(h * fy)));
    TRect out = Rect;
    if (handle == 1 || handle == 4 || handle == 6)
        out.left = out.right - nw;
    else
        out.right = out.left + nw;
    if (handle == 1 || handle == 2 || handle == 3)
        out.top = out.bottom - nh;
    else
        out.bottom = out.top + nh;
    return out;
}

TRect TShape::GetWrapRect(const TRect& rect, int32_t boxLeft, int32_t boxRight) const
{
    TRect r = rect;
    const int32_t kind = Props.WrapKind;
    if (kind == wkSquare || kind == wkTight || kind == wkThrough) {
        // The distance properties count 635 to the twip, so 114300 becomes 180 twips. Tight and
        // through wrapping take only the side distances, top-and-bottom only the vertical ones,
        // square all four.
        r.left -= Props.GetProp(spWrapDistLeft) / 635;
        r.right += Props.GetProp(spWrapDistRight) / 635;
    }
    if (kind == wkTopBottom || kind == wkSquare) {
        r.top -= Props.GetProp(spWrapDistTop) / 635;
        r.bottom += Props.GetProp(spWrapDistBottom) / 635;
    }
    if (kind == wkTopBottom) {
        r.left = boxLeft;
        r.right = boxRight;
    } else if (kind == wkSquare || kind == wkTight || kind == wkThrough) {
        // WrapSide names where text may run, so the rectangle is stretched to the box edge on the
        // other side.
        switch (Props.WrapSide) {
        case wsLeft:
            r.right = boxRight;
            break;
        case wsRight:
            r.left = boxLeft;
            break;
        case wsLargest:
            // The narrower gap is closed: in a box from 0 to 9000, a shape from 2000 to 5000
            // leaves 2000 and 4000, so left becomes 0. Equal gaps both stay open.
            if (r.left - boxLeft < boxRight - r.right)
                r.left = boxLeft;
            else if (r.left - boxLeft > boxRight - r.right)
                r.right = boxRight;
            break;
        default:
            break;
        }
    }
    return r;
}

const std::vector<TRect>& TShape::GetWrapRegion()
{
    if (wrapRegionValid_)
        return wrapRegion_;
    wrapRegion_.clear();
    const auto& polygon = Props.HasWrapPolygon() ? Props.WrapPolygon : DefaultWrapPolygon();
    // Dividing by 8 here puts the points straight into region units: at a width of 4320 twips, x =
    // 10800 becomes 270.
    const double w = Rect.Width() / 8.0, h = Rect.Height() / 8.0;
    std::vector<TPointF> points;
    for (const auto& [x, y] : polygon)
        points.push_back({ x * w / 21600, y * h / 21600 });
    TPath path;
    path.AddPolygon(points);
    std::vector<TRect> rects = PathToRegion(path, true).Rects();
    // Merge each rectangle with the ones below it that continue it (same edges, or within 4 units
    // for thin slices), so line layout sees few rectangles. A slice taken in widens the rectangle to
    // its own edges, so text never enters the outline; and only thin slices are taken in, so a
    // slanting edge is not stretched over the whole height of the shape.
    for (int i = int(rects.size()) - 2; i >= 0; --i) {
        // The bottom of rectangle i grows with each merge, so the loop can reach rectangles that
        // did not touch it at first.
        for (size_t j = size_t(i) + 1; j < rects.size() && rects[j].top <= rects[i].bottom;) {
            TRect& a = rects[size_t(i)];
            const TRect& b = rects[j];
            const bool same = b.left == a.left && b.right == a.right;
            const bool near
                = std::abs(b.left - a.left) <= 4 && std::abs(b.right - a.right) <= 4 && b.Height() <= 4;
            if (same || near) {
                a.left = std::min(a.left, b.left);
                a.right = std::max(a.right, b.right);
                a.bottom = b.bottom;
                // The following rectangle slides into slot j, so j is not advanced, and b must not
                // be read after this.
                rects.erase(rects.begin() + long(j));
            } else {
                ++j;
            }
        }
    }
    // Tight wrapping fills the gaps between parts of the outline side by side, so text never enters it.
    if (Props.WrapKind == wkTight) {
        // The count is taken before fillers are appended, so only original pieces are paired.
        const size_t n = rects.size();
        for (size_t a = 0; a < n; ++a)
            for (size_t b = 0; b < n; ++b) {
                // Fetched anew for each pair, because push_back may move the vector's storage.
                const TRect& ra = rects[a];
                const TRect& rb = rects[b];
                const int32_t top = std::max(ra.top, rb.top), bottom = std::min(ra.bottom, rb.bottom);
                // Pieces spanning 0..10 and 30..40 that share rows 5..8 get a filler 10..30 over
                // those rows only.
                if (ra.right < rb.left && top < bottom)
                    rects.push_back({ ra.right, top, rb.left, bottom });
            }
    }
    wrapRegion_ = std::move(rects);
    wrapRegionValid_ = true;
    return wrapRegion_;
}

bool TShape::IsRegionWrapped() const
{
    // A shape behind the text counts whatever its wrap kind; otherwise it needs a polygon of its
    // own, not the default square.
    return Props.GetProp(spBehindDocument) > 0
        || ((Props.WrapKind == wkTight || Props.WrapKind == wkThrough) && Props.HasWrapPolygon());
}

void TShape::Paint(const TPicturePaint& request)
{
    if (!request.canvas)
        return;
    TCanvas& canvas = *request.canvas;
    if (IsHorizontalRule()) {
        // The bar stands 50 twips below the top of its place, as high as the natural height less 100
        // twips (at least one pixel), in the fill colour.
        const int32_t dpi = canvas.DpiY();
        TRect bar = request.rect;
        bar.top += TwipsToPixels(50, dpi);
        bar.bottom = bar.top + std::max(1, TwipsToPixels(Props.NaturalHeight - 100, dpi));
        TColor color = TColor(Props.GetProp(spFillColor)) & 0xFFFFFF;
        if (request.color == TColor(kAutoColor) && color == 0xFFFFFF)
            color = 0x808080; // white on the white page would not show
        // The same seven-tenths step towards white as in AdjustPictureColor, repeated because a
        // bar does not pass through it.
        if (request.flags & 2)
            color = RGBColor(uint8_t(ColorRed(color) + (255 - ColorRed(color)) * 7 / 10),
                uint8_t(ColorGreen(color) + (255 - ColorGreen(color)) * 7 / 10),
                uint8_t(ColorBlue(color) + (255 - ColorBlue(color)) * 7 / 10));
        canvas.FillRect(bar, color);
    } else if (const TPictureAdjust adjust = PictureAdjustOf(Props, request.flags); adjust.Changes()) {
        // Greyscale, black and white, brightness and contrast change the picture as it is drawn;
        // its data stays as it is.
        PaintAdjustedPicture(*Graphic, request, adjust);
    } else {
        // Changes() leaves Pale out, so a picture that is only pale comes here with its flag still
        // set.
        Graphic->Paint(request);
    }
    if (request.flags & 1) {
        std::array<TRect, 8> handles;
        const uint32_t shown = GetHandleRects(request.rect, handles);
        for (int i = 0; i < 8; ++i)
            if (shown & (1u << i))
                canvas.FillRect(handles[size_t(i)], 0);
    }
}

} // namespace vel
