/*
 * Decides what goes on each side of each sheet, working with page numbers alone and drawing
 * nothing. ParsePrintRanges reads the typed ranges, BuildPrintPageList expands ranges into a list
 * of zero-based pages, and PlanPrintJob spreads such a list over sheet sides grouped into spooler
 * documents. One-sided and duplex jobs go through PlainSides. Two-sided printing on a one-sided
 * printer goes through PlanManualPasses unless one side holds all the pages. Booklets first get
 * their page order from BookletSideList.
 */
#include "formats/export/print/PrintPlan.h"

#include <algorithm>
#include <array>
#include <limits>
#include <string>
#include <utility>

namespace vel {

namespace {

// One page count and the grids that can hold it; columns times rows equals PagesPerSide in each
// used entry.
struct TGridChoices {
    int32_t PagesPerSide;
    std::array<std::pair<int32_t, int32_t>, 3> Grids; // columns x rows; {0, 0} ends the list
};

// The user's choice is the index here, so the order must not change. The entry for 16 fills all
// three places and has no end mark; the array's length ends that loop.
constexpr TGridChoices kGridChoices[] = {
    { 1, { { { 1, 1 }, { 0, 0 }, { 0, 0 } } } },
    { 2, { { { 1, 2 }, { 2, 1 }, { 0, 0 } } } },
    { 4, { { { 2, 2 }, { 0, 0 }, { 0, 0 } } } },
    { 6, { { { 2, 3 }, { 3, 2 }, { 0, 0 } } } },
    { 8, { { { 2, 4 }, { 4, 2 }, { 0, 0 } } } },
    { 16, { { { 2, 8 }, { 4, 4 }, { 8, 2 } } } },
};

// A choice outside the table falls back to entry 0, one page per side.
const TGridChoices& GridChoices(int choice)
{
    return kGridChoices[choice >= 0 && choice < int(std::size(kGridChoices)) ? choice : 0];
}

// Reads a whole decimal number that fills the text; nullopt for anything else, also for numbers that
// would not fit 32 bits.
std::optional<int32_t> ParseWholeNumber(std::u16string_view text)
{
    if (text.empty())
        return std::nullopt;
    int64_t value = 0;
    for (char16_t c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c - u'0');
        // Checked after each digit, so the 64-bit value never gets near its own limit however long
        // the text is.
        if (value > std::numeric_limits<int32_t>::max())
            return std::nullopt;
    }
    return int32_t(value);
}

// For non-negative values and a positive multiple: 5 with 4 gives 8, and 8 stays 8.
int32_t RoundUp(int32_t value, int32_t multiple)
{
    return (value + multiple - 1) / multiple * multiple;
}

int32_t CeilDiv(int32_t value, int32_t divisor)
{
    return (value + divisor - 1) / divisor;
}

// Collects cells into sheet sides of S cells.
class TSideBuilder {
public:
    explicit TSideBuilder(int32_t pagesPerSide)
        : s_(std::max(1, pagesPerSide))
    {
    }
    // Adds the next cell and closes the side once it holds S cells. One cell asking for cut lines
    // marks the whole side.
    void Cell(int32_t page, bool cutLines = false)
    {
        current_.Cells.push_back(page);
        current_.CutLines = current_.CutLines || cutLines;
        if (int32_t(current_.Cells.size()) == s_)
            EndSide();
    }
    // Ends the side being filled (the rest of it stays empty).
    void EndSide()
    {
        // Makes an EndSide right after a full side harmless; without it a copy that ends exactly
        // on a side would add an empty one.
        if (current_.Cells.empty())
            return;
        sides_.push_back(std::move(current_));
        // The move does not clear CutLines, so without this reset the next side would inherit it.
        current_ = {};
    }
    std::vector<TPrintSide> Take()
    {
        EndSide();
        return std::move(sides_);
    }

private:
    int32_t s_;
    TPrintSide current_;
    std::vector<TPrintSide> sides_;
};

// Positions outside the list become blank cells, which lets callers fill up a last side without
// counting.
int32_t PageAtListIndex(const std::vector<int32_t>& pages, int32_t index)
{
    return index >= 0 && index < int32_t(pages.size()) ? pages[size_t(index)] : kBlankCell;
}

// The two passes of manual two-sided printing over a list of sides (side j is sides[j]).
// Bit 0 of the sheet handling: the printer prints on the upper side of an input sheet; bit 1: it
// delivers sheets printed side up. Pass 2 always runs from the last side to the first.
struct TManualPasses {
    std::vector<TPrintSide> Sides;
    TPrintSide Blank;
    bool BlankInPass1 = false;
    int32_t Copies = 1;
    // Each side printed Copies times in a row instead of the whole pass once per copy.
    bool RepeatEachSide = false;
    // Not used in the planning; it is passed on with both documents, for the prompt.
    int32_t Sheets = 0;
    uint8_t Handling = 0;
    // Cut lines on the sides of the second pass (booklets).
    bool CutLinesInPass2 = false;
};

// Returns two documents, step 0 and step 1. One takes the even side indexes (the fronts) and the
// other the odd ones. For sides 0 to 3, handling 0 gives 2, 0 then 3, 1; handling 1 gives 0, 2
// then 3, 1; handling 2 gives 1, 3 then 2, 0; handling 3 gives 3, 1 then 2, 0.
std::vector<TSpoolDocument> PlanManualPasses(const TManualPasses& in)
{
    const uint8_t v = in.Handling & 3;
    const bool pass1Forward = v == 1 || v == 2;
    const int pass1Parity = v <= 1 ? 0 : 1;
    const int32_t n = int32_t(in.Sides.size());

    auto sequence = [&](bool forward, int parity) {
        std::vector<int32_t> order;
        for (int32_t k = 0; k < n; ++k) {
            const int32_t j = forward ? k : n - 1 - k;
            if (j % 2 == parity)
                order.push_back(j);
        }
        return order;
    };
    auto run = [&](const std::vector<int32_t>& order, bool blank, bool blankFirst, bool cutLines) {
        std::vector<TPrintSide> out;
        // Takes the side by value, as the same side is added again for further copies.
        auto addSide = [&](TPrintSide side) {
            side.CutLines = side.CutLines || cutLines;
            out.push_back(std::move(side));
        };
        // For sides 0 and 2 in two copies this prints 0, 0, 2, 2; the other branch prints 0, 2, 0,
        // 2. Both passes use the same rule, so fronts and backs meet on the same sheets.
        if (in.RepeatEachSide) {
            if (blank && blankFirst)
                for (int32_t c = 0; c < in.Copies; ++c)
                    addSide(in.Blank);
            for (int32_t j : order)
                for (int32_t c = 0; c < in.Copies; ++c)
                    addSide(in.Sides[size_t(j)]);
            if (blank && !blankFirst)
                for (int32_t c = 0; c < in.Copies; ++c)
                    addSide(in.Blank);
        } else {
            for (int32_t c = 0; c < in.Copies; ++c) {
                if (blank && blankFirst)
                    addSide(in.Blank);
                for (int32_t j : order)
                    addSide(in.Sides[size_t(j)]);
                if (blank && !blankFirst)
                    addSide(in.Blank);
            }
        }
        return out;
    };

    std::vector<TSpoolDocument> docs(2);
    docs[0].Step = 0;
    docs[0].Sheets = in.Sheets;
    // The blank belongs after the last side, so it comes first when the pass runs backwards. With
    // three sides and handling 2, pass 1 prints side 1 and a blank, and pass 2 prints 2 and 0:
    // side 2 gets the blank sheet's back.
    docs[0].Sides = run(sequence(pass1Forward, pass1Parity), in.BlankInPass1, !pass1Forward, false);
    docs[1].Step = 1;
    docs[1].Sheets = in.Sheets;
    docs[1].Sides = run(sequence(false, 1 - pass1Parity), false, false, in.CutLinesInPass2);
    return docs;
}

// Branches A and B: the list in order, collated (each copy starting a sheet side of its own) or each
// entry n times in a row.
std::vector<TPrintSide> PlainSides(const TPrintPlanRequest& r, int32_t copies)
{
    TSideBuilder sides(r.PagesPerSide);
    // Three pages at two per side in two collated copies give 0 1, 2, 0 1, 2. Uncollated pages run
    // on without a break, so three copies of pages 0 and 1 give 0 0, 0 1, 1 1.
    if (r.Collate) {
        for (int32_t c = 0; c < copies; ++c) {
            for (int32_t page : r.Pages)
                sides.Cell(page);
            sides.EndSide();
        }
    } else {
        for (int32_t page : r.Pages)
            for (int32_t c = 0; c < copies; ++c)
                sides.Cell(page);
    }
    return sides.Take();
}

// One spooler document printing the first entry once per copy (a one-page two-sided job needs no
// second pass).
TSpoolDocument SinglePageDocument(const TPrintPlanRequest& r)
{
    // Each copy gets a side of its own even when a side could hold several. The page list must not
    // be empty; PlanPrintJob has checked that.
    TSideBuilder sides(r.PagesPerSide);
    for (int32_t c = 0; c < r.Copies; ++c) {
        sides.Cell(r.Pages.front());
        sides.EndSide();
    }
    TSpoolDocument doc;
    doc.Sides = sides.Take();
    return doc;
}

TPrintPlan PlanBooklets(const TPrintPlanRequest& r)
{
    TPrintPlan plan;
    // The two halves of an opened leaf lie side by side, so the columns must pair up.
    if (r.Columns % 2 != 0) {
        plan.Result = TPlanResult::BookletOddColumns;
        return plan;
    }
    const int32_t p = int32_t(r.Pages.size());
    const int32_t s = r.PagesPerSide;
    // Holds positions in r.Pages, not page numbers, with `s` entries per side. The number of sides
    // is even, so each copy fills whole sheets and the next one starts on a front.
    const std::vector<int32_t> sideList = BookletSideList(p, r.BookletSize, s, r.Columns);

    if (r.DuplexPrinter) {
        TSpoolDocument doc;
        doc.Duplex = true;
        for (int32_t c = 0; c < r.Copies; ++c)
            for (size_t i = 0; i < sideList.size(); i += size_t(s)) {
                TPrintSide side;
                for (int32_t k = 0; k < s; ++k)
                    side.Cells.push_back(PageAtListIndex(r.Pages, sideList[i + size_t(k)]));
                // Marks the even sides, the fronts, so that each sheet carries cut lines on one
                // side only. The manual branch gets the same result by marking the whole second
                // pass.
                side.CutLines = r.CutLines && (int32_t(i) / s) % 2 == 0;
                doc.Sides.push_back(std::move(side));
            }
        plan.Documents.push_back(std::move(doc));
        return plan;
    }
    if (p == 1) {
        plan.Documents.push_back(SinglePageDocument(r));
        return plan;
    }
    TManualPasses passes;
    for (size_t i = 0; i < sideList.size(); i += size_t(s)) {
        TPrintSide side;
        for (int32_t k = 0; k < s; ++k)
            side.Cells.push_back(PageAtListIndex(r.Pages, sideList[i + size_t(k)]));
        passes.Sides.push_back(std::move(side));
    }
    passes.Blank.Cells.assign(size_t(s), kBlankCell);
    passes.Copies = r.Copies;
    // Two sides to a sheet: 8 pages at 2 per side give 8 entries, 8 / 4 = 2 sheets per copy.
    passes.Sheets = int32_t(sideList.size()) / (2 * s) * r.Copies;
    passes.Handling = r.SheetHandling;
    passes.CutLinesInPass2 = r.CutLines;
    plan.Documents = PlanManualPasses(passes);
    return plan;
}

} // namespace

