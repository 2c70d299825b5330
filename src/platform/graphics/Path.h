// TPath: a figure of lines and cubic Bézier curves, as a metafile's path bracket or a shape builds it.
#pragma once

#include "platform/graphics/Geometry.h"
#include "platform/graphics/Region.h"

#include <vector>

namespace vel {

class TPath {
public:
    enum class TVerb : uint8_t { Move, Line, Curve, Close };
    struct TElement {
        TVerb verb;
        TPointF p[3]; // Move/Line: p[0]; Curve: two control points and the end point
    };

    void MoveTo(TPointF p);
    void LineTo(TPointF p);
    void CurveTo(TPointF c1, TPointF c2, TPointF end);
    void Close();
    // An ellipse inscribed in the box, as four curves (a closed figure of its own).
    void AddEllipse(double left, double top, double right, double bottom);
    // Part of the ellipse inscribed in the box, counter-clockwise in device terms (y down) from
    // `startDeg` for `sweepDeg` degrees; starts a new figure unless `connect` is set and one is open.
    void AddArc(
        double left, double top, double right, double bottom, double startDeg, double sweepDeg, bool connect);
    void AddRect(double left, double top, double right, double bottom);
    void AddPolygon(const std::vector<TPointF>& points);

    bool IsEmpty() const { return elements_.empty(); }
    void Clear() { elements_.clear(); }
    const std::vector<TElement>& Elements() const { return elements_; }
    bool HasCurrentPoint() const { return hasCurrent_; }
    // The path with every point passed through the transform.
    TPath Transformed(const TMatrix& m) const;
    // The points of the path with curves flattened to lines, one polygon per figure.
    std::vector<std::vector<TPointF>> Flatten(double tolerance = 0.25) const;

private:
    std::vector<TElement> elements_;
    TPointF current_ {};
    TPointF figureStart_ {};
    bool hasCurrent_ = false;
};

// The pixels whose centres lie inside the path (already in device coordinates) under the fill rule,
// within `bounds` when given: a path may reach far beyond any surface, and only the rows and columns
// inside the bounds are worked out.
TRegion PathToRegion(const TPath& devicePath, bool winding, const TRect* bounds = nullptr);

} // namespace vel
