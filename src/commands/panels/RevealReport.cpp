/*
 * Builds the text of the Reveal formatting report as one marked-up string, together with the
 * tables its links point into. The report is rebuilt from scratch: the scope comes from a
 * configuration flag and the selection, CollectRevealedFormatting fills the document's reveal
 * state for that scope, and the sections are then written in turn from that state. While a
 * comparison is under way, a prompt or the list of differences replaces the whole report. A link
 * carries an id and a parameter, mostly a one-based index into the report's tables, so text and
 * tables belong together. The functions at the end give the panel its scope choices, link hints
 * and preview ranges.
 */
#include "commands/panels/RevealReport.h"

#include "commands/controls/ControlColors.h"
#include "commands/controls/HyperText.h"
#include "commands/manager/CommandManager.h"
#include "document/descriptions/FormatDescription.h"
#include "document/doc/Doc.h"
#include "document/fields/Field.h"
#include "document/fields/FieldKeywords.h"
#include "document/fonts/FontManager.h"
#include "document/fonts/RegFont.h"
#include "document/model/CompoundFragment.h"
#include "document/model/Par.h"
#include "document/paint/caret/Caret.h"
#include "document/pictures/Shape.h"
#include "document/styles/Style.h"
#include "document/styles/StyleList.h"
#include "editing/EditServices.h"
#include "editing/executor/CommandTable.h"
#include "editing/executor/TypedCommands.h"
#include "editing/formatting/FormatFontStep.h"
#include "editing/formatting/FormatParsStep.h"
#include "editing/formatting/StyleListStep.h"
#include "editing/formatting/StyleSnapshot.h"
#include "editing/marks/MarkList.h"
#include "editing/reveal/RevealFormatting.h"
#include "editing/selection/Selection.h"
#include "editing/selection/SelectionPreview.h"
#include "platform/TextConv.h"
#include "proofing/spelling/SpellcheckManager.h"
#include "services/CommandIds.h"
#include "services/languages/LanguageNames.h"
#include "services/settings/ConfigMan.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>

