// The property elements of a DOCX write: paragraph properties (w:pPr) from a paragraph format,
// run properties (w:rPr) from a character format, borders, tab stops and note formats.
//
// Elements go in the order the WordprocessingML schema gives for their parent; consumers that check
// the order reject a file that breaks it.
#include "containers/ooxml/OoxmlValues.h"
#include "containers/xml/Xml.h"
#include "document/borders/BorderSet.h"
#include "document/descriptions/HighlightColors.h"
#include "document/doc/Doc.h"
#include "document/model/HiddenText.h"
#include "document/model/TabStops.h"
#include "document/pages/Section.h"
#include "document/styles/StyleList.h"
#include "editing/language/LanguageTags.h"
#include "formats/export/docx/DocxWriterState.h"
#include "services/languages/LanguageIds.h"
#include "services/languages/LanguageNames.h"

#include <algorithm>
#include <map>

namespace vel {

namespace {

// Every property block below asks this first. An unset property writes no element at all, and in a
// DOCX a missing element means the value comes from the style.
bool IsSet(const TParFormat& format, int prop)
{
    return !format.IsUnset(prop);
}

std::string_view TabAlignmentName(uint8_t alignment)
{
    // An alignment without a case of its own, plain left included, is written as "left", so w:val
    // is never empty.
    switch (alignment) {
    case taCenter:
        return "center";
    case taRight:
        return "right";
    case taDecimal:
        return "decimal";
    case taBar:
        return "bar";
    default:
        return "left";
    }
}

std::string_view TabLeaderName(uint8_t leader)
{
    switch (leader) {
    case tlDots:
        return "dot";
    case tlHyphens:
        return "hyphen";
    case tlUnderline:
        return "underscore";
    default:
        return "none";
    }
}

// A stop is one packed number that holds position, alignment and leader. "clear" entries pass
// withLeader as false, because the position alone says which inherited stop to remove.
void AddTab(TXML* tabs, std::string_view alignment, uint32_t stop, bool withLeader)
{
    TXML* tab = tabs->AddChild("w:tab");
    tab->AddAttr("w:val", alignment);
    AddIntAttr(tab, "w:pos", TabStopPosition(stop));
    if (withLeader)
        tab->AddAttr("w:leader", TabLeaderName(TabStopLeader(stop)));
}

// Shading: only the fill colour matters to the model; the pattern is "clear", which the schema asks
// for on every shading element.
void AddShading(TXML* parent, int32_t colour)
{
    TXML* shd = parent->AddChild("w:shd");
    shd->AddAttr("w:val", "clear");
    shd->AddAttr("w:color", "auto");
    // Any negative colour gives the automatic fill.
    shd->AddAttr("w:fill", FormatOoxmlColor(colour < 0 ? kAutoColor : colour));
}

// Size and automatic flag are written as a pair. The explicit "0" matters: without it a flag
// turned on in the style would still apply and override the size given here. A value of 240 for
// ppSpaceBefore gives w:before="240" and w:beforeAutospacing="0".
void AddSpacingPair(
    TXML* spacing, const TParFormat& format, int prop, std::string_view size, std::string_view autoName)
{
    if (!IsSet(format, prop))
        return;
    const int32_t value = format.Get(prop);
    if (value == kAutoSpace) {
        // With the flag on, the size is only a fallback for a reader that ignores automatic
        // spacing; 280 twips are 14 points.
        spacing->AddAttr(size, "280");
        spacing->AddAttr(autoName, "1");
    } else {
        AddIntAttr(spacing, size, value);
        spacing->AddAttr(autoName, "0");
    }
}

// Language tags are looked up once per language.
const std::string& LanguageTag(int32_t id)
{
    // Entries are never erased and std::map does not move its nodes, so the returned references
    // stay valid while other languages are added.
    static std::map<int32_t, std::string> tags;
    // try_emplace puts in an empty string for a new id and reports it through added, so the tag is
    // worked out on the first call only.
    auto [it, added] = tags.try_emplace(id);
    if (added) {
        // If neither source has a tag, the id itself is stored in decimal, so the result is never
        // empty.
        it->second = HasLanguageTag(id) ? LanguageTagFromId(id) : LanguageIdToTag(id);
        if (it->second.empty())
            it->second = std::to_string(id);
    }
    return it->second;
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Borders and note formats

void TDocxWriter::WriteBorder(TXML* parent, std::string_view side, const TBorderSide& border, bool paragraph)
{
    TXML* node = parent->AddChild(side);
    // A style that the table does not know leaves w:val out instead of writing an empty one.
    if (const std::string_view name = OoxmlValueName(OoxmlBorderStyles, uint32_t(border.Style));
        !name.empty())
        node->AddAttr("w:val", name);
    // Twips become eighths of a point: a width of 15 gives 15 * 8 / 20 = 6, three quarters of a
    // point. Multiplying first keeps the fraction, and 64 bits keep the product from overflowing.
    AddIntAttr(node, "w:sz", int64_t(border.Width) * 8 / 20);
    // Spacing goes out in whole points and the division drops the rest, so 30 twips give 1.
    if (paragraph)
        AddIntAttr(node, "w:space", border.Spacing / 20);
    node->AddAttr("w:color", FormatOoxmlColor(border.Colour));
}

void TDocxWriter::WriteNoteFormat(TXML* parent, std::string_view element, const TNoteOptions& options)
{
    // The element name alone tells endnotes from footnotes; it limits both the position and the
    // restart rule below.
    const bool endnote = element == "w:endnotePr";
    TXML* node = parent->AddChild(element);
    // The index is the model's position number. For endnotes the remainder test lets through only
    // 0 (sectEnd) and 3 (docEnd); with 1 or 2 no w:pos is written.
    static constexpr std::string_view kPositions[] = { "sectEnd", "pageBottom", "beneathText", "docEnd" };
    // Endnotes stand at the end of a section or of the document only.
    if (options.Position >= 0 && options.Position <= 3 && (!endnote || options.Position % 3 == 0))
        AddVal(node, "w:pos", kPositions[options.Position]);
    // Number formats without a case below stay decimal.
    std::string_view format = "decimal";
    switch (options.NumberFormat) {
    case 1:
        format = "upperRoman";
        break;
    case 2:
        format = "lowerRoman";
        break;
    case 3:
        format = "upperLetter";
        break;
    case 4:
        format = "lowerLetter";
        break;
    case 9:
        format = "chicago";
        break;
    default:
        break;
    }
    AddVal(node, "w:numFmt", format);
    AddValInt(node, "w:numStart", options.StartNumber);
    static constexpr std::string_view kRestarts[] = { "continuous", "eachSect", "eachPage" };
    // Only the low byte counts, and the clamp keeps the index inside the table. Endnotes stop at
    // 1, so a restart of 2 becomes "eachSect" for them and "eachPage" for footnotes.
    AddVal(node, "w:numRestart", kRestarts[std::clamp(options.Restart & 0xFF, 0, endnote ? 1 : 2)]);
}

// ---------------------------------------------------------------------------------------------------
// Tab stops

void TDocxWriter::WriteTabs(TXML* pPr, int32_t tabs, int32_t styleForTabs)
{
    // A null table is treated as an empty list of stops, so the stops of the style can still be
    // cleared below.
    const TTabTable* own = TabManager().Table(tabs);
    static const TTabTable kNoStops;
    if (!own)
        own = &kNoStops;
    // The node is built apart from pPr and attached at the end only if it got a child, since the
    // loops may add nothing.
    TXML* node = NewDocxNode("w:tabs");
    const TStyleList& styles = *doc_.Styles;
    // This stays null in style mode, so the last loop then writes every stop the style owns.
    const TTabTable* styleTabs = nullptr;
    if (styleMode_) {
        // A style clears what the styles it is based on set, then sets its own.
        std::vector<int32_t> chain;
        styles.GetBasedOnChain(styleForTabs, chain);
        for (const int32_t parent : chain)
            if (const TTabTable* inherited = TabManager().Table(styles[parent].ParFormat.Get(ppTabs)))
                for (const uint32_t stop : inherited->Stops)
                    AddTab(node, "clear", stop, false);
    } else if (styleForTabs >= 0) {
        styleTabs = TabManager().Table(StyleParFormat(styleForTabs).Get(ppTabs));
        // Only positions are compared here, because an own stop at the same position replaces the
        // inherited one without a "clear". If the style has stops at 720 and 1440 and the
        // paragraph has one at 720, only 1440 is cleared.
        if (styleTabs)
            for (const uint32_t stop : styleTabs->Stops)
                if (!HasTabStop(*own, TabStopPosition(stop)))
                    AddTab(node, "clear", stop, false);
    }
    for (const uint32_t stop : own->Stops) {
        // Here the whole packed value is compared. A stop equal to the style's is inherited and
        // skipped; one at the same position with another alignment or leader is written and takes
        // its place.
        if (styleTabs
            && std::find(styleTabs->Stops.begin(), styleTabs->Stops.end(), stop) != styleTabs->Stops.end())
            continue;
        AddTab(node, TabAlignmentName(TabStopAlignment(stop)), stop, true);
    }
    AppendIfNotEmpty(pPr, node);
}

// ---------------------------------------------------------------------------------------------------
// Paragraph properties

void TDocxWriter::WriteParagraphProperties(TXML* parent, const TParFormat& f, const TDocxDropCap* dropCap,
    const TCharFormat* markFormat, const TSection* section, int32_t styleForTabs)
{
    // The element is filled while detached, and AppendIfNotEmpty drops it if no block below adds
    // anything.
    TXML* pPr = NewDocxNode("w:pPr");
    // A style's own properties do not name a paragraph style. Style 0 is left out as well, as is a
    // style without an id; a paragraph without w:pStyle gets the document's default paragraph
    // style.
    if (!styleMode_ && IsSet(f, ppStyle) && f.Get(ppStyle) != 0 && !StyleId(f.Get(ppStyle)).empty())
        AddVal(pPr, "w:pStyle", StyleId(f.Get(ppStyle)));
    // A value that is set to zero is passed on too, so a paragraph can turn off what its style
    // turns on.
    for (const auto& [prop, element] :
        { std::pair { int(ppKeepWithNext), "w:keepNext" }, std::pair { int(ppKeepTogether), "w:keepLines" },
            std::pair { int(ppPageBreakBefore), "w:pageBreakBefore" } })
        if (IsSet(f, prop))
            AddToggle(pPr, element, f.Get(prop) != 0);
    if (dropCap) {
        TXML* frame = pPr->AddChild("w:framePr");
        // Type 2 puts the drop cap in the margin and measures from the page; any other type sets
        // it into the text.
        const bool margin = dropCap->Type == 2;
        frame->AddAttr("w:dropCap", margin ? "margin" : "drop");
        AddIntAttr(frame, "w:lines", dropCap->Lines);
        if (dropCap->Distance > 0)
            AddIntAttr(frame, "w:hSpace", dropCap->Distance);
        frame->AddAttr("w:wrap", "auto");
        frame->AddAttr("w:vAnchor", "text");
        frame->AddAttr("w:hAnchor", margin ? "page" : "text");
    }
    if (IsSet(f, ppWidowControl))
        AddToggle(pPr, "w:widowControl", f.Get(ppWidowControl) != 0);
    if (IsSet(f, ppList) || IsSet(f, ppListLevel)) {
        TXML* numPr = pPr->AddChild("w:numPr");
        // WordprocessingML lists have nine levels, 0 to 8, so a level of 11 is written as 8.
        if (IsSet(f, ppListLevel))
            AddValInt(numPr, "w:ilvl", std::clamp(f.Get(ppListLevel), 0, 8));
        if (IsSet(f, ppList))
            AddValInt(numPr, "w:numId", ListNumber(f.List()));
    }
    if (IsSet(f, ppNoLineNumbers))
        AddToggle(pPr, "w:suppressLineNumbers", f.Get(ppNoLineNumbers) != 0);
    if (IsSet(f, ppBorders)) {
        const int32_t index = f.Get(ppBorders);
        const TBorderSet& set = GetBorderSet(index);
        TXML* pBdr = pPr->AddChild("w:pBdr");
        // The array is in schema order, and the loop writes in that order whatever the values of
        // the side constants are.
        const std::pair<int, std::string_view> sides[] = { { bsTop, "w:top" }, { bsLeft, "w:left" },
            { bsBottom, "w:bottom" }, { bsRight, "w:right" }, { bsBetween, "w:between" } };
        // Sides without a border are skipped, except for set 0: there all five are written, so the
        // paragraph states its sides outright instead of inheriting those of its style.
        for (const auto& [side, element] : sides)
            if (set.Sides[side].Style != kNoBorderStyle || index == 0)
                WriteBorder(pBdr, element, set.Sides[side], true);
    }
    if (IsSet(f, ppShading))
        AddShading(pPr, f.Get(ppShading));
    if (IsSet(f, ppTabs))
        WriteTabs(pPr, f.Get(ppTabs), styleForTabs);
    if (IsSet(f, ppNoHyphenation))
        AddToggle(pPr, "w:suppressAutoHyphens", f.Get(ppNoHyphenation) != 0);
    // The three properties share one w:spacing element. A line rule set without a line spacing
    // writes nothing.
    if (IsSet(f, ppSpaceBefore) || IsSet(f, ppSpaceAfter) || IsSet(f, ppLineSpacing)) {
        TXML* spacing = pPr->AddChild("w:spacing");
        AddSpacingPair(spacing, f, ppSpaceBefore, "w:before", "w:beforeAutospacing");
        AddSpacingPair(spacing, f, ppSpaceAfter, "w:after", "w:afterAutospacing");
        if (IsSet(f, ppLineSpacing)) {
            const int32_t line = f.Get(ppLineSpacing);
            // Without a rule the spacing counts as a multiple of single spacing, in 240ths of a
            // line: 360 is one and a half lines.
            const int32_t rule = IsSet(f, ppLineRule) ? f.Get(ppLineRule) : 1;
            if (rule == 1) {
                AddIntAttr(spacing, "w:line", line);
                spacing->AddAttr("w:lineRule", "auto");
            } else if (line < 0) {
                // For the other rules the sign picks the kind: -240 means exactly 240 twips, 240
                // means at least that. The negation is done in 64 bits because the lowest 32-bit
                // value has no positive counterpart.
                AddIntAttr(spacing, "w:line", -int64_t(line));
                spacing->AddAttr("w:lineRule", "exact");
            } else {
                AddIntAttr(spacing, "w:line", line);
                spacing->AddAttr("w:lineRule", "atLeast");
            }
        }
    }
    if (IsSet(f, ppFirstIndent) || IsSet(f, ppLeftIndent) || IsSet(f, ppRightIndent)) {
        TXML* ind = pPr->AddChild("w:ind");
        if (IsSet(f, ppLeftIndent))
            AddIntAttr(ind, "w:left", f.Get(ppLeftIndent));
        if (IsSet(f, ppFirstIndent)) {
            const int32_t first = f.Get(ppFirstIndent);
            // A negative first-line indent becomes a positive hanging one, so -360 gives
            // w:hanging="360". Only one of the two attributes is written.
            if (first < 0)
                AddIntAttr(ind, "w:hanging", -int64_t(first));
            else
                AddIntAttr(ind, "w:firstLine", first);
        }
        if (IsSet(f, ppRightIndent))
            AddIntAttr(ind, "w:right", f.Get(ppRightIndent));
    }
    if (IsSet(f, ppContextualSpacing))
        AddToggle(pPr, "w:contextualSpacing", f.Get(ppContextualSpacing) != 0);
    if (IsSet(f, ppAlignment)) {
        static constexpr std::string_view kAlignments[] = { "left", "center", "right", "both" };
        AddVal(pPr, "w:jc", kAlignments[std::clamp(f.Get(ppAlignment), 0, 3)]);
    }
    // Levels 0 to 8 are outline levels, and 9 marks body text.
    if (IsSet(f, ppOutlineLevel))
        AddValInt(pPr, "w:outlineLvl", std::clamp(f.Get(ppOutlineLevel), 0, 9));
    if (IsSet(f, ppCollapsed) && f.Get(ppCollapsed) != 0)
        pPr->AddChild("w15:collapsed");
    // The properties of the paragraph mark, then those of the section, have to be the last
    // children of w:pPr.
    if (markFormat)
        WriteRunProperties(pPr, *markFormat, true);
    // A w:sectPr inside a paragraph's properties makes that paragraph the last one of its section.
    if (section)
        WriteSectionProperties(pPr, *section);
    AppendIfNotEmpty(parent, pPr);
}

// ---------------------------------------------------------------------------------------------------
// Run properties

TCharFormat TDocxWriter::ReducedChars(const TCharFormat& format, const TCharFormat& base) const
{
    TCharFormat reduced = format;
    // Font 0 is replaced by the font of the base characters before the comparison; done
    // afterwards, a run with that same font would still count as different from the base.
    if (reduced[csFont] == 0)
        reduced.SetFont(baseChars_.Font());
    RemoveEqualCharProps(reduced, base);
    // Character styles of the model are numbers of the file a document came from; runs name only
    // the note-reference styles the writer declares itself.
    reduced[csCharStyle] = kUnset32;
    return reduced;
}

void TDocxWriter::WriteRunProperties(TXML* parent, const TCharFormat& f, bool withFont)
{
    WriteRunPropertiesWithStyle(parent, f, withFont, {});
}

void TDocxWriter::WriteRunPropertiesWithStyle(
    TXML* parent, const TCharFormat& f, bool withFont, std::string_view runStyle)
{
    auto set = [&](int slot) { return f[slot] != kUnset32; };
    // This scan avoids an empty w:rPr. It skips the slots that would write nothing: the character
    // style always, and the font when withFont is false.
    bool any = !runStyle.empty();
    for (int slot = 0; slot < kCharSlotCount && !any; ++slot)
        any = set(slot) && slot != csCharStyle && (withFont || slot != csFont);
    if (!any)
        return;
    TXML* rPr = parent->AddChild("w:rPr");
    if (!runStyle.empty())
        AddVal(rPr, "w:rStyle", runStyle);
    if (withFont && set(csFont)) {
        const std::u16string& name = out_.UseFont(out_.ResolveFont(f[csFont])).Name;
        TXML* fonts = rPr->AddChild("w:rFonts");
        // One font name serves all three character ranges, so text does not change font between
        // scripts.
        for (const char* attribute : { "w:ascii", "w:hAnsi", "w:eastAsia" })
            fonts->AddAttrW(attribute, name);
    }
    // The order of this array is the order of the elements in the file; a new toggle has to go in
    // at its schema position.
    const std::pair<int, std::string_view> toggles[]
        = { { csBold, "w:b" }, { csItalic, "w:i" }, { csAllCaps, "w:caps" }, { csSmallCaps, "w:smallCaps" },
              { csStrike, "w:strike" }, { csDoubleStrike, "w:dstrike" }, { csOutline, "w:outline" },
              { csShadow, "w:shadow" }, { csEmboss, "w:emboss" }, { csEngrave, "w:imprint" } };
    for (const auto& [slot, element] : toggles)
        if (set(slot))
            AddToggle(rPr, element, f[slot] != 0);
    // Text marked as having no language is excluded from proofing; the w:lang at the end covers
    // all other values, so a run gets one or the other.
    if (set(csLanguage) && f[csLanguage] == kLanguageNone)
        AddVal(rPr, "w:noProof", "1");
    // The kerning slot carries the hidden mark too (HiddenText.h).
    const bool hidden = IsHiddenKerningValue(f[csKerning]);
    if (hidden)
        AddToggle(rPr, "w:vanish", true);
    if (set(csColor))
        AddVal(rPr, "w:color", FormatOoxmlColor(f[csColor]));
    if (set(csSpacing))
        AddValInt(rPr, "w:spacing", f[csSpacing]);
    // The schema allows 1 to 600 percent.
    if (set(csScale))
        AddValInt(rPr, "w:w", std::clamp(f[csScale], 1, 600));
    // When the slot carries the hidden mark and no size, w:kern is left out. A zero without the
    // mark is still written, which turns kerning off.
    if (set(csKerning) && !(hidden && KerningSize(f[csKerning]) == 0))
        AddValInt(rPr, "w:kern", KerningSize(f[csKerning]));
    // The offset is doubled because w:position counts half points: 3 gives 6.
    if (set(csVertOffset))
        AddValInt(rPr, "w:position", 2 * f[csVertOffset]);
    // w:sz is in half points too, but the slot is written unchanged, so 24 means 12 points.
    if (set(csSize))
        AddValInt(rPr, "w:sz", f[csSize]);
    // A background in one of the sixteen standard colours is a highlight; any other is shading.
    const bool highlight = set(csHighlight)
        && (f[csHighlight] == kAutoColor || !IsNonStandardHighlight(uint32_t(f[csHighlight])));
    // Highlight and shading come from the same slot but stand on either side of w:u in the schema,
    // hence two separate tests. The automatic colour counts as a highlight.
    if (highlight)
        AddVal(rPr, "w:highlight", OoxmlValueName(OoxmlHighlightColors, uint32_t(f[csHighlight])));
    // A colour alone is enough to create w:u; w:val is added only for a style the table can name.
    if (set(csUnderline) || set(csUnderlineColor)) {
        TXML* u = rPr->AddChild("w:u");
        if (set(csUnderline))
            if (const std::string_view name = OoxmlValueName(OoxmlUnderlineStyles, uint32_t(f[csUnderline]));
                !name.empty())
                u->AddAttr("w:val", name);
        if (set(csUnderlineColor))
            u->AddAttr("w:color", FormatOoxmlColor(f[csUnderlineColor]));
    }
    if (set(csHighlight) && !highlight)
        AddShading(rPr, f[csHighlight]);
    if (set(csVertPos)) {
        static constexpr std::string_view kPositions[] = { "baseline", "superscript", "subscript" };
        AddVal(rPr, "w:vertAlign", kPositions[std::clamp(f[csVertPos], 0, 2)]);
    }
    if (set(csLanguage) && f[csLanguage] != kLanguageNone)
        AddVal(rPr, "w:lang", LanguageTag(f[csLanguage]));
}

} // namespace vel
