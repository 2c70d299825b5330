/*
 * Checks lists of text ranges: normalizing, subtracting, moving them after an edit, comparing them
 * and recycling them through a pool. R builds a range, Fill loads a list and Str turns the result
 * into text, so an expected value reads as a row of (paragraph,offset) pairs. A fragment left with
 * nothing still holds one empty range, which is why counts of 1 stand for an empty result. The
 * pool outlives the fragments taken from it, so the test that counts its objects empties it first.
 */
#include "document/model/CompoundFragment.h"

#include "support/EngineFixture.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace vel {
namespace {

// Arguments are start paragraph, start offset, end paragraph, end offset: R(0, 8, 1, 2) runs from
// offset 8 of paragraph 0 to offset 2 of paragraph 1.
TTextRange R(int32_t sp, int32_t so, int32_t ep, int32_t eo)
{
    TTextRange r;
    MakeRange(sp, so, ep, eo, r);
    return r;
}

// "(p,o)-(p,o) ..." for every range in order.
std::string Str(const TCompoundFragment& f)
{
    std::string s;
    for (int32_t i = 0; i < f.Count(); ++i) {
        const TTextRange& r = f[i];
        if (!s.empty())
            s += " ";
        s += "(" + std::to_string(r.Start.Par) + "," + std::to_string(r.Start.Offset) + ")-("
            + std::to_string(r.End.Par) + "," + std::to_string(r.End.Offset) + ")";
    }
    return s;
}

// Replaces what f held. The count is set first because the ranges are then assigned by index, in
// the order given and without sorting or merging.
void Fill(TCompoundFragment& f, const std::vector<TTextRange>& ranges)
{
    f.SetCount(int32_t(ranges.size()));
    int32_t i = 0;
    for (const TTextRange& r : ranges)
        f[i++] = r;
}

struct TNormalizeCase {
    const char* name;
    std::vector<TTextRange> in;
    const char* out;
};

class FragmentNormalize : public ::testing::TestWithParam<TNormalizeCase> { };

TEST_P(FragmentNormalize, SortsMergesAndDropsEmptyRanges)
{
    TCompoundFragment f;
    Fill(f, GetParam().in);
    f.Normalize();
    EXPECT_EQ(Str(f), GetParam().out);
}

// Ranges that touch or overlap become one, and the result is ordered by position. An empty range
// drops out beside a real one, but when there are only empty ones a single one stays: of (2,3) and
// (1,1) it is (1,1), the earlier position, not the first in the list.
INSTANTIATE_TEST_SUITE_P(Fragments, FragmentNormalize,
    ::testing::Values(TNormalizeCase { "TouchingMerge", { R(1, 0, 1, 5), R(1, 5, 1, 9) }, "(1,0)-(1,9)" },
        TNormalizeCase { "TwoEmptyKeepOne", { R(2, 3, 2, 3), R(1, 1, 1, 1) }, "(1,1)-(1,1)" },
        TNormalizeCase { "Unsorted", { R(3, 0, 3, 2), R(0, 0, 0, 1), R(1, 0, 1, 2) },
            "(0,0)-(0,1) (1,0)-(1,2) (3,0)-(3,2)" },
        TNormalizeCase { "Enclosed", { R(0, 0, 2, 0), R(1, 0, 1, 5), R(0, 4, 0, 6) }, "(0,0)-(2,0)" },
        TNormalizeCase { "EmptyBesideRange", { R(0, 0, 0, 3), R(4, 1, 4, 1) }, "(0,0)-(0,3)" },
        TNormalizeCase { "EmptyInsideRangeMerges", { R(0, 2, 0, 2), R(0, 0, 0, 5) }, "(0,0)-(0,5)" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CompoundFragment, SubtractSplitsAndTrims)
{
    TCompoundFragment f;
    f.SetRange(0, 0, 0, 10);
    TCompoundFragment cut;
    cut.SetRange(0, 2, 0, 4);
    f.Subtract(cut);
    EXPECT_EQ(Str(f), "(0,0)-(0,2) (0,4)-(0,10)");

    Fill(f, { R(0, 0, 0, 10), R(1, 0, 1, 10) });
    // The cuts are unsorted and one crosses a paragraph break. (0,0)-(0,1) trims the start of the
    // first range, (0,8)-(1,2) trims its end and the start of the second, and (1,5)-(1,6) splits
    // what is left of the second in two.
    Fill(cut, { R(0, 8, 1, 2), R(1, 5, 1, 6), R(0, 0, 0, 1) });
    f.Subtract(cut);
    EXPECT_EQ(Str(f), "(0,1)-(0,8) (1,2)-(1,5) (1,6)-(1,10)");
}

TEST(CompoundFragment, SubtractingItselfLeavesOneEmptyRange)
{
    TCompoundFragment f;
    Fill(f, { R(0, 0, 0, 4), R(0, 6, 0, 9) });
    // Argument and target are the same object, so the ranges being read are also the ones being
    // changed.
    f.Subtract(f);
    EXPECT_EQ(f.Count(), 1);
    EXPECT_TRUE(IsRangeEmpty(f[0]));
}

TEST(CompoundFragment, ShiftMovesEndsAfterReplacedText)
{
    // At offset 4, three characters replaced by one: an end at 6 moves to 4, one at 9 to 7, one at 4
    // stays, and other paragraphs are left alone.
    TCompoundFragment f;
    Fill(f, { R(0, 1, 0, 6), R(1, 0, 1, 9) });
    ShiftFragmentRanges(f, TTextPos { 0, 4 }, 3, 1);
    EXPECT_EQ(Str(f), "(0,1)-(0,4) (1,0)-(1,9)");
    f.SetRange(0, 4, 0, 9);
    ShiftFragmentRanges(f, TTextPos { 0, 4 }, 3, 1);
    EXPECT_EQ(Str(f), "(0,4)-(0,7)");
}

TEST(CompoundFragment, ShiftGrowingAndEqualLengths)
{
    TCompoundFragment f;
    Fill(f, { R(0, 2, 0, 5), R(0, 8, 0, 9) });
    ShiftFragmentRanges(f, TTextPos { 0, 4 }, 1, 3); // the character at 4 becomes three
    // Ends behind the replaced character move by 3 - 1 = 2: 5 becomes 7, 8 becomes 10 and 9
    // becomes 11, while 2 lies before it and stays.
    EXPECT_EQ(Str(f), "(0,2)-(0,7) (0,10)-(0,11)");
    const std::string before = Str(f);
    ShiftFragmentRanges(f, TTextPos { 0, 0 }, 2, 2);
    EXPECT_EQ(Str(f), before);
}

struct TAdjustCase {
    const char* name;
    // removed is a span of the old text and inserted the span that takes its place, both with the
    // same start. An empty removed span is a plain insertion, an empty inserted span a plain
    // deletion.
    TTextRange range, removed, inserted;
    const char* out;
};

class FragmentAdjust : public ::testing::TestWithParam<TAdjustCase> { };

TEST_P(FragmentAdjust, MovesEveryRangeEnd)
{
    TCompoundFragment f;
    f.SetRange(GetParam().range);
    AdjustFragmentForReplace(f, GetParam().removed, GetParam().inserted);
    EXPECT_EQ(Str(f), GetParam().out);
}

// An end behind the removed text keeps its distance from it. With the insertion at 5 ending at
// (2,1), offset 7 is 2 further on and lands at (2,3). With (0,3)-(2,2) deleted, (2,4) becomes
// (0,5), and (3,1), in a later paragraph, only loses two paragraphs and becomes (1,1).
INSTANTIATE_TEST_SUITE_P(Fragments, FragmentAdjust,
    ::testing::Values(
        // Typing 3 characters at (0,5): a caret there stays before them, a range ending there grows.
        TAdjustCase { "CaretAtInsertionStays", R(0, 5, 0, 5), R(0, 5, 0, 5), R(0, 5, 0, 8), "(0,5)-(0,5)" },
        TAdjustCase {
            "RangeEndingAtInsertionGrows", R(0, 2, 0, 5), R(0, 5, 0, 5), R(0, 5, 0, 8), "(0,2)-(0,8)" },
        TAdjustCase {
            "RangeStartingAtInsertionGrows", R(0, 5, 0, 7), R(0, 5, 0, 5), R(0, 5, 0, 8), "(0,5)-(0,10)" },
        TAdjustCase { "LaterParagraphFollowsInsertedBreaks", R(3, 1, 3, 2), R(0, 5, 0, 5), R(0, 5, 2, 1),
            "(5,1)-(5,2)" },
        TAdjustCase {
            "SameParagraphMovesToNewParagraph", R(0, 7, 0, 9), R(0, 5, 0, 5), R(0, 5, 2, 1), "(2,3)-(2,5)" },
        TAdjustCase {
            "DeletionAcrossParagraphs", R(2, 4, 3, 1), R(0, 3, 2, 2), R(0, 3, 0, 3), "(0,5)-(1,1)" },
        TAdjustCase { "InsideDeletionCollapses", R(0, 4, 0, 6), R(0, 3, 0, 8), R(0, 3, 0, 3), "(0,3)-(0,3)" },
        TAdjustCase { "BeforeUntouched", R(0, 0, 0, 2), R(0, 3, 0, 8), R(0, 3, 0, 4), "(0,0)-(0,2)" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CompoundFragment, EnclosingAndEquality)
{
    TCompoundFragment f;
    Fill(f, { R(0, 0, 0, 10), R(0, 2, 0, 4), R(1, 0, 1, 3) });
    EXPECT_EQ(f.IndexOfEnclosing(R(0, 2, 0, 3)), 1); // the highest index wins
    // The range crosses from paragraph 0 into 1 and no single range holds both its ends, hence -1.
    EXPECT_EQ(f.IndexOfEnclosing(R(0, 9, 1, 1)), -1);
    TCompoundFragment g;
    Fill(g, { R(0, 5, 0, 6), R(1, 1, 1, 3) });
    EXPECT_TRUE(f.EnclosesAll(g));
    EXPECT_FALSE(g.EnclosesAll(f));
    EXPECT_FALSE(f.Equals(g));
    g.Assign(f);
    EXPECT_TRUE(f.Equals(g));
    // (1,3) is the end of the last range: touching includes the end, containing does not.
    EXPECT_TRUE(FragmentTouchesPos(TTextPos { 1, 3 }, f));
    EXPECT_FALSE(FragmentContainsPos(TTextPos { 1, 3 }, f));
}

class FragmentPool : public test::EngineTest { };

TEST_F(FragmentPool, LargeBlocksAreDroppedSmallBlocksKept)
{
    ClearFragmentPool();
    TCompoundFragment* big;
    {
        TFragmentPtr f = AcquireFragment();
        f->SetCount(20);
        // Kept only to compare addresses. The object goes back to the pool when f leaves this
        // scope.
        big = f.get();
    }
    ASSERT_EQ(PooledFragmentCount(), 1u);
    TFragmentPtr again = AcquireFragment();
    EXPECT_EQ(again.get(), big); // the object is recycled...
    EXPECT_LE(again->BlockCapacity(), 8u); // ...with a fresh block
    EXPECT_EQ(Str(*again), "(0,0)-(0,0)");

    // Eight ranges are few enough for the block to be kept. Count, Kind and the range contents
    // must still come back reset, so that a new user sees nothing of the previous one.
    again->SetCount(8);
    again->Kind = 1;
    again->GetRange(3) = R(1, 1, 1, 2);
    const size_t capacity = again->BlockCapacity();
    again.reset();
    TFragmentPtr third = AcquireFragment();
    EXPECT_EQ(third->BlockCapacity(), capacity);
    EXPECT_EQ(third->Count(), 1);
    EXPECT_EQ(third->Kind, 0);
    EXPECT_TRUE(IsFragmentEmpty(third.get()));
}

TEST_F(FragmentPool, CloneCopiesRangesAndKind)
{
    TFragmentPtr f = FragmentFromRange(R(0, 1, 0, 3));
    f->AppendRange(R(2, 0, 2, 1));
    f->Kind = 1;
    TFragmentPtr c = CloneFragment(*f);
    EXPECT_TRUE(c->Equals(*f));
    EXPECT_EQ(c->Kind, 1);
    TTextRange extent;
    // The extent runs from the first start to the last end and takes in the gap between the
    // ranges.
    GetFragmentExtent(*c, extent);
    EXPECT_TRUE(RangesEqual(extent, R(0, 1, 2, 1)));
    // A given range replaces the fragment's own ranges; with a null pointer the result holds both
    // of them.
    TTextRange only = R(5, 5, 5, 6);
    EXPECT_EQ(Str(*FragmentFromRangeOrCopy(*f, &only)), "(5,5)-(5,6)");
    EXPECT_EQ(FragmentFromRangeOrCopy(*f, nullptr)->Count(), 2);
    EXPECT_TRUE(IsFragmentEmpty(nullptr));
}

} // namespace
} // namespace vel
