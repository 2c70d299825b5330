/*
 * Holds a selection as a list of text ranges, offers set-like operations on it, and moves its
 * ranges along when the text under them is edited. A fragment has at least one range at all times,
 * so an empty one is a single empty range, and the resizing and deleting code here keeps to that.
 * Normalize sorts and merges the list; Subtract and ShiftFragmentRanges finish with it, while
 * InsertRange and AdjustFragmentForReplace leave order and overlaps as they are. Fragments are
 * recycled: ReleaseFragment puts them on a free list with their old contents, and AcquireFragment
 * resets them on the way out.
 */
#include "document/model/CompoundFragment.h"

#include "services/Engine.h"

#include <algorithm>

namespace vel {

namespace {

// A released fragment whose block grew beyond this many ranges (256 bytes) gives the block back, so
// that one large selection does not pin its memory in the free list for the rest of the run.
constexpr size_t kMaxKeptRanges = 8;
// The free list's slots at set-up; it doubles when full.
constexpr size_t kInitialPoolSlots = 16384;

// Orders by start, then by end. Normalize depends on the starts ascending, since it compares each
// range only with the last one it kept.
bool RangeLess(const TTextRange& a, const TTextRange& b)
{
    if (a.Start.Par != b.Start.Par)
        return a.Start.Par < b.Start.Par;
    if (a.Start.Offset != b.Start.Offset)
        return a.Start.Offset < b.Start.Offset;
    if (a.End.Par != b.End.Par)
        return a.End.Par < b.End.Par;
    return a.End.Offset < b.End.Offset;
}

bool RangeEncloses(const TTextRange& outer, const TTextRange& inner)
{
    // Both ends are inclusive, so a range encloses itself.
    return ComparePositions(outer.Start, inner.Start) <= 0 && ComparePositions(outer.End, inner.End) >= 0;
}

// The free list. Function-local, so fragments may be acquired from static initialisers.
std::vector<std::unique_ptr<TCompoundFragment>>& Pool()
{
    static std::vector<std::unique_ptr<TCompoundFragment>> pool;
    return pool;
}

void SetUpFragmentPool()
{
    Pool().reserve(kInitialPoolSlots);
}
void TearDownFragmentPool()
{
    ClearFragmentPool();
}

} // namespace

VEL_ENGINE_UNIT(TEngineUnitOrder::ModelPools, "compound fragments", SetUpFragmentPool, TearDownFragmentPool);

TCompoundFragment::TCompoundFragment()
    : ranges_(1)
{
}

void TCompoundFragment::SetCount(int32_t n)
{
    ranges_.resize(size_t(std::max(n, 1)));
}

void TCompoundFragment::SetRange(int32_t startPar, int32_t startOffset, int32_t endPar, int32_t endOffset)
{
    ranges_.resize(1);
    ranges_[0] = TTextRange {};
    MakeRange(startPar, startOffset, endPar, endOffset, ranges_[0]);
    Kind = 0;
}

void TCompoundFragment::SetRange(const TTextRange& range)
{
    ranges_.resize(1);
    ranges_[0] = range;
    Kind = 0;
}

void TCompoundFragment::InsertRange(int32_t i, const TTextRange& range)
{
    ranges_.insert(ranges_.begin() + i, range);
}

void TCompoundFragment::DeleteRange(int32_t i)
{
    // The last remaining range stays, and the call then does nothing.
    if (ranges_.size() > 1)
        ranges_.erase(ranges_.begin() + i);
}

bool TCompoundFragment::Equals(const TCompoundFragment& other) const
{
    // Compares position by position: the same ranges in another order count as different, and Kind
    // is not compared.
    if (ranges_.size() != other.ranges_.size())
        return false;
    for (size_t i = 0; i < ranges_.size(); ++i)
        if (!RangesEqual(ranges_[i], other.ranges_[i]))
            return false;
    return true;
}

int32_t TCompoundFragment::IndexOfEnclosing(const TTextRange& range) const
{
    // Searches from the back, so when several ranges enclose the given one, the highest index is
    // returned.
    for (int32_t i = Count() - 1; i >= 0; --i)
        if (RangeEncloses(ranges_[size_t(i)], range))
            return i;
    return -1;
}

bool TCompoundFragment::EnclosesAll(const TCompoundFragment& other) const
{
    // Each range has to fit inside one single range here. Offsets 0-5 and 5-10 do not enclose 3-7
    // until Normalize has merged them into 0-10.
    for (const TTextRange& r : other.ranges_)
        if (IndexOfEnclosing(r) < 0)
            return false;
    return true;
}

// Compacts in place: cur is the last range kept and never passes next, so no unread range is
// overwritten. Offsets 0-3, 3-5 and 8-9 in one paragraph become 0-5 and 8-9.
void TCompoundFragment::Normalize()
{
    std::sort(ranges_.begin(), ranges_.end(), RangeLess);
    size_t cur = 0;
    for (size_t next = 1; next < ranges_.size(); ++next) {
        TTextRange& current = ranges_[cur];
        const TTextRange& candidate = ranges_[next];
        if (ComparePositions(candidate.Start, current.End) <= 0) {
            // A range nested in the current one must not shorten it: 0-10 followed by 2-4 stays
            // 0-10.
            if (ComparePositions(candidate.End, current.End) > 0)
                current.End = candidate.End;
        } else {
            ranges_[++cur] = candidate;
        }
    }
    ranges_.resize(cur + 1);
    // Going backwards keeps the remaining indexes valid while erasing. If all ranges are empty,
    // the first survives, so the fragment still has a position.
    for (size_t i = ranges_.size(); i-- > 0 && ranges_.size() > 1;)
        if (IsRangeEmpty(ranges_[i]))
            ranges_.erase(ranges_.begin() + ptrdiff_t(i));
}

void TCompoundFragment::Subtract(const TCompoundFragment& other)
{
    // Subtracting a fragment from itself walks a copy, since splitting appends to this block.
    const std::vector<TTextRange> remove = other.ranges_;
    for (size_t b = remove.size(); b-- > 0;) {
        const TTextRange& cut = remove[b];
        // Tails split off below land above index a, so this pass does not visit them; they begin
        // where the cut ends. The next cut starts from the new size and does see them.
        for (size_t a = ranges_.size(); a-- > 0;) {
            TTextRange piece;
            if (!IntersectRanges(&piece, cut, ranges_[a]))
                continue;
            TTextRange& range = ranges_[a];
            // With a range 0-10, cutting 0-4 leaves 4-10, cutting 3-5 leaves 0-3 plus a tail 5-10,
            // and cutting 7-12 leaves 0-7. A range covered entirely takes the first branch and
            // becomes empty, for Normalize to drop.
            if (PositionsEqual(piece.Start, range.Start)) {
                MakePos(piece.End.Par, piece.End.Offset, range.Start);
            } else if (ComparePositions(piece.End, range.End) < 0) {
                TTextRange tail = range;
                MakePos(piece.End.Par, piece.End.Offset, tail.Start);
                MakePos(piece.Start.Par, piece.Start.Offset, range.End);
                ranges_.push_back(tail); // after the last use of `range`
            } else {
                MakePos(piece.Start.Par, piece.Start.Offset, range.End);
            }
        }
    }
    Normalize();
}

void TCompoundFragment::ReleaseBlock()
{
    // Resizing to one range would keep the capacity; swapping with a new vector frees the large
    // block.
    std::vector<TTextRange>(1).swap(ranges_);
}

// Takes ownership, so the caller must not use the pointer afterwards.
void ReleaseFragment(TCompoundFragment* fragment)
{
    if (!fragment)
        return;
    std::unique_ptr<TCompoundFragment> owned(fragment);
    if (owned->BlockCapacity() > kMaxKeptRanges)
        owned->ReleaseBlock();
    // push_back doubles the list's slots when it is full.
    Pool().push_back(std::move(owned));
}

TFragmentPtr AcquireFragment()
{
    auto& pool = Pool();
    if (pool.empty())
        return TFragmentPtr(std::make_unique<TCompoundFragment>().release());
    // Ownership leaves the slot before pop_back destroys it; otherwise the fragment would be
    // deleted with the slot.
    TFragmentPtr fragment(pool.back().release());
    pool.pop_back();
    ResetFragment(*fragment);
    return fragment;
}

void EnsureFragment(TFragmentPtr& fragment)
{
    if (!fragment)
        fragment = AcquireFragment();
}

TFragmentPtr FragmentFromRange(const TTextRange& range)
{
    TFragmentPtr fragment = AcquireFragment();
    fragment->GetRange(0) = range;
    return fragment;
}

TFragmentPtr FragmentFromRangeOrCopy(const TCompoundFragment& fragment, const TTextRange* range)
{
    return range ? FragmentFromRange(*range) : CloneFragment(fragment);
}

TFragmentPtr CloneFragment(const TCompoundFragment& fragment)
{
    TFragmentPtr copy = AcquireFragment();
    copy->Assign(fragment);
    return copy;
}

bool IsFragmentEmpty(const TCompoundFragment* fragment)
{
    // Several ranges count as not empty even if each of them is, which can happen before
    // Normalize.
    return !fragment || (fragment->Count() == 1 && IsRangeEmpty(fragment->GetRange(0)));
}

void ResetFragment(TCompoundFragment& fragment)
{
    fragment.SetCount(1);
    fragment.GetRange(0) = TTextRange {};
    fragment.Kind = 0;
}

void GetFragmentExtent(const TCompoundFragment& fragment, TTextRange& out)
{
    // Gaps are included: 2-4 and 8-9 give 2-9. This is the true extent only if the ranges are in
    // order.
    MakeRangeFromPositions(fragment.GetRange(0).Start, fragment.Last().End, out);
}

void AppendFragment(TCompoundFragment& fragment, const TCompoundFragment& other)
{
    const int32_t n = other.Count(); // other may be fragment itself
    // Each range is copied before appending, because growth can move the block a reference would
    // point into.
    for (int32_t i = 0; i < n; ++i)
        fragment.AppendRange(TTextRange(other.GetRange(i)));
}

bool FragmentContainsPos(const TTextPos& pos, const TCompoundFragment& fragment)
{
    for (int32_t i = 0; i < fragment.Count(); ++i)
        if (RangeContainsPos(pos, fragment[i]))
            return true;
    return false;
}

bool FragmentTouchesPos(const TTextPos& pos, const TCompoundFragment& fragment)
{
    for (int32_t i = 0; i < fragment.Count(); ++i)
        if (RangeTouchesPos(pos, fragment[i]))
            return true;
    return false;
}

void ShiftFragmentRanges(
    TCompoundFragment& fragment, const TTextPos& pos, int32_t oldLength, int32_t newLength)
{
    if (oldLength == newLength)
        return;
    const int32_t oldEnd = pos.Offset + oldLength;
    const int32_t lastNew = pos.Offset + std::max(newLength - 1, 0);
    // Positions up to pos stay. Replacing 5 characters at offset 10 by 2 moves 13 to 11, the last
    // new character, and 20 to 17. With nothing inserted, positions inside the old text fall back
    // to 10.
    auto shift = [&](TTextPos& end) {
        if (end.Par != pos.Par || end.Offset <= pos.Offset)
            return;
        if (end.Offset < oldEnd)
            end.Offset = std::min(end.Offset, lastNew);
        else
            end.Offset += newLength - oldLength;
    };
    for (int32_t i = fragment.Count() - 1; i >= 0; --i) {
        shift(fragment[i].Start);
        shift(fragment[i].End);
    }
    // Shrinking can make ranges empty or bring them together.
    fragment.Normalize();
}

namespace {

void MoveForRemoval(TTextPos& p, const TTextRange& removed)
{
    if (RangeContainsPos(p, removed)) {
        MakePos(removed.Start.Par, removed.Start.Offset, p);
    } else if (ComparePositions(p, removed.End) >= 0) {
        // The offset changes only in the paragraph where the removal ends, so this test must come
        // before Par is changed. Removing paragraph 2 offset 5 to paragraph 4 offset 3 takes
        // paragraph 4 offset 10 to paragraph 2 offset 12.
        if (p.Par == removed.End.Par)
            p.Offset += removed.Start.Offset - removed.End.Offset;
        p.Par -= removed.End.Par - removed.Start.Par;
    }
}

// Expects a position not before the insertion's start; the caller checks this.
void MoveForInsertion(TTextPos& p, const TTextRange& inserted)
{
    if (p.Par == inserted.Start.Par) {
        p.Par = inserted.End.Par;
        p.Offset += inserted.End.Offset - inserted.Start.Offset;
    } else {
        p.Par += inserted.End.Par - inserted.Start.Par;
    }
}

} // namespace

void AdjustFragmentForReplace(
    TCompoundFragment& fragment, const TTextRange& removed, const TTextRange& inserted)
{
    if (RangesEqual(removed, inserted))
        return;
    for (int32_t i = fragment.Count() - 1; i >= 0; --i) {
        TTextRange& g = fragment[i];
        // Read before the moves, because a removal can also collapse a range that had text, and
        // that one must still grow over the replacement.
        const bool wasEmpty = IsRangeEmpty(g);
        MoveForRemoval(g.Start, removed);
        MoveForRemoval(g.End, removed);
        // A start exactly at the insertion stays while an end there moves, so the range takes in
        // the new text: when 5-8 is replaced by 5-10, a range 5-8 becomes 5-10. An empty range at
        // 5 stays empty at 5.
        if (ComparePositions(g.Start, inserted.Start) > 0)
            MoveForInsertion(g.Start, inserted);
        if (wasEmpty)
            MakePos(g.Start.Par, g.Start.Offset, g.End);
        else if (ComparePositions(g.End, inserted.Start) >= 0)
            MoveForInsertion(g.End, inserted);
    }
}

size_t PooledFragmentCount()
{
    return Pool().size();
}

void ClearFragmentPool()
{
    auto& pool = Pool();
    pool.clear();
    // Clearing destroys the pooled fragments but keeps the list's slots, so their release is
    // requested separately.
    pool.shrink_to_fit();
}

} // namespace vel
