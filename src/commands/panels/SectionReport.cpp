/*
 * Writes the report on one section as hyper text markup, and holds the slot, page and option
 * helpers that the panel's links share with it. Text goes through the categories by number, gives
 * each a title and fills in those whose bit is set in the mask. Its links carry ids that the
 * panel's code decodes again, so the arithmetic on both sides must match. The functions at the end
 * make the helpers available outside under other names, so the report and the actions judge slots
 * by the same rules. Building the text leaves the section as it is, while ToggleFlag changes it
 * and PageShowing may lay out pages.
 */
#include "commands/panels/SectionReport.h"

#include "commands/controls/HyperText.h"
#include "commands/panels/SectionPanelHandlers.h"
#include "document/doc/Doc.h"
#include "document/doc/ModeFlags.h"
#include "document/fields/Field.h"
#include "document/fields/NumberFormats.h"
#include "document/layout/boxes/Box.h"
#include "document/layout/pages/Paginate.h"
#include "document/layout/pages/SectionLookup.h"
#include "document/measurement/MeasureUnits.h"
#include "document/model/Par.h"
#include "document/pages/PaperSizes.h"
#include "document/pages/Section.h"
#include "editing/formatting/PageParamsStep.h"
#include "editing/sections/ApplySectionFormat.h"
#include "editing/sections/HeaderFooterEditing.h"
#include "editing/sections/SectionState.h"
#include "editing/sections/SectionSteps.h"
#include "platform/TextConv.h"

#include <algorithm>
#include <cctype>
#include <limits>

