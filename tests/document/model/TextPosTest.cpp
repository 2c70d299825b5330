/*
 * Checks positions and ranges of text, where a position is a paragraph and an offset plus layout
 * hints that play no part in comparison. Ranges are half-open, and the tests cover building,
 * containment, intersection and symmetric difference. R and Str turn ranges into short literals
 * and back into text, so that expected results can be written as strings.
 */
#include "document/model/TextPos.h"

#include <gtest/gtest.h>
#include <string>

namespace vel {
namespace {

TTextRange R(int32_t sp, int32_t so, int32_t ep, int32_t eo)
{
    TTextRange r;
    MakeRange(sp, so, ep, eo, r);
    return r;
}

std::string Str(const TTextRange& r)
{
    return "(" + std::to_string(r.Start.Par) + "," + std::to_string(r.Start.Offset) + ")-("
        + std::to_string(r.End.Par) + "," + std::to_string(r.End.Offset) + ")";
}

TEST(TextPos, ComparisonIgnoresLayoutHints)
{
    TTextPos a { 5, 3, 1, 2 };
    TTextPos b { 5, 3, 9, kNoLinePreference };
    EXPECT_EQ(ComparePositions(a, b), 0);
    // The paragraph decides first: offset 100 in paragraph 4 still comes before offset 3 in
    // paragraph 5.
    EXPECT_LT(ComparePositions(TTextPos { 4, 100 }, a), 0);
    EXPECT_GT(ComparePositions(a, TTextPos { 5, 2 }), 0);
    // Extreme values must not overflow into the wrong sign.
    EXPECT_LT(ComparePositions(TTextPos { INT32_MIN, 0 }, TTextPos { INT32_MAX, 0 }), 0);
}

TEST(TextPos, BuildersKeepLayoutHints)
{
    TTextRange r;
    // The hints are set before the range is built, because MakeRange must write paragraph and
    // offset and leave the other fields as they were.
    r.Start.Page = 7;
    r.End.Line = 3;
    MakeRange(1, 2, 3, 4, r);
    EXPECT_EQ(r.Start.Page, 7);
    EXPECT_EQ(r.End.Line, 3);
    EXPECT_EQ(Str(r), "(1,2)-(3,4)");
    MakeCharRange(2, 5, r);
    EXPECT_EQ(Str(r), "(2,5)-(2,6)");
    // The span's last number is a length, so the end offset is 10 + 3 = 13.
    MakeRangeFromSpan(TWordSpan { 4, 10, 3 }, r);
    EXPECT_EQ(Str(r), "(4,10)-(4,13)");
}

TEST(TextPos, ContainsExcludesEndTouchesIncludesIt)
{
    const TTextRange r = R(0, 2, 1, 4);
    EXPECT_FALSE(RangeContainsPos(r.End, r));
    EXPECT_TRUE(RangeTouchesPos(r.End, r));
    EXPECT_TRUE(RangeContainsPos(r.Start, r));
    // Offset 50 is inside although the end offset is 4, since the range runs on into paragraph 1.
    EXPECT_TRUE(RangeContainsPos(TTextPos { 0, 50 }, r));
    EXPECT_FALSE(RangeTouchesPos(TTextPos { 0, 1 }, r));
}

TEST(TextPos, IntersectionFillsOutputEvenWhenEmpty)
{
    TTextRange out;
    EXPECT_TRUE(IntersectRanges(&out, R(0, 0, 0, 10), R(0, 5, 0, 15)));
    EXPECT_EQ(Str(out), "(0,5)-(0,10)");
    // The result takes the later start and the earlier end, here 5 and 3, which is why an empty
    // intersection can come out reversed.
    EXPECT_FALSE(IntersectRanges(&out, R(0, 0, 0, 3), R(0, 5, 0, 15)));
    EXPECT_EQ(Str(out), "(0,5)-(0,3)"); // reversed, as documented
    // The output pointer may be null when just the answer is wanted. Ranges that merely meet, here
    // at offset 5, do not intersect.
    EXPECT_FALSE(IntersectRanges(nullptr, R(0, 0, 0, 5), R(0, 5, 0, 9)));
}

struct TSymDiffCase {
    const char* name;
    TTextRange a, b;
    int count;
    const char* out1;
    const char* out2;
};

class SymmetricDifference : public ::testing::TestWithParam<TSymDiffCase> { };

TEST_P(SymmetricDifference, GivesThePartsCoveredOnce)
{
    const TSymDiffCase& c = GetParam();
    // No case expects -1, so an output that was counted but not written shows up as a mismatch.
    TTextRange o1 = R(-1, -1, -1, -1), o2 = R(-1, -1, -1, -1);
    ASSERT_EQ(RangeSymmetricDifference(o1, o2, c.a, c.b), c.count);
    if (c.count >= 1) {
        EXPECT_EQ(Str(o1), c.out1);
    }
    if (c.count == 2) {
        EXPECT_EQ(Str(o2), c.out2);
    }
    // Swapping the arguments covers the same text.
    TTextRange s1, s2;
    EXPECT_EQ(RangeSymmetricDifference(s1, s2, c.b, c.a), c.count);
}

// The pieces come in document order whatever the argument order, as Disjoint shows, and a single
// piece goes into the first output. In Overlap the shared part from 5 to 10 drops out. Empty
// ranges contribute nothing, even when they lie at different places.
INSTANTIATE_TEST_SUITE_P(Ranges, SymmetricDifference,
    ::testing::Values(
        TSymDiffCase { "Overlap", R(0, 0, 0, 10), R(0, 5, 0, 15), 2, "(0,0)-(0,5)", "(0,10)-(0,15)" },
        TSymDiffCase { "SameStartShorter", R(0, 0, 0, 10), R(0, 0, 0, 4), 1, "(0,4)-(0,10)", "" },
        TSymDiffCase { "SameStartLonger", R(0, 0, 0, 4), R(0, 0, 0, 10), 1, "(0,4)-(0,10)", "" },
        TSymDiffCase { "SameEnd", R(0, 0, 0, 10), R(0, 3, 0, 10), 1, "(0,0)-(0,3)", "" },
        TSymDiffCase { "Inside", R(0, 0, 0, 10), R(0, 3, 0, 6), 2, "(0,0)-(0,3)", "(0,6)-(0,10)" },
        TSymDiffCase { "Disjoint", R(1, 5, 1, 7), R(0, 0, 0, 2), 2, "(0,0)-(0,2)", "(1,5)-(1,7)" },
        TSymDiffCase { "Equal", R(0, 1, 2, 3), R(0, 1, 2, 3), 0, "", "" },
        TSymDiffCase { "BothEmpty", R(0, 1, 0, 1), R(3, 1, 3, 1), 0, "", "" },
        TSymDiffCase { "OneEmpty", R(0, 1, 0, 1), R(2, 0, 3, 1), 1, "(2,0)-(3,1)", "" },
        TSymDiffCase { "AcrossParagraphs", R(0, 5, 2, 0), R(1, 0, 3, 4), 2, "(0,5)-(1,0)", "(2,0)-(3,4)" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TextPos, SymmetricDifferenceMayWriteIntoItsArguments)
{
    TTextRange a = R(0, 0, 0, 10);
    TTextRange b = R(0, 5, 0, 15);
    // Both outputs are also inputs. The second piece starts at the old end of a, offset 10, which
    // would be lost if the first piece were stored in a before that end had been read.
    ASSERT_EQ(RangeSymmetricDifference(a, b, a, b), 2);
    EXPECT_EQ(Str(a), "(0,0)-(0,5)");
    EXPECT_EQ(Str(b), "(0,10)-(0,15)");
}

} // namespace
} // namespace vel
