// Points, rectangles, colours and affine transforms shared by every drawing surface.
#pragma once

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

namespace vel {

// A colour as the document stores it: 0x00BBGGRR (red in the low byte). The top byte is not a
// channel (documents and palettes use 0xFF000000 for the automatic colour); drawing ignores it.
using TColor = uint32_t;

constexpr TColor RGBColor(uint8_t r, uint8_t g, uint8_t b)
{
    return TColor(r) | (TColor(g) << 8) | (TColor(b) << 16);
}
constexpr uint8_t ColorRed(TColor c)
{
    return uint8_t(c & 0xFF);
}
constexpr uint8_t ColorGreen(TColor c)
{
    return uint8_t((c >> 8) & 0xFF);
}
constexpr uint8_t ColorBlue(TColor c)
{
    return uint8_t((c >> 16) & 0xFF);
}
// Pixels of 32-bit surfaces are 0x00RRGGBB words: the red and blue bytes swap.
constexpr uint32_t ColorToPixel(TColor c)
{
    return (uint32_t(ColorRed(c)) << 16) | (uint32_t(ColorGreen(c)) << 8) | ColorBlue(c);
}
constexpr TColor PixelToColor(uint32_t px)
{
    return RGBColor(uint8_t(px >> 16), uint8_t(px >> 8), uint8_t(px));
}

struct TPoint {
    int32_t x = 0;
    int32_t y = 0;
    friend bool operator==(const TPoint&, const TPoint&) = default;
};

struct TPointF {
    double x = 0;
    double y = 0;
    friend bool operator==(const TPointF&, const TPointF&) = default;
};

// Coordinate arithmetic that stays in range: rectangles come from files, and a sum or difference of
// two extreme coordinates is held at the nearest int32 value instead of overflowing.
constexpr int32_t SaturateToInt32(int64_t v)
{
    return v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : int32_t(v);
}
constexpr int32_t SaturatingAdd(int32_t a, int32_t b)
{
    return SaturateToInt32(int64_t(a) + b);
}
constexpr int32_t SaturatingSub(int32_t a, int32_t b)
{
    return SaturateToInt32(int64_t(a) - b);
}

// The nearest int32 of a coordinate computed in doubles, held at the ends of the int32 range (NaN
// gives 0): a transform from a file may put a point anywhere.
inline int32_t ClampToInt32(double v)
{
    if (!(v == v))
        return 0;
    return int32_t(std::lround(std::clamp(v, double(INT32_MIN), double(INT32_MAX))));
}
// The device pixel a coordinate falls in, held within +-2^30 so that a pixel plus a size still fits
// (such pixels are far off every surface); NaN gives 0.
inline int32_t FloorToPixel(double v)
{
    constexpr double kLimit = 1 << 30;
    if (!(v == v))
        return 0;
    return int32_t(std::floor(std::clamp(v, -kLimit, kLimit)));
}

// A rectangle with exclusive right and bottom edges, as the painters use them. Sizes and moved
// edges saturate at the int32 range.
struct TRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    static constexpr TRect FromBox(int32_t x, int32_t y, int32_t w, int32_t h)
    {
        return { x, y, SaturatingAdd(x, w), SaturatingAdd(y, h) };
    }
    constexpr int32_t Width() const { return SaturatingSub(right, left); }
    constexpr int32_t Height() const { return SaturatingSub(bottom, top); }
    constexpr bool IsEmpty() const { return right <= left || bottom <= top; }
    constexpr bool Contains(TPoint p) const
    {
        return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
    }
    constexpr TRect Offset(int32_t dx, int32_t dy) const
    {
        return { SaturatingAdd(left, dx), SaturatingAdd(top, dy), SaturatingAdd(right, dx),
            SaturatingAdd(bottom, dy) };
    }
    constexpr TRect Inflate(int32_t dx, int32_t dy) const
    {
        return { SaturatingSub(left, dx), SaturatingSub(top, dy), SaturatingAdd(right, dx),
            SaturatingAdd(bottom, dy) };
    }
    // The common part; an empty rectangle (all zero) when there is none.
    constexpr TRect Intersect(const TRect& o) const
    {
        TRect r { std::max(left, o.left), std::max(top, o.top), std::min(right, o.right),
            std::min(bottom, o.bottom) };
        return r.IsEmpty() ? TRect {} : r;
    }
    constexpr bool Intersects(const TRect& o) const { return !Intersect(o).IsEmpty(); }
    // The smallest rectangle holding both; an empty operand does not count.
    constexpr TRect Union(const TRect& o) const
    {
        if (IsEmpty())
            return o;
        if (o.IsEmpty())
            return *this;
        return { std::min(left, o.left), std::min(top, o.top), std::max(right, o.right),
            std::max(bottom, o.bottom) };
    }
    friend bool operator==(const TRect&, const TRect&) = default;
};

// An affine transform with the field order of the platform's world transform:
// x' = x * m11 + y * m21 + dx, y' = x * m12 + y * m22 + dy.
struct TMatrix {
    double m11 = 1, m12 = 0, m21 = 0, m22 = 1, dx = 0, dy = 0;

    static constexpr TMatrix Identity() { return {}; }
    static constexpr TMatrix Translation(double x, double y) { return { 1, 0, 0, 1, x, y }; }
    static constexpr TMatrix Scaling(double sx, double sy) { return { sx, 0, 0, sy, 0, 0 }; }
    constexpr bool IsIdentity() const
    {
        return m11 == 1 && m12 == 0 && m21 == 0 && m22 == 1 && dx == 0 && dy == 0;
    }
    // True when the transform keeps rectangles axis-aligned.
    constexpr bool IsAxisAligned() const { return m12 == 0 && m21 == 0; }
    constexpr TPointF Apply(TPointF p) const
    {
        return { p.x * m11 + p.y * m21 + dx, p.x * m12 + p.y * m22 + dy };
    }
    // this first, then `then` (the order of the platform's "right multiply").
    constexpr TMatrix Then(const TMatrix& t) const
    {
        return { m11 * t.m11 + m12 * t.m21, m11 * t.m12 + m12 * t.m22, m21 * t.m11 + m22 * t.m21,
            m21 * t.m12 + m22 * t.m22, dx * t.m11 + dy * t.m21 + t.dx, dx * t.m12 + dy * t.m22 + t.dy };
    }
    friend bool operator==(const TMatrix&, const TMatrix&) = default;
};

} // namespace vel
