/*
 * Keeps the Print dialog's choices consistent and turns them into a print request and remembered
 * options. The user's own two-sided, collation and pages-per-sheet states are stored apart from
 * what booklets or several pages per sheet impose; the accessors combine the two on reading, so
 * nothing has to be restored when a forced state ends. Typed text is read only on demand, by
 * Ranges and Copies. Request takes the effective states, StoreChoices the user's own.
 */
#include "formats/export/print/PrintFormModel.h"

#include "document/pages/PaperSizes.h"
#include "services/settings/SettingsRecords.h"

#include <algorithm>

namespace vel {

namespace {

// The remembered options' flags.
constexpr int32_t kPrintFlagCollate = 1;
constexpr int32_t kPrintFlagTwoSided = 2;
constexpr int32_t kPrintFlagCutLines = 4;
constexpr int kPaperIdLetter = 1;
constexpr int kPaperIdA4 = 9;
constexpr int32_t kMaxCopies = 9999;
constexpr size_t kCopiesChars = 8;

bool IsBlank(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f';
}

} // namespace

TPrintFormModel::TPrintFormModel(
    int32_t pageCount, int32_t currentPage, bool hasSelection, const TPrintOptions& options)
    : pageCount_(pageCount)
    , currentPage_(currentPage)
    , hasSelection_(hasSelection)
{
    twoSided_ = (options.flags & kPrintFlagTwoSided) != 0;
    collate_ = (options.flags & kPrintFlagCollate) != 0;
    CutLines = (options.flags & kPrintFlagCutLines) != 0;
    // The last index stands for the whole document, so other sizes stop one below it: 16 pages
    // give index 3, 64 give 15, and 10 falls to index 1, which is 8 pages.
    BookletSizeIndex = options.bookletSize == kBookletMax
        ? kBookletSizeChoices - 1
        : std::clamp((options.bookletSize - 4) / 4, 0, kBookletSizeChoices - 2);
}

void TPrintFormModel::SetPagesText(std::u16string text)
{
    PagesText = std::move(text);
    Range = TPrintRangeKind::Pages;
}

void TPrintFormModel::SetTwoSided(bool on)
{
    if (!booklets_)
        twoSided_ = on;
}

void TPrintFormModel::SetBooklets(bool on)
{
    if (on == booklets_)
        return;
    // Set before the choices are asked for, because PagesPerSheetOffered and PagesPerSheet both
    // depend on it.
    booklets_ = on;
    if (on) {
        // The choice made before stays when a booklet can fold it, else the first one offered.
        const std::vector<int> offered = PagesPerSheetOffered();
        // With choice 4 set before, booklets keep 4; with choice 3, which they do not offer, they
        // start at 1. The ordinary choice itself is left untouched.
        bookletPagesPerSheet_ = std::find(offered.begin(), offered.end(), pagesPerSheet_) != offered.end()
            ? pagesPerSheet_
            : offered.front();
    }
}

void TPrintFormModel::SetCollate(bool on)
{
    // This tests the choice in effect. Booklets offer no choice 0, so collation cannot be changed
    // while they are on.
    if (PagesPerSheet() == 0)
        collate_ = on;
}

std::vector<int> TPrintFormModel::PagesPerSheetOffered() const
{
    if (booklets_)
        return { 1, 2, 4, 5 };
    return { 0, 1, 2, 3, 4, 5 };
}

void TPrintFormModel::SetPagesPerSheet(int choice)
{
    const std::vector<int> offered = PagesPerSheetOffered();
    // A choice not offered in the present mode is ignored, and the old one stays.
    if (std::find(offered.begin(), offered.end(), choice) == offered.end())
        return;
    (booklets_ ? bookletPagesPerSheet_ : pagesPerSheet_) = choice;
}

int32_t TPrintFormModel::BookletSize() const
{
    // Reverses the constructor's mapping: index 3 gives 16 pages. A negative index counts as 0 and
    // gives 4.
    return BookletSizeIndex >= kBookletSizeChoices - 1 ? kBookletMax : std::max(0, BookletSizeIndex) * 4 + 4;
}

std::optional<std::vector<TPageRange>> TPrintFormModel::Ranges() const
{
    switch (Range) {
    case TPrintRangeKind::Pages:
        return ParsePrintRanges(PagesText, pageCount_);
    case TPrintRangeKind::Current:
        return std::vector<TPageRange> { { currentPage_, currentPage_ } };
    case TPrintRangeKind::Selection:
        return std::vector<TPageRange> {};
    case TPrintRangeKind::All:
        break;
    }
    return std::vector<TPageRange> { { 0, pageCount_ - 1 } };
}

int32_t TPrintFormModel::Copies() const
{
    std::u16string_view text(CopiesText);
    // The cut comes before the blanks are trimmed, so leading blanks use up some of the 8
    // characters.
    text = text.substr(0, std::min(text.size(), kCopiesChars));
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == u'+' || text.front() == u'-')) {
        negative = text.front() == u'-';
        text.remove_prefix(1);
    }
    // Covers empty text, blanks alone and a sign with nothing after it.
    if (text.empty())
        return 1;
    int64_t value = 0;
    for (const char16_t c : text) {
        if (c < u'0' || c > u'9')
            return 1;
        value = value * 10 + (c - u'0'); // at most 8 digits: no overflow
    }
    // The sign is accepted in reading but not in the result: "+3" gives 3, while "-3" and "0" give
    // 1.
    if (negative || value <= 0)
        return 1;
    return int32_t(std::min<int64_t>(value, kMaxCopies));
}

