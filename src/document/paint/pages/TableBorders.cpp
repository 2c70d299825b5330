/*
 * Resolves overlapping table borders into segments that can be drawn one after the other. Add
 * keeps the rule that no two stored segments of a grid line overlap, cutting either the old or the
 * new one wherever they meet. Finish joins and orders a copy, so the stored list stays as it was
 * and more segments can still be added.
 */
#include "document/paint/pages/TableBorders.h"

#include <algorithm>

namespace vel {

bool SameBorder(const TBorderSide& a, const TBorderSide& b)
{
    return a.Width == b.Width && a.Style == b.Style && a.Colour == b.Colour;
}

void TBorderSegmentList::Add(const TBorderSegment& s)
{
    // An empty or reversed segment covers nothing and is dropped.
    if (s.End <= s.Start)
        return;
    // The parts of the new segment that win over what is there.
    std::vector<TBorderSegment> pieces { s };
    std::vector<TBorderSegment> kept;
    for (const TBorderSegment& old : segments_) {
        // Ends are exclusive, so segments that only touch, such as 0 to 10 and 10 to 20, do not
        // overlap and the old one is kept whole.
        if (old.Vertical != s.Vertical || old.Coord != s.Coord || old.End <= s.Start || s.End <= old.Start) {
            kept.push_back(old);
            continue;
        }
        const int32_t a = std::max(old.Start, s.Start), b = std::min(old.End, s.End);
        const bool newWins = CompareBorderSides(&s.Side, &old.Side) > 0;
        // A stronger new segment 30 to 60 over an old 0 to 100 leaves the old one as 0 to 30 and
        // 60 to 100. A tie is not a win, so the earlier segment stays.
        if (newWins) {
            // The old segment keeps what lies outside the overlap.
            if (old.Start < a) {
                TBorderSegment left = old;
                left.End = a;
                kept.push_back(left);
            }
            if (b < old.End) {
                TBorderSegment right = old;
                right.Start = b;
                kept.push_back(right);
            }
        } else {
            kept.push_back(old);
            // Cut the overlap out of the new pieces.
            std::vector<TBorderSegment> next;
            // A weaker new segment 0 to 100 over an old 30 to 60 is left as 0 to 30 and 60 to 100,
            // and later old segments may cut these pieces further.
            for (const TBorderSegment& p : pieces) {
                if (p.End <= a || b <= p.Start) {
                    next.push_back(p);
                    continue;
                }
                if (p.Start < a) {
                    TBorderSegment l = p;
                    l.End = a;
                    next.push_back(l);
                }
                if (b < p.End) {
                    TBorderSegment r = p;
                    r.Start = b;
                    next.push_back(r);
                }
            }
            pieces = std::move(next);
        }
    }
    kept.insert(kept.end(), pieces.begin(), pieces.end());
    segments_ = std::move(kept);
}

std::vector<TBorderSegment> TBorderSegmentList::Finish() const
{
    std::vector<TBorderSegment> all = segments_;
    // Joining looks only at the last segment taken, so neighbours on a grid line must first be
    // brought next to each other.
    std::sort(all.begin(), all.end(), [](const TBorderSegment& a, const TBorderSegment& b) {
        if (a.Vertical != b.Vertical)
            return a.Vertical < b.Vertical;
        if (a.Coord != b.Coord)
            return a.Coord < b.Coord;
        return a.Start < b.Start;
    });
    std::vector<TBorderSegment> joined;
    for (const TBorderSegment& s : all) {
        if (!joined.empty()) {
            TBorderSegment& p = joined.back();
            if (p.Vertical == s.Vertical && p.Coord == s.Coord && p.End >= s.Start
                && SameBorder(p.Side, s.Side)) {
                // Equal borders 0 to 50 and 50 to 80 become one segment 0 to 80.
                p.End = std::max(p.End, s.End);
                continue;
            }
        }
        joined.push_back(s);
    }
    // The stable sort keeps the grid order among borders of equal strength, so the drawing order
    // does not vary.
    std::stable_sort(joined.begin(), joined.end(), [](const TBorderSegment& a, const TBorderSegment& b) {
        return CompareBorderSides(&a.Side, &b.Side) < 0;
    });
    return joined;
}

} // namespace vel
