// TTextPos and TTextRange: a place in a document and a stretch of text, with the small routines that
// every subsystem uses to build, compare and combine them.
#pragma once

#include <cstdint>

namespace vel {

// A place in a document. Only Par and Offset identify the place; Page and Line are layout hints that
// no comparison looks at and no range routine writes.
struct TTextPos {
    int32_t Par = 0; // index in the document's single paragraph list
    int32_t Offset = 0; // character position in the paragraph
    int32_t Page = 0; // page on which the position was last laid out (hint)
    int32_t Line = 0; // line of the paragraph showing the position (hint); kNoLinePreference = none
};
static_assert(sizeof(TTextPos) == 16);

// The line hint that leaves the choice of line to the layout.
inline constexpr int32_t kNoLinePreference = 0x7FFFFFFF;

// Start up to, but not including, End. Start equal to End (paragraph and offset) is a caret.
struct TTextRange {
    TTextPos Start;
    TTextPos End;
};
static_assert(sizeof(TTextRange) == 32);

// A word span of the word look-up: a paragraph, a start offset and a length.
struct TWordSpan {
    int32_t Par = 0;
    int32_t Start = 0;
    int32_t Length = 0;
};

// Builders. They set Par and Offset and leave the layout hints as they were.
inline void MakePos(int32_t par, int32_t offset, TTextPos& pos)
{
    pos.Par = par;
    pos.Offset = offset;
}
inline void ClearRange(TTextRange& range)
{
    range = TTextRange {};
}
inline void MakeRange(
    int32_t startPar, int32_t startOffset, int32_t endPar, int32_t endOffset, TTextRange& range)
{
    MakePos(startPar, startOffset, range.Start);
    MakePos(endPar, endOffset, range.End);
}
inline void MakeParRange(int32_t par, int32_t from, int32_t to, TTextRange& range)
{
    MakeRange(par, from, par, to, range);
}
inline void MakeEmptyRange(int32_t par, int32_t offset, TTextRange& range)
{
    MakeRange(par, offset, par, offset, range);
}
inline void MakeCharRange(int32_t par, int32_t offset, TTextRange& range)
{
    MakeRange(par, offset, par, offset + 1, range);
}
inline void MakeRangeFromPositions(const TTextPos& start, const TTextPos& end, TTextRange& range)
{
    MakeRange(start.Par, start.Offset, end.Par, end.Offset, range);
}
inline void MakeRangeFromSpan(const TWordSpan& span, TTextRange& range)
{
    MakeParRange(span.Par, span.Start, span.Start + span.Length, range);
}

// Only the sign counts: negative when a lies before b, 0 at the same place, positive after.
inline int32_t ComparePositions(const TTextPos& a, const TTextPos& b)
{
    if (a.Par != b.Par)
        return a.Par < b.Par ? -1 : 1;
    return a.Offset < b.Offset ? -1 : (a.Offset > b.Offset ? 1 : 0);
}
inline bool PositionsEqual(const TTextPos& a, const TTextPos& b)
{
    return a.Par == b.Par && a.Offset == b.Offset;
}

// Equality looks at the place only, like every comparison of positions: the layout hints are ignored.
inline bool operator==(const TTextPos& a, const TTextPos& b)
{
    return PositionsEqual(a, b);
}

inline bool IsRangeEmpty(const TTextRange& range)
{
    return PositionsEqual(range.Start, range.End);
}
inline bool RangesEqual(const TTextRange& a, const TTextRange& b)
{
    return PositionsEqual(a.Start, b.Start) && PositionsEqual(a.End, b.End);
}
inline bool operator==(const TTextRange& a, const TTextRange& b)
{
    return RangesEqual(a, b);
}

// Start <= pos < End.
inline bool RangeContainsPos(const TTextPos& pos, const TTextRange& range)
{
    return ComparePositions(range.Start, pos) <= 0 && ComparePositions(pos, range.End) < 0;
}
// Start <= pos <= End.
inline bool RangeTouchesPos(const TTextPos& pos, const TTextRange& range)
{
    return ComparePositions(range.Start, pos) <= 0 && ComparePositions(pos, range.End) <= 0;
}

// The later start and the earlier end; true when that is not empty. `out` (may be null) receives them
// even when the result is empty or reversed.
bool IntersectRanges(TTextRange* out, const TTextRange& a, const TTextRange& b);

// The parts covered by exactly one of a and b, as 0, 1 or 2 ranges in document order.
int RangeSymmetricDifference(TTextRange& out1, TTextRange& out2, const TTextRange& a, const TTextRange& b);

} // namespace vel
