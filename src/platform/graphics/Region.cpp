#include "platform/graphics/Region.h"

#include <algorithm>

namespace vel {

namespace {

using TSpans = std::vector<std::pair<int32_t, int32_t>>; // [left, right) intervals, sorted, disjoint

void Canonicalise(TSpans& out)
{
    std::sort(out.begin(), out.end());
    // Merge touching and overlapping spans so the result is canonical.
    TSpans merged;
    for (const auto& s : out) {
        if (!merged.empty() && s.first <= merged.back().second)
            merged.back().second = std::max(merged.back().second, s.second);
        else
            merged.push_back(s);
    }
    out.swap(merged);
}

// Walks the rectangles of one operand band by band as the sweep moves down. A region's own
// rectangles are banded (disjoint bands, sorted), so the bands above the sweep can be skipped for
// good; a raw list of rectangles is only sorted by top and scanned up to the sweep.
class TSpanCursor {
public:
    TSpanCursor(const std::vector<TRect>& rects, bool banded)
        : rects_(rects)
        , banded_(banded)
    {
    }

    // The x-spans of the rectangles that cover the band starting at y (bands never cut a rectangle,
    // so covering means top <= y < bottom).
    void SpansAt(int32_t y, TSpans& out)
    {
        out.clear();
        if (banded_) {
            while (at_ < rects_.size() && rects_[at_].bottom <= y)
                ++at_;
            for (size_t i = at_; i < rects_.size() && rects_[i].top <= y; ++i)
                out.emplace_back(rects_[i].left, rects_[i].right);
            return;
        }
        for (const TRect& r : rects_) {
            if (r.top > y)
                break;
            if (y < r.bottom)
                out.emplace_back(r.left, r.right);
        }
        Canonicalise(out);
    }

private:
    const std::vector<TRect>& rects_;
    bool banded_;
    size_t at_ = 0;
};

bool Inside(const TSpans& spans, int32_t x)
{
    for (const auto& s : spans)
        if (s.first <= x && x < s.second)
            return true;
    return false;
}

} // namespace

TRegion::TRegion(const TRect& rect)
{
    if (!rect.IsEmpty())
        rects_.push_back(rect);
}

TRegion TRegion::FromRects(std::span<const TRect> rects)
{
    TRegion all;
    for (const TRect& r : rects)
        if (!r.IsEmpty())
            all.rects_.push_back(r);
    // Combining with an empty region normalises overlapping input into bands.
    std::stable_sort(
        all.rects_.begin(), all.rects_.end(), [](const TRect& a, const TRect& b) { return a.top < b.top; });
    all.Combine(TRegion(), TOp::Union, false);
    return all;
}

TRect TRegion::Bounds() const
{
    TRect b;
    for (const TRect& r : rects_)
        b = b.Union(r);
    return b;
}

bool TRegion::Contains(TPoint p) const
{
    for (const TRect& r : rects_)
        if (r.Contains(p))
            return true;
    return false;
}

bool TRegion::Intersects(const TRect& rect) const
{
    for (const TRect& r : rects_)
        if (r.Intersects(rect))
            return true;
    return false;
}

void TRegion::Offset(int32_t dx, int32_t dy)
{
    for (TRect& r : rects_)
        r = r.Offset(dx, dy);
}

void TRegion::Combine(const TRegion& other, TOp op, bool banded)
{
    // Sweep the bands between all horizontal edges of both operands; within a band each operand is a
    // set of x-spans, and the result's spans follow from the operation at every span edge.
    std::vector<int32_t> ys;
    for (const TRect& r : rects_) {
        ys.push_back(r.top);
        ys.push_back(r.bottom);
    }
    for (const TRect& r : other.rects_) {
        ys.push_back(r.top);
        ys.push_back(r.bottom);
    }
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());

    std::vector<TRect> result;
    TSpanCursor mine(rects_, banded), theirs(other.rects_, true);
    TSpans a, b, prevSpans;
    int32_t prevBottom = 0;
    size_t prevStart = 0;
    for (size_t i = 0; i + 1 < ys.size(); ++i) {
        const int32_t top = ys[i], bottom = ys[i + 1];
        mine.SpansAt(top, a);
        theirs.SpansAt(top, b);
        std::vector<int32_t> xs;
        for (const auto& s : a) {
            xs.push_back(s.first);
            xs.push_back(s.second);
        }
        for (const auto& s : b) {
            xs.push_back(s.first);
            xs.push_back(s.second);
        }
        std::sort(xs.begin(), xs.end());
        xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
        TSpans spans;
        for (size_t k = 0; k + 1 < xs.size(); ++k) {
            const bool ia = Inside(a, xs[k]), ib = Inside(b, xs[k]);
            bool in = false;
            switch (op) {
            case TOp::Union:
                in = ia || ib;
                break;
            case TOp::Intersect:
                in = ia && ib;
                break;
            case TOp::Subtract:
                in = ia && !ib;
                break;
            case TOp::Xor:
                in = ia != ib;
                break;
            }
            if (!in)
                continue;
            if (!spans.empty() && spans.back().second == xs[k])
                spans.back().second = xs[k + 1];
            else
                spans.emplace_back(xs[k], xs[k + 1]);
        }
        if (spans.empty()) {
            prevSpans.clear();
            continue;
        }
        // A band that continues the previous one with the same spans just grows it downwards.
        if (!prevSpans.empty() && prevBottom == top && spans == prevSpans) {
            for (size_t k = prevStart; k < result.size(); ++k)
                result[k].bottom = bottom;
        } else {
            prevStart = result.size();
            for (const auto& s : spans)
                result.push_back({ s.first, top, s.second, bottom });
            prevSpans = spans;
        }
        prevBottom = bottom;
    }
    rects_.swap(result);
}

} // namespace vel