std::optional<std::vector<TPageRange>> ParsePrintRanges(std::u16string_view text, int32_t pageCount)
{
    // Blanks are dropped and both separators become line breaks, so a line break in the text
    // separates too. "1-3, 5;" in a ten-page document gives the zero-based ranges 0 to 2 and 4 to
    // 4.
    std::u16string compact;
    for (char16_t c : text)
        if (c != u' ' && c != u'\t')
            compact += (c == u',' || c == u';') ? u'\n' : c;
    std::vector<TPageRange> ranges;
    size_t start = 0;
    while (start <= compact.size()) {
        size_t end = compact.find(u'\n', start);
        if (end == std::u16string::npos)
            end = compact.size();
        const std::u16string_view entry = std::u16string_view(compact).substr(start, end - start);
        start = end + 1;
        // Empty entries (a trailing comma, a doubled separator) are only separators.
        if (entry.empty())
            continue;
        const size_t dash = entry.find(u'-');
        // Without a dash substr takes the whole entry. An open range such as "5-" leaves an empty
        // part, which does not parse.
        const auto first = ParseWholeNumber(entry.substr(0, dash));
        const auto last
            = dash == std::u16string_view::npos ? first : ParseWholeNumber(entry.substr(dash + 1));
        // One bad entry rejects the whole text; nothing is clipped to the document.
        if (!first || !last || *first < 1 || *last < *first || *last > pageCount)
            return std::nullopt;
        ranges.push_back({ *first - 1, *last - 1 });
    }
    // Text made of separators alone is an error, not a request for all pages.
    if (ranges.empty())
        return std::nullopt;
    return ranges;
}

