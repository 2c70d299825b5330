// TRegion: an area of the device made of non-overlapping rectangles, used for clipping, update
// areas and the highlight regions of the view painter.
#pragma once

#include "platform/graphics/Geometry.h"

#include <span>
#include <vector>

namespace vel {

// The rectangles are kept in y-x bands, the way the platform's region data lists them: sorted by
// top, then left; the rectangles of one band share top and bottom, do not touch each other, and
// vertically adjacent bands with the same spans are merged. Two regions covering the same pixels
// therefore hold the same rectangles, so equality is a plain comparison.
class TRegion {
public:
    TRegion() = default;
    explicit TRegion(const TRect& rect);
    static TRegion FromRects(std::span<const TRect> rects); // the union of the rectangles

    bool IsEmpty() const { return rects_.empty(); }
    const std::vector<TRect>& Rects() const { return rects_; }
    TRect Bounds() const;
    bool Contains(TPoint p) const;
    bool Intersects(const TRect& rect) const;

    void Clear() { rects_.clear(); }
    void Offset(int32_t dx, int32_t dy);
    void UnionRect(const TRect& rect) { Combine(TRegion(rect), TOp::Union); }
    void IntersectRect(const TRect& rect) { Combine(TRegion(rect), TOp::Intersect); }
    void SubtractRect(const TRect& rect) { Combine(TRegion(rect), TOp::Subtract); }
    void Union(const TRegion& other) { Combine(other, TOp::Union); }
    void Intersect(const TRegion& other) { Combine(other, TOp::Intersect); }
    void Subtract(const TRegion& other) { Combine(other, TOp::Subtract); }
    void Xor(const TRegion& other) { Combine(other, TOp::Xor); }

    friend bool operator==(const TRegion&, const TRegion&) = default;

private:
    enum class TOp { Union, Intersect, Subtract, Xor };
    // `banded` is false only while a raw list of rectangles is made canonical.
    void Combine(const TRegion& other, TOp op, bool banded = true);

    std::vector<TRect> rects_;
};

} // namespace vel