bool TPrintFormModel::NeedsDuplexInfo(const std::string& printer, const TPrintOptions& options) const
{
    // An empty code means nothing is recorded for this printer. Booklets count as two-sided here,
    // even if the user's own box was off.
    return TwoSided() && !printer.empty() && FindPrinterDuplexCode(options.prnDuplexInfoEx, printer).empty();
}

bool TPrintFormModel::WarnsOfPaper(std::pair<int32_t, int32_t> firstPageSize) const
{
    // A paper chosen in the dialog replaces the document's own, so the first page's size no longer
    // matters.
    if (!TwoSided() || PaperSize != 0)
        return false;
    const int paper = GetPaperId(firstPageSize.first, firstPageSize.second);
    return paper != kPaperIdLetter && paper != kPaperIdA4;
}

TPrintRequest TPrintFormModel::Request(const std::string& printer, bool toFile) const
{
    TPrintRequest r;
    r.Printer = printer;
    // Without a printer name the job can only go to a file, whatever the caller asked.
    r.ToFile = toFile || printer.empty();
    r.TwoSided = TwoSided();
    r.SelectionOnly = Range == TPrintRangeKind::Selection;
    // Page numbers that do not parse become an empty list here, the same as for a selection, so
    // the caller must have refused them before.
    if (!r.SelectionOnly)
        r.Ranges = Ranges().value_or(std::vector<TPageRange> {});
    r.Subset = TPrintSubset(std::clamp(int(Subset), 0, 2));
    r.Reverse = Reverse;
    r.Booklets = booklets_;
    r.BookletSize = BookletSize();
    r.CutLines = CutLines;
    r.Copies = Copies();
    r.Collate = Collate();
    r.PagesPerSheetChoice = PagesPerSheet();
    r.PaperSize = PaperSize;
    return r;
}

void TPrintFormModel::StoreChoices(TPrintOptions& options) const
{
    // Clears just the three bits this dialog owns; other bits in the flags keep their values.
    options.flags &= ~(kPrintFlagCollate | kPrintFlagTwoSided | kPrintFlagCutLines);
    // Reads the members, not Collate() and TwoSided(), which would store a forced state as the
    // user's choice.
    options.flags |= (collate_ ? kPrintFlagCollate : 0) | (twoSided_ ? kPrintFlagTwoSided : 0)
        | (CutLines ? kPrintFlagCutLines : 0);
    options.bookletSize = BookletSize();
}

} // namespace vel
