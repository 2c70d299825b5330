// The property readers of the DOCX reader: paragraph properties (w:pPr) with tab stops, borders and
// shading, and run properties (w:rPr), for paragraphs, runs, styles, list levels and table styles.
#include "containers/ooxml/OoxmlNames.h"
#include "containers/ooxml/OoxmlValues.h"
#include "containers/xml/Xml.h"
#include "document/borders/BorderSet.h"
#include "document/doc/Doc.h"
#include "document/fonts/FontManager.h"
#include "document/fonts/RegFont.h"
#include "document/model/HiddenText.h"
#include "document/model/TabStops.h"
#include "editing/language/LanguageTags.h"
#include "formats/import/docx/DocxAttributes.h"
#include "formats/import/docx/DocxReaderCore.h"
#include "services/languages/LanguageIds.h"

#include <unicode/uloc.h>

#include <algorithm>

namespace vel {

namespace {

// Lengths of paragraph formats are kept in 16 bits; a file's value is held within the widest page.
constexpr int32_t kDocxPropsMaxTwips = 31680;
// Counted in UTF-16 units. FontHandle cuts a longer name to this length, so two names that agree
// in their first 255 units get the same font.
constexpr int32_t kMaxFontNameUnits = 255;
// Border widths in eighths of a point: art borders reach 31 points.
constexpr int32_t kMaxBorderEighths = 255;

// For measures that may be negative, such as indents and character spacing: 40000 becomes 31680
// and -40000 becomes -31680, both within a signed 16-bit value. Measures that must not be negative
// are clamped from 0 where they are read instead.
int32_t Twips(int32_t value)
{
    return std::clamp(value, -kDocxPropsMaxTwips, kDocxPropsMaxTwips);
}

// A language tag ("en-US") or a decimal language id; 0 when neither.
int32_t LanguageIdOf(std::u16string_view value)
{
    // Text with a hyphen is taken as a tag even where it would parse as a number, so a minus sign
    // never yields a language id.
    if (const auto number = ParseDocxInt(value); number && value.find(u'-') == std::u16string_view::npos)
        return *number;
    std::string tag;
    for (const char16_t c : value) {
        // The ASCII test makes the narrowing to char below lossless. A tag of 64 characters still
        // passes; the 65th gives up with 0.
        if (c >= 0x80 || tag.size() >= 64)
            return 0;
        tag.push_back(char(c));
    }
    // The program's own tag table is asked first; ICU is the fallback for tags it does not know.
    if (const int32_t id = LanguageIdFromTag(tag))
        return id;
    char locale[ULOC_FULLNAME_CAPACITY] = {};
    UErrorCode error = U_ZERO_ERROR;
    int32_t parsed = 0;
    uloc_forLanguageTag(tag.c_str(), locale, sizeof locale, &parsed, &error);
    // ICU reports in parsed how much of the tag it understood. Zero means not even the beginning
    // made sense, while a tag understood only in part is still used.
    if (U_FAILURE(error) || parsed <= 0)
        return 0;
    return int32_t(uloc_getLCID(locale));
}

} // namespace

// The side comes in by value and serves as the default: style, width and colour stay as passed
// when their attribute is missing or the style name is unknown. Spacing is the exception: it is
// always rewritten, and a missing w:space gives 0.
TBorderSide ReadDocxBorder(const TXML* node, TBorderSide side)
{
    if (const auto style = OoxmlValueCode(OoxmlBorderStyles, DocxAttrAscii(node, "w:val")))
        side.Style = int32_t(*style);
    // Eighths of a point become twips, 20 to the point: w:sz 4 is half a point and gives 4 * 20 /
    // 8 = 10. The division drops the remainder, so 3 gives 7. Clamping before the multiplication
    // keeps a huge value from overflowing.
    if (HasDocxAttr(node, "w:sz"))
        side.Width = std::clamp(DocxAttrInt(node, "w:sz", 0), 0, kMaxBorderEighths) * 20 / 8;
    std::u16string_view colour;
    if (FindDocxAttr(node, "w:color", colour))
        side.Colour = ParseOoxmlColor(colour);
    // w:space is in points while kMaxBorderSpacing is in twips, hence the limit divided by 20 and
    // the result multiplied by 20.
    side.Spacing = std::clamp(DocxAttrInt(node, "w:space", 0), 0, kMaxBorderSpacing / 20) * 20;
    return side;
}

// Reduces a shading to one colour, for paragraphs and runs alike. A solid pattern covers its
// background, so its own colour counts; for the other patterns only the fill behind them is kept.
int32_t ReadDocxShading(const TXML* shd)
{
    return ParseOoxmlColor(DocxAttrText(shd, DocxAttrIs(shd, "w:val", "solid") ? "w:color" : "w:fill"));
}

namespace {

// Returns the handle of the interned table, or kUnset32 when no entry was usable, which leaves the
// tabs property unset instead of giving the paragraph an empty table.
int32_t ReadTabs(const TXML* tabs)
{
    TTabTable table;
    for (const TXML* tab : tabs->Children()) {
        if (tab->name != "w:tab" || !HasDocxAttr(tab, "w:pos"))
            continue;
        const std::string kind = DocxAttrAscii(tab, "w:val");
        // Needs no initial value: each branch below either assigns it or skips the tab. A "clear"
        // entry is kept as a stop with an alignment of its own, because in WordprocessingML it
        // cancels an inherited stop; TDocxReader::Run strips such entries from the document's
        // styles at the end.
        uint8_t alignment;
        if (kind == "left" || kind == "start")
            alignment = taLeft;
        else if (kind == "center")
            alignment = taCenter;
        else if (kind == "right" || kind == "end")
            alignment = taRight;
        else if (kind == "decimal")
            alignment = taDecimal;
        else if (kind == "bar")
            alignment = taBar;
        else if (kind == "clear")
            alignment = kClearTabAlignment;
        else
            continue;
        const std::string leader = DocxAttrAscii(tab, "w:leader");
        // Leaders without a counterpart take the nearest one: a middle dot becomes dots and a
        // heavy line an underline. An unknown or missing leader means none.
        const uint8_t leaderCode = leader == "dot" || leader == "middleDot" ? tlDots
            : leader == "hyphen"                                            ? tlHyphens
            : leader == "underscore" || leader == "heavy"                   ? tlUnderline
                                                                            : tlNone;
        AddTabStop(
            table, std::clamp(DocxAttrInt(tab, "w:pos", 0), 0, kDocxPropsMaxTwips), alignment, leaderCode);
    }
    if (table.Stops.empty())
        return kUnset32;
    // Sorting comes before interning, since the handle stands for the finished table and the file
    // may list its stops in any order.
    SortTabStops(table);
    return TabManager().InternTable(table);
}

int32_t ReadParagraphBorders(const TXML* pBdr)
{
    TBorderSet set {};
    InitBorderSet(set);
    // A side the file does not name ends up with spacing 0, the same as a named side without
    // w:space.
    for (TBorderSide& side : set.Sides)
        side.Spacing = 0;
    for (const TXML* child : pBdr->Children()) {
        int side = -1;
        if (child->name == "w:left" || child->name == "w:start")
            side = bsLeft;
        else if (child->name == "w:top")
            side = bsTop;
        else if (child->name == "w:right" || child->name == "w:end")
            side = bsRight;
        else if (child->name == "w:bottom")
            side = bsBottom;
        else if (child->name == "w:between")
            side = bsBetween;
        // Children that match no known side are skipped. If a side is named twice, the second
        // builds on the first, since the side read so far is passed in as the default.
        if (side >= 0)
            set.Sides[side] = ReadDocxBorder(child, set.Sides[side]);
    }
    return InternBorderSet(set);
}

// Sets only what the element states, so a distance it leaves out can still come from a style or
// list level.
void ReadSpacing(const TXML* spacing, TParFormat& f)
{
    uint8_t autoBefore = 0, autoAfter = 0;
    ReadBoolAttr(spacing, "w:beforeAutospacing", autoBefore);
    ReadBoolAttr(spacing, "w:afterAutospacing", autoAfter);
    // Automatic spacing wins over a stated distance: with w:beforeAutospacing on, a w:before of
    // 100 is ignored. The space after follows the same rule.
    if (autoBefore)
        f.Set(ppSpaceBefore, kAutoSpace);
    else if (HasDocxAttr(spacing, "w:before"))
        f.Set(ppSpaceBefore, std::clamp(DocxAttrInt(spacing, "w:before", 0), 0, kDocxPropsMaxTwips));
    if (autoAfter)
        f.Set(ppSpaceAfter, kAutoSpace);
    else if (HasDocxAttr(spacing, "w:after"))
        f.Set(ppSpaceAfter, std::clamp(DocxAttrInt(spacing, "w:after", 0), 0, kDocxPropsMaxTwips));
    // A w:lineRule without w:line has no effect; both line properties stay as they were.
    if (!HasDocxAttr(spacing, "w:line"))
        return;
    int32_t line = std::clamp(DocxAttrInt(spacing, "w:line", 240), 0, kDocxPropsMaxTwips);
    // A height of zero would collapse the lines, so it is read as 240: a single line under the
    // automatic rule, 12 points under the others.
    if (line == 0)
        line = 240;
    const std::string rule = DocxAttrAscii(spacing, "w:lineRule");
    if (rule.empty() || rule == "auto") {
        // Rule 1 means a multiple of the line height in 240ths: 360 is one and a half lines.
        f.Set(ppLineRule, 1);
        f.Set(ppLineSpacing, line);
    } else {
        // Rule 0 means twips, and the sign tells the two kinds apart: "exact" with 280 is stored
        // as -280, while "atLeast" with 280 stays 280, as it does for any other rule word.
        f.Set(ppLineRule, 0);
        f.Set(ppLineSpacing, rule == "exact" ? -line : line);
    }
}

// The left and right names win over start and end when both are given. An attribute that is
// present but not a number sets an explicit 0, while a missing one leaves the property alone.
void ReadIndents(const TXML* ind, TParFormat& f)
{
    std::u16string_view value;
    if (FindDocxAttr(ind, "w:left", value) || FindDocxAttr(ind, "w:start", value))
        f.Set(ppLeftIndent, Twips(ParseDocxInt(value).value_or(0)));
    if (FindDocxAttr(ind, "w:right", value) || FindDocxAttr(ind, "w:end", value))
        f.Set(ppRightIndent, Twips(ParseDocxInt(value).value_or(0)));
    if (FindDocxAttr(ind, "w:firstLine", value))
        f.Set(ppFirstIndent, Twips(ParseDocxInt(value).value_or(0)));
    // A hanging indent is a negative first-line indent: 360 is stored as -360. It is read after
    // w:firstLine so that it wins when both are present.
    if (FindDocxAttr(ind, "w:hanging", value))
        f.Set(ppFirstIndent, -Twips(ParseDocxInt(value).value_or(0)));
}

// An unknown word gives back the value passed in, so a w:jc the reader does not understand changes
// nothing.
int32_t AlignmentOf(const std::string& value, int32_t unchanged)
{
    if (value == "left" || value == "start")
        return 0;
    if (value == "center")
        return 1;
    if (value == "right" || value == "end")
        return 2;
    if (value == "both" || value == "distribute")
        return 3;
    return unchanged;
}

} // namespace

TAutoList* TDocxReader::ListOfId(int32_t id) const
{
    const auto found = lists_.find(id);
    return found == lists_.end() ? nullptr : found->second;
}

// An unknown id falls back to style 0, which Run sets up as the default style when the list starts
// out empty.
int32_t TDocxReader::ParagraphStyleIndex(std::u16string_view id) const
{
    const auto found = paragraphStyleIds_.find(std::u16string(id));
    return found == paragraphStyleIds_.end() ? 0 : found->second;
}

// Unlike the paragraph lookup, an unknown id gives -1, which cannot be mistaken for the index of a
// style.
int32_t TDocxReader::CharStyleIndex(std::u16string_view id) const
{
    const auto found = charStyleIds_.find(std::u16string(id));
    return found == charStyleIds_.end() ? -1 : found->second;
}

// Null unless both list and level are set and the handle still finds its list. The result points
// at the level's own format and is not a copy.
const TParFormat* TDocxReader::ListLevelFormat(const TParFormat& format) const
{
    if (format.IsUnset(ppList) || format.IsUnset(ppListLevel))
        return nullptr;
    const TAutoList* list = ListOfHandle(format.List());
    if (!list)
        return nullptr;
    return &list->LevelFor(std::clamp(format.Get(ppListLevel), 0, kListLevelCount - 1)).ParFormat;
}

THandle TDocxReader::FontHandle(std::u16string_view name, bool symbol)
{
    // The cut comes before the key is built, so every lookup of an overlong name finds the entry
    // stored for it.
    if (name.size() > size_t(kMaxFontNameUnits))
        name = name.substr(0, size_t(kMaxFontNameUnits));
    const std::u16string key(name);
    const auto found = fonts_.find(key);
    if (found != fonts_.end())
        return found->second;
    // Without a font manager, or for an empty name, the default font stands in. That answer is
    // cached like any other.
    THandle handle = DefaultCharFormat().Font();
    if (TFontManager* fonts = FontManager(); fonts && !name.empty())
        handle = fonts->FindOrAddFont(name, symbol ? kSymbolCharSet : kDefaultCharSet).Handle;
    fonts_.emplace(key, handle);
    return handle;
}

// Children are applied in file order onto whatever f already holds, so a repeated element
// overrides the earlier one. The mode matters only to frames and collapsed headings, which count
// just as a paragraph's direct properties.
void TDocxReader::ReadParagraphProperties(
    const TXML* pPr, TParFormat& f, bool mergeListLevel, TDocxPropMode mode)
{
    for (const TXML* child : pPr->Children()) {
        switch (LookupWmlElement(child->name)) {
        case wInd:
            ReadIndents(child, f);
            break;
        case wJc:
            f.Set(ppAlignment, AlignmentOf(DocxAttrAscii(child, "w:val"), f.Get(ppAlignment)));
            break;
        case wSpacing:
            ReadSpacing(child, f);
            break;
        case wKeepNext:
            f.Set(ppKeepWithNext, ReadBoolVal(child));
            break;
        case wKeepLines:
            f.Set(ppKeepTogether, ReadBoolVal(child));
            break;
        case wPageBreakBefore:
            f.Set(ppPageBreakBefore, ReadBoolVal(child));
            break;
        case wWidowControl:
            f.Set(ppWidowControl, ReadBoolVal(child));
            break;
        case wSuppressAutoHyphens:
            f.Set(ppNoHyphenation, ReadBoolVal(child));
            break;
        case wSuppressLineNumbers:
            f.Set(ppNoLineNumbers, ReadBoolVal(child));
            break;
        case wContextualSpacing:
            f.Set(ppContextualSpacing, ReadBoolVal(child));
            break;
        case wOutlineLvl:
            // Values 0 to 8 are heading levels and 9 is body text, which is also what a missing
            // value means.
            f.Set(ppOutlineLevel, std::clamp(DocxAttrInt(child, "w:val", 9), 0, 9));
            break;
        case wPStyle:
            f.Set(ppStyle, ParagraphStyleIndex(DocxAttrText(child, "w:val")));
            break;
        case wNumPr: {
            const TXML* numId = child->FindChild("w:numId");
            if (numId->Exists()) {
                const TAutoList* list = ListOfId(DocxAttrInt(numId, "w:val", 0));
                // An id without a list sets the nil handle instead of leaving the property unset.
                // A w:numId of 0 is how WordprocessingML takes a paragraph out of its style's
                // list, and an unset property would let that list back in.
                f.SetList(list ? list->Handle() : kNilHandle);
            }
            const TXML* ilvl = child->FindChild("w:ilvl");
            if (ilvl->Exists())
                f.Set(ppListLevel, std::clamp(DocxAttrInt(ilvl, "w:val", 0), 0, kListLevelCount - 1));
            break;
        }
        case wTabs:
            f.Set(ppTabs, ReadTabs(child));
            break;
        case wPBdr:
            f.Set(ppBorders, ReadParagraphBorders(child));
            break;
        case wShd:
            f.Set(ppShading, ReadDocxShading(child));
            break;
        case wFramePr:
            // Frame data goes into par_, the paragraph being read, and not into f, so a frame in a
            // style or list level must not reach it.
            if (readingParProps_ && mode == TDocxPropMode::Direct) {
                const std::string kind = DocxAttrAscii(child, "w:dropCap");
                par_.DropCap.Kind = kind == "drop" ? 1 : kind == "margin" ? 2 : 0;
                if (par_.DropCap.Kind != 0) {
                    par_.DropCap.Lines = std::clamp(DocxAttrInt(child, "w:lines", 3), 1, 10);
                    par_.DropCap.Distance
                        = std::clamp(DocxAttrInt(child, "w:hSpace", 0), 0, kDocxPropsMaxTwips);
                } else {
                    const std::string align = DocxAttrAscii(child, "w:xAlign");
                    par_.FrameAlign = align == "right" ? 2 : align == "center" ? 1 : -1;
                }
            }
            break;
        default:
            if (child->name == "w15:collapsed" && readingParProps_ && mode == TDocxPropMode::Direct
                && !doc_.Flag(TModeFlag::PasteIntoOtherStory) && !doc_.Flag(TModeFlag::PasteIntoTable)
                && ReadBoolVal(child))
                f.Set(ppCollapsed, 1);
            break;
        }
    }
    // Has to follow the loop: the list and level come from w:numPr, wherever it stands among the
    // children, and the paragraph's own settings must be in f before the level's are merged.
    if (mergeListLevel)
        if (const TParFormat* level = ListLevelFormat(f))
            MergeParFormatWithTabs(f, *level);
}

void TDocxReader::ReadRunProperties(const TXML* rPr, TCharFormat& f, TDocxPropMode mode)
{
    // The extra high bit lets a switch turned on by a style be told from one turned on directly.
    // Off is 0 in both modes.
    const int32_t on = mode == TDocxPropMode::Style ? 0x81 : 1;
    // Makes the order of w:highlight and w:shd irrelevant: a highlight overwrites an earlier
    // shading and blocks a later one.
    bool highlighted = false;
    int hidden = -1; // w:vanish: -1 not given, 0 off, 1 on
    for (const TXML* child : rPr->Children()) {
        // The cases for simple switches only choose the slot; the value is read and stored once,
        // after the switch.
        int toggle = -1;
        switch (LookupWmlElement(child->name)) {
        case wB:
            toggle = csBold;
            break;
        case wI:
            toggle = csItalic;
            break;
        case wStrike:
            toggle = csStrike;
            break;
        case wDstrike:
            toggle = csDoubleStrike;
            break;
        case wSmallCaps:
            toggle = csSmallCaps;
            break;
        case wCaps:
            toggle = csAllCaps;
            break;
        case wShadow:
            toggle = csShadow;
            break;
        case wOutline:
            toggle = csOutline;
            break;
        case wEmboss:
            toggle = csEmboss;
            break;
        case wImprint:
            toggle = csEngrave;
            break;
        case wU: {
            if (const auto style = OoxmlValueCode(OoxmlUnderlineStyles, DocxAttrAscii(child, "w:val")))
                f[csUnderline] = int32_t(*style);
            std::u16string_view colour;
            if (FindDocxAttr(child, "w:color", colour))
                f[csUnderlineColor] = ParseOoxmlColor(colour);
            break;
        }
        case wRStyle:
            f[csCharStyle] = CharStyleIndex(DocxAttrText(child, "w:val"));
            break;
        case wColor:
            f[csColor] = ParseOoxmlColor(DocxAttrText(child, "w:val"));
            break;
        case wHighlight:
            f[csHighlight] = int32_t(LookupHighlightColor(DocxAttrAscii(child, "w:val")));
            highlighted = true;
            break;
        case wShd: {
            // A highlight wins over shading; an automatic shading sets nothing over another colour.
            const int32_t colour = ReadDocxShading(child);
            if (!highlighted && (colour != kAutoColor || f[csHighlight] == kUnset32))
                f[csHighlight] = colour;
            break;
        }
        case wVertAlign: {
            const std::string value = DocxAttrAscii(child, "w:val");
            f[csVertPos] = value == "superscript" ? 1 : value == "subscript" ? 2 : 0;
            break;
        }
        case wW: {
            const int32_t scale = DocxAttrInt(child, "w:val", 100);
            // A scale out of range is ignored, not clamped, so the value already in f stands.
            if (scale >= 1 && scale <= 600)
                f[csScale] = scale;
            break;
        }
        case wSpacing:
            f[csSpacing] = Twips(DocxAttrInt(child, "w:val", 0));
            break;
        case wPosition:
            // w:position counts half-points, so Twips serves only as a bound here and halving
            // gives points: 6 becomes 3.
            f[csVertOffset] = Twips(DocxAttrInt(child, "w:val", 0)) / 2;
            break;
        case wKern:
        case wKerning: {
            const int32_t kern = DocxAttrInt(child, "w:val", 0);
            // 0 turns kerning off; other sizes outside 2 to 2000 are ignored. The hidden state
            // already in the slot is passed along so that a new kerning size does not reveal
            // hidden text.
            if (kern == 0 || (kern >= 2 && kern <= 2000))
                f[csKerning] = KerningSlotValue(kern, IsHiddenKerningValue(f[csKerning]));
            break;
        }
        case wSz: {
            const int32_t size = DocxAttrInt(child, "w:val", 0);
            // Half-points, stored unconverted: 1 to 1000 points. A missing value reads as 0 and so
            // changes nothing.
            if (size >= 2 && size <= 2000)
                f[csSize] = size;
            break;
        }
        case wLang: {
            const int32_t language = LanguageIdOf(DocxAttrText(child, "w:val"));
            if (language > kLanguageNone)
                f[csLanguage] = language;
            break;
        }
        case wNoProof:
            // Text exempt from proofing is stored as text without a language. An element that is
            // switched off leaves the language alone.
            if (ReadBoolVal(child))
                f[csLanguage] = kLanguageNone;
            break;
        case wRFonts: {
            std::u16string_view name;
            // The sources of the font are tried from weakest to strongest: the named font, then
            // the theme font, then the East Asian font when the hint asks for it. Each one found
            // overwrites the one before.
            if (FindDocxAttr(child, "w:ascii", name) || FindDocxAttr(child, "w:hAnsi", name))
                f[csFont] = int32_t(FontHandle(name));
            std::u16string_view eastAsia;
            // Taken only while no East Asian font is known, so the first name met serves later
            // runs too. It is read ahead of the hint below, which may need the name from this same
            // element.
            if (eastAsianFont_.empty() && FindDocxAttr(child, "w:eastAsia", eastAsia))
                eastAsianFont_ = eastAsia;
            const std::string theme = DocxAttrAscii(child, "w:asciiTheme");
            if (theme == "minorHAnsi" && !minorFont_.empty())
                f[csFont] = int32_t(FontHandle(minorFont_));
            else if (theme == "majorHAnsi" && !majorFont_.empty())
                f[csFont] = int32_t(FontHandle(majorFont_));
            if (DocxAttrIs(child, "w:hint", "eastAsia") && !eastAsianFont_.empty())
                f[csFont] = int32_t(FontHandle(eastAsianFont_));
            break;
        }
        default:
            if (child->name == "vlm:hilite")
                f[csHighlight] = child->TextAsInt(kAutoColor);
            else if (child->name == "w:vanish")
                hidden = ReadBoolVal(child) ? 1 : 0;
            break;
        }
        // Switching off stores an explicit 0, not an unset value, so a w:b with the value 0 can
        // cancel bold that would otherwise be inherited.
        if (toggle >= 0)
            f[toggle] = ReadBoolVal(child) ? on : 0;
    }
    // Hidden text shares the kerning slot (HiddenText.h), whichever of the two came first.
    if (hidden == 1)
        f[csKerning] = KerningSlotValue(KerningSize(f[csKerning]), true);
    else if (hidden == 0)
        f[csKerning] = KerningSize(f[csKerning]) == kUnset32 ? 0 : KerningSize(f[csKerning]);
}

} // namespace vel
