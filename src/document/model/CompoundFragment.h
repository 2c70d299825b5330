// TCompoundFragment: a list of text ranges that can hold several disjoint parts (a selection, the
// hits of a search, the ranges to repaint), and the program-wide free list that recycles fragments.
#pragma once

#include "document/model/TextPos.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace vel {

// A fragment always holds at least one range; an "empty" fragment holds exactly one empty range.
// Normalising keeps the ranges sorted by Start (then End), disjoint and not touching.
//
// The ranges live in one block, a vector of 32-byte records back to back; the block is what the free
// list keeps for reuse.
class TCompoundFragment {
public:
    // One zeroed range, Kind 0. Ordinary code acquires fragments from the free list instead.
    TCompoundFragment();
    virtual ~TCompoundFragment() = default;
    TCompoundFragment(const TCompoundFragment& other) = default;
    TCompoundFragment& operator=(const TCompoundFragment& other) = default;

    // 0 for an ordinary list of ranges; 1 for a block selection built line by line.
    uint8_t Kind = 0;

    // Copies the ranges and Kind.
    void Assign(const TCompoundFragment& other) { *this = other; }

    int32_t Count() const { return int32_t(ranges_.size()); }
    // Resizes to n ranges (n >= 1); new ranges are not cleared (they hold whatever the block held).
    void SetCount(int32_t n);
    // Range i; callers stay within 0 to Count() - 1.
    TTextRange& GetRange(int32_t i) { return ranges_[size_t(i)]; }
    const TTextRange& GetRange(int32_t i) const { return ranges_[size_t(i)]; }
    TTextRange& operator[](int32_t i) { return ranges_[size_t(i)]; }
    const TTextRange& operator[](int32_t i) const { return ranges_[size_t(i)]; }
    // The last range.
    TTextRange& Last() { return ranges_.back(); }
    const TTextRange& Last() const { return ranges_.back(); }

    // Exactly that one range, Kind 0.
    void SetRange(int32_t startPar, int32_t startOffset, int32_t endPar, int32_t endOffset);
    void SetRange(const TTextRange& range);
    void InsertRange(int32_t i, const TTextRange& range);
    void AppendRange(const TTextRange& range) { ranges_.push_back(range); }
    // Removes range i; the last range stays (a fragment is never without a range).
    void DeleteRange(int32_t i);

    // Same count and pairwise RangesEqual in the same order.
    bool Equals(const TCompoundFragment& other) const;
    // The highest index of a range that encloses the range, or -1.
    int32_t IndexOfEnclosing(const TTextRange& range) const;
    // True when every range of other is enclosed by some range of this fragment.
    bool EnclosesAll(const TCompoundFragment& other) const;

    // Sorts, merges overlapping and touching ranges, and drops empty ranges while two or more remain.
    void Normalize();
    // Removes the text of other's ranges from this fragment's ranges, then normalises.
    void Subtract(const TCompoundFragment& other);

    // Room for ranges in the block (for the free list's reuse rule).
    size_t BlockCapacity() const { return ranges_.capacity(); }
    // Drops the block and starts a fresh one holding one zeroed range.
    void ReleaseBlock();

private:
    std::vector<TTextRange> ranges_;
};

// Gives the fragment back to the free list (null is ignored). Every acquired fragment is released,
// never deleted, by its user; TFragmentPtr does it on destruction.
void ReleaseFragment(TCompoundFragment* fragment);

struct TFragmentReleaser {
    void operator()(TCompoundFragment* fragment) const { ReleaseFragment(fragment); }
};
// The owner of an acquired fragment.
using TFragmentPtr = std::unique_ptr<TCompoundFragment, TFragmentReleaser>;

// A fragment from the free list (or a new one) holding one zeroed range, Kind 0. A recycled fragment
// keeps its block and only its size is set back to one range.
TFragmentPtr AcquireFragment();
// Acquires one into an empty variable.
void EnsureFragment(TFragmentPtr& fragment);
TFragmentPtr FragmentFromRange(const TTextRange& range);
// From the range when given, else a copy of the fragment.
TFragmentPtr FragmentFromRangeOrCopy(const TCompoundFragment& fragment, const TTextRange* range);
TFragmentPtr CloneFragment(const TCompoundFragment& fragment);

// True for null or for a fragment of exactly one empty range.
bool IsFragmentEmpty(const TCompoundFragment* fragment);
// Exactly one zeroed range, Kind 0, without reallocating.
void ResetFragment(TCompoundFragment& fragment);
// From the Start of the first range to the End of the last (meaningful when normalised).
void GetFragmentExtent(const TCompoundFragment& fragment, TTextRange& out);
// Appends all of other's ranges unchanged.
void AppendFragment(TCompoundFragment& fragment, const TCompoundFragment& other);
bool FragmentContainsPos(const TTextPos& pos, const TCompoundFragment& fragment);
bool FragmentTouchesPos(const TTextPos& pos, const TCompoundFragment& fragment);

// After oldLength characters at pos were replaced by newLength characters in the same paragraph,
// moves the range ends of that paragraph, then normalises.
void ShiftFragmentRanges(
    TCompoundFragment& fragment, const TTextPos& pos, int32_t oldLength, int32_t newLength);
// After the text of `removed` was deleted and text covering `inserted` was inserted, moves every range
// end. A non-empty range that starts or ends at the insertion point grows over the inserted text; a
// caret there stays before it. No normalisation follows.
void AdjustFragmentForReplace(
    TCompoundFragment& fragment, const TTextRange& removed, const TTextRange& inserted);

// The free list, for tests and the benchmark: how many released fragments wait for reuse.
size_t PooledFragmentCount();
// Destroys every pooled fragment (unit clean-up).
void ClearFragmentPool();

} // namespace vel
