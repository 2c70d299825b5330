/*
 * Intersects two text ranges and finds the parts they do not share, comparing paragraph and offset
 * only. Both routines expect ranges whose start does not lie after their end.
 */
#include "document/model/TextPos.h"

namespace vel {

bool IntersectRanges(TTextRange* out, const TTextRange& a, const TTextRange& b)
{
    const TTextPos& start = ComparePositions(a.Start, b.Start) >= 0 ? a.Start : b.Start;
    // Ranges 2-5 and 7-9 of one paragraph give start 7 and end 5, hence false.
    const TTextPos& end = ComparePositions(a.End, b.End) <= 0 ? a.End : b.End;
    const bool notEmpty = ComparePositions(start, end) < 0;
    if (out)
        MakeRangeFromPositions(TTextPos(start), TTextPos(end), *out);
    return notEmpty;
}

int RangeSymmetricDifference(TTextRange& out1, TTextRange& out2, const TTextRange& a, const TTextRange& b)
{
    const bool aEmpty = IsRangeEmpty(a);
    const bool bEmpty = IsRangeEmpty(b);
    if ((aEmpty && bEmpty) || RangesEqual(a, b))
        return 0;
    // Without this case a caret at 5 inside 2-9 would split it into 2-5 and 5-9.
    if (aEmpty || bEmpty) {
        out1 = aEmpty ? b : a;
        return 1;
    }
    // Copies, because out1 or out2 may be one of the arguments.
    const TTextRange p = ComparePositions(a.Start, b.Start) <= 0 ? a : b;
    const TTextRange q = ComparePositions(a.Start, b.Start) <= 0 ? b : a;
    // These already are the answer when the ranges are disjoint or only touch.
    out1 = p;
    out2 = q;
    if (PositionsEqual(p.Start, q.Start)) {
        if (ComparePositions(p.End, q.End) > 0)
            MakeRangeFromPositions(q.End, p.End, out1);
        else
            MakeRangeFromPositions(p.End, q.End, out1);
        return 1;
    }
    if (PositionsEqual(p.End, q.End)) {
        MakeRangeFromPositions(p.Start, q.Start, out1);
        return 1;
    }
    // Overlapping 2-8 and 5-12 leave 2-5 and 8-12; so do nested 2-12 and 5-8.
    if (ComparePositions(p.End, q.Start) > 0) {
        MakeRangeFromPositions(p.Start, q.Start, out1);
        if (ComparePositions(p.End, q.End) > 0)
            MakeRangeFromPositions(q.End, p.End, out2);
        else
            MakeRangeFromPositions(p.End, q.End, out2);
    }
    return 2;
}

} // namespace vel
