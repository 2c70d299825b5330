// The Sections panel's report of a section, as hyper text (commands/controls/HyperText.h): its breaks,
// page, column and line-number settings, page numbering, headers and footers, and notes, each under a
// category the user expands or collapses, with the links the panel acts on. The panel only shows it.
#pragma once

#include <cstdint>
#include <string>

namespace vel {

class TDoc;
class TField;
class TSection;

// The link ids of the report: 0-6 open or close a category, the others act on the section.
enum TSectionReportLink : int {
    srlBreakBefore = 7,
    srlBreakAfter = 8,
    srlColumns = 9,
    srlPaper = 10,
    srlMargins = 11,
    srlMirror = 12,
    srlSuppressEndnotes = 13,
    srlFootnoteSeparator = 14,
    srlEndnoteSeparator = 15,
    srlPageNumbering = 16,
    srlLineNumbers = 17,
    srlSlot = 18, // + 4 × slot + action (0 create, 1 view, 2 create own, 3 delete)
    srlFirstPage = 42,
    srlOddEven = 43,
    srlFootnotes = 44,
    srlEndnotes = 45,
    srlSection = 46, // + index
};
inline constexpr int kSectionReportCategories = 7;

// The header and footer slots by number (the slots of HeaderFooterSlots).
extern const char* const kHeaderFooterSlotNames[6];

// The report of a section with the categories whose bits are set in `expanded` open. Lays out the
// document to its end when a header or footer's page is asked for.
std::u16string SectionReportText(TDoc& doc, TSection& section, uint8_t expanded);

// The section's own header or footer of a slot, or null.
TField* SectionSlotMark(TSection& section, int slot);
// The nearest earlier section that holds the slot (whose header or footer this one shows), or null.
TSection* SectionSlotProvider(TDoc& doc, const TSection& section, int slot);
// The section before this one in document order, or null.
TSection* SectionBefore(TDoc& doc, const TSection& section);
// A header or footer of one empty paragraph.
bool IsBlankHeaderFooter(TDoc& doc, const TField& mark);
bool IsFooterSlot(int slot);
// The first page (laid out) that shows the mark as its header or footer; -1 when none does.
int32_t FirstPageShowing(TDoc& doc, const TField* mark);
// The page flag of a check box link (srlMirror, srlOddEven: the whole document; srlFirstPage,
// srlSuppressEndnotes: the section) switched, as one step.
void ToggleSectionPageFlag(TDoc& doc, TSection& section, int link);

} // namespace vel
