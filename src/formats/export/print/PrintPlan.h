// The plan of a print job: which pages, in which order, on which sheet sides and in which spooler
// documents. Everything here is arithmetic on page indexes, so the whole order of a job (ranges,
// subsets, copies, N-up grids, booklets, the two passes of manual two-sided printing) is decided
// before anything is painted, and can be checked without a printer.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace vel {

// A cell that prints nothing (padding of a sheet side, booklet filler).
inline constexpr int32_t kBlankCell = -1;
// "Max" pages per booklet: every page in one booklet.
inline constexpr int32_t kBookletMax = 0x7FFFFFFF;

struct TPageRange {
    int32_t First = 0; // 0-based, inclusive
    int32_t Last = 0;
    friend bool operator==(const TPageRange&, const TPageRange&) = default;
};

// The typed page ranges ("2-4, 7", "3;1"): blanks are ignored, "," and ";" separate entries, "a-b"
// is a range and "a" one page. Every number must be a whole decimal number from 1 to `pageCount`
// and a range must not run backwards; nullopt at the first entry that breaks this (so the dialog
// can refuse the text). Numbers too long for 32 bits are invalid, not wrapped.
std::optional<std::vector<TPageRange>> ParsePrintRanges(std::u16string_view text, int32_t pageCount);

enum class TPrintSubset : uint8_t { All = 0, Odd = 1, Even = 2 };

// The ranges expanded into page indexes in print order (odd pages are page numbers 1, 3, 5 ...),
// reversed as a whole when asked.
std::vector<int32_t> BuildPrintPageList(
    const std::vector<TPageRange>& ranges, TPrintSubset subset, bool reverse);

// Pages per sheet side for the choice 0..5 of the Print dialog: 1, 2, 4, 6, 8, 16.
int32_t PagesPerSheet(int choice);

// The arrangement of the cells on a sheet side.
struct TPrintGrid {
    int32_t Columns = 1;
    int32_t Rows = 1;
    bool Turned = false; // the sheet is used landscape
    int32_t SheetWidth = 0; // twips, as used (turned when Turned)
    int32_t SheetHeight = 0;
    friend bool operator==(const TPrintGrid&, const TPrintGrid&) = default;
};

// The grid of N-up choice `choice` for pages of at most `pageWidth` x `pageHeight` twips on a sheet
// of `sheetWidth` x `sheetHeight` (either way round): the sheet is tried upright and then turned,
// the grid alternatives in order, and the first with a strictly larger page scale wins.
TPrintGrid ChoosePrintGrid(
    int choice, int32_t sheetWidth, int32_t sheetHeight, int32_t pageWidth, int32_t pageHeight);

// One sheet side: S cells in reading order, each a page index of the document or kBlankCell.
struct TPrintSide {
    std::vector<int32_t> Cells;
    bool CutLines = false;
};

// One spooler document of the job. A document of a manual two-sided job is announced first by the
// step prompt (Step 0 before the first pass, 1 before the second) with the number of sheets.
struct TSpoolDocument {
    int Step = -1; // -1: no prompt
    int32_t Sheets = 0;
    bool Duplex = false; // the printer prints both sides itself
    std::vector<TPrintSide> Sides;
};

// What the job was asked to do, once the dialog has been confirmed.
struct TPrintPlanRequest {
    std::vector<int32_t> Pages; // BuildPrintPageList's result
    int32_t PagesPerSide = 1; // S
    int32_t Columns = 1; // of the chosen grid
    int32_t Copies = 1;
    bool Collate = true;
    bool TwoSided = false;
    bool DuplexPrinter = false;
    // Manual two-sided printing: bit 0 the printer prints on the upper side of sheets from the
    // input tray, bit 1 it delivers them printed side up.
    uint8_t SheetHandling = 0;
    bool Booklets = false;
    int32_t BookletSize = kBookletMax;
    bool CutLines = false;
};

enum class TPlanResult : uint8_t {
    Ok,
    // Booklets need an even number of columns.
    BookletOddColumns,
    NothingToPrint,
};

struct TPrintPlan {
    TPlanResult Result = TPlanResult::Ok;
    std::vector<TSpoolDocument> Documents;
};

TPrintPlan PlanPrintJob(const TPrintPlanRequest& request);

// The booklet imposition: entries are indexes into the page list (kBlankCell past its end), S per
// sheet side, fronts and backs alternating.
std::vector<int32_t> BookletSideList(
    int32_t pageCount, int32_t bookletSize, int32_t pagesPerSide, int32_t columns);

} // namespace vel
