// TSection: one section of the main text with its page setup, columns, headers and footers, page
// numbering and note settings.
#pragma once

#include "document/model/HandleRegistry.h"
#include "document/pages/ColumnGeometry.h"
#include "document/pages/PageParams.h"
#include "document/pages/SectionFormat.h"

#include <cstdint>

namespace vel {

class TDoc;
class TField;

// Page-number formats of a section.
enum : uint8_t { pnDecimal = 0, pnLowerLetters = 1, pnUpperLetters = 2, pnLowerRoman = 3, pnUpperRoman = 4 };

// The highest first page number a section may ask for. A start number read from a file is capped
// here so that a page label (a run of letters, a Roman numeral) always stays short.
inline constexpr int32_t kMaxPageNumberStart = 32767;

// Footnote and endnote settings.
struct TNoteOptions {
    int32_t Position; // footnotes: 1 bottom of page, 2 beneath text; endnotes: 0 end of section, 3 end of
                      // document
    int32_t NumberFormat; // 0 arabic, 1 upper roman, 2 lower roman, 3 upper letter, 4 lower letter, 9 symbols
    int32_t StartNumber;
    int32_t Restart; // low byte: 0 continuous, 1 each section, 2 each page (footnotes only)
};
static_assert(sizeof(TNoteOptions) == 16);

class TSection {
public:
    explicit TSection(TDoc* doc);
    ~TSection();
    TSection(const TSection&) = delete;
    TSection& operator=(const TSection&) = delete;

    TSectionHandle Handle() const { return handle_; }

    // Default section format and page setup, decimal page numbers continuing, default note options.
    void SetDefaults();
    // Copies the section format, the page setup, the page-number format and start and both note
    // option records; not the header and footer marks, the ranges, the index or the page fields.
    void Assign(const TSection& other);

    // The geometry of column `column` with the page setup of the section that governs this section's
    // pages (the first of the run of sections joined by continuous breaks that holds it).
    void GetColumnGeometry(int32_t column, TColumnGeometry& out) const;
    // The section whose page setup governs this section's pages.
    const TSection* PageSection() const;

    // For writers: true when the section ends before the position (paragraph, offset), given the
    // length of that paragraph and whether the document carries an added final paragraph that is
    // not written.
    bool EndsWithin(int32_t par, int32_t offset, int32_t parLength, bool hasUnwrittenFinalPar) const;

    // The first page number as the section uses it: -1 (continue) or 0..kMaxPageNumberStart.
    int32_t UsablePageNumberStart() const;
    // Stores a start number read from a file or a dialog: negative values continue, others are capped.
    void SetPageNumberStart(int32_t start);

    TDoc* Doc = nullptr;
    int32_t Index = 0;
    int32_t FirstPar = 0;
    int32_t LastPar = 0;
    TPageParams PageSetup {};
    TField* EvenHeader = nullptr;
    TField* Header = nullptr;
    TField* EvenFooter = nullptr;
    TField* Footer = nullptr;
    TField* FirstHeader = nullptr;
    TField* FirstFooter = nullptr;
    uint8_t PageNumberFormat = pnDecimal;
    int32_t PageNumberStart = 0;
    TNoteOptions FootnoteOptions {};
    TNoteOptions EndnoteOptions {};
    int32_t PageCount = 1;
    // Working bytes of pagination; byte 3 is the file-settings marker of the RTF reader.
    uint8_t WorkBytes[4] {};
    int32_t FirstPage = 0;
    int32_t LastPage = 0;
    TSectionFormat SectionFormat {};

private:
    TSectionHandle handle_ = kNilHandle;
};

// Index of the working byte that marks a section whose settings came from the file being read.
inline constexpr int kSectionFileSettingsByte = 3;

// The section of a handle; nullptr for nil, stale or unknown handles.
TSection* SectionOfHandle(TSectionHandle handle);

// Orders sections by their first paragraph.
bool SectionFirstParLess(const TSection* a, const TSection* b);

} // namespace vel
