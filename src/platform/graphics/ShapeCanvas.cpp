/*
 * Turns figure calls into paths and hands them to the backend's DrawShape with flags for filling
 * and stroking, and works out where the glyphs of a text run go. Figures given by a rectangle
 * place their outline on its last inner pixels, one less than right and bottom. The pen, brush,
 * font, alignment and current position come from the shared canvas state; LineTo and text layout
 * also move the position, so the order of those calls matters.
 */
#include "platform/graphics/ShapeCanvas.h"

#include <cmath>
#include <numbers>

namespace vel {

namespace {

TPath PolyPath(std::span<const TPoint> pts, bool close)
{
    TPath p;
    for (size_t i = 0; i < pts.size(); ++i) {
        if (i == 0)
            p.MoveTo({ double(pts[i].x), double(pts[i].y) });
        else
            p.LineTo({ double(pts[i].x), double(pts[i].y) });
    }
    if (close && !pts.empty())
        p.Close();
    return p;
}

} // namespace

std::vector<double> PenDashes(const TPen& pen, double unit)
{
    std::vector<double> d;
    switch (pen.style) {
    case TPenStyle::Dash:
        d = { 18, 6 };
        break;
    case TPenStyle::Dot:
        d = { 3, 3 };
        break;
    case TPenStyle::DashDot:
        d = { 9, 6, 3, 6 };
        break;
    case TPenStyle::DashDotDot:
        d = { 9, 3, 3, 3, 3, 3 };
        break;
    case TPenStyle::Alternate:
        d = { 1, 1 };
        break;
    case TPenStyle::UserStyle:
        d = pen.dashes;
        break;
    default:
        break;
    }
    // Entries alternate between on and off lengths: a Dash pen with unit 2 gives 36 on and 12 off.
    // User dashes are scaled in this copy, so the pen keeps its own values.
    for (double& v : d)
        v *= unit;
    return d;
}

void TShapeCanvas::FrameRect(const TRect& rect, const TBrush& brush)
{
    if (rect.IsEmpty())
        return;
    FillRect({ rect.left, rect.top, rect.right, rect.top + 1 }, brush);
    FillRect({ rect.left, rect.bottom - 1, rect.right, rect.bottom }, brush);
    FillRect({ rect.left, rect.top + 1, rect.left + 1, rect.bottom - 1 }, brush);
    FillRect({ rect.right - 1, rect.top + 1, rect.right, rect.bottom - 1 }, brush);
}

void TShapeCanvas::LineTo(TPoint p)
{
    TPath path;
    path.MoveTo({ double(st_.position.x), double(st_.position.y) });
    path.LineTo({ double(p.x), double(p.y) });
    DrawShape(path, false, true);
    // Moved only after drawing, because the path starts at the old position; the next LineTo
    // continues from here.
    st_.position = p;
}

void TShapeCanvas::Polyline(std::span<const TPoint> points)
{
    if (points.size() >= 2)
        DrawShape(PolyPath(points, false), false, true);
}

void TShapeCanvas::Polygon(std::span<const TPoint> points)
{
    if (points.size() >= 2)
        DrawShape(PolyPath(points, true), true, true);
}

void TShapeCanvas::PolyPolygon(std::span<const TPoint> points, std::span<const int32_t> counts)
{
    TPath path;
    size_t at = 0;
    for (int32_t n : counts) {
        // The sign is tested before the cast, which would turn a negative count into a huge one.
        // With 7 points and counts 4 and 5, the first figure takes 4, the second finds only 3 left
        // and stops the loop, and the first is still drawn.
        if (n < 0 || size_t(n) > points.size() - at)
            break; // a count beyond the points given ends the figure list
        const TPath one = PolyPath(points.subspan(at, size_t(n)), true);
        for (const auto& e : one.Elements()) {
            if (e.verb == TPath::TVerb::Move)
                path.MoveTo(e.p[0]);
            else if (e.verb == TPath::TVerb::Line)
                path.LineTo(e.p[0]);
            else if (e.verb == TPath::TVerb::Close)
                path.Close();
        }
        at += size_t(n);
    }
    // One path for all figures lets the fill judge their overlaps together; separate calls would
    // paint them over one another.
    DrawShape(path, true, true);
}

void TShapeCanvas::PolyBezier(std::span<const TPoint> points)
{
    if (points.size() < 4)
        return;
    TPath path;
    path.MoveTo({ double(points[0].x), double(points[0].y) });
    // Each curve starts at the previous end and takes three more points. Nine points give curves
    // at i = 1 and i = 4, and the last two points are ignored.
    for (size_t i = 1; i + 2 < points.size(); i += 3)
        path.CurveTo({ double(points[i].x), double(points[i].y) },
            { double(points[i + 1].x), double(points[i + 1].y) },
            { double(points[i + 2].x), double(points[i + 2].y) });
    DrawShape(path, false, true);
}

void TShapeCanvas::Rectangle(const TRect& rect)
{
    // The outline runs through the outer pixels: right and bottom edges are the last pixel inside.
    TPath path;
    path.MoveTo({ double(rect.left), double(rect.top) });
    path.LineTo({ double(rect.right - 1), double(rect.top) });
    path.LineTo({ double(rect.right - 1), double(rect.bottom - 1) });
    path.LineTo({ double(rect.left), double(rect.bottom - 1) });
    path.Close();
    if (st_.brush.style != TBrushStyle::Null) {
        TPath inside;
        // The fill is drawn apart from the outline because its edges differ. For a rectangle from
        // 0 to 10 the outline runs at 9, while the fill reaches 10, or 9 with a null pen.
        inside.AddRect(rect.left, rect.top, rect.right - (st_.pen.style == TPenStyle::Null ? 1 : 0),
            rect.bottom - (st_.pen.style == TPenStyle::Null ? 1 : 0));
        DrawShape(inside, true, false);
    }
    DrawShape(path, false, true);
}

void TShapeCanvas::RoundRect(const TRect& rect, int32_t cw, int32_t ch)
{
    const double l = rect.left, t = rect.top, r = rect.right - 1, b = rect.bottom - 1;
    // Radii are half the corner size, capped at half the outline so that opposite corners cannot
    // overlap: with l = 0, r = 20 and cw = 30, rx is 10, not 15.
    const double rx = std::min(std::abs(cw) / 2.0, (r - l) / 2),
                 ry = std::min(std::abs(ch) / 2.0, (b - t) / 2);
    TPath p;
    p.AddArc(r - 2 * rx, t, r, t + 2 * ry, 0, 90, false);
    p.AddArc(l, t, l + 2 * rx, t + 2 * ry, 90, 90, true);
    p.AddArc(l, b - 2 * ry, l + 2 * rx, b, 180, 90, true);
    p.AddArc(r - 2 * rx, b - 2 * ry, r, b, 270, 90, true);
    p.Close();
    DrawShape(p, true, true);
}

void TShapeCanvas::Ellipse(const TRect& rect)
{
    TPath p;
    p.AddEllipse(rect.left, rect.top, rect.right - 1, rect.bottom - 1);
    DrawShape(p, true, true);
}

void TShapeCanvas::ArcPath(TPath& path, const TRect& box, TPoint start, TPoint end, int kind) const
{
    const double l = box.left, t = box.top, r = box.right - 1, b = box.bottom - 1;
    const double cx = (l + r) / 2, cy = (t + b) / 2;
    // Angles of the rays through the given points, counter-clockwise with y growing downwards.
    const double a0 = std::atan2(-(start.y - cy), start.x - cx) * 180 / std::numbers::pi;
    const double a1 = std::atan2(-(end.y - cy), end.x - cx) * 180 / std::numbers::pi;
    double sweep = a1 - a0;
    // Keeps the arc counter-clockwise: from 90 to 0 degrees the difference is -90 and the sweep
    // becomes 270. Equal angles give 360, the whole ellipse.
    while (sweep <= 0)
        sweep += 360;
    if (kind == 2) {
        path.MoveTo({ cx, cy });
        path.AddArc(l, t, r, b, a0, sweep, true);
        path.Close();
        return;
    }
    path.AddArc(l, t, r, b, a0, sweep, false);
    if (kind == 1)
        path.Close();
}

void TShapeCanvas::Arc(const TRect& box, TPoint start, TPoint end)
{
    TPath p;
    ArcPath(p, box, start, end, 0);
    DrawShape(p, false, true);
}

void TShapeCanvas::Chord(const TRect& box, TPoint start, TPoint end)
{
    TPath p;
    ArcPath(p, box, start, end, 1);
    DrawShape(p, true, true);
}

void TShapeCanvas::Pie(const TRect& box, TPoint start, TPoint end)
{
    TPath p;
    ArcPath(p, box, start, end, 2);
    DrawShape(p, true, true);
}

void TShapeCanvas::FillPath(const TPath& path)
{
    DrawShape(path, true, false);
}

void TShapeCanvas::StrokePath(const TPath& path)
{
    DrawShape(path, false, true);
}

void TShapeCanvas::StrokeAndFillPath(const TPath& path)
{
    DrawShape(path, true, true);
}

bool TShapeCanvas::PatBltAsFill(const TRect& rect, TRop rop)
{
    switch (rop) {
    case TRop::PatCopy:
        FillRect(rect, st_.brush);
        return true;
    case TRop::Blackness:
        FillRect(rect, TColor(0));
        return true;
    case TRop::Whiteness:
        FillRect(rect, TColor(0xFFFFFF));
        return true;
    default:
        // Nothing has been drawn here, so the caller must deal with the operation itself.
        return false;
    }
}

TTextLayout TShapeCanvas::LayOutText(
    int32_t x, int32_t y, std::u16string_view text, std::span<const int32_t> advances)
{
    TTextLayout out;
    const TFontDesc& font = st_.font;
    out.glyphs.reserve(text.size());
    int32_t at = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t cp = text[i];
        size_t units = 1;
        if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00
            && text[i + 1] < 0xE000) {
            // The units D83D and DE00 combine to 0x10000 + 0xF400 + 0x200 = 0x1F600. An unpaired
            // surrogate skips this and keeps its own value.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            units = 2;
        }
        out.glyphs.push_back({ font.face ? font.face->GlyphOf(cp) : 0, cp, double(at) });
        for (size_t u = 0; u < units; ++u) {
            // Advances are indexed by UTF-16 unit, not by glyph. Units beyond the list use the
            // font's width plus charExtra, added once per character, so the second half of a pair
            // adds nothing there.
            if (i + u < advances.size())
                at += advances[i + u];
            else if (u == 0)
                at += FontCharAdvance(font, cp) + st_.charExtra;
        }
        i += units - 1;
    }
    out.total = at;

    // The stored position replaces the caller's x and y, and must do so before the alignment below
    // uses them.
    if (st_.textAlign & txaUpdateCP) {
        x = st_.position.x;
        y = st_.position.y;
    }
    out.x = x;
    out.y = y;
    out.left = x;
    switch (st_.textAlign & kTextAlignHorzMask) {
    case txaRight:
        out.left = x - out.total;
        break;
    case txaCenter:
        out.left = x - out.total / 2;
        break;
    default:
        break;
    }
    const TFontPixelMetrics px = FontPixelMetrics(font);
    // By default y is the top of the text. With y = 50, ascent 12 and descent 3 the baseline is
    // 62, with txaBaseline 50 and with txaBottom 47.
    out.baseline = y + px.ascent;
    switch (st_.textAlign & kTextAlignVertMask) {
    case txaBaseline:
        out.baseline = y;
        break;
    case txaBottom:
        out.baseline = y - px.descent;
        break;
    default:
        break;
    }
    // Left-aligned runs continue rightwards and right-aligned ones leftwards: from x = 100 with a
    // total of 30 the position becomes 130 or 70. Centred text leaves it in place.
    if (st_.textAlign & txaUpdateCP) {
        if ((st_.textAlign & kTextAlignHorzMask) == txaLeft)
            st_.position.x = x + out.total;
        else if ((st_.textAlign & kTextAlignHorzMask) == txaRight)
            st_.position.x = x - out.total;
    }
    return out;
}

} // namespace vel
