/*
 * Keeps the clip, the saved states and the text measures of a canvas in plain memory, without
 * calling a drawing backend. The clip is held in device pixels, so logical rectangles and paths go
 * through ToDeviceRect or ToDevice before they are combined with it. Each combining call starts
 * from CurrentClipOrAll, which turns "no clip" into the whole surface, and stores an explicit
 * region back. Measuring reads the selected font and the character extra from the same state.
 */
#include "platform/graphics/CanvasState.h"

#include "platform/Rounding.h"

#include <algorithm>

namespace vel {

int TStatefulCanvas::Save()
{
    saved_.push_back(st_);
    return int(saved_.size());
}

// Negative levels count back from the top: at depth 3, -1 gives target 3 and -2 gives target 2.
// Level 0 and levels beyond the depth fail and leave the state as it was.
bool TStatefulCanvas::Restore(int level)
{
    const int depth = int(saved_.size());
    const int target = level < 0 ? depth + level + 1 : level;
    if (target < 1 || target > depth)
        return false;
    st_ = saved_[size_t(target - 1)];
    // The restored level is dropped together with those above it, so restoring level 2 of 3 leaves
    // a depth of 1.
    saved_.resize(size_t(target - 1));
    return true;
}

TRegion TStatefulCanvas::CurrentClipOrAll() const
{
    return st_.clip ? *st_.clip : TRegion(TRect { 0, 0, width_, height_ });
}

TRegion TStatefulCanvas::ClipOr(const TRect& deviceRect) const
{
    TRegion r(deviceRect);
    if (st_.clip)
        r.Intersect(*st_.clip);
    return r;
}

void TStatefulCanvas::IntersectClipRect(const TRect& rect)
{
    // An axis-aligned transform maps a rectangle to a rectangle, so two corners are enough. Under
    // any other transform the shape has to be clipped as a path.
    if (st_.transform.IsAxisAligned()) {
        TRegion r = CurrentClipOrAll();
        r.IntersectRect(ToDeviceRect(rect));
        st_.clip = std::move(r);
        return;
    }
    TPath p;
    p.AddRect(rect.left, rect.top, rect.right, rect.bottom);
    ClipToPath(p, TClipMode::And);
}

void TStatefulCanvas::ExcludeClipRect(const TRect& rect)
{
    if (st_.transform.IsAxisAligned()) {
        TRegion r = CurrentClipOrAll();
        r.SubtractRect(ToDeviceRect(rect));
        st_.clip = std::move(r);
        return;
    }
    TPath p;
    p.AddRect(rect.left, rect.top, rect.right, rect.bottom);
    ClipToPath(p, TClipMode::Diff);
}

void TStatefulCanvas::ClipToPath(const TPath& path, TClipMode mode)
{
    // Clipping outside the surface changes nothing that is drawn; a margin of the surface's size
    // around it keeps what a later offset of the clip may bring back.
    const TRect bounds { -width_, -height_, 2 * width_, 2 * height_ };
    const TRegion area = PathToRegion(ToDevice(path), st_.fillMode == TFillMode::Winding, &bounds);
    TRegion cur = CurrentClipOrAll();
    switch (mode) {
    case TClipMode::And:
        cur.Intersect(area);
        break;
    case TClipMode::Or:
        cur.Union(area);
        break;
    case TClipMode::Xor:
        cur.Xor(area);
        break;
    case TClipMode::Diff:
        cur.Subtract(area);
        break;
    case TClipMode::Copy:
        // Copy discards the old clip; the other modes combine with it.
        cur = area;
        break;
    }
    st_.clip = std::move(cur);
}

bool TStatefulCanvas::GetClipRegion(TRegion& out) const
{
    out = CurrentClipOrAll();
    return st_.clip.has_value();
}

TRect TStatefulCanvas::ClipBox() const
{
    const TRect all { 0, 0, width_, height_ };
    // SetClipRegion stores regions unchecked, so the bounds may reach past the surface and are cut
    // here.
    return st_.clip ? st_.clip->Bounds().Intersect(all) : all;
}

TPath TStatefulCanvas::ToDevice(const TPath& logical) const
{
    return st_.transform.IsIdentity() ? logical : logical.Transformed(st_.transform);
}

TRect TStatefulCanvas::ToDeviceRect(const TRect& r) const
{
    if (st_.transform.IsIdentity())
        return r;
    const TPointF a = st_.transform.Apply({ double(r.left), double(r.top) });
    const TPointF b = st_.transform.Apply({ double(r.right), double(r.bottom) });
    // Taking the minimum and maximum keeps the edges ordered when the transform mirrors: with x
    // negated, 10 to 30 becomes -30 to -10.
    return { RoundHalfEven(std::min(a.x, b.x)), RoundHalfEven(std::min(a.y, b.y)),
        RoundHalfEven(std::max(a.x, b.x)), RoundHalfEven(std::max(a.y, b.y)) };
}

void TStatefulCanvas::MeasureText(std::u16string_view text, std::vector<int32_t>& advances) const
{
    // The zeros filled in here stay as the result for a font without face and for the second unit
    // of each surrogate pair.
    advances.assign(text.size(), 0);
    if (!st_.font.face)
        return;
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t cp = text[i];
        if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00
            && text[i + 1] < 0xE000) {
            // For example D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The character extra
            // is added once for the pair; an unpaired surrogate is measured as a character of its
            // own below.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            advances[i] = FontCharAdvance(st_.font, cp) + st_.charExtra;
            ++i;
            continue;
        }
        advances[i] = FontCharAdvance(st_.font, cp) + st_.charExtra;
    }
}

TCanvasTextMetrics TStatefulCanvas::TextMetrics() const
{
    const TFontPixelMetrics px = FontPixelMetrics(st_.font);
    return { px.ascent, px.descent, px.ascent + px.descent, px.internalLeading, px.averageWidth };
}

} // namespace vel
