/*
 * Records figures as a list of verbs and points, then turns them into polygons and finally into
 * pixel regions. The shape methods reduce to MoveTo, LineTo, CurveTo and Close, which append
 * elements and keep the current point and the figure's start in step with them. Flatten replays
 * the elements into one point list per figure, and PathToRegion crosses those lists with one scan
 * line per pixel row.
 */
#include "platform/graphics/Path.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vel {

void TPath::MoveTo(TPointF p)
{
    elements_.push_back({ TVerb::Move, { p, {}, {} } });
    current_ = figureStart_ = p;
    hasCurrent_ = true;
}

void TPath::LineTo(TPointF p)
{
    // With no current point the line starts at its own end, so the figure gets a start but no
    // length.
    if (!hasCurrent_)
        MoveTo(p);
    elements_.push_back({ TVerb::Line, { p, {}, {} } });
    current_ = p;
}

void TPath::CurveTo(TPointF c1, TPointF c2, TPointF end)
{
    // Without a current point the first control point doubles as the start.
    if (!hasCurrent_)
        MoveTo(c1);
    elements_.push_back({ TVerb::Curve, { c1, c2, end } });
    current_ = end;
}

void TPath::Close()
{
    // A second Close in a row adds nothing.
    if (!hasCurrent_ || elements_.empty() || elements_.back().verb == TVerb::Close)
        return;
    elements_.push_back({ TVerb::Close, {} });
    current_ = figureStart_;
}

void TPath::AddEllipse(double left, double top, double right, double bottom)
{
    AddArc(left, top, right, bottom, 0, 360, false);
    Close();
}

void TPath::AddArc(
    double left, double top, double right, double bottom, double startDeg, double sweepDeg, bool connect)
{
    const double cx = (left + right) / 2, cy = (top + bottom) / 2;
    const double rx = (right - left) / 2, ry = (bottom - top) / 2;
    // Angles run counter-clockwise on the screen, where y grows downwards.
    auto at = [&](double rad) { return TPointF { cx + rx * std::cos(rad), cy - ry * std::sin(rad) }; };
    double a = startDeg * std::numbers::pi / 180;
    const double total = sweepDeg * std::numbers::pi / 180;
    const TPointF start = at(a);
    if (connect && hasCurrent_)
        LineTo(start);
    else
        MoveTo(start);
    // No segment spans more than a quarter turn: a sweep of 100 degrees gives two of 50. The 1e-9
    // keeps rounding from making a fifth segment of a full circle, and the minimum of one avoids
    // dividing by zero for an empty sweep.
    const int segments = std::max(1, int(std::ceil(std::fabs(total) / (std::numbers::pi / 2) - 1e-9)));
    const double step = total / segments;
    // The usual cubic approximation of a circular arc, stretched to the ellipse.
    const double k = 4.0 / 3.0 * std::tan(step / 4);
    for (int i = 0; i < segments; ++i) {
        const double b = a + step;
        const TPointF p0 = at(a), p3 = at(b);
        // Both control points lie on the tangents at the segment's ends, which keeps the joins
        // smooth.
        const TPointF c1 { p0.x - k * rx * std::sin(a), p0.y - k * ry * std::cos(a) };
        const TPointF c2 { p3.x + k * rx * std::sin(b), p3.y + k * ry * std::cos(b) };
        CurveTo(c1, c2, p3);
        a = b;
    }
}

void TPath::AddRect(double left, double top, double right, double bottom)
{
    // With left < right and top < bottom this runs clockwise on the screen, against AddEllipse, so
    // under the winding rule an ellipse added inside the rectangle cuts a hole.
    MoveTo({ left, top });
    LineTo({ right, top });
    LineTo({ right, bottom });
    LineTo({ left, bottom });
    Close();
}

void TPath::AddPolygon(const std::vector<TPointF>& points)
{
    if (points.empty())
        return;
    MoveTo(points[0]);
    for (size_t i = 1; i < points.size(); ++i)
        LineTo(points[i]);
    Close();
}

TPath TPath::Transformed(const TMatrix& m) const
{
    TPath out = *this;
    for (TElement& e : out.elements_)
        for (TPointF& p : e.p)
            p = m.Apply(p);
    // These move along so that drawing can go on in the new coordinates.
    out.current_ = m.Apply(current_);
    out.figureStart_ = m.Apply(figureStart_);
    return out;
}