std::vector<int32_t> BuildPrintPageList(
    const std::vector<TPageRange>& ranges, TPrintSubset subset, bool reverse)
{
    std::vector<int32_t> pages;
    // Pages are zero-based, so the odd page numbers 1, 3, 5 are the even values 0, 2, 4.
    // Overlapping ranges print their pages again.
    for (const TPageRange& range : ranges)
        for (int32_t d = range.First; d <= range.Last; ++d)
            if (subset == TPrintSubset::All || (subset == TPrintSubset::Odd && d % 2 == 0)
                || (subset == TPrintSubset::Even && d % 2 == 1))
                pages.push_back(d);
    // Reverses the finished list, so the ranges change their order as well as the pages within
    // them.
    if (reverse)
        std::reverse(pages.begin(), pages.end());
    return pages;
}

int32_t PagesPerSheet(int choice)
{
    return GridChoices(choice).PagesPerSide;
}

TPrintGrid ChoosePrintGrid(
    int choice, int32_t sheetWidth, int32_t sheetHeight, int32_t pageWidth, int32_t pageHeight)
{
    const TGridChoices& choices = GridChoices(choice);
    const int32_t small = std::min(sheetWidth, sheetHeight);
    const int32_t large = std::max(sheetWidth, sheetHeight);
    // The answer when there is nothing to choose: one cell on the upright sheet. The size test
    // also keeps the divisions below from a zero page.
    TPrintGrid best { 1, 1, false, small, large };
    if (choices.PagesPerSide == 1 || pageWidth <= 0 || pageHeight <= 0)
        return best;
    double bestFit = 0;
    // Tries each grid on the upright and the turned sheet and keeps the one with the largest page
    // scale. Two 12240 x 15840 pages on paper of that size reach 0.5 upright, but about 0.647 side
    // by side on the turned sheet.
    for (int turned = 0; turned < 2; ++turned) {
        const int32_t w = turned ? large : small;
        const int32_t h = turned ? small : large;
        for (const auto& [c, r] : choices.Grids) {
            if (c == 0)
                break;
            const double fit = std::min(double(w) / pageWidth / c, double(h) / pageHeight / r);
            // A strict comparison: on a tie the upright sheet and the earlier grid win.
            if (fit > bestFit) {
                bestFit = fit;
                best = { c, r, turned != 0, w, h };
            }
        }
    }
    return best;
}

