// The choices of the Print dialog and the rules between them, apart from the window that shows
// them: which choices are open, the states booklets and several pages per sheet force on two-sided
// printing and collation (the user's own states come back when they end), the page ranges and the
// number of copies read from what was typed, the checks before a job starts, and the request and
// the remembered options the confirmed dialog gives.
#pragma once

#include "formats/export/print/PrintJob.h"
#include "services/settings/SettingsRecords.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vel {

enum class TPrintRangeKind : uint8_t { All, Current, Selection, Pages };

// What the Print command tells its dialog: the pages the document has, the page of the caret
// (0-based), whether there is a selection, the paper of the first page (twips, for the two-sided
// paper warning), and the options remembered from the last confirmed dialog.
struct TPrintQuestion {
    int32_t PageCount = 0;
    int32_t CurrentPage = 0;
    bool HasSelection = false;
    std::pair<int32_t, int32_t> FirstPageSize { 12240, 15840 };
    TPrintOptions Options;
    // Confirms the dialog as soon as it shows (printing from the command line without a dialog).
    bool ConfirmAtOnce = false;
};

// The confirmed dialog's answer: the job to run, and the options to remember (the choices the next
// dialog starts from and the printers' two-sided information as the user left it).
struct TPrintAnswer {
    TPrintRequest Request;
    TPrintOptions Options;
};

class TPrintFormModel {
public:
    // Choices of the booklet size box: 4, 8, ... 64 pages, then the whole document in one.
    static constexpr int kBookletSizeChoices = 17;
    // Choices of the pages-per-sheet box: 1, 2, 4, 6, 8 and 16 pages.
    static constexpr int kPagesPerSheetChoices = 6;

    // `pageCount` pages, the caret on page `currentPage` (0-based); the options remembered from the
    // last confirmed dialog.
    TPrintFormModel(int32_t pageCount, int32_t currentPage, bool hasSelection, const TPrintOptions& options);

    int32_t PageCount() const { return pageCount_; }
    int32_t CurrentPage() const { return currentPage_; }

    // --- what is open
    bool CurrentAllowed() const { return pageCount_ > 0; }
    bool SelectionAllowed() const { return hasSelection_; }
    // Booklets are always two-sided: the box stays checked and closed while they are on.
    bool TwoSidedEnabled() const { return !booklets_; }
    // The booklet size and the cut lines belong to booklets.
    bool BookletOptionsEnabled() const { return booklets_; }
    // Several pages per sheet always print collated; one page has nothing to collate.
    bool CollateEnabled() const { return pageCount_ > 1 && PagesPerSheet() == 0; }

    // --- the choices as they show
    TPrintRangeKind Range = TPrintRangeKind::All;
    std::u16string PagesText;
    bool Reverse = false;
    TPrintSubset Subset = TPrintSubset::All;
    int BookletSizeIndex = kBookletSizeChoices - 1;
    bool CutLines = false;
    std::u16string CopiesText = u"1";
    int PaperSize = 0; // 0: the document's own; N: entry N-1 of the paper-size table

    // Typing page numbers chooses "Pages".
    void SetPagesText(std::u16string text);

    bool TwoSided() const { return booklets_ || twoSided_; }
    // The user's own state; not taken while booklets force it.
    void SetTwoSided(bool on);
    bool Booklets() const { return booklets_; }
    // Booklets on: two-sided, and only the pages-per-sheet choices a booklet can fold (the one
    // chosen before kept when it is one of them). Off: the choices made before come back.
    void SetBooklets(bool on);
    bool Collate() const { return PagesPerSheet() != 0 || collate_; }
    // The user's own state; not taken while several pages per sheet force it.
    void SetCollate(bool on);
    // The pages-per-sheet choices offered (0-5, see kPagesPerSheetChoices).
    std::vector<int> PagesPerSheetOffered() const;
    int PagesPerSheet() const { return booklets_ ? bookletPagesPerSheet_ : pagesPerSheet_; }
    void SetPagesPerSheet(int choice);
    int32_t BookletSize() const;

    // --- reading what was typed
    // The pages to print: nullopt when the typed page numbers are not valid (the dialog refuses
    // them); empty when only the selection prints.
    std::optional<std::vector<TPageRange>> Ranges() const;
    // The copies typed (the first 8 characters, blanks around them allowed): a whole number above 0,
    // at most 9999; anything else prints one.
    int32_t Copies() const;

    // --- checks before the job
    // Two-sided printing on a printer whose two-sided handling the user has not described yet.
    bool NeedsDuplexInfo(const std::string& printer, const TPrintOptions& options) const;
    // Two-sided printing on the document's own paper when that is neither Letter nor A4: a printer
    // may not hold it, which is worth a word first.
    bool WarnsOfPaper(std::pair<int32_t, int32_t> firstPageSize) const;

    // The request of the confirmed dialog, without the printer's two-sided information and the
    // file, which the dialog asks for. Assumes valid ranges (Ranges()).
    TPrintRequest Request(const std::string& printer, bool toFile) const;
    // What the next dialog starts from: the user's own collation and two-sided states (not the
    // forced ones), the cut lines and the booklet size.
    void StoreChoices(TPrintOptions& options) const;

private:
    int32_t pageCount_;
    int32_t currentPage_;
    bool hasSelection_;
    bool twoSided_ = false;
    bool booklets_ = false;
    bool collate_ = true;
    int pagesPerSheet_ = 0;
    int bookletPagesPerSheet_ = 1;
};

} // namespace vel