std::vector<std::vector<TPointF>> TPath::Flatten(double tolerance) const
{
    std::vector<std::vector<TPointF>> figures;
    TPointF cur {};
    for (const TElement& e : elements_) {
        switch (e.verb) {
        case TVerb::Move:
            figures.push_back({ e.p[0] });
            cur = e.p[0];
            break;
        case TVerb::Line:
            if (figures.empty())
                figures.push_back({ cur });
            figures.back().push_back(e.p[0]);
            cur = e.p[0];
            break;
        case TVerb::Curve: {
            if (figures.empty())
                figures.push_back({ cur });
            // Enough segments that the chord error stays under the tolerance.
            const double len = std::hypot(e.p[0].x - cur.x, e.p[0].y - cur.y)
                + std::hypot(e.p[1].x - e.p[0].x, e.p[1].y - e.p[0].y)
                + std::hypot(e.p[2].x - e.p[1].x, e.p[2].y - e.p[1].y);
            // In doubles until clamped: a curve may be of any length, or of none a number can give.
            const double pieces = std::sqrt(len / std::max(tolerance, 0.01));
            // A length of 100 at tolerance 0.25 gives sqrt(400) = 20 pieces. Only NaN differs from
            // itself, and it falls back to 2.
            const int n = pieces == pieces ? int(std::clamp(pieces, 2.0, 256.0)) : 2;
            // Starts at 1 because the curve's start is already in the figure.
            for (int i = 1; i <= n; ++i) {
                const double t = double(i) / n, u = 1 - t;
                const double w0 = u * u * u, w1 = 3 * u * u * t, w2 = 3 * u * t * t, w3 = t * t * t;
                figures.back().push_back({ w0 * cur.x + w1 * e.p[0].x + w2 * e.p[1].x + w3 * e.p[2].x,
                    w0 * cur.y + w1 * e.p[0].y + w2 * e.p[1].y + w3 * e.p[2].y });
            }
            cur = e.p[2];
            break;
        }
        case TVerb::Close:
            if (!figures.empty() && !figures.back().empty())
                cur = figures.back().front();
            break;
        }
    }
    return figures;
}

TRegion PathToRegion(const TPath& devicePath, bool winding, const TRect* bounds)
{
    const auto figures = devicePath.Flatten();
    // `a` is the upper end; `dir` is 1 for an edge drawn downwards, -1 for upwards.
    struct TEdge {
        TPointF a, b;
        int dir;
    };
    std::vector<TEdge> edges;
    double minY = 1e300, maxY = -1e300;
    for (const auto& fig : figures) {
        for (size_t i = 0; i < fig.size(); ++i) {
            // The modulo joins the last point to the first, so open figures are filled as if
            // closed.
            const TPointF a = fig[i], b = fig[(i + 1) % fig.size()];
            // Level edges would divide by zero in the crossing formula below.
            if (a.y == b.y)
                continue;
            edges.push_back(a.y < b.y ? TEdge { a, b, 1 } : TEdge { b, a, -1 });
            minY = std::min(minY, std::min(a.y, b.y));
            maxY = std::max(maxY, std::max(a.y, b.y));
        }
    }
    std::vector<TRect> rows;
    if (edges.empty())
        return {};
    int32_t y0 = FloorToPixel(minY), y1 = FloorToPixel(std::ceil(maxY));
    if (bounds) {
        y0 = std::max(y0, bounds->top);
        y1 = std::min(y1, bounds->bottom);
    }
    std::vector<std::pair<double, int>> xs;
    for (int32_t y = y0; y < y1; ++y) {
        // Pixel centres decide, as the platform's polygon fill does.
        const double sy = y + 0.5;
        xs.clear();
        // The lower end is excluded, so a vertex exactly on the scan line, where two edges
        // continue downwards, counts once.
        for (const TEdge& e : edges)
            if (e.a.y <= sy && sy < e.b.y)
                xs.emplace_back(e.a.x + (sy - e.a.y) * (e.b.x - e.a.x) / (e.b.y - e.a.y), e.dir);
        std::sort(xs.begin(), xs.end());
        int count = 0;
        // The count after crossing i holds until crossing i + 1. Two nested squares drawn the same
        // way count 1, 2, 1, 0: winding fills the middle, even-odd leaves it out.
        for (size_t i = 0; i + 1 < xs.size(); ++i) {
            count += winding ? xs[i].second : 1;
            const bool inside = winding ? count != 0 : (count & 1) != 0;
            if (!inside)
                continue;
            // Crossings at 2.3 and 5.5 give 2 and 5, so pixels 2 to 4 are filled; a centre exactly
            // on the right crossing belongs to the next span.
            int32_t l = FloorToPixel(std::ceil(xs[i].first - 0.5)),
                    r = FloorToPixel(std::ceil(xs[i + 1].first - 0.5));
            if (bounds) {
                l = std::max(l, bounds->left);
                r = std::min(r, bounds->right);
            }
            if (r > l)
                rows.push_back({ l, y, r, y + 1 });
        }
    }
    return TRegion::FromRects(rows);
}

} // namespace vel
