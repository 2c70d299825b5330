// The Reveal formatting panel's report: a hyperlinked text (hyper-box markup) of how the whole
// document, the active header or footer, the selection or the text at the caret is formatted (fonts,
// paragraphs, styles, languages, objects, fields, unused styles, broken bookmark links), or the
// steps and the outcome of comparing the formatting of two fragments. The links' parameters index
// the report's tables of fragments, shapes and group keys; what a link does is in RevealHandlers.h.
#pragma once

#include "document/model/TextPos.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vel {

class TCompoundFragment;
class TDoc;

// Link ids of the report.
enum TRevealLink : int {
    lkDirectMode = 50,
    lkCursorStyle = 60,
    lkUnusedStyle = 61,
    lkStyleHeader = 62,
    lkDeleteStyle = 65,
    lkDeleteUnused = 66,
    lkChooseStyle = 70,
    lkChooseStyleRange = 71,
    lkSelect = 200,
    lkObject = 1000,
    lkObjectEnd = 2000,
    lkField = 3000,
    lkFieldEnd = 4000,
    lkHyperlinks = 3088,
    lkScopeFont = 4900,
    lkFragmentFont = 5000,
    lkScopeParagraph = 6250,
    lkFragmentParagraph = 6350,
    lkExpand = 7000,
    lkCollapse = 7001,
    lkRange = 8000,
    lkStyleParagraphs = 10500,
    lkScopeLanguage = 11000,
    lkFragmentLanguage = 12000,
    lkStyleFont = 5100,
    lkRemoveFont = 6000,
    lkRemoveParagraph = 6100,
    lkIncludeFont = 6200,
    lkIncludeParagraph = 6220,
    lkStyleParagraph = 6400,
    lkFloating = 4100,
    lkFloatingShape = 4101,
    lkRangeFont = 9000,
    lkRemoveRangeFont = 10000,
    lkRangeParagraph = 10100,
    lkRemoveRangeParagraph = 10200,
    lkRangeLanguage = 13000,
    lkCompareOk = 20000,
    lkCompareCancel = 20001,
    lkCompareApply = 20005,
};

struct TRevealReport {
    std::u16string Text;
    std::vector<std::vector<TTextRange>> Fragments; // link parameters (1-based) index this table
    std::vector<std::vector<TTextRange>> Sources; // the group each fragment stands for (may be empty)
    std::vector<uint32_t> Shapes; // the floating shapes of the scope (handles)
    std::vector<std::string> Keys; // the group keys of the openers of lists of fragments
    std::vector<int32_t> UnusedStyles;
};

// What the report covers: 0 the whole document, 1 the active header, 2 the active footer, 3 the
// selection, 4 the text at the caret.
int RevealScope(TDoc& doc);
// The report covers the whole document (or header or footer) rather than the selection.
bool RevealWholeScope();
void SetRevealWholeScope(bool whole);
// The bits of the report's sections that are open (0-7).
uint8_t& RevealExpandedSections();
// The choices of the panel's scope box: the selection's (or caret's) and the whole document's.
struct TRevealScopeChoices {
    std::u16string Part;
    std::u16string Whole;
};
TRevealScopeChoices RevealScopeChoices(TDoc& doc);

TRevealReport BuildRevealReport(TDoc& doc);
// The hint of a link of the report (empty: none).
std::u16string RevealLinkHint(TDoc* doc, const TRevealReport& report, int id, int param);
// The fragment a hover over the link previews, or null.
const std::vector<TTextRange>* RevealPreviewRanges(const TRevealReport& report, int id, int param);

// The ranges as one fragment (a multiple selection).
TCompoundFragment RevealFragment(const std::vector<TTextRange>& ranges);

} // namespace vel