namespace vel {

// Indexed by slot number, which is not the order in which the report lists the slots.
const char* const kHeaderFooterSlotNames[6] = { "Even Page header", "Odd Page header", "Even Page footer",
    "Odd Page footer", "First Page header", "First Page footer" };

// The report's helpers live inside the hyper text's namespace, whose markup they write.
namespace hb::section_report {

// The position is the category's number, and the same number serves as its link id, its bit in the
// mask and its case in Text. Moving a title means moving all of these.
const char* const kTitles[7] = { "Breaks", "Page Settings", "Column Settings", "Page Numbering",
    "Line Numbers", "Headers/Footers", "Footnotes/Endnotes" };
// Indexed by BreakKind. The names are in lower case, and Text raises the first letter where one
// opens a sentence.
const char* const kBreakNames[4] = { "continuous section break", "next page section break",
    "even page section break", "odd page section break" };
// The slots in the order the text lists them.
constexpr int kSlotOrder[6] = { 1, 3, 0, 2, 4, 5 };

std::u16string U(std::string_view text)
{
    return Utf8ToUtf16(text);
}

std::u16string Num(int64_t n)
{
    return U(std::to_string(n));
}

std::u16string Link(int id, const std::u16string& text)
{
    return MakeHyperBoxLink(id, text);
}

std::u16string Bold(const std::u16string& text)
{
    // The mark toggles bold, so a missing second one would leave the rest of the report bold.
    return kBold + text + kBold;
}

std::u16string CheckBox(int id, bool on, const std::u16string& text)
{
    // Starts with a line break of its own, so boxes can follow one another directly. A caller
    // whose text has just ended a line must cut that first character off. The link covers the box
    // alone, not the wording beside it.
    return U("\r") + Link(id, std::u16string(1, on ? kChecked : kUnchecked)) + u" " + text;
}

std::u16string SectionLink(int index)
{
    // The id counts sections from 0 and the text from 1: index 2 reads "Section 3" and carries
    // srlSection + 2, from which SectionLinkAction gets the 2 back.
    return Link(srlSection + index, U("Section ") + Num(index + 1));
}

bool IsFooter(int slot)
{
    return slot == 2 || slot == 3 || slot == 5;
}

std::u16string Kind(int slot)
{
    return U(IsFooter(slot) ? "footer" : "header");
}

// "Even", "Odd" or "First" with the page kind of a slot.
std::u16string PageKind(int slot)
{
    return U(slot == 0 || slot == 2 ? "Even" : slot == 1 || slot == 3 ? "Odd" : "First");
}

TField* OwnSlot(TSection& section, int slot)
{
    // The array holds pointers to the section's slot fields, so this gives the mark as it stands
    // now, or null when the slot is empty. The slot is not checked and must be 0 to 5.
    return *HeaderFooterSlots(section)[size_t(slot)];
}

bool IsBlank(TDoc& doc, const TField& mark)
{
    // A mark that spans several paragraphs counts as filled, even if all of them are empty.
    if (mark.Range.Start.Par != mark.Range.End.Par)
        return false;
    const TPar* par = doc.ParAt(mark.Range.Start.Par);
    // One character still counts as blank, two do not. A paragraph that cannot be found is treated
    // as blank too.
    return !par || par->CharCount <= 1;
}

// The section before this one in document order, or null.
TSection* PreviousSection(TDoc& doc, const TSection& section)
{
    // The upper test allows Index to equal the size because the element read is one lower: Index 3
    // in a list of 3 reads element 2.
    return section.Index > 0 && size_t(section.Index) <= doc.SectionsByIndex.size()
        ? doc.SectionsByIndex[size_t(section.Index - 1)]
        : nullptr;
}

bool ContinuousBefore(TDoc& doc, const TSection& section)
{
    // A section's BreakKind describes the break in front of it. The first section has no such
    // break, so its BreakKind is ignored.
    return PreviousSection(doc, section) && section.SectionFormat.BreakKind == sbContinuous;
}

// The nearest earlier section that holds the slot, or null.
TSection* Provider(TDoc& doc, const TSection& section, int slot)
{
    // Walks backwards so that the closest holder wins: if Sections 1 and 3 hold the slot, Section
    // 5 gets it from Section 3. The indexes are not checked against the list, so section.Index
    // must be up to date.
    for (int i = section.Index - 1; i >= 0; --i)
        if (TSection* s = doc.SectionsByIndex[size_t(i)]; s && OwnSlot(*s, slot))
            return s;
    return nullptr;
}

// Page numbers in a section's style: the number format codes of sections differ from those of notes.
int NumberCodeOfPageFormat(uint8_t format)
{
    switch (format) {
    case pnLowerLetters:
        return 4;
    case pnUpperLetters:
        return ncUpperLetter;
    case pnLowerRoman:
        return ncLowerRoman;
    case pnUpperRoman:
        return ncUpperRoman;
    // Any format not listed above is shown in Arabic numbers.
    default:
        return ncArabic;
    }
}

std::u16string NumberRow(int count, int code)
{
    // Each number brings its own comma, so the dots follow one as well: a count of 4 in Arabic
    // gives "1, 2, 3, 4, ...".
    std::u16string text;
    for (int n = 1; n <= count; ++n)
        text += FormatNumberInStyle(n, code) + U(", ");
    return text + U("...");
}

std::u16string Measure(int32_t twips)
{
    return U(FormatMeasure(twips));
}

// The first page (laid out) that shows the mark as its header or footer; -1 when none does.
int32_t PageShowing(TDoc& doc, const TField* mark)
{
    // Without this test a null mark would match the first page that has no header or no footer.
    if (!mark)
        return -1;
    // The search needs all the pages. If it stopped at those laid out so far, a mark shown further
    // on would seem unused, and TSectionSlotLink::Run would undo a header it had just created.
    if (!doc.Flag(TModeFlag::PaginationComplete))
        Paginate(doc, PageCount(doc), std::numeric_limits<int32_t>::max());
    for (int32_t i = 0; i < PageCount(doc); ++i)
        if (const TPage* page = PageAt(doc, i);
            page && (page->HeaderMark == mark || page->FooterMark == mark))
            return i;
    return -1;
}

std::u16string Text(TDoc& doc, TSection& section, uint8_t expanded)
{
    const int count = int(doc.SectionsByIndex.size());
    const int k = section.Index;
    TSection* previous = PreviousSection(doc, section);
    // The following section is needed because it, not this one, stores the kind of the break after
    // this section.
    TSection* next = k + 1 < count ? doc.SectionsByIndex[size_t(k + 1)] : nullptr;
    const TPageParams& page = section.PageSetup;
    std::u16string out;
    bool first = true;
    // A document with one section has no breaks, so the list starts at category 1. The other
    // categories keep their numbers, and with them their ids and bits.
    for (int cat = count >= 2 ? 0 : 1; cat < 7; ++cat) {
        // A mask of 34, which is 2 + 32, opens categories 1 and 5.
        const bool open = (expanded >> cat) & 1;
        out += U("\r");
        // The rule goes between categories, so the first title written has none above it,
        // whichever number it has.
        if (!first)
            out += U("\r") + kRule + U("\r");
        first = false;
        // The category's number is written twice, as the id of the expand or collapse sign and
        // again between the double-link marks around the title, so both lead to the same category.
        out += Link(cat, std::u16string(1, open ? kCollapse : kExpand)) + u" " + kBold + kDoubleLink
            + std::u16string(1, kIdStart) + Num(cat) + kIdEnd + U(kTitles[cat]) + (open ? U(":") : U(""))
            + kBold + kDoubleLink;
        if (!open)
            continue;
        out += U("\r");
        switch (cat) {
        case 0: {
            auto breakName = [](const TSection& s) {
                // Kinds above 3 are read as 3, which keeps the index inside the four names.
                std::u16string name = U(kBreakNames[std::min<int>(s.SectionFormat.BreakKind, 3)]);
                name[0] = char16_t(std::toupper(name[0]));
                return name;
            };
            if (previous)
                out += Link(srlBreakBefore, breakName(section)) + U(" before.");
            if (next) {
                // The line break is needed only when both breaks are listed. The first section has
                // just the one after it and the last just the one before.
                if (previous)
                    out += U("\r");
                out += Link(srlBreakAfter, breakName(*next)) + U(" after.");
            }
            break;
        }
        case 1: {
            // Either sign is enough: a page 15840 wide and 12240 high is landscape even with the
            // flag clear.
            const bool landscape = (page.PageFlag & 1) != 0 || page.PageWidth > page.PageHeight;
            const int paper = FindPaperSize(page.PageWidth, page.PageHeight);
            std::u16string name = paper == kCustomPaperSize
                ? U("custom, ") + Measure(page.PageWidth) + U(" x ") + Measure(page.PageHeight)
                : U(GetPaperSizeName(paper, landscape));
            out += U("Paper format: ") + name + U(", ")
                + U(landscape ? "landscape orientation" : "portrait orientation") + U(". ")
                + Link(srlPaper, U("Change..."));
            out += U("\rMargins: left ") + Measure(page.LeftMargin) + U(", top ") + Measure(page.TopMargin)
                + U(", right ") + Measure(page.RightMargin) + U(", bottom ") + Measure(page.BottomMargin)
                + U(", header ") + Measure(page.HeaderDistance) + U(", footer ")
                + Measure(page.FooterDistance) + U(". ") + Link(srlMargins, U("Change..."));
            // After a continuous break the section's own margins and paper are stored but not what
            // its pages show, so the note names the section that governs them.
            if (ContinuousBefore(doc, section)) {
                const TSection* governing = section.PageSection();
                // ContinuousBefore holds only when there is a previous section, so k - 1 is at
                // least 0 here and can stand in when no governing section is found.
                const int g = governing ? governing->Index : k - 1;
                out += U("\r") + Bold(U("Note:")) + U(" The above settings are those of Section ")
                    + Num(k + 1) + U(". Even so, the pages of Section ") + Num(k + 1)
                    + U(" currently display with the margins and page format of ") + SectionLink(g)
                    + U(". This is because Section ") + Num(k + 1) + U(" is separated from ")
                    + SectionLink(k - 1) + U(" by ") + Bold(U("continuous"))
                    + U(" section break(s). If you want the Section ") + Num(k + 1)
                    + U(" pages to display with their own individual settings, you need to change the type "
                        "of "
                        "section break separating Section ")
                    + Num(k + 1) + U(" from ") + SectionLink(k - 1) + U(".\r")
                    + Link(srlBreakBefore, U("Click here to change break type."));
            }
            // The box shows this section's value, while a click sets the option in the whole
            // document.
            out += CheckBox(
                srlMirror, page.MirrorMargins != 0, U("Mirror margins in all the document sections"));
            break;
        }
        case 2: {
            const TSectionFormat& f = section.SectionFormat;
            const int columns = UsableColumnCount(f);
            if (columns <= 1)
                out += U("1 column. ");
            else
                out += Num(columns) + U(" columns; ")
                    + U(f.EvenlySpaced ? "equal column width" : "columns can have different widths")
                    + U(f.LineBetween ? "; line between columns" : "") + U(". ");
            out += Link(srlColumns, U("Change..."));
            break;
        }
        case 3: {
            // The sample row and the start number share this code: in lower Roman a start of 4
            // reads "iv".
            const int code = NumberCodeOfPageFormat(section.PageNumberFormat);
            // A negative start means that the section carries on the numbering. Zero is a real
            // start number.
            const int32_t start = section.UsablePageNumberStart();
            out += U("Default number format: ") + NumberRow(5, code) + U("; ")
                + (start < 0 ? U("numbering continues from previous section")
                             : U("numbering starts at ") + FormatNumberInStyle(std::max(start, 0), code))
                + U(". ") + Link(srlPageNumbering, U("Change..."));
            break;
        }
        case 4: {
            // A count-by of 0 means that lines are not numbered, and the other line number fields
            // are then not shown.
            if (page.LineNumberCountBy != 0)
                out += U("Start at: ") + Num(page.LineNumberStart) + U("; distance from text: ")
                    + (page.LineNumberDistance == 0 ? U("Auto") : Measure(page.LineNumberDistance))
                    + U("; count by: ") + Num(page.LineNumberCountBy) + U("; ")
                    + U(page.LineNumberRestart == 0       ? "restart numbering each page"
                            : page.LineNumberRestart == 1 ? "restart numbering each section"
                                                          : "continuous numbering")
                    + U(". ");
            else
                out += U("No line numbers. ");
            out += Link(srlLineNumbers, U("Change..."));
            break;
        }
        case 5: {
            auto slotLine = [&](int slot, bool viewOnly) {
                // The ids are the base plus the action: 0 create, 1 view, 2 create own, 3 delete.
                // Slot 5 starts at srlSlot + 20, so its Delete is srlSlot + 23, which decodes as
                // 23 / 4 = 5 and 23 % 4 = 3.
                const int base = srlSlot + 4 * slot;
                const std::u16string name = U(kHeaderFooterSlotNames[slot]);
                TField* own = OwnSlot(section, slot);
                // viewOnly changes the wording alone; the link and its id stay the same.
                const std::u16string view = Link(base + 1, U(viewOnly ? "View" : "View / Edit"));
                const std::u16string del = Link(base + 3, U("Delete"));
                // A blank mark in the first section is reported as if there were none. Its Create
                // link carries the view id, because the mark exists and only has to be opened for
                // editing.
                if (own && IsBlank(doc, *own) && k == 0)
                    return U("No own ") + name + U(". ") + Link(base + 1, U("Create"));
                if (own)
                    return U(IsBlank(doc, *own) ? "Blank " : "") + name + U(". ") + view + U(" or ") + del;
                TSection* provider = Provider(doc, section, slot);
                TField* inherited = provider ? OwnSlot(*provider, slot) : nullptr;
                // Inheriting the first section's blank mark is like inheriting nothing, so a plain
                // Create is offered. A blank mark in any other earlier section still counts as
                // inherited and leads to "Create own".
                if (!provider || (provider->Index == 0 && inherited && IsBlank(doc, *inherited)))
                    return U("No own ") + name + U(". ") + Link(base, U("Create"));
                return U("Section ") + Num(k + 1) + U(" has no defined individual ") + name + U(". The ")
                    + PageKind(slot) + U(" pages of Section ") + Num(k + 1) + U(" are currently using the ")
                    + name + U(" of ") + SectionLink(provider->Index) + U(". ")
                    + Link(base + 2, U("Create own ") + name + U(" for Section ") + Num(k + 1)) + U(".");
            };
            if (!ContinuousBefore(doc, section)) {
                for (const int slot : kSlotOrder)
                    out += slotLine(slot, false) + U("\r");
            } else {
                out += U("The document pages of Section ") + Num(k + 1)
                    + U(" use headers and footers of previous section because Section ") + Num(k + 1)
                    + U(" is separated from previous section by a ") + Bold(U("Continuous"))
                    + U(" Section Break.");
                // Whether the section holds any slot must be known before the list is written,
                // since the sentence that introduces it depends on this.
                bool owns = false;
                for (const int slot : kSlotOrder)
                    owns = owns || OwnSlot(section, slot);
                if (owns) {
                    out += U(" But Section ") + Num(k + 1)
                        + U(" still has its own headers/footers that aren't used by any of the document "
                            "pages:\r");
                    for (const int slot : kSlotOrder)
                        if (OwnSlot(section, slot))
                            out += slotLine(slot, true) + U("\r");
                } else {
                    // All ways through this case end with a line break, which the first check box
                    // below relies on.
                    out += U("\r");
                }
            }
            // The text above has already ended its line, so the box's own leading break is cut
            // off; otherwise an empty line would appear. The next box keeps its break, because
            // this one does not end its line.
            out += CheckBox(srlFirstPage, page.PageFlag2 != 0,
                U("Different header and footer on the first page of Section ") + Num(k + 1))
                       .substr(1);
            out += CheckBox(srlOddEven, page.FacingPages != 0,
                U("Different headers/footers on odd and even pages in all the document sections"));
            break;
        }
        case 6: {
            const TNoteOptions& fn = section.FootnoteOptions;
            const TNoteOptions& en = section.EndnoteOptions;
            auto restart = [](int32_t value, bool foot) {
                // Only the low byte holds the restart kind, so 0x102 is read as 2. For endnotes a
                // 2 falls through to continuous numbering, since restarting on each page is
                // offered for footnotes only.
                const int r = value & 0xFF;
                return U(r == 1          ? "numbering restarts with each new section"
                        : r == 2 && foot ? "numbering restarts on each new page"
                                         : "numbering continues from previous section");
            };
            // Position 2 is the only value shown as "below text"; all others read as the bottom of
            // the page. A start number below 1 is displayed as 1.
            out += U("Footnote location: ") + U(fn.Position == 2 ? "below text" : "bottom of page")
                + U("; number format: ") + NumberRow(4, fn.NumberFormat)
                + U("; footnote numbering starts at: ")
                + FormatNumberInStyle(std::max(fn.StartNumber, 1), fn.NumberFormat) + U("; ")
                + restart(fn.Restart, true) + U(". ") + Link(srlFootnotes, U("Change..."));
            // Endnotes use another value of Position: 3 stands for the end of the document, and
            // anything else reads as the end of the section.
            out += U("\rEndnote location: ") + U(en.Position == 3 ? "end of document" : "end of section")
                + U("; number format: ") + NumberRow(4, en.NumberFormat)
                + U("; endnote numbering starts at: ")
                + FormatNumberInStyle(std::max(en.StartNumber, 1), en.NumberFormat) + U("; ")
                + restart(en.Restart, false) + U(". ") + Link(srlEndnotes, U("Change..."));
            out += CheckBox(srlSuppressEndnotes, page.PageFlag3 != 0, U("Suppress endnotes"));
            // Separators are bits of one document value, 1 for footnotes and 2 for endnotes, so 3
            // checks both boxes.
            out += CheckBox(srlFootnoteSeparator, (doc.NoteSeparators & 1) != 0,
                U("Footnote separators in all the document sections"));
            out += CheckBox(srlEndnoteSeparator, (doc.NoteSeparators & 2) != 0,
                U("Endnote separators in all the document sections"));
            break;
        }
        default:
            break;
        }
    }
    return out;
}

// A page setup change of one section (its first-page and endnote flags) or of every section (mirror
// margins and facing pages belong to the whole document).
void ToggleFlag(TDoc& doc, TSection& section, int id)
{
    // The change starts with all fields unset and gets a single value, so that the step carries
    // this one option and not a copy of the section's whole page setup.
    TPageParams change = UnsetPageParams();
    // The new value is the opposite of what this section holds. For a document-wide option that
    // one value goes to all sections, so any that differed end up alike.
    const TPageParams& now = section.PageSetup;
    switch (id) {
    case srlMirror:
        change.MirrorMargins = now.MirrorMargins ? 0 : 1;
        break;
    case srlOddEven:
        change.FacingPages = now.FacingPages ? 0 : 1;
        break;
    case srlFirstPage:
        change.PageFlag2 = now.PageFlag2 ? 0 : 1;
        break;
    // Every id without a case of its own lands here and flips the endnote flag, so callers must
    // pass one of the four page option ids.
    default:
        change.PageFlag3 = now.PageFlag3 ? 0 : 1;
        break;
    }
    if (id == srlMirror || id == srlOddEven) {
        // The whole document is the target, so no range is given and the caret stays where it is.
        ApplySectionFormat(doc, atWholeDocument, nullptr, sfkPageSetup, &change);
        return;
    }
    CaretIntoSection(doc, section);
    // The range runs from the start of the first paragraph to the start of the last, so both ends
    // lie inside the section. In a section of one paragraph they coincide.
    const TTextRange range { { section.FirstPar, 0 }, { section.LastPar, 0 } };
    ApplySectionFormat(doc, atThisSection, &range, sfkPageSetup, &change);
}

} // namespace hb::section_report

std::u16string SectionReportText(TDoc& doc, TSection& section, uint8_t expanded)
{
    return hb::section_report::Text(doc, section, expanded);
}

TField* SectionSlotMark(TSection& section, int slot)
{
    return hb::section_report::OwnSlot(section, slot);
}

TSection* SectionSlotProvider(TDoc& doc, const TSection& section, int slot)
{
    return hb::section_report::Provider(doc, section, slot);
}

TSection* SectionBefore(TDoc& doc, const TSection& section)
{
    return hb::section_report::PreviousSection(doc, section);
}

bool IsBlankHeaderFooter(TDoc& doc, const TField& mark)
{
    return hb::section_report::IsBlank(doc, mark);
}

bool IsFooterSlot(int slot)
{
    return hb::section_report::IsFooter(slot);
}

int32_t FirstPageShowing(TDoc& doc, const TField* mark)
{
    // This can lay out the rest of the document before it answers, so it may be slow on a long
    // one.
    return hb::section_report::PageShowing(doc, mark);
}

void ToggleSectionPageFlag(TDoc& doc, TSection& section, int link)
{
    hb::section_report::ToggleFlag(doc, section, link);
}

} // namespace vel