namespace vel {

using namespace hb;

namespace {

// Bits of the general configuration flags that this report reads: the first widens the scope to
// the document or the edited header or footer, the second limits the report to direct formatting.
constexpr int32_t kWholeScopeFlag = 0x20;
constexpr int32_t kDirectOnlyFlag = 0x40;

// Indexed by section number. The same number is the id of the link that opens the section and its
// bit in RevealExpandedSections(), so the order can't change without changing both.
const char* const kSectionTitles[8] = { "Font formatting", "Paragraph formatting", "Styles", "Language",
    "Objects and special characters", "Fields", "Unused styles", "Broken bookmark links" };
// Indexed by the result of ScopeOf. Every entry has to start with a capital T, because BuildText
// makes the mid-sentence form by overwriting the first letter.
const char* const kScopeSubject[5] = { "The document", "The active header", "The active footer",
    "The selection", "The text at current cursor position" };

// The objects of section 4, in the report's order: the code or character, and the name.
struct TObjectKind {
    // Matched against the Kind of the groups in the state's rlObject list.
    int32_t Code;
    const char* Name;
};
// The position in this table is added to lkObject to make the link id and also goes into the key
// "obj/N" of an opened list. The first fourteen rows take 0 to 13; horizontal lines, at position
// 14, are moved to 15, and 16 is used for tables. A new or moved row therefore shifts ids that
// other code relies on.
constexpr TObjectKind kObjectKinds[] = { { 3, "section breaks" }, { 6, "column breaks" },
    { 8, "page breaks" }, { 7, "line breaks" }, { 9, "tab characters" }, { 11, "nonbreaking spaces" },
    { 12, "nonbreaking hyphens" }, { 0x2014, "long dashes" }, { 0x2013, "short dashes" },
    { 0x2003, "Em spaces" }, { 0x2002, "En spaces" }, { 0x2005, "thin spaces" }, { 15, "optional hyphens" },
    { 10, "inline pictures" }, { kRevealHorizontalLine, "horizontal lines" } };

// The colour of the report's notes ("entirely formatted", broken links).
TColor NoteColor()
{
    return CurrentControlColors().dark ? RGBColor(0xFF, 0xA0, 0x50) : RGBColor(0xC0, 0x40, 0x00);
}

// The report's bands: the shade that panels give alternate blocks, and the board colour itself. On a
// dark board the shade is a fixed grey; on any other it is the board a little darker.
TColor BoardColor()
{
    return CurrentControlColors().background;
}

// Gives the shaded band's colour from the current board colour, so it follows a change of theme at
// the next rebuild.
TColor ShadeColor()
{
    const TColor board = BoardColor();
    // A TColor keeps red in the lowest byte, then green, then blue.
    const int r = int(board & 0xFF), g = int((board >> 8) & 0xFF), b = int((board >> 16) & 0xFF);
    // The board counts as dark when none of its three components exceeds 80. Darkening such a
    // colour by a few percent would hardly show, hence the fixed grey.
    if (r <= 80 && g <= 80 && b <= 80)
        return RGBColor(96, 96, 96);
    // Integer arithmetic rounds down: a white board, 255 in each component, gives 255 * 97 / 100 =
    // 247.
    return RGBColor(uint8_t(r * 97 / 100), uint8_t(g * 97 / 100), uint8_t(b * 97 / 100));
}

// Returns a reference into the configuration, so an assignment through it changes the setting
// itself.
int32_t& GeneralFlags()
{
    return GetConfigMan().General().flags;
}

std::u16string U(std::string_view text)
{
    return Utf8ToUtf16(text);
}

// Document texts (style, font and language names) never bring markup codes into the report: a tab
// would otherwise draw as a ticked box.
std::u16string Plain(std::u16string text)
{
    // Each control character becomes one space, so the length of the text stays the same.
    for (char16_t& c : text)
        if (c < 32)
            c = u' ';
    return text;
}

// Writes a link's target between the two id marks. A parameter of 0 is left out: Id(5, 0) holds
// "5" and Id(5, 3) holds "5:3". This is why tables and style indexes are passed as one-based
// numbers.
std::u16string Id(int id, int param)
{
    std::u16string out(1, kIdStart);
    out += U(std::to_string(id));
    if (param)
        out += u":" + U(std::to_string(param));
    out += kIdEnd;
    return out;
}

// The same mark opens and closes a link, so the text given here may hold bold marks or an image
// but not another link.
std::u16string Link(int id, int param, const std::u16string& text)
{
    return kLink + Id(id, param) + text + kLink;
}

std::u16string Bold(const std::u16string& text)
{
    return kBold + text + kBold;
}

// Finds what the report covers: 0 the document, 1 the edited header, 2 the edited footer, 3 the
// selection, 4 the cursor position. The results index kScopeSubject, and FlagsOf relies on the
// first three being the whole scopes.
int ScopeOf(TDoc& doc)
{
    if (GeneralFlags() & kWholeScopeFlag) {
        // An even FieldType stands for a header and an odd one for a footer.
        if (doc.EditedHeaderFooter)
            return doc.EditedHeaderFooter->FieldType % 2 == 0 ? 1 : 2;
        return 0;
    }
    // A selection whose first start and last end coincide selects nothing and counts as a cursor
    // position.
    return doc.Selection && doc.Selection->Count() > 0
            && ComparePositions((*doc.Selection)[0].Start, (*doc.Selection).Last().End) != 0
        ? 3
        : 4;
}

// Translates the scope and the direct-only setting into the flags of CollectRevealedFormatting. A
// selection, scope 3, adds no scope flag of its own.
uint32_t FlagsOf(int scope)
{
    uint32_t flags = (GeneralFlags() & kDirectOnlyFlag) ? uint32_t(rvDirectOnly) : 0u;
    if (scope <= 2)
        flags |= rvWholeScope;
    if (scope == 4)
        flags |= rvCursorScope;
    return flags;
}

// Prefers the display name to the internal one, and gives "?" for an index without a style, so
// callers can put the result into a sentence unchecked.
std::u16string StyleName(TDoc& doc, int32_t index)
{
    const TStyle* style = doc.StyleAt(index);
    return style ? Plain(style->DisplayName.empty() ? style->Name : style->DisplayName) : u"?";
}

// The first range has to be set and the others appended; an empty list leaves the fragment as it
// was constructed.
TCompoundFragment ToFragment(const TRangeList& ranges)
{
    TCompoundFragment fragment;
    if (!ranges.empty()) {
        fragment.SetRange(ranges.front());
        for (size_t i = 1; i < ranges.size(); ++i)
            fragment.AppendRange(ranges[i]);
    }
    return fragment;
}

// The paragraphs of each style within the ranges, as ranges of whole paragraph parts.
std::map<int32_t, TRangeList> StyleFragments(TDoc& doc, const TRangeList& key)
{
    // Keyed by style index. Each range is cut at paragraph borders first, and neighbouring whole
    // paragraphs are joined again afterwards.
    std::map<int32_t, TRangeList> out;
    for (const TTextRange& r : key)
        for (int32_t p = r.Start.Par; p <= r.End.Par; ++p) {
            const TPar* par = doc.ParAt(p);
            // End-of-row paragraphs belong to the table's structure and are not reported as styled
            // text.
            if (!par || doc.IsRowEndPar(p))
                continue;
            // Only the first and last paragraphs of a range can be partial. A range from paragraph
            // 3, offset 5, to paragraph 5, offset 0, gives paragraph 3 from offset 5 to its end
            // and all of paragraph 4.
            const int32_t from = p == r.Start.Par ? r.Start.Offset : 0;
            const int32_t to = p == r.End.Par ? r.End.Offset : par->CharCount;
            // An empty part is dropped, so a range that ends at the very start of a longer
            // paragraph doesn't report that paragraph's style. A paragraph of at most one
            // character is kept even then, or the style of an empty paragraph at the cursor would
            // go missing. The max keeps the end from falling before the start.
            if (from < to || par->CharCount <= 1)
                out[par->StyleIndex()].push_back({ { p, from, 0, 0 }, { p, std::max(to, from), 0, 0 } });
        }
    for (auto& [style, ranges] : out) {
        // Whole paragraphs that follow each other make one fragment.
        TRangeList merged;
        for (const TTextRange& r : ranges) {
            // Joins only when the previous part reaches its paragraph's end and the next one
            // starts at offset 0 of the following paragraph. Whole paragraphs 2 and 3 and
            // paragraph 4 up to offset 6 become one range; a paragraph of another style between
            // two parts keeps them apart.
            if (!merged.empty() && merged.back().End.Par + 1 == r.Start.Par && r.Start.Offset == 0
                && merged.back().End.Offset >= doc.ParAt(merged.back().End.Par)->CharCount)
                merged.back().End = r.End;
            else
                merged.push_back(r);
        }
        ranges = merged;
    }
    return out;
}

// The styles no paragraph of the document uses, without the ones used styles are based on.
std::vector<int32_t> UnusedStyles(TDoc& doc)
{
    // The result is in ascending order of style index and covers the whole document, whatever the
    // scope of the report.
    std::vector<int32_t> unused;
    if (!doc.Styles)
        return unused;
    std::set<int32_t> used;
    for (int32_t p = 0; p < int32_t(doc.Pars.size()); ++p)
        used.insert(doc.ParAt(p)->StyleIndex());
    // A used style needs the styles it is based on. If only A is used, A is based on B and B on C,
    // then all three are kept out of the list.
    std::set<int32_t> kept = used;
    for (const int32_t s : used) {
        const TStyle* style = doc.Styles->At(s);
        // The limit of 64 steps ends the walk even if the styles are based on each other in a
        // circle.
        for (int depth = 0; style && style->BasedOn >= 0 && depth < 64; ++depth) {
            kept.insert(style->BasedOn);
            style = doc.Styles->At(style->BasedOn);
        }
    }
    for (int32_t s = 0; s < doc.Styles->Count(); ++s)
        if (!kept.contains(s))
            unused.push_back(s);
    return unused;
}

// The hint text with the style name in place of "%1".
std::u16string Fill(std::u16string text, const std::u16string& name)
{
    // Replaces the first "%1" alone; a text without one comes back unchanged.
    const size_t at = text.find(u"%1");
    if (at != std::u16string::npos)
        text.replace(at, 2, name);
    return text;
}

// Writes the report's text and fills its tables in the same pass, since each link needs the index
// of the entry made for it. It leaves early in two cases: during a comparison, and when the scope
// holds nothing but ends of rows.
std::u16string BuildText(TDoc& doc, TRevealReport& report)
{
    report.Fragments.clear();
    report.Keys.clear();
    // The state belongs to the document and not to the report. The comparison and the opened lists
    // are read from it here; the collected formatting is renewed further down.
    TRevealState& state = RevealState(doc);
    report.Shapes.clear();
    report.Sources.clear();
    // Link parameters index this table; `source` is the group a range or fragment stands for.
    auto fragment = [&](const TRangeList& ranges, const TRangeList& source = {}) {
        // Both tables grow together, so one parameter serves for either. The size after the
        // insertion is the one-based parameter: the first entry gets 1 and is found at index 0,
        // which leaves 0 free for links without a parameter.
        report.Fragments.push_back(ranges);
        report.Sources.push_back(source);
        return int(report.Fragments.size());
    };
    std::u16string out;
    // State 1 waits for the first fragment and state 2 for the second; any other nonzero state
    // shows the result of comparing the two.
    if (state.CompareState != 0) {
        if (state.CompareState == 1 || state.CompareState == 2) {
            if (state.CompareState == 1)
                out += U("\rPlease select the ") + Bold(U("first fragment"))
                    + U(" in the document whose formatting you would like to compare, then click the ")
                    + Bold(U("OK")) + U(" button below.");
            else
                out += U("\rThe ")
                    + Link(lkSelect, fragment(state.Compared[0]), U("first selection fragment"))
                    + U(" has been recorded.\r\rPlease select the ") + Bold(U("second fragment"))
                    + U(" in the document whose formatting you would like to compare to the previously "
                        "selected "
                        "fragment, then click the ")
                    + Bold(U("OK")) + U(" button below.");
            out += U("\r\rOr click the ") + Bold(U("Cancel"))
                + U(" button below to cancel comparing formatting.\r\r\r");
            // Scope 3 is asked for directly, whatever scope the report is set to, because a
            // comparison records the selection. Without one the OK button is grey text and no
            // link.
            const bool canRecord = !RevealScopeFragment(doc, 3).empty();
            out += kCenter;
            out += kBold;
            out += canRecord ? Link(lkCompareOk, 0, U("[    OK    ]"))
                             : kGrayText + U("[    OK    ]") + kGrayText;
            out += U("       ") + Link(lkCompareCancel, 0, U("[  Cancel  ]"));
            out += kBold;
            return out;
        }
        TCharFormat chars[2];
        TParFormat pars[2];
        // Gets each recorded fragment's formats anew, so the differences reflect the document as
        // it is now and not as it was when the fragment was recorded.
        for (int i = 0; i < 2; ++i)
            ComparedFormats(doc, state.Compared[i], chars[i], pars[i]);
        const int f1 = fragment(state.Compared[0]);
        const int f2 = fragment(state.Compared[1]);
        // The language slot and the paragraph style take part here too, so fragments that differ
        // in nothing else are still not called identical.
        if (std::equal(chars[0].Slot, chars[0].Slot + kCharSlotCount, chars[1].Slot)
            && std::memcmp(&pars[0], &pars[1], sizeof(TParFormat)) == 0) {
            out += U("\rThe selected ") + Link(lkSelect, f1, U("fragment ") + Bold(U("#1"))) + U(" and ")
                + Link(lkSelect, f2, U("fragment ") + Bold(U("#2"))) + U(" are identically formatted.");
        } else {
            out += U("\r") + Bold(U("Formatting differences:"));
            for (int i = 0; i < 2; ++i) {
                // Each fragment is described by its own values in the slots where the two differ.
                // If both are bold but one has size 10 and the other 12, bold is unset in both
                // descriptions and each names just its size.
                TCharFormat c = UnsetCharFormat();
                TParFormat p = pars[i];
                for (int slot = 0; slot < kCharSlotCount; ++slot)
                    if (chars[i][slot] != chars[1 - i][slot])
                        c[slot] = chars[i][slot];
                // The style is taken out of the paragraph description because it gets its own link
                // below, which opens the choice of a style.
                for (int prop = 0; prop < kParPropCount; ++prop)
                    if (pars[i].Get(prop) == pars[1 - i].Get(prop) || prop == ppStyle)
                        p.Set(prop, kUnset32);
                const std::u16string charText = Plain(U(DescribeFormat(&c, nullptr, ", ", 0)));
                const std::u16string parText = Plain(U(DescribeFormat(nullptr, &p, ", ", 0)));
                const bool styleDiffers = pars[i].Get(ppStyle) != pars[1 - i].Get(ppStyle);
                // A difference that has no wording on this side gives no sentence, so one fragment
                // may be listed without the other.
                if (charText.empty() && parText.empty() && !styleDiffers)
                    continue;
                // Reuses the entries made above, so that the links in the sentence and in the note
                // below lead to the same fragment.
                const int f = i == 0 ? f1 : f2;
                out += U("\r\rThe ")
                    + Link(lkSelect, f, U("fragment ") + Bold(U("#") + U(std::to_string(i + 1))))
                    + U(" is formatted with ");
                std::vector<std::u16string> parts;
                if (!charText.empty())
                    parts.push_back(Link(lkFragmentFont, f, charText));
                if (!parText.empty())
                    parts.push_back(Link(lkFragmentParagraph, f, parText));
                if (styleDiffers)
                    parts.push_back(Link(lkChooseStyle, f,
                        U("the \"") + StyleName(doc, pars[i].Get(ppStyle)) + U("\" style")));
                // The comma goes before every part but the first, so any of the three parts may be
                // absent.
                for (size_t k = 0; k < parts.size(); ++k)
                    out += (k ? U(", ") : U("")) + parts[k];
                out += U(".");
                // The parameter names the fragment the formatting comes from, the text the one it
                // goes to: for i = 0 the link has parameter 1 and reads "fragment #2", for i = 1
                // it has parameter 2 and reads "fragment #1".
                out += kBigIndent + U("\r\r")
                    + Link(lkCompareApply, i + 1,
                        Bold(U("Apply the above formatting to the fragment #") + U(std::to_string(2 - i))
                            + U(".")))
                    + kBigIndent;
            }
            auto mixed = [&](int i) {
                // An unset value counts as one that varies within the fragment. Slots 8 and 22 and
                // paragraph properties 18 to 21 are left out, so an unset value there doesn't
                // bring up the note. Slot 22 is the language, as the language section below reads
                // it.
                for (int slot = 0; slot < kCharSlotCount; ++slot)
                    if (slot != 8 && slot != 22 && chars[i][slot] == kUnset32)
                        return true;
                for (int prop = 0; prop < kParPropCount; ++prop)
                    if ((prop < 18 || prop > 21) && pars[i].Get(prop) == kUnset32)
                        return true;
                return false;
            };
            if (mixed(0) && mixed(1))
                out += U("\r\rNote that both selected fragments include differently formatted subfragments.");
            else if (mixed(0) || mixed(1)) {
                // Exactly one of the two is mixed here, since the case of both was handled above.
                const int i = mixed(0) ? 0 : 1;
                out += U("\r\rNote that the selected ")
                    + Link(
                        lkSelect, i == 0 ? f1 : f2, U("fragment ") + Bold(U("#") + U(std::to_string(i + 1))))
                    + U(" includes differently formatted subfragments.");
            }
        }
        // Closing the result runs the same link as cancelling the recording.
        out += U("\r\r") + kCenter + kBold + Link(lkCompareCancel, 0, U("[  Close  ]")) + kBold;
        return out;
    }

    const int scope = ScopeOf(doc);
    const TRangeList scopeRanges = RevealScopeFragment(doc, scope);
    // A fragment of row ends alone has no formatting to show, so a note takes the place of all
    // sections. The scan stops at the first ordinary paragraph. The whole document is exempt from
    // this test.
    if (scope != 0 && !scopeRanges.empty()) {
        bool onlyRowEnds = true;
        for (const TTextRange& r : scopeRanges)
            for (int32_t p = r.Start.Par; p <= r.End.Par && onlyRowEnds; ++p)
                onlyRowEnds = doc.IsRowEndPar(p);
        if (onlyRowEnds)
            return kGrayText
                + U("The formatting information is unavailable because the selected fragment in the active "
                    "document "
                    "contains only \"end of row\" characters.");
    }
    const uint32_t flags = FlagsOf(scope);
    const bool direct = (flags & rvDirectOnly) != 0;
    // Has to run before anything below reads the state: the key, the lists of groups, the common
    // formats, the marks and the broken links come from it.
    CollectRevealedFormatting(doc, scopeRanges, flags);
    // A reference into the state, as are the group pointers gathered below. Collecting again
    // before the text is finished would pull the data from under them.
    const TRangeList& key = state.Key;
    const std::u16string subject = U(kScopeSubject[scope]);
    std::u16string lower = subject;
    // For use within a sentence: "The selection" becomes "the selection".
    if (!lower.empty())
        lower[0] = u't';
    out += Link(lkDirectMode, 0, std::u16string(1, direct ? kChecked : kUnchecked))
        + U(" Report only direct formatting (i.e. the formatting that doesn't match the formatting of the "
            "corresponding paragraph styles)");
    // One bit for each section. A value of 5, bits 0 and 2, opens font formatting and styles and
    // leaves the rest as bare headers.
    const uint8_t expanded = RevealExpandedSections();
    auto header = [&](int section) {
        // The box and the title both link to the section's own number, so a click on either does
        // the same. The colon appears only when something follows.
        const bool open = (expanded >> section) & 1;
        return Link(section, 0, std::u16string(1, open ? kCollapse : kExpand)) + u" " + kBold + kDoubleLink
            + Id(section, 0) + U(kSectionTitles[section]) + (open ? U(":") : U("")) + kBold + kDoubleLink;
    };
    // The pair of colour marks holds no number here, unlike in band, so the rule and the header
    // after it don't stand on the band of the section before.
    auto rule = [] { return U("\r") + kBackColor + kBackColor + kRule + U("\r"); };
    // Lines from here on have this background.
    auto band = [](TColor color) { return kBackColor + U(std::to_string(color)) + kBackColor; };
    auto icon = [](int id, int param, int glyph) {
        return Link(id, param, kImage + U(std::to_string(glyph)) + kImage);
    };
    // The opener of a list of ranges (groups of two ranges or more) and, when open, the ranges as
    // "#n" links, each followed by its icons: `formatLink` changes the range's format, `removeLink`
    // takes its direct formatting away (0 for none); `source` is the group the ranges belong to.
    auto expander = [&](const TRangeList& ranges, const std::string& groupKey, int formatLink = 0,
                        int removeLink = 0, const TRangeList& source = {}) {
        // Returns an empty text for fewer than two ranges, so callers can append the result
        // without a test, and no key is stored for such a group.
        std::u16string text;
        if (ranges.size() < 2)
            return text;
        // The link carries the one-based index of the key, and the state remembers the key itself.
        // A list thus stays open when the next rebuild gives its group another index.
        report.Keys.push_back(groupKey);
        const int k = int(report.Keys.size());
        const bool open = std::ranges::find(state.ExpandedKeys, groupKey) != state.ExpandedKeys.end();
        text += kNoBreakSpace
            + icon(open ? lkCollapse : lkExpand, k, open ? kGlyphCollapseList : kGlyphExpandList);
        if (open) {
            text += U(":\r");
            for (size_t n = 0; n < ranges.size(); ++n) {
                // Each listed range becomes a fragment of its own, so its links act on this range
                // alone, while the source entry still tells which group it came from.
                const int r = fragment({ ranges[n] }, source);
                text += U("\r      ") + Link(lkRange, r, U("#") + Bold(U(std::to_string(n + 1))));
                if (formatLink)
                    text += U(" ") + icon(formatLink, r, kGlyphFormat);
                if (removeLink)
                    text += U(" ") + icon(removeLink, r, kGlyphRemoveFormat);
            }
        }
        return text;
    };
    // Brings its own line break before the subject; callers add another where they want an empty
    // line.
    const std::u16string includes = U("\r") + subject + U(" includes:\r");
    // After a format that names a font this system lacks: a note in the note colour.
    auto fontNote = [](const TCharFormat& format) {
        TFontManager* fonts = FontManager();
        const int32_t font = format[csFont];
        // No note without a font manager, without a font in the format, for font 0 or for an
        // installed font.
        if (!fonts || font == kUnset32 || font == 0 || fonts->IsInstalledFont(TFontHandle(font)))
            return std::u16string();
        // Counts what the description names. If the font is the only item, the note follows its
        // name directly and needn't repeat it; among several items, such as font and size, the
        // note names the font it means.
        int items = 0;
        for (int slot = 0; slot < kCharSlotCount; ++slot)
            items += format[slot] != kUnset32 ? 1 : 0;
        const TRegFont* entry = fonts->Font(TFontHandle(font));
        const std::u16string note = items == 1 || !entry
            ? U("(unavailable on this system)")
            : U("(the \"") + Plain(entry->Name) + U("\" font is unavailable on this system)");
        // The note's colour is set by a number between two marks and ended by an empty pair, so
        // the text after it returns to the usual colour.
        return U(" ") + kTextColor + U(std::to_string(NoteColor())) + kTextColor + note + kTextColor
            + kTextColor;
    };
    // The paragraphs of each style within the scope.
    const std::map<int32_t, TRangeList> styleFragments = StyleFragments(doc, key);

    // Passes 0 and 1: font and paragraph formatting.
    for (int pass = 0; pass < 2; ++pass) {
        // The pass number doubles as the section number. The header is written even for a closed
        // section, since it is the link that opens it.
        out += rule() + header(pass);
        if (!((expanded >> pass) & 1))
            continue;
        // Both passes share the code below and differ in these ids and in how a format is
        // described. The range variants are for the "#n" links of an opened list, the others for
        // the group as a whole.
        const int list = pass == 0 ? rlChar : rlPar;
        const int formatLink = pass == 0 ? lkFragmentFont : lkFragmentParagraph;
        const int rangeFormatLink = pass == 0 ? lkRangeFont : lkRangeParagraph;
        const int removeLink = pass == 0 ? lkRemoveFont : lkRemoveParagraph;
        const int rangeRemoveLink = pass == 0 ? lkRemoveRangeFont : lkRemoveRangeParagraph;
        const int includeLink = pass == 0 ? lkIncludeFont : lkIncludeParagraph;
        std::vector<const TRevealGroup*> groups;
        for (const TRevealGroup& g : state.Lists[size_t(list)]) {
            // Languages are in the character list too but have their own section, as paragraph
            // styles have.
            if (pass == 0 && g.Kind == 22)
                continue;
            if (pass == 1 && g.Kind == ppStyle)
                continue;
            // With all formatting shown, a group that covers the whole scope is already told by
            // the sentence about the common format. In the direct mode there is no such sentence,
            // so the group stays.
            if (!direct && NormalizeRanges(g.Ranges) == key)
                continue;
            groups.push_back(&g);
        }
        // Puts groups of one style and property next to each other, which the change of bands
        // below depends on: it compares a group with the one before it and no further.
        std::ranges::stable_sort(groups, [](const TRevealGroup* a, const TRevealGroup* b) {
            return std::tie(a->Style, a->Kind, a->Value) < std::tie(b->Style, b->Kind, b->Value);
        });
        auto charsOf = [](const std::vector<const TRevealGroup*>& set) {
            TCharFormat format = UnsetCharFormat();
            for (const TRevealGroup* g : set)
                format[g->Kind] = g->Value;
            return format;
        };
        // What a set of groups with the same ranges is formatted with.
        auto describe = [&](const std::vector<const TRevealGroup*>& set) {
            if (pass == 0) {
                TCharFormat format = UnsetCharFormat();
                for (const TRevealGroup* g : set)
                    format[g->Kind] = g->Value;
                return Plain(U(DescribeFormat(&format, nullptr, ", ", 0)));
            }
            // Every property is unset first, so that the description names what the groups set and
            // none of the defaults.
            TParFormat format = DefaultParFormat();
            for (int prop = 0; prop < kParPropCount; ++prop)
                format.Set(prop, kUnset32);
            for (const TRevealGroup* g : set) {
                format.Set(g->Kind, g->Value);
                // Properties 1 and 2 are collected with a companion value that belongs to
                // properties 0 and 3. Both halves are set, or the description would see a value
                // without its counterpart.
                if (g->Kind == 1)
                    format.Set(0, g->Companion);
                if (g->Kind == 2)
                    format.Set(3, g->Companion);
            }
            return Plain(U(DescribeFormat(nullptr, &format, ", ", 0)));
        };
        auto groupKey = [&](const TRevealGroup& g) {
            // Kind 4 with value 1 in the font pass gives "font/4/1". In the direct mode the same
            // kind and value can occur under several styles, so the style is appended, as in
            // "font/4/1/2", and each list opens by itself.
            std::string k
                = (pass == 0 ? "font/" : "par/") + std::to_string(g.Kind) + "/" + std::to_string(g.Value);
            if (direct)
                k += "/" + std::to_string(g.Style);
            return k;
        };
        // A group's line: the count of its fragments (selects them) and what it is formatted with,
        // then in the direct-formatting mode the icons that remove the formatting or make it the
        // style's, then the opener of its list of ranges.
        auto groupLine = [&](const std::vector<const TRevealGroup*>& set) {
            // All groups of a set cover the same ranges, so the first one's ranges and key stand
            // for the set. The set must not be empty.
            const TRangeList& ranges = set.front()->Ranges;
            const int f = fragment(ranges, ranges);
            const std::u16string count = Bold(U(std::to_string(ranges.size())))
                + (ranges.size() == 1 ? U(" fragment") : U(" fragments"));
            std::u16string line = U("\r");
            // At the cursor there is no fragment worth selecting or changing, so the line is plain
            // text without links or icons.
            if (direct && scope == 4)
                return line + describe(set) + U(".");
            line += Link(lkSelect, f, count) + U(" formatted with ") + Link(formatLink, f, describe(set));
            if (pass == 0)
                line += fontNote(charsOf(set));
            if (direct)
                line += U(" ") + icon(removeLink, f, kGlyphRemoveFormat) + U(" ")
                    + icon(includeLink, f, kGlyphInclude);
            return line
                + expander(
                    ranges, groupKey(*set.front()), rangeFormatLink, direct ? rangeRemoveLink : 0, ranges);
        };
        if (!direct) {
            std::u16string whole;
            std::u16string wholeNote;
            if (pass == 0) {
                // The language has its own section. Slots 2 to 21 are named only where they differ
                // from the default, to keep the sentence short; slots 0 and 1 are named even at
                // their defaults.
                TCharFormat common = state.Common;
                common[22] = kUnset32;
                for (int slot = 2; slot <= 21; ++slot)
                    if (common[slot] == DefaultCharFormat()[slot])
                        common[slot] = kUnset32;
                whole = Plain(U(DescribeFormat(&common, nullptr, ", ", 0)));
                if (!whole.empty())
                    wholeNote = fontNote(common);
            } else {
                // The same for paragraphs: the style is told elsewhere, properties 0 to 3 are
                // named whenever they are set, and the others only where they differ from the
                // default.
                TParFormat common = state.CommonPar;
                common.Set(ppStyle, kUnset32);
                for (int prop = 4; prop < kParPropCount; ++prop)
                    if (common.Get(prop) == DefaultParFormat().Get(prop))
                        common.Set(prop, kUnset32);
                whole = Plain(U(DescribeFormat(nullptr, &common, ", ", 0)));
            }
            // Parameter 0, because this link stands for the scope and for no entry of the fragment
            // table.
            if (!whole.empty())
                out += U("\r") + subject + U(" is formatted with ")
                    + Link(pass == 0 ? lkScopeFont : lkScopeParagraph, 0, whole) + wholeNote + U(".");
            if (!groups.empty())
                out += U("\r") + includes;
            // The groups of one property share a band; shade and board alternate from property to
            // property.
            int lastKind = -1;
            // The first property stands on the shade, the second on the board colour, and so on. A
            // lastKind of -1 means that no group has been written yet.
            bool shade = true;
            for (const TRevealGroup* g : groups) {
                if (g->Kind != lastKind) {
                    out += (lastKind >= 0 ? U("\r\r") : U("\r")) + band(shade ? ShadeColor() : BoardColor());
                    shade = !shade;
                }
                lastKind = g->Kind;
                out += groupLine({ g });
            }
        } else {
            // Per style (by name), the groups of its paragraphs; groups over the same ranges make one
            // line.
            std::map<std::u16string, int32_t> styles;
            // The map orders the styles by the name the reader sees.
            for (const TRevealGroup* g : groups)
                styles.emplace(StyleName(doc, g->Style), g->Style);
            if (scope == 4 && !groups.empty())
                out += U("\rThere is the following direct formatting at current cursor position:\r");
            for (const auto& [name, style] : styles) {
                std::vector<std::vector<const TRevealGroup*>> sets;
                for (const TRevealGroup* g : groups) {
                    if (g->Style != style)
                        continue;
                    // Direct bold and italic over the same two fragments make one line, "2
                    // fragments formatted with" both, instead of two lines. Ranges are normalized
                    // on both sides, so that a different split of the same text doesn't prevent
                    // the match.
                    auto same = std::ranges::find_if(sets, [&](const auto& set) {
                        return NormalizeRanges(set.front()->Ranges) == NormalizeRanges(g->Ranges);
                    });
                    if (same != sets.end())
                        same->push_back(g);
                    else
                        sets.push_back({ g });
                }
                // At the cursor the sentence above introduces the lines, so the style headers are
                // skipped.
                if (scope == 4) {
                    for (const auto& set : sets)
                        out += groupLine(set);
                    continue;
                }
                const auto it = styleFragments.find(style);
                // Empty if the style has no part within the scope; the test for complete coverage
                // below then fails on purpose.
                const TRangeList styleRanges
                    = it != styleFragments.end() ? NormalizeRanges(it->second) : TRangeList {};
                const int sf = fragment(styleRanges, styleRanges);
                // Each style's header stands on a shaded band, its groups below it on the board.
                const std::u16string intro = U("\r") + band(ShadeColor()) + U("\rThe ")
                    + Bold(Link(lkStyleHeader, style + 1, name)) + U(" ")
                    + Link(lkStyleParagraphs, sf, U("paragraphs"));
                // At most one set can match, because sets over equal ranges were joined above.
                auto entire = std::ranges::find_if(sets, [&](const auto& set) {
                    return !styleRanges.empty() && NormalizeRanges(set.front()->Ranges) == styleRanges;
                });
                if (entire != sets.end()) {
                    // Direct formatting over every paragraph of the style: it could as well be the
                    // style's own.
                    out += intro + U(" are ") + kTextColor + U(std::to_string(NoteColor())) + kTextColor
                        + U("entirely formatted") + kTextColor + kTextColor
                        + U(" with the following direct formatting:\r\r") + band(BoardColor()) + kIndent
                        + U("\r") + Link(pass == 0 ? lkStyleFont : lkStyleParagraph, sf, describe(*entire))
                        + (pass == 0 ? fontNote(charsOf(*entire)) : std::u16string()) + U(" ")
                        + icon(removeLink, sf, kGlyphRemoveFormat) + U(" ")
                        + icon(includeLink, sf, kGlyphInclude) + kIndent;
                    // What remains covers the style's paragraphs only in part and is introduced
                    // separately. The iterator is not valid after this.
                    sets.erase(entire);
                    if (!sets.empty())
                        out += U("\r\rThe ") + Bold(name)
                            + U(" paragraphs are also partially formatted with the following direct "
                                "formatting:\r");
                } else {
                    out += intro + U(" include fragments with direct formatting:\r\r") + band(BoardColor());
                }
                // Happens when the set over all the paragraphs was the only one; without this an
                // empty indented block would follow.
                if (sets.empty())
                    continue;
                out += kIndent;
                for (const auto& set : sets)
                    out += groupLine(set);
                out += kIndent;
            }
            // In the direct mode an empty section says why it is empty, so the reader doesn't take
            // it for a failure.
            if (groups.empty())
                out += kGrayText
                    + U(pass == 0 ? "\rNo direct font formatting. " : "\rNo direct paragraph formatting. ")
                    + U(pass == 0 ? "The font formatting of " : "The paragraph formatting of ") + lower
                    + U(pass == 0
                            ? " completely corresponds to the font formatting of the associated paragraph "
                              "style(s)."
                            : " completely corresponds to the paragraph formatting of the associated "
                              "paragraph style(s).")
                    + kGrayText;
        }
    }

    // Pass 2: styles, then the unused ones.
    out += rule() + header(2);
    if ((expanded >> 2) & 1) {
        if (scope == 4) {
            // Read from the caret's paragraph, as there is no fragment to go by.
            const int32_t style = doc.ParAt(doc.Caret.Par)->StyleIndex();
            out += U("\rThe text at the current cursor position is formatted with the ")
                + Bold(Link(lkCursorStyle, style + 1, StyleName(doc, style))) + U(" style.");
        } else {
            out += includes;
            // Reordered from style index to name; the index is kept beside the ranges for the key
            // of the list.
            std::map<std::u16string, std::pair<int32_t, TRangeList>> byName;
            for (auto& [style, ranges] : StyleFragments(doc, key))
                byName[StyleName(doc, style)] = { style, ranges };
            for (const auto& [name, entry] : byName) {
                const int f = fragment(entry.second);
                out += U("\r")
                    + Link(lkSelect, f,
                        Bold(U(std::to_string(entry.second.size())))
                            + (entry.second.size() == 1 ? U(" fragment") : U(" fragments")))
                    + U(" formatted with the ") + Link(lkChooseStyle, f, Bold(name)) + U(" style")
                    + expander(entry.second, "style/" + std::to_string(entry.first), lkChooseStyleRange);
            }
        }
    }
    // Found even while its section is closed, because the header appears only if there is
    // something to list.
    report.UnusedStyles = UnusedStyles(doc);
    if (!report.UnusedStyles.empty()) {
        out += U("\r\r   ") + header(6);
        if ((expanded >> 6) & 1) {
            out += kIndent;
            for (const int32_t style : report.UnusedStyles) {
                // The index is passed plus one: style 0 has parameter 1, since a parameter of 0
                // would be dropped from the link.
                out += U("\r") + Bold(Link(lkUnusedStyle, style + 1, StyleName(doc, style)));
                // Style 0 is listed when unused but offers no deletion. For the same reason the
                // link that deletes all is left out when style 0 is the only one.
                if (style != 0)
                    out += U(" ") + icon(lkDeleteStyle, style + 1, kGlyphDelete);
            }
            if (!(report.UnusedStyles.size() == 1 && report.UnusedStyles[0] == 0))
                out += U("\r\r") + Link(lkDeleteUnused, 0, U("Delete all unused styles"));
            out += kIndent;
        }
    }

    // Pass 3: languages.
    out += rule() + header(3);
    if ((expanded >> 3) & 1) {
        std::vector<const TRevealGroup*> languages;
        // Languages are the groups of kind 22 in the character list, which the font pass skipped.
        for (const TRevealGroup& g : state.Lists[rlChar])
            if (g.Kind == 22)
                languages.push_back(&g);
        auto name = [](int32_t id) {
            std::u16string text = Plain(U(GetLanguageName(id)));
            // Nonbreaking spaces in a name become ordinary ones, so they no longer affect the
            // sorting or the key of the list.
            std::ranges::replace(text, char16_t(0xA0), u' ');
            return text;
        };
        // A language the spelling checker can check carries its mark.
        auto spellMark = [](int32_t language) {
            return SpellcheckManager().HasSpellchecker(language)
                ? kImage + U(std::to_string(kGlyphSpellMark)) + kImage + kNoBreakSpace
                : std::u16string();
        };
        // One language is told in a sentence whose link applies to the whole scope, parameter 0.
        // Several are listed with their fragments, and with none the section has just its header.
        if (languages.size() == 1) {
            out += U("\r") + subject + U(" is marked as belonging to the ")
                + Link(lkScopeLanguage, 0, spellMark(languages[0]->Value) + name(languages[0]->Value))
                + U(" language.");
        } else if (!languages.empty()) {
            // Sorted by the displayed name rather than by the language number.
            std::ranges::sort(languages, [&](const TRevealGroup* a, const TRevealGroup* b) {
                return name(a->Value) < name(b->Value);
            });
            out += includes;
            for (const TRevealGroup* g : languages) {
                const int f = fragment(g->Ranges);
                out += U("\r")
                    + Link(lkSelect, f,
                        Bold(U(std::to_string(g->Ranges.size())))
                            + (g->Ranges.size() == 1 ? U(" fragment") : U(" fragments")))
                    + U(" associated with the ")
                    + Link(lkFragmentLanguage, f, spellMark(g->Value) + name(g->Value)) + U(" language")
                    + expander(g->Ranges, "lang/" + Utf16ToUtf8(name(g->Value)), lkRangeLanguage);
            }
        }
    }

    // Pass 4: objects, fields and broken links.
    out += rule() + header(4);
    const bool objectsOpen = (expanded >> 4) & 1;
    // Set by every line written below, the hyperlinks included; the note about an empty section
    // depends on it.
    bool anyObject = false;
    // The floating shapes anchored in the scope, in the order of their anchors.
    {
        std::vector<std::pair<TTextPos, uint32_t>> anchored;
        for (const auto& shape : doc.Shapes) {
            // Passes over empty entries, shapes without an anchor paragraph, inline shapes and
            // shapes marked as deleted.
            if (!shape || !shape->AnchorPar || shape->Props.WrapKind == wkInline
                || (shape->WorkFlags & kShapeDeletedFlag))
                continue;
            const TTextPos at { shape->AnchorPar->GetIndex(), shape->AnchorOffset, 0, 0 };
            for (const TTextRange& r : key)
                if (ComparePositions(r.Start, at) <= 0 && ComparePositions(at, r.End) <= 0) {
                    anchored.emplace_back(at, shape->Handle());
                    break;
                }
        }
        std::ranges::stable_sort(
            anchored, [](const auto& a, const auto& b) { return ComparePositions(a.first, b.first) < 0; });
        // Stored even if the section is closed. The links of single shapes pass a one-based index
        // into this list, so it has to keep the order of the "#n" lines.
        for (const auto& [at, handle] : anchored)
            report.Shapes.push_back(handle);
    }
    if (objectsOpen) {
        auto objectLine = [&](int kind, const char* name, const TRangeList& ranges) {
            anyObject = true;
            const int f = fragment(ranges);
            out += U("\r   ")
                + Link(lkObject + kind, f, U(name) + U(": ") + Bold(U(std::to_string(ranges.size()))))
                + expander(ranges, "obj/" + std::to_string(kind));
        };
        for (size_t k = 0; k < std::size(kObjectKinds); ++k) {
            // A kind that doesn't occur in the scope keeps a null group and gets no line.
            const TRevealGroup* g = nullptr;
            for (const TRevealGroup& group : state.Lists[rlObject])
                if (group.Kind == kObjectKinds[k].Code)
                    g = &group;
            // Horizontal lines are kind 15: the floating pictures (14) come before them.
            const int kind = kObjectKinds[k].Code == kRevealHorizontalLine ? 15 : int(k);
            // The last row of the table is reached whether or not there are horizontal lines, so
            // the floating pictures are always considered here.
            if (kind == 15 && !report.Shapes.empty()) {
                anyObject = true;
                std::u16string line = U("\r   ")
                    + Link(lkFloating, 0,
                        U("floating pictures: ") + Bold(U(std::to_string(report.Shapes.size()))));
                if (report.Shapes.size() > 1) {
                    // Written out instead of calling expander, because shapes are known by handles
                    // and not by ranges. The fixed key suffices, as there is one such list.
                    report.Keys.push_back("shapes");
                    const int key = int(report.Keys.size());
                    const bool open
                        = std::ranges::find(state.ExpandedKeys, "shapes") != state.ExpandedKeys.end();
                    line += kNoBreakSpace
                        + icon(
                            open ? lkCollapse : lkExpand, key, open ? kGlyphCollapseList : kGlyphExpandList);
                    if (open) {
                        line += U(":\r");
                        for (size_t n = 0; n < report.Shapes.size(); ++n)
                            line += U("\r      ")
                                + Link(lkFloatingShape, int(n + 1), U("#") + Bold(U(std::to_string(n + 1))));
                    }
                }
                out += line;
            }
            if (g)
                objectLine(kind, kObjectKinds[k].Name, g->Ranges);
        }
        // Tables come from their own list in the state and take kind 16, after the last kind of
        // the table above.
        if (!state.Tables.empty())
            objectLine(16, "tables", state.Tables);
    }
    // Gathered outside the test for the open section, since the fields' own section below needs
    // them as well. Hyperlinks are kept apart and shown among the objects; the other fields are
    // grouped by type, in order of the type number.
    std::map<int, TRangeList> fields;
    TRangeList links;
    for (TField* mark : state.Marks) {
        if (mark->Kind != mkField)
            continue;
        (mark->FieldType == ftHyperlink ? links : fields[mark->FieldType]).push_back(MarkRange(doc, *mark));
    }
    if (objectsOpen) {
        if (!links.empty()) {
            anyObject = true;
            const int f = fragment(links);
            out += U("\r   ")
                + Link(lkHyperlinks, f, U("hyperlinks: ") + Bold(U(std::to_string(links.size()))))
                + expander(links, "hlinks");
        }
        if (!anyObject)
            out += kGrayText + U("\r") + subject + U(" contains no objects or special characters.")
                + kGrayText;
    }
    // Without fields the section has no header either; the same holds for the broken links.
    if (!fields.empty()) {
        out += U("\r\r   ") + header(5);
        if ((expanded >> 5) & 1)
            for (const auto& [type, ranges] : fields) {
                const int f = fragment(ranges);
                out += U("\r   ")
                    + Link(lkField + type, f,
                        U(std::string(FieldKeyword(type))) + U(": ") + Bold(U(std::to_string(ranges.size()))))
                    + expander(ranges, "fld/" + std::to_string(type));
            }
    }
    if (!state.BrokenLinks.empty()) {
        out += U("\r\r   ") + header(7);
        if ((expanded >> 7) & 1)
            for (size_t n = 0; n < state.BrokenLinks.size(); ++n)
                out += U("\r      ")
                    + Link(lkRange, fragment({ MarkRange(doc, *state.BrokenLinks[n]) }),
                        U("#") + Bold(U(std::to_string(n + 1))));
    }
    return out;
}

} // namespace

int RevealScope(TDoc& doc)
{
    return ScopeOf(doc);
}

bool RevealWholeScope()
{
    return (GeneralFlags() & kWholeScopeFlag) != 0;
}

// Changes this one bit and leaves the other general flags as they are. The report shows the new
// scope once it is built again.
void SetRevealWholeScope(bool whole)
{
    if (whole)
        GeneralFlags() |= kWholeScopeFlag;
    else
        GeneralFlags() &= ~kWholeScopeFlag;
}

// Returns a reference, so a caller can flip a section's bit in place. Eight sections use up all
// eight bits.
uint8_t& RevealExpandedSections()
{
    return GetConfigMan().General().cbCats[1];
}

TRevealScopeChoices RevealScopeChoices(TDoc& doc)
{
    const bool editingHeader = doc.EditedHeaderFooter != nullptr;
    TRevealScopeChoices choices;
    choices.Whole = !editingHeader ? u"of whole document"
        : ScopeOf(doc) == 1        ? u"of active header"
                                   : u"of active footer";
    // The label follows the selection even while the whole scope is chosen, so the test is made
    // here again instead of using the scope number, which would hide it.
    const bool selected = doc.Selection && doc.Selection->Count() > 0
        && ComparePositions((*doc.Selection)[0].Start, doc.Selection->Last().End) != 0;
    choices.Part = selected ? u"of current selection" : u"at current cursor position";
    return choices;
}

// Also renews the formatting collected in the document's state. A link's parameter is meaningful
// only with the report it was written into.
TRevealReport BuildRevealReport(TDoc& doc)
{
    TRevealReport report;
    report.Text = BuildText(doc, report);
    return report;
}

std::u16string RevealLinkHint(TDoc* doc, const TRevealReport& report, int id, int param)
{
    // The paragraph style of a fragment's start.
    auto styleOf = [&](int param) {
        // The parameter is one-based, so the table's size is still valid. Without a document, or
        // with an unknown or empty fragment, the name is empty and the hint is shown with nothing
        // in place of "%1".
        if (!doc || param <= 0 || size_t(param) > report.Fragments.size()
            || report.Fragments[size_t(param - 1)].empty())
            return std::u16string();
        const TPar* par = doc->ParAt(report.Fragments[size_t(param - 1)].front().Start.Par);
        return par ? StyleName(*doc, par->StyleIndex()) : std::u16string();
    };
    // Chooses between singular and plural wording; an unknown parameter counts as singular.
    auto many = [&] {
        return param > 0 && size_t(param) <= report.Fragments.size()
            && report.Fragments[size_t(param - 1)].size() > 1;
    };
    switch (id) {
    case lkSelect:
    case lkStyleParagraphs:
        return many() ? U("Click to select fragments in the document")
                      : U("Click to select fragment in the document");
    case lkRange:
        return U("Click to select fragment in the document");
    case lkScopeFont:
        return U("Click to change the font format");
    case lkFragmentFont:
        return many() ? U("Click to change the font format of the fragments")
                      : U("Click to change the font format of the fragment");
    case lkScopeParagraph:
        return U("Click to change the paragraph format");
    case lkFragmentParagraph:
        return many() ? U("Click to change the paragraph format of the fragments")
                      : U("Click to change the paragraph format of the fragment");
    case lkChooseStyle:
    case lkChooseStyleRange:
        return U("Click to choose a different style");
    case lkDeleteStyle:
        return U("Click to delete the style");
    case lkExpand:
        return U("Click to expand fragments");
    case lkCollapse:
        return U("Click to collapse fragments");
    case lkScopeLanguage:
        return U("Click to change language");
    case lkRemoveFont:
    case lkRemoveParagraph:
    case lkRemoveRangeFont:
    case lkRemoveRangeParagraph:
        return U("Click to remove direct formatting");
    case lkIncludeFont:
    case lkIncludeParagraph:
        return Fill(
            U("Click to include this direct formatting into the default formatting of the \"%1\" style"),
            styleOf(param));
    case lkStyleFont:
        return Fill(U("Click to change the font format of the \"%1\" paragraphs"), styleOf(param));
    case lkStyleParagraph:
        return Fill(U("Click to change the paragraph format of the \"%1\" paragraphs"), styleOf(param));
    case lkRangeFont:
        return U("Click to change the font format of the fragment");
    case lkRangeParagraph:
        return U("Click to change the paragraph format of the fragment");
    case lkRangeLanguage:
        return U("Click to change language of the fragment");
    case lkFloating:
        return report.Shapes.size() > 1 ? U("Click to select objects in the document")
                                        : U("Click to select object in the document");
    case lkFloatingShape:
        return U("Click to select object in the document");
    case lkFragmentLanguage:
        return many() ? U("Click to change language of the fragments")
                      : U("Click to change language of the fragment");
    default:
        // Object and field links form ranges of ids, a base plus the kind or field type, so they
        // can't be listed as cases.
        if ((id >= lkObject && id < lkObjectEnd) || (id >= lkField && id < lkFieldEnd))
            return many() ? U("Click to select objects in the document")
                          : U("Click to select object in the document");
        // The remaining links, such as the one of the style at the cursor, have no hint.
        return {};
    }
}

const std::vector<TTextRange>* RevealPreviewRanges(const TRevealReport& report, int id, int param)
{
    // Links that merely select text are previewed. Those that change something or open a dialog
    // are not, although many of them carry a fragment as well.
    const bool previewed = id == lkSelect || id == lkStyleParagraphs || id == lkRange
        || (id >= lkObject && id < lkObjectEnd) || (id >= lkField && id < lkFieldEnd);
    if (!previewed || param <= 0 || size_t(param) > report.Fragments.size()
        || report.Fragments[size_t(param - 1)].empty())
        return nullptr;
    // Points into the report, so the result must not be used after the report is rebuilt or
    // destroyed.
    return &report.Fragments[size_t(param - 1)];
}

TCompoundFragment RevealFragment(const std::vector<TTextRange>& ranges)
{
    return ToFragment(ranges);
}

} // namespace vel