// Returns positions in the page list, side after side, or kBlankCell where no page falls. It
// builds the leaf pairs of all booklets in folding order, then deals them out to the cells so that
// the cut stacks can be laid on each other in order.
std::vector<int32_t> BookletSideList(
    int32_t pageCount, int32_t bookletSize, int32_t pagesPerSide, int32_t columns)
{
    const int32_t p = pageCount;
    const int32_t s = std::max(2, pagesPerSide);
    const int32_t b = std::max(4, bookletSize);
    std::vector<int32_t> pairs;
    // A 64-bit counter keeps k * b from overflowing with a large booklet size.
    for (int64_t k = 0; k * b < p; ++k) {
        const int32_t first = int32_t(k * b);
        // The last booklet is rounded up to whole folded sheets of four pages; the positions this
        // adds past the end turn blank in `entry`.
        const int32_t m = p - first > b ? b : RoundUp(p - first, 4);
        // Pairs run from the outside in, and each second pair is swapped because it lies on the
        // back. Eight pages give 7 0, 1 6, 5 2, 3 4.
        for (int32_t c = 0; c < m / 2; ++c) {
            int32_t x = first + m - c - 1;
            int32_t y = first + c;
            if (c % 2 == 1)
                std::swap(x, y);
            pairs.push_back(x);
            pairs.push_back(y);
        }
    }
    // Fills up to whole sheets, front and back, so that the number of sides is even.
    while (pairs.size() % size_t(2 * s) != 0)
        pairs.push_back(kBlankCell);
    // Distance in `pairs` between neighbouring stacks, a multiple of 4 because a sheet takes two
    // entries on its front and two on its back from each stack. With 16 pages at 4 per side it is
    // 8: side 0 holds entries 0, 1 and 8, 9.
    const int32_t stride = RoundUp(std::max(4, RoundUp(p, 4) / (s / 2)), 4);
    const int32_t h = std::max(1, columns / 2);
    std::vector<int32_t> sides;
    const int32_t sideCount = int32_t(pairs.size()) / s;
    auto entry = [&](int32_t d) {
        const int32_t v = d >= 0 && d < int32_t(pairs.size()) ? pairs[size_t(d)] : kBlankCell;
        return v >= 0 && v < p ? v : kBlankCell;
    };
    for (int32_t j = 0; j < sideCount; ++j)
        for (int32_t c = 0; c < s / 2; ++c) {
            // On backs the leaf pairs of a row run the other way, so that each lands behind its
            // front. With four columns h is 2, and 0, 1, 2, 3 become 1, 0, 3, 2.
            const int32_t t = j % 2 == 1 ? c - (c % h) + h - 1 - (c % h) : c;
            const int32_t d = 2 * j + t * stride;
            sides.push_back(entry(d));
            sides.push_back(entry(d + 1));
        }
    return sides;
}

