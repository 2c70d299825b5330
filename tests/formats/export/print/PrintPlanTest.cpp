// The order of a print job, decided before anything is painted: typed ranges with their bounds, the
// page list, N-up grids, copies, booklets and the two passes of manual two-sided printing.
#include "formats/export/print/PrintPlan.h"

#include <gtest/gtest.h>

#include <sstream>

namespace vel {
namespace {

// ---- typed ranges

struct TRangeCase {
    const char16_t* Text;
    int32_t PageCount;
    // Ranges count pages from 0 and include both ends, so "2-4" is { 1, 3 }. nullopt means the
    // text is refused as a whole, not that it selects no pages.
    std::optional<std::vector<TPageRange>> Expected;
};

class PrintRangeTest : public testing::TestWithParam<TRangeCase> { };

TEST_P(PrintRangeTest, ParsesWithBounds)
{
    const TRangeCase& c = GetParam();
    // The length of the text marks the failing case, since a char16_t string cannot be streamed as
    // readable text.
    EXPECT_EQ(ParsePrintRanges(c.Text, c.PageCount), c.Expected) << std::u16string(c.Text).size();
}

using TRanges = std::vector<TPageRange>;
// Ranges keep the order typed, so "3 ; 1" prints page 3 first. Empty items between commas are
// skipped, yet a text with no number is refused. 4294967297 is 2 to the 32nd plus 1 and would wrap
// round to page 1 in 32 bits.
INSTANTIATE_TEST_SUITE_P(Cases, PrintRangeTest,
    testing::Values(TRangeCase { u"2-4, 7", 10, TRanges { { 1, 3 }, { 6, 6 } } },
        TRangeCase { u" 3 ; 1", 10, TRanges { { 2, 2 }, { 0, 0 } } },
        TRangeCase { u"2-3", 3, TRanges { { 1, 2 } } },
        TRangeCase { u"1,,2,", 3, TRanges { { 0, 0 }, { 1, 1 } } },
        // Backwards, zero, past the end, letters, a missing end, nothing at all.
        TRangeCase { u"4-2", 10, std::nullopt }, TRangeCase { u"0", 10, std::nullopt },
        TRangeCase { u"11", 10, std::nullopt }, TRangeCase { u"2-x", 10, std::nullopt },
        TRangeCase { u"3-", 10, std::nullopt }, TRangeCase { u"", 10, std::nullopt },
        TRangeCase { u"-2", 10, std::nullopt },
        // A number past 32 bits is refused, not wrapped round into range.
        TRangeCase { u"4294967297", 10, std::nullopt },
        TRangeCase { u"1-99999999999999999999", 10, std::nullopt }));

// ---- page list and grid

TEST(PrintPageListTest, SubsetsAndReverseOrder)
{
    // Odd and even go by the page number the user sees, not the index: pages 1, 3 and 5 are
    // indexes 0, 2 and 4. The subset is chosen from the list, which is then reversed.
    const TRanges pages1to6 { { 0, 5 } };
    EXPECT_EQ(BuildPrintPageList(pages1to6, TPrintSubset::Odd, true), (std::vector<int32_t> { 4, 2, 0 }));
    EXPECT_EQ(BuildPrintPageList(pages1to6, TPrintSubset::Even, false), (std::vector<int32_t> { 1, 3, 5 }));
    EXPECT_EQ(BuildPrintPageList({ { 1, 2 }, { 6, 6 } }, TPrintSubset::All, false),
        (std::vector<int32_t> { 1, 2, 6 }));
}

struct TGridCase {
    int Choice;
    int32_t PageWidth, PageHeight;
    // Columns, rows, whether the sheet is turned, then the sheet's width and height as used, which
    // are swapped when it is turned.
    TPrintGrid Expected;
};
class PrintGridTest : public testing::TestWithParam<TGridCase> { };

TEST_P(PrintGridTest, ChoosesTheLargestScale)
{
    const TGridCase& c = GetParam();
    // The sheet is portrait Letter in each case; only the page size and the choice vary. For two
    // portrait pages the upright sheet allows a scale of 0.5 (6120 / 12240). Turned, each cell is
    // 7920 wide, which allows about 0.65, so the turned sheet wins.
    EXPECT_EQ(ChoosePrintGrid(c.Choice, 12240, 15840, c.PageWidth, c.PageHeight), c.Expected);
}

// Choices 0, 1, 2, 3 and 5 stand for 1, 2, 4, 6 and 16 pages per sheet. Four and sixteen portrait
// pages keep the upright sheet, because an equal number of columns and rows keeps the page's
// proportions there.
INSTANTIATE_TEST_SUITE_P(Letter, PrintGridTest,
    testing::Values(TGridCase { 0, 12240, 15840, { 1, 1, false, 12240, 15840 } },
        // Two portrait pages side by side on the sheet turned; two landscape pages one above the other.
        TGridCase { 1, 12240, 15840, { 2, 1, true, 15840, 12240 } },
        TGridCase { 1, 15840, 12240, { 1, 2, false, 12240, 15840 } },
        TGridCase { 2, 12240, 15840, { 2, 2, false, 12240, 15840 } },
        TGridCase { 3, 12240, 15840, { 3, 2, true, 15840, 12240 } },
        TGridCase { 5, 12240, 15840, { 4, 4, false, 12240, 15840 } }));

// ---- the plan

// "1 2 | 3 . / 4" : sides separated by "|", blank cells ".", spooler documents by " / ", pages 1-based.
std::string PrintPlanDescribe(const TPrintPlan& plan)
{
    std::ostringstream out;
    for (size_t d = 0; d < plan.Documents.size(); ++d) {
        if (d)
            out << " / ";
        const auto& sides = plan.Documents[d].Sides;
        for (size_t s = 0; s < sides.size(); ++s) {
            if (s)
                out << " | ";
            for (size_t c = 0; c < sides[s].Cells.size(); ++c) {
                if (c)
                    out << ' ';
                // The blank value is tested first, because adding 1 to it would print it as if it
                // were a page number.
                if (sides[s].Cells[c] == kBlankCell)
                    out << '.';
                else
                    out << sides[s].Cells[c] + 1;
            }
        }
    }
    return out.str();
}

std::vector<int32_t> Pages(int32_t count)
{
    std::vector<int32_t> pages;
    for (int32_t i = 0; i < count; ++i)
        pages.push_back(i);
    return pages;
}

struct TPlanCase {
    // Also becomes the name of the generated test, so it must be unique and made of letters and
    // digits only.
    const char* Name;
    TPrintPlanRequest Request;
    const char* Expected;
};
class PrintPlanTest : public testing::TestWithParam<TPlanCase> { };

TEST_P(PrintPlanTest, OrdersSidesAndDocuments)
{
    const TPrintPlan plan = PlanPrintJob(GetParam().Request);
    // A refused plan has no order worth comparing, so the test stops here instead of reporting a
    // misleading difference.
    ASSERT_EQ(plan.Result, TPlanResult::Ok);
    EXPECT_EQ(PrintPlanDescribe(plan), GetParam().Expected);
}

// Builds a one-sided job. Rows follow from the two grid numbers: 4 pages per side in 2 columns is
// two rows of two. The helpers below take a request by value and change the copy, so they can be
// nested.
TPrintPlanRequest Request(int32_t pages, int32_t s, int32_t columns, int32_t copies, bool collate)
{
    TPrintPlanRequest r;
    r.Pages = Pages(pages);
    r.PagesPerSide = s;
    r.Columns = columns;
    r.Copies = copies;
    r.Collate = collate;
    return r;
}
// DuplexPrinter is left alone, so the two sides are printed as two documents, one per pass.
TPrintPlanRequest Manual(TPrintPlanRequest r, uint8_t handling)
{
    r.TwoSided = true;
    r.SheetHandling = handling;
    return r;
}
TPrintPlanRequest Duplex(TPrintPlanRequest r)
{
    r.TwoSided = true;
    r.DuplexPrinter = true;
    return r;
}
// Sets two-sided printing along with booklets, as the dialog forces it. Without a duplex printer
// the fronts and backs become two passes, ordered by the handling.
TPrintPlanRequest Booklet(TPrintPlanRequest r, bool duplex, uint8_t handling = 1)
{
    r.Booklets = true;
    r.TwoSided = true;
    r.DuplexPrinter = duplex;
    r.SheetHandling = handling;
    return r;
}

// Handling 1 prints odd pages in order, 0 the same from last to first, 2 and 3 the even pages
// likewise; the second pass runs from last to first in these cases. Booklets pad to a multiple of
// four: three pages become four, and the blank fourth shares the outer side with page 1. A single
// page is printed alone, without padding.
INSTANTIATE_TEST_SUITE_P(Cases, PrintPlanTest,
    testing::Values(TPlanCase { "Plain", Request(3, 1, 1, 1, true), "1 | 2 | 3" },
        TPlanCase { "CollatedCopies", Request(2, 1, 1, 2, true), "1 | 2 | 1 | 2" },
        TPlanCase { "UncollatedCopies", Request(2, 1, 1, 2, false), "1 | 1 | 2 | 2" },
        // Each collated copy of an N-up job starts on a sheet side of its own.
        TPlanCase { "FourUpCollated", Request(6, 4, 2, 2, true), "1 2 3 4 | 5 6 | 1 2 3 4 | 5 6" },
        // A collated duplex job is one spooler document per copy.
        TPlanCase { "DuplexCollated", Duplex(Request(3, 1, 1, 2, true)), "1 | 2 | 3 / 1 | 2 | 3" },
        TPlanCase { "DuplexUncollated", Duplex(Request(2, 1, 1, 2, false)), "1 | 1 | 2 | 2" },
        // Manual two-sided printing, one page per side.
        TPlanCase { "ManualFrontUp", Manual(Request(5, 1, 1, 1, true), 1), "1 | 3 | 5 | . / 4 | 2" },
        TPlanCase { "ManualReverse", Manual(Request(5, 1, 1, 1, true), 0), ". | 5 | 3 | 1 / 4 | 2" },
        TPlanCase { "ManualOddFirst", Manual(Request(4, 1, 1, 1, true), 2), "2 | 4 / 3 | 1" },
        TPlanCase { "ManualOddLastToFirst", Manual(Request(4, 1, 1, 1, true), 3), "4 | 2 / 3 | 1" },
        TPlanCase { "ManualCopies", Manual(Request(3, 1, 1, 2, true), 1), "1 | 3 | . | 1 | 3 | . / 2 | 2" },
        TPlanCase { "ManualUncollated", Manual(Request(3, 1, 1, 2, false), 1), "1 | 1 | 3 | 3 | . | . / 2 | 2" },
        TPlanCase { "ManualOnePage", Manual(Request(1, 1, 1, 2, true), 1), "1 | 1" },
        // Manual N-up: three pages at four per side fit one side, no second pass.
        TPlanCase { "ManualNupFits", Manual(Request(3, 4, 2, 1, true), 1), "1 2 3" },
        TPlanCase { "ManualNup", Manual(Request(5, 2, 2, 1, true), 1), "1 2 | 5 . | . . / 3 4" },
        // Booklets: the sides (8, 1), (2, 7), (6, 3), (4, 5); at four per side fronts and backs.
        TPlanCase { "BookletTwoUp", Booklet(Request(8, 2, 2, 1, true), true), "8 1 | 2 7 | 6 3 | 4 5" },
        TPlanCase { "BookletFourUp", Booklet(Request(8, 4, 2, 1, true), true), "8 1 6 3 | 2 7 4 5" },
        TPlanCase { "BookletManual", Booklet(Request(8, 2, 2, 1, true), false, 1), "8 1 | 6 3 / 4 5 | 2 7" },
        TPlanCase { "BookletPadded", Booklet(Request(3, 2, 2, 1, true), true), ". 1 | 2 3" },
        TPlanCase { "BookletOnePage", Booklet(Request(1, 2, 2, 2, true), false), "1 | 1" },
        TPlanCase { "BookletsOfFour", [] {
                       // The helpers have no booklet size, so it is set here. Size 4 splits eight
                       // pages into two booklets, 1 to 4 and 5 to 8, each with its own outer and
                       // inner side.
                       auto r = Booklet(Request(8, 2, 2, 1, true), true);
                       r.BookletSize = 4;
                       return r;
                   }(),
            "4 1 | 2 3 | 8 5 | 6 7" }),
    [](const testing::TestParamInfo<TPlanCase>& info) { return std::string(info.param.Name); });

TEST(PrintPlanEdgeTest, PromptsCarryTheSheetCount)
{
    const TPrintPlan plan = PlanPrintJob(Manual(Request(5, 1, 1, 3, true), 1));
    ASSERT_EQ(plan.Documents.size(), 2u);
    EXPECT_EQ(plan.Documents[0].Step, 0);
    EXPECT_EQ(plan.Documents[1].Step, 1);
    // Sheets is not the number of sides: one copy of five pages has four sides in its first pass,
    // the blank one included, but counts as three sheets.
    EXPECT_EQ(plan.Documents[0].Sheets, 9); // three sheets per copy
}

TEST(PrintPlanEdgeTest, BookletsRefuseOddColumnsAndCutLinesFollowTheFronts)
{
    // Six pages in three columns leave no middle gap to fold along, so the plan is refused, not
    // rearranged.
    EXPECT_EQ(PlanPrintJob(Booklet(Request(8, 6, 3, 1, true), true)).Result, TPlanResult::BookletOddColumns);
    auto r = Booklet(Request(8, 4, 2, 1, true), true);
    r.CutLines = true;
    const TPrintPlan plan = PlanPrintJob(r);
    ASSERT_EQ(plan.Documents.at(0).Sides.size(), 2u);
    // At four per side a sheet holds two rows that are cut apart, and the line is needed on one
    // face only.
    EXPECT_TRUE(plan.Documents[0].Sides[0].CutLines);
    EXPECT_FALSE(plan.Documents[0].Sides[1].CutLines);
    // An empty page list has a result of its own, so the caller can tell it from a plan that is
    // ready to print.
    EXPECT_EQ(PlanPrintJob(Request(0, 1, 1, 1, true)).Result, TPlanResult::NothingToPrint);
}

} // namespace
} // namespace vel