TPrintPlan PlanPrintJob(const TPrintPlanRequest& r)
{
    TPrintPlan plan;
    if (r.Pages.empty() || r.Copies < 1) {
        plan.Result = TPlanResult::NothingToPrint;
        return plan;
    }
    const int32_t p = int32_t(r.Pages.size());
    const int32_t s = std::max(1, r.PagesPerSide);
    // Tested before the two-sided cases, so a booklet job does not depend on the TwoSided setting.
    if (r.Booklets)
        return PlanBooklets(r);
    // One-sided jobs come here whatever the printer is, as do two-sided ones on a duplex printer.
    if (!r.TwoSided || r.DuplexPrinter) {
        // Branches A and B. A collated duplex job is one spooler document per copy, so every copy
        // starts on the front of a sheet.
        if (r.TwoSided && r.Collate && r.Copies > 1) {
            for (int32_t c = 0; c < r.Copies; ++c) {
                TSpoolDocument doc;
                doc.Duplex = true;
                doc.Sides = PlainSides(r, 1);
                plan.Documents.push_back(std::move(doc));
            }
        } else {
            TSpoolDocument doc;
            doc.Duplex = r.TwoSided;
            doc.Sides = PlainSides(r, r.Copies);
            plan.Documents.push_back(std::move(doc));
        }
        return plan;
    }
    if (s == 1) {
        // Branch E: one page per side.
        if (p == 1) {
            plan.Documents.push_back(SinglePageDocument(r));
            return plan;
        }
        TManualPasses passes;
        for (int32_t page : r.Pages)
            passes.Sides.push_back(TPrintSide { { page }, false });
        passes.Blank.Cells = { kBlankCell };
        // An odd number of pages leaves the last sheet with an empty back.
        passes.BlankInPass1 = p % 2 == 1;
        passes.Copies = r.Copies;
        // Uncollated copies repeat each side in place; collated ones repeat the whole pass.
        passes.RepeatEachSide = !r.Collate;
        // Five pages in two copies take 3 * 2 = 6 sheets.
        passes.Sheets = CeilDiv(p, 2) * r.Copies;
        passes.Handling = r.SheetHandling;
        plan.Documents = PlanManualPasses(passes);
        return plan;
    }
    // Branch D: several pages per side, printed in two passes.
    if (p <= s) {
        TSpoolDocument doc;
        TSideBuilder sides(s);
        for (int32_t c = 0; c < r.Copies; ++c) {
            for (int32_t page : r.Pages)
                sides.Cell(page);
            sides.EndSide();
        }
        doc.Sides = sides.Take();
        plan.Documents.push_back(std::move(doc));
        return plan;
    }
    TManualPasses passes;
    for (int32_t j = 0; j < CeilDiv(p, s); ++j) {
        TPrintSide side;
        // Positions past the end become blanks, so each side has exactly `s` cells.
        for (int32_t k = 0; k < s; ++k)
            side.Cells.push_back(PageAtListIndex(r.Pages, j * s + k));
        passes.Sides.push_back(std::move(side));
    }
    passes.Blank.Cells.assign(size_t(s), kBlankCell);
    // Pages on the last sheet, 0 meaning a full one. From 1 to `s` they fill its front alone, and
    // a blank back is needed: 9 pages at 4 per side leave 1, while 14 leave 6 and use both sides.
    const int32_t rest = p % (2 * s);
    passes.BlankInPass1 = rest >= 1 && rest <= s;
    passes.Copies = r.Copies;
    passes.Sheets = CeilDiv(p, 2 * s) * r.Copies;
    passes.Handling = r.SheetHandling;
    plan.Documents = PlanManualPasses(passes);
    return plan;
}

} // namespace vel
