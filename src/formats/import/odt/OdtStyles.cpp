// Styles of an OpenDocument package: common styles become the document's style sheet (paragraph
// styles) and the load's text styles; automatic styles of both parts live only while the package is
// read and are applied to paragraphs and spans by value. The property mapping serves list labels
// too. Also the notes configuration and the date and time styles of fields.
#include "containers/xml/Xml.h"
#include "document/borders/BorderSet.h"
#include "document/doc/Doc.h"
#include "document/fonts/FontManager.h"
#include "document/fonts/RegFont.h"
#include "document/model/HiddenText.h"
#include "document/model/TabStops.h"
#include "document/pages/Section.h"
#include "document/styles/StyleList.h"
#include "document/styles/StyleManager.h"
#include "editing/language/LanguageTags.h"
#include "formats/import/load/DocLoadState.h"
#include "formats/import/load/StyleRoutines.h"
#include "formats/import/odt/OdtNames.h"
#include "formats/import/odt/OdtReader.h"
#include "formats/import/odt/OdtReaderCore.h"
#include "platform/Rounding.h"
#include "platform/TextConv.h"
#include "services/languages/LanguageIds.h"

#include <algorithm>
#include <cmath>

namespace vel {

namespace {

// Longer display names are cut to this many UTF-16 units. Lookups are not affected, since they use
// the whole UTF-8 name kept in SourceKey.
constexpr size_t kMaxStyleName = 255;
constexpr size_t kMaxFontName = 255;
// Twips are twentieths of a point, 1440 to the inch, so this bound is 22 inches either way. The
// two sizes below are half-points, from 1 to 1638 points.
constexpr int32_t kOdtStylesMaxTwips = 31680;
constexpr int32_t kOdtStylesMinHalfPoints = 2;
constexpr int32_t kOdtStylesMaxHalfPoints = 3276;
// The largest percentage a single font size may declare. Percentages compounded along a style
// chain may reach ten times this (ResolveCommonStyles).
constexpr int32_t kMaxPercent = 1000;
constexpr int32_t kKerningHalfPoints = 20;
constexpr int kMaxTabStopsPerTable = 50;

// Negative lengths are kept, because a first-line indent may hang and letter spacing may condense.
// Spacing before and after paragraphs must not be negative, so those cases clamp from zero instead
// of calling this.
int32_t Twips(int32_t value)
{
    return std::clamp(value, -kOdtStylesMaxTwips, kOdtStylesMaxTwips);
}

int32_t HalfPoints(int32_t value)
{
    return std::clamp(value, kOdtStylesMinHalfPoints, kOdtStylesMaxHalfPoints);
}

bool Is(std::u16string_view value, std::string_view ascii)
{
    return OdtTextIs(value, ascii);
}

bool StartsWith(std::u16string_view value, std::string_view ascii)
{
    return value.size() >= ascii.size() && Is(value.substr(0, ascii.size()), ascii);
}

// Takes the number in front of a unit and drops the unit, so "150%" gives 150. The clamp to a
// billion either way comes before the rounding, so that the result fits an int32_t.
int32_t RoundedNumber(std::u16string_view value)
{
    double number = 0;
    OdtSplitLength(value, number);
    return int32_t(std::llround(std::clamp(number, -1e9, 1e9)));
}

// A size in half-points from a resolved size and a percentage of it.
int32_t PercentOf(int32_t halfPoints, int32_t percent)
{
    // For example 24 half-points at 150 percent give 36, while 24 at 5 percent give 1, which
    // HalfPoints raises to 2.
    return HalfPoints(MulDiv(halfPoints, percent, 100));
}

// Joins the separate width, type and mode attributes into the model's one underline code. A solid
// line can show one of them at a time: words only wins over double, and double over bold, so a
// bold double line gives 3. An unknown style returns `unchanged`, which leaves the slot as it was.
int32_t UnderlineCode(std::u16string_view style, bool bold, bool doubled, bool wordsOnly, int32_t unchanged)
{
    switch (OdtNameIndex(Utf16ToUtf8(style))) {
    case OdtName("none"):
        return 0;
    case OdtName("solid"):
        return wordsOnly ? 2 : doubled ? 3 : bold ? 6 : 1;
    case OdtName("dotted"):
        return bold ? 20 : 4;
    case OdtName("dash"):
        return bold ? 23 : 7;
    case OdtName("dot-dash"):
        return bold ? 25 : 9;
    case OdtName("dot-dot-dash"):
        return bold ? 26 : 10;
    case OdtName("long-dash"):
        return bold ? 55 : 39;
    case OdtName("wave"):
        return doubled ? 43 : bold ? 27 : 11;
    default:
        return unchanged;
    }
}

// The face a "svg:font-family" names: quotes removed, cut at the first comma, trimmed.
std::u16string FamilyFace(std::u16string_view family)
{
    // "'Some Face', serif" gives "Some Face". The cut is at the first comma whether or not it
    // stands inside quotes.
    std::u16string face;
    for (const char16_t c : family) {
        if (c == u',')
            break;
        if (c != u'\'' && c != u'"')
            face.push_back(c);
    }
    const size_t first = face.find_first_not_of(u' ');
    // Nothing but quotes and spaces stood before the comma, so the value goes back as it came,
    // quotes included.
    if (first == std::u16string::npos)
        return std::u16string(family);
    face.erase(0, first);
    face.erase(face.find_last_not_of(u' ') + 1);
    return face;
}

} // namespace

// Turns a font name of the package into a font handle, through the font-face declarations of the
// two parts. Results are kept in fonts_, so the declarations are searched and the font manager
// asked once per name. A name without a declaration, or whose declaration gives no family, is
// itself taken as the face.
int32_t TOdtReader::FontOf(std::u16string_view name)
{
    // The cut name is both the cache key and the name searched for, so names that differ only past
    // this length share one handle.
    const std::u16string key(name.substr(0, std::min(name.size(), kMaxFontName)));
    const auto found = fonts_.find(key);
    if (found != fonts_.end())
        return found->second;
    std::u16string face = key;
    // The content's declarations are searched before those of the styles part, and the first match
    // ends the search even when it holds no family. No null test is needed along the way: a
    // missing child is an element whose Exists() is false.
    for (const TXML* root : { content_, styles_ }) {
        const TXML* decl = root->FindChild("office:font-face-decls")
                               ->FindChildByAttrW("style:font-face", "style:name", key);
        if (decl->Exists()) {
            std::u16string_view family;
            if (decl->FindAttr("svg:font-family", family))
                face = FamilyFace(family).substr(0, kMaxFontName);
            break;
        }
    }
    // The default font stands when there is no font manager or the face is empty, and that answer
    // is cached too.
    int32_t handle = DefaultCharFormat()[csFont];
    if (TFontManager* fonts = FontManager(); fonts && !face.empty())
        handle = int32_t(fonts->FindOrAddFont(face, kDefaultCharSet).Handle);
    fonts_.emplace(key, handle);
    return handle;
}

// Writes one attribute into its slot of `f`, leaving the other slots alone, so what a style does
// not mention stays unset and can be inherited. Attributes come in file order; where several share
// a slot, as the three line spacing ones do, the last one counts. `chr` may be null.
void TOdtReader::ApplyParagraphAttribute(int name, std::u16string_view value, TParFormat& f, TCharFormat* chr)
{
    switch (name) {
    case OdtName("fo:text-indent"):
        f.Set(ppFirstIndent, Twips(OdtLength(value)));
        break;
    case OdtName("fo:margin-left"):
        f.Set(ppLeftIndent, Twips(OdtLength(value)));
        break;
    case OdtName("fo:margin-right"):
        f.Set(ppRightIndent, Twips(OdtLength(value)));
        break;
    case OdtName("fo:margin-top"):
        f.Set(ppSpaceBefore, std::clamp(OdtLength(value), 0, kOdtStylesMaxTwips));
        break;
    case OdtName("fo:margin-bottom"):
        f.Set(ppSpaceAfter, std::clamp(OdtLength(value), 0, kOdtStylesMaxTwips));
        break;
    case OdtName("fo:line-height"): {
        double number = 0;
        // A percentage is counted from 240, a single line, and marked with rule 1: 150% gives 360.
        // The number is capped at 10000 first, which keeps the product well inside the integer
        // range.
        if (OdtSplitLength(value, number) == ouPercent) {
            f.Set(ppLineSpacing,
                std::clamp(MulDiv(240, int32_t(std::llround(std::clamp(number, 0.0, 1e4))), 100), 0,
                    kOdtStylesMaxTwips));
            f.Set(ppLineRule, 1);
        } else {
            // An exact height is stored negative and an "at least" height positive, both with rule
            // 0. A height of 12pt gives -240 here, and 240 in the next case.
            f.Set(ppLineSpacing, -std::clamp(OdtLength(value), 0, kOdtStylesMaxTwips));
            f.Set(ppLineRule, 0);
        }
        break;
    }
    case OdtName("style:line-height-at-least"):
        f.Set(ppLineSpacing, std::clamp(OdtLength(value), 0, kOdtStylesMaxTwips));
        f.Set(ppLineRule, 0);
        break;
    case OdtName("style:line-spacing"):
        // This attribute is the extra space between lines, so the 240 of a single line is added:
        // 2pt, or 40 twips, gives 280. A negative distance larger than the line ends at 0.
        f.Set(ppLineSpacing, std::clamp(OdtLength(value) + 240, 0, kOdtStylesMaxTwips));
        f.Set(ppLineRule, 0);
        break;
    case OdtName("fo:text-align"): {
        const int index = OdtNameIndex(Utf16ToUtf8(value));
        // Values not named here, such as "start" and "left", give 0, left alignment.
        f.Set(ppAlignment,
            index == OdtName("center")                                 ? 1
                : index == OdtName("end") || index == OdtName("right") ? 2
                : index == OdtName("justify")                          ? 3
                                                                       : 0);
        break;
    }
    case OdtName("fo:break-before"):
        // Column breaks and "auto" clear the slot explicitly, so a derived style can switch off a
        // page break it would inherit.
        f.Set(ppPageBreakBefore, Is(value, "page") ? 1 : 0);
        break;
    case OdtName("fo:keep-together"):
        f.Set(ppKeepTogether, Is(value, "always") ? 1 : 0);
        break;
    case OdtName("fo:keep-with-next"):
        f.Set(ppKeepWithNext, Is(value, "always") ? 1 : 0);
        break;
    case OdtName("fo:hyphenate"):
        // The slot has the opposite sense of the attribute: "true" stores 0.
        f.Set(ppNoHyphenation, Is(value, "true") ? 0 : 1);
        break;
    case OdtName("fo:orphans"):
    case OdtName("fo:widows"):
        // Orphans and widows share one switch in the model, and any count but zero turns it on.
        f.Set(ppWidowControl, RoundedNumber(value) != 0 ? 1 : 0);
        break;
    case OdtName("fo:background-color"):
        // The paragraph's background is kept as a highlight of its characters, so it needs a
        // character format to go to and is dropped without one.
        if (chr)
            (*chr)[csHighlight] = OdtColour(value);
        break;
    case OdtName("style:tab-stop-distance"): {
        // The default tab width belongs to the whole document, not to the style being read, so
        // each style that gives a distance replaces the last one. Zero and negative distances are
        // ignored.
        const int32_t distance = OdtLength(value);
        if (distance > 0)
            doc_.DefaultTabWidth = std::clamp(distance, kMinTabPosition, kOdtStylesMaxTwips);
        break;
    }
    default:
        break;
    }
}

// Writes one text attribute into its slot of `c`. `props` is the element the attribute came from:
// language and underline need sibling attributes, and looking them up there makes the result
// independent of the order in the file.
void TOdtReader::ApplyTextAttribute(int name, std::u16string_view value, const TXML* props, TCharFormat& c)
{
    switch (name) {
    case OdtName("style:font-name"):
        if (!value.empty())
            c[csFont] = FontOf(value);
        break;
    case OdtName("fo:font-size"): {
        double number = 0;
        const TOdtUnit unit = OdtSplitLength(value, number);
        // Points are doubled before rounding, so 10.5pt is kept exactly as 21 half-points. A
        // percentage is held to at least 1, since a stored 0 would not be negative and so would
        // not be recognised as one: 80% is stored as -80. Sizes in other units leave the slot
        // alone.
        if (unit == ouPt)
            c[csSize] = HalfPoints(int32_t(std::llround(std::clamp(number * 2, 0.0, 1e5))));
        else if (unit == ouPercent)
            // A percentage waits, negative, until the size it applies to is known.
            c[csSize] = -std::clamp(int32_t(std::clamp(number, 0.0, 1e5)), 1, kMaxPercent);
        break;
    }
    case OdtName("fo:font-weight"):
        c[csBold] = Is(value, "normal") ? 0 : 1;
        break;
    case OdtName("fo:font-style"):
        c[csItalic] = Is(value, "normal") ? 0 : 1;
        break;
    case OdtName("fo:font-variant"):
        // Small capitals and all capitals exclude each other, so switching one on clears the
        // other. Switching one off leaves the other as it is. Shadow and outline below follow the
        // same rule.
        c[csSmallCaps] = Is(value, "small-caps") ? 1 : 0;
        if (c[csSmallCaps] == 1)
            c[csAllCaps] = 0;
        break;
    case OdtName("fo:text-transform"):
        c[csAllCaps] = Is(value, "uppercase") ? 1 : 0;
        if (c[csAllCaps] == 1)
            c[csSmallCaps] = 0;
        break;
    case OdtName("fo:color"):
        c[csColor] = OdtColour(value);
        break;
    case OdtName("style:use-window-font-color"):
        if (Is(value, "true"))
            c[csColor] = kAutoColor;
        break;
    case OdtName("fo:background-color"):
        c[csHighlight] = OdtColour(value);
        break;
    case OdtName("fo:text-shadow"):
        c[csShadow] = Is(value, "none") ? 0 : 1;
        if (c[csShadow] == 1)
            c[csOutline] = 0;
        break;
    case OdtName("style:text-outline"):
        c[csOutline] = Is(value, "true") ? 1 : 0;
        if (c[csOutline] == 1)
            c[csShadow] = 0;
        break;
    case OdtName("style:font-relief"):
        // Both slots are written whatever the value, so "none" clears an embossing or engraving
        // that would otherwise be inherited.
        c[csEmboss] = Is(value, "embossed") ? 1 : 0;
        c[csEngrave] = Is(value, "engraved") ? 1 : 0;
        break;
    case OdtName("style:text-line-through-style"):
        if (Is(value, "none")) {
            c[csStrike] = 0;
            c[csDoubleStrike] = 0;
        } else {
            c[csStrike] = 1;
        }
        break;
    case OdtName("style:text-line-through-type"):
        // Both slots are cleared first, so a type leaves at most one of them set.
        c[csStrike] = 0;
        c[csDoubleStrike] = 0;
        if (Is(value, "double"))
            c[csDoubleStrike] = 1;
        else if (!Is(value, "none"))
            c[csStrike] = 1;
        break;
    case OdtName("style:text-position"):
        // The value may carry a size after the keyword, as in "super 58%", so only its start is
        // compared and the size is dropped. A position given as a number gives 0, the baseline.
        c[csVertPos] = StartsWith(value, "super") ? 1 : StartsWith(value, "sub") ? 2 : 0;
        break;
    case OdtName("style:text-scale"):
        c[csScale] = std::clamp(RoundedNumber(value), 1, 600);
        break;
    case OdtName("fo:letter-spacing"):
        c[csSpacing] = Is(value, "normal") ? 0 : Twips(OdtLength(value));
        break;
    case OdtName("style:letter-kerning"):
        // The slot holds the kerning size and the hidden-text mark together. Each of the two cases
        // rebuilds it with the other's half taken from the current value, so they may come in
        // either order without undoing each other.
        c[csKerning] = KerningSlotValue(
            Is(value, "true") ? kKerningHalfPoints : 0, IsHiddenKerningValue(c[csKerning]));
        break;
    case OdtName("text:display"):
        // Hidden text ("none"), kept in the kerning slot (HiddenText.h).
        c[csKerning] = KerningSlotValue(KerningSize(c[csKerning]), Is(value, "none"));
        break;
    case OdtName("fo:language"):
        // The code "zxx" means text without a language, and needs no country.
        if (Is(value, "zxx")) {
            c[csLanguage] = kLanguageNone;
        } else {
            std::u16string_view country;
            // A language is set only together with its country: "en" and "GB" are looked up as
            // "en-GB". A missing country, an overlong part or a tag without a known id leaves the
            // slot unchanged.
            if (props->FindAttr("fo:country", country) && value.size() < 16 && country.size() < 16) {
                const int32_t id = LanguageIdFromTag(Utf16ToUtf8(value) + "-" + Utf16ToUtf8(country));
                if (id > kLanguageNone)
                    c[csLanguage] = id;
            }
        }
        break;
    case OdtName("style:text-underline-color"):
        c[csUnderlineColor] = OdtColour(value);
        break;
    // Width, type and mode have no case of their own in this switch, so they count only when the
    // element also gives an underline style.
    case OdtName("style:text-underline-style"): {
        std::u16string_view width, type, mode;
        const bool bold = props->FindAttr("style:text-underline-width", width) && Is(width, "bold");
        const bool doubled = props->FindAttr("style:text-underline-type", type) && Is(type, "double");
        const bool words
            = (props->FindAttr("style:text-underline-mode", mode) && Is(mode, "skip-white-space"))
            || (props->FindAttr("style:text-line-through-mode", mode) && Is(mode, "skip-white-space"));
        c[csUnderline] = UnderlineCode(value, bold, doubled, words, c[csUnderline]);
        break;
    }
    default:
        break;
    }
}

// Builds one tab table from the stops and returns its index in the shared tab manager. An element
// without usable stops still returns an index, so the caller's slot becomes set and no longer
// takes inherited stops.
int32_t TOdtReader::ReadTabStops(const TXML* tabStops)
{
    TTabTable table;
    for (const TXML* stop : tabStops->Children()) {
        if (stop->name != "style:tab-stop" || table.Count() >= kMaxTabStopsPerTable)
            continue;
        const int32_t position = OdtLength(OdtAttr(stop, "style:position"));
        // Stops at or left of the starting point are dropped, while one past the upper limit is
        // pulled back to it below.
        if (position <= 0)
            continue;
        const std::string type = OdtAttrUtf8(stop, "style:type");
        const uint8_t alignment = type == "center" ? taCenter
            : type == "char"                       ? taDecimal
            : type == "right"                      ? taRight
                                                   : taLeft;
        // Only the first character of the leader text counts, and a missing text counts as a
        // space, which means no leader.
        const std::u16string leaderText = OdtAttr(stop, "style:leader-text");
        const char16_t first = leaderText.empty() ? u' ' : leaderText[0];
        const uint8_t leader = first == u'.' ? tlDots
            : first == u'-'                  ? tlHyphens
            : first == u'_'                  ? tlUnderline
                                             : tlNone;
        AddTabStop(table, std::min(position, kTabExpansionLimit), alignment, leader);
    }
    SortTabStops(table);
    return TabManager().InternTable(table);
}

// Sends each attribute to the paragraph or the text mapping by the element's name: anything but
// "style:paragraph-properties" is read as text properties. Either target may be null, and
// attributes meant for a missing one are skipped. An absent element returns before Visit, so it
// uses up none of the package's visits.
void TOdtReader::ApplyProperties(const TXML* properties, TParFormat* par, TCharFormat* chr)
{
    if (!properties->Exists() || !Visit())
        return;
    const bool paragraph = properties->name == "style:paragraph-properties";
    if (properties->HasAttrs()) {
        for (int i = properties->firstAttr; i <= properties->lastAttr; ++i) {
            // Index 0 stands for a name the reader does not know.
            const int name = OdtNameIndex(XMLAttrName(i));
            if (name == 0)
                continue;
            const std::u16string_view value = XMLAttrValue(i);
            if (paragraph && par)
                ApplyParagraphAttribute(name, value, *par, chr);
            else if (!paragraph && chr)
                ApplyTextAttribute(name, value, properties, *chr);
        }
    }
    if (paragraph && par) {
        const TXML* tabs = properties->FindChild("style:tab-stops");
        if (tabs->Exists())
            par->Set(ppTabs, ReadTabStops(tabs));
        // Borders are read apart from the loop above because the sides depend on one another: the
        // shorthand has to be laid down before the single sides, whatever their order in the file.
        ReadParagraphBorders(properties, *par);
    }
}

// A paragraph's borders (a boxed title, a rule under a heading) and their distance from the text.
// Paragraphs with the same borders one after the other share one box, as the joined borders of
// the document show them.
void TOdtReader::ReadParagraphBorders(const TXML* properties, TParFormat& par) const
{
    // The position in these two tables is also the index into set.Sides, which the assertion below
    // ties to the border constants. Reordering one without the others would put borders on the
    // wrong sides.
    static constexpr const char* kSides[4]
        = { "fo:border-left", "fo:border-top", "fo:border-right", "fo:border-bottom" };
    static constexpr const char* kPaddings[4]
        = { "fo:padding-left", "fo:padding-top", "fo:padding-right", "fo:padding-bottom" };
    static_assert(bsLeft == 0 && bsTop == 1 && bsRight == 2 && bsBottom == 3);
    TBorderSet set;
    InitBorderSet(set);
    bool given = false;
    std::u16string_view value;
    // The shorthand fills all four sides, then a side's own attribute replaces it. "fo:border"
    // with a line and "fo:border-bottom" with "none" leave three sides drawn.
    if (properties->FindAttr("fo:border", value)) {
        given = true;
        for (int i = 0; i < 4; ++i)
            set.Sides[i] = OdtBorder(value);
    }
    for (int i = 0; i < 4; ++i)
        if (properties->FindAttr(kSides[i], value)) {
            given = true;
            set.Sides[i] = OdtBorder(value);
        }
    // Without any border attribute the slot stays unset, so borders can still be inherited;
    // padding alone changes nothing.
    if (!given)
        return;
    // Borders given as "none" on all sides store an explicit 0, which keeps inherited borders out,
    // unlike the unset slot above.
    if (std::all_of(
            set.Sides, set.Sides + 4, [](const TBorderSide& side) { return side.Style == kNoBorderStyle; })) {
        par.Set(ppBorders, 0);
        return;
    }
    int32_t padding = 0;
    if (properties->FindAttr("fo:padding", value))
        padding = OdtLength(value);
    // Five sides here, not four: the line between joined paragraphs takes the common padding too.
    // Single paddings then replace it side by side.
    for (int i = 0; i < 5; ++i)
        set.Sides[i].Spacing = std::clamp(padding, 0, kMaxBorderSpacing);
    for (int i = 0; i < 4; ++i)
        if (properties->FindAttr(kPaddings[i], value))
            set.Sides[i].Spacing = std::clamp(OdtLength(value), 0, kMaxBorderSpacing);
    // The line between paragraphs follows the top distance, which "fo:padding-top" may just have
    // changed.
    set.Sides[bsBetween].Spacing = set.Sides[bsTop].Spacing;
    par.Set(ppBorders, InternBorderSet(set));
}

// Moves tab stops counted from the left indent to the model's positions, which include that
// indent: with an indent of 720, a stop at 1440 goes to 2160. Each call adds the indent to the
// positions it finds. The format needs its left indent settled first, since an unset one leaves
// the stops alone.
void TOdtReader::ShiftTabs(TParFormat& format) const
{
    const int32_t index = format.Get(ppTabs);
    const int32_t left = format.Get(ppLeftIndent);
    if (!tabsRelative_ || index == kUnset32 || index < 1 || left == kUnset32 || left == 0)
        return;
    const TTabTable* table = TabManager().Table(index);
    if (!table)
        return;
    // A new table is built and interned, since the one found by index may be shared by other
    // formats.
    TTabTable shifted;
    for (const uint32_t stop : table->Stops) {
        TTabStopInfo info;
        UnpackTabStop(stop, info);
        // A negative indent could push a stop below the first allowed position, so the sum is held
        // to the range.
        const int32_t position = std::clamp(info.Position + left, kMinTabPosition, kTabExpansionLimit);
        AddTabStop(shifted, position, info.Alignment, info.Leader);
    }
    SortTabStops(shifted);
    format.Set(ppTabs, TabManager().InternTable(shifted));
}

// Returns an index into the given list. While a header or footer is read, automatic names are
// looked up with the prefix ReadStyle gave them: "P1" is searched as "_vlm_P1", so it cannot find
// the body's "P1". Common styles are the same for all stories and take no prefix.
int32_t TOdtReader::FindStyle(const TOdtStyleList& list, bool automatic, std::string_view name) const
{
    if (name.empty() || !list.List)
        return -1;
    std::string key;
    if (automatic && story_ == osHeadersFooters)
        key = kOdtAutoPrefix;
    key += name;
    const auto found = list.Names.find(key);
    return found == list.Names.end() ? -1 : found->second;
}

// Common styles are searched before automatic ones. `index` tells the caller which it got: the
// position in the document's style sheet for a common style, -1 for an automatic one or for none.
const TStyle* TOdtReader::FindParagraphStyle(std::string_view name, int32_t* index) const
{
    const int32_t common = FindStyle(parStyles_, false, name);
    if (common >= 0) {
        if (index)
            *index = common;
        return parStyles_.List->At(common);
    }
    const int32_t automatic = FindStyle(autoParStyles_, true, name);
    if (index)
        *index = -1;
    return automatic >= 0 ? autoParStyles_.List->At(automatic) : nullptr;
}

// Here an automatic style wins over a common one of the same name, but only when the caller asks;
// otherwise the automatic list is not searched at all.
const TStyle* TOdtReader::FindTextStyle(std::string_view name, bool automaticFirst) const
{
    const int32_t automatic = automaticFirst ? FindStyle(autoTextStyles_, true, name) : -1;
    if (automatic >= 0)
        return autoTextStyles_.List->At(automatic);
    const int32_t common = FindStyle(textStyles_, false, name);
    return common >= 0 ? textStyles_.List->At(common) : nullptr;
}

// Adds one style to the list its family and origin select, with what the element itself declares.
// Families other than paragraph and text are ignored here. Parent and next style are kept as
// names, because they may stand later in the file; ReadStyles and the resolving methods turn them
// into indexes.
void TOdtReader::ReadStyle(const TXML* node, bool automatic, bool prefix)
{
    const std::string name = OdtAttrUtf8(node, "style:name");
    const std::string family = OdtAttrUtf8(node, "style:family");
    if (name.empty())
        return;
    TOdtStyleList* list = nullptr;
    if (family == "paragraph")
        list = automatic ? &autoParStyles_ : &parStyles_;
    else if (family == "text")
        list = automatic ? &autoTextStyles_ : &textStyles_;
    if (!list || !list->List)
        return;
    // The bound holds for each list by itself. The automatic styles of both parts share one list
    // per family, and so one bound.
    if (list->List->Count() >= kMaxOdtStyles) {
        leftOut_ = true;
        return;
    }
    TStyle& style = list->List->AddStyle();
    const int32_t index = list->List->Count() - 1;
    // Names stay UTF-8 whole: names in other scripts must not collide.
    style.SourceKey = prefix ? std::string(kOdtAutoPrefix) + name : name;
    std::u16string display = OdtAttr(node, "style:display-name");
    if (display.empty())
        display = Utf8ToUtf16(name);
    style.Name = display.substr(0, std::min(display.size(), kMaxStyleName));
    style.SourceBasedOnKey = OdtAttrUtf8(node, "style:parent-style-name");
    style.SourceNextKey = OdtAttrUtf8(node, "style:next-style-name");
    style.SourceMasterPage = OdtAttr(node, "style:master-page-name");
    style.SourceNumber = index;
    // All slots start unset, not at defaults, so that inheritance can tell what the style declares
    // from what it leaves open.
    ClearCharFormat(style.OwnCharFormat);
    ClearParFormat(style.OwnParFormat);
    // Paragraph properties go first: their background and the text's background write the same
    // highlight slot, and the text's own has to win.
    ApplyProperties(node->FindChild("style:paragraph-properties"), &style.OwnParFormat, &style.OwnCharFormat);
    ApplyProperties(node->FindChild("style:text-properties"), nullptr, &style.OwnCharFormat);
    std::u16string_view level;
    // Levels count from 1 in the file and from 0 in the model, so 1 becomes 0 and 10 becomes 9.
    if (node->FindAttr("style:default-outline-level", level))
        style.OwnParFormat.Set(
            ppOutlineLevel, std::clamp(OdtAttrInt(node, "style:default-outline-level", 10) - 1, 0, 9));
    // The own formats keep what was declared, while these copies are filled from the ancestors and
    // defaults later.
    style.CharFormat = style.OwnCharFormat;
    style.ParFormat = style.OwnParFormat;
    list->Names[style.SourceKey] = index;
}

// The settings go to the document's first section. An attribute that is missing leaves its option
// as it was.
void TOdtReader::ReadNotesConfiguration(const TXML* officeStyles)
{
    if (doc_.Sections.empty())
        return;
    TSection& first = *doc_.Sections.front();
    for (const auto& [noteClass, options] : { std::pair { "footnote", &first.FootnoteOptions },
             std::pair { "endnote", &first.EndnoteOptions } }) {
        const TXML* config
            = officeStyles->FindChildByAttr("text:notes-configuration", "text:note-class", noteClass);
        if (!config->Exists())
            continue;
        const std::u16string format = OdtAttr(config, "style:num-format");
        if (!format.empty()) {
            // The numbering is told by the first character of the format; anything but these four
            // letters, "1" included, gives 0.
            switch (format[0]) {
            case u'A':
                options->NumberFormat = 3;
                break;
            case u'I':
                options->NumberFormat = 1;
                break;
            case u'a':
                options->NumberFormat = 4;
                break;
            case u'i':
                options->NumberFormat = 2;
                break;
            default:
                options->NumberFormat = 0;
                break;
            }
        }
        const std::string position = OdtAttrUtf8(config, "text:footnotes-position");
        if (position == "page")
            options->Position = 1;
        else if (position == "document")
            options->Position = 3;
        else if (position == "section")
            options->Position = 0;
        else if (position == "text")
            options->Position = 2;
        const std::string restart = OdtAttrUtf8(config, "text:start-numbering-at");
        if (restart == "chapter")
            options->Restart = 1;
        else if (restart == "document")
            options->Restart = 0;
        else if (restart == "page")
            options->Restart = 2;
        std::u16string_view start;
        // The file's start value is one less than the first number shown: 0 starts at 1, and 4
        // starts at 5.
        if (config->FindAttr("text:start-value", start))
            options->StartNumber = std::clamp(OdtAttrInt(config, "text:start-value", 0) + 1, 1, 16383);
    }
}

// Every common paragraph style takes what its based-on chain declares; a percentage font size is
// taken of the first size set up the chain (percentages on the way compound), else of the
// document's default size.
void TOdtReader::ResolveCommonStyles()
{
    TStyleList& styles = *parStyles_.List;
    for (int32_t i = styles.Count() - 1; i >= 0; --i) {
        TStyle& style = styles[i];
        // A negative size is a percentage, but the unset marker has to be ruled out first, or it
        // could be taken for one. When there is a percentage, `size` stays unset until a size to
        // apply it to is found.
        int32_t percent = style.OwnCharFormat[csSize] < 0 && style.OwnCharFormat[csSize] != kUnset32
            ? -style.OwnCharFormat[csSize]
            : 0;
        int32_t size = percent ? kUnset32 : style.OwnCharFormat[csSize];
        style.CharFormat[csSize] = size;
        int steps = 0;
        // The chain comes from the file and may run in a circle. Coming back to this style ends
        // the walk, and the step count ends circles that do not pass through it.
        for (int32_t at = style.BasedOn; styles.IsValidIndex(at) && at != i && steps < styles.Count();
             at = styles[at].BasedOn, ++steps) {
            const TStyle& ancestor = styles[at];
            const int32_t declared = ancestor.OwnCharFormat[csSize];
            if (percent && declared != kUnset32) {
                // With 50% here, 80% in the parent and 30 half-points above that, the percentage
                // becomes 40 at the parent and the size 12 at the next step. Setting `percent` to
                // 0 then keeps ancestors further up from changing it.
                if (declared > 0) {
                    size = PercentOf(declared, percent);
                    percent = 0;
                } else {
                    percent = std::clamp(MulDiv(percent, -declared, 100), 1, kMaxPercent * 10);
                }
            }
            // The percentage is taken out of a copy, because filled in as it stands it would
            // become a negative font size.
            TCharFormat inherited = ancestor.OwnCharFormat;
            if (inherited[csSize] != kUnset32 && inherited[csSize] < 0)
                inherited[csSize] = kUnset32;
            FillUnsetCharProps(style.CharFormat, inherited);
            FillUnsetParProps(style.ParFormat, ancestor.OwnParFormat);
        }
        // No ancestor gave a real size, so the percentage is taken of the document's default.
        if (percent)
            size = PercentOf(state_.DefaultChar[csSize], percent);
        // This has to follow the loop: for a percentage the slot was left unset, and an ancestor's
        // plain size may have filled it meanwhile.
        if (size != kUnset32)
            style.CharFormat[csSize] = size;
        // Defaults come last, so they reach only the slots the whole chain left open.
        FillUnsetCharProps(style.CharFormat, state_.DefaultChar);
        FillUnsetParProps(style.ParFormat, state_.DefaultPar);
        // The own size becomes absolute as well. A style resolved later may meet this one as its
        // ancestor, and the result agrees: 50% of a parent at 200% of 24 is 24, whether the parent
        // still holds the percentage or already 48.
        if (style.OwnCharFormat[csSize] != kUnset32 && style.OwnCharFormat[csSize] < 0)
            style.OwnCharFormat[csSize] = style.CharFormat[csSize];
        // Tabs wait until here because the left indent they are counted from may have come from an
        // ancestor. The own format takes the new table only when the style declared tabs itself.
        if (style.ParFormat.Get(ppTabs) > 0) {
            ShiftTabs(style.ParFormat);
            if (!style.OwnParFormat.IsUnset(ppTabs))
                style.OwnParFormat.Set(ppTabs, style.ParFormat.Get(ppTabs));
        }
    }
    // Text styles take what their own chain declares (their sizes stay percentages when they are).
    TStyleList& text = *textStyles_.List;
    // All parents are linked before any chain is walked, since a parent may stand later in the
    // list. A style naming itself as parent gets none.
    for (int32_t i = 0; i < text.Count(); ++i) {
        TStyle& style = text[i];
        const int32_t parent = FindStyle(textStyles_, false, style.SourceBasedOnKey);
        style.BasedOn = parent == i ? -1 : parent;
    }
    for (int32_t i = 0; i < text.Count(); ++i) {
        TStyle& style = text[i];
        int steps = 0;
        for (int32_t at = style.BasedOn; text.IsValidIndex(at) && at != i && steps < text.Count();
             at = text[at].BasedOn, ++steps)
            FillUnsetCharProps(style.CharFormat, text[at].OwnCharFormat);
    }
}

// Makes each automatic paragraph style complete by laying it over its common parent, or over the
// document's defaults without one. One step is enough, because the parent already holds its whole
// chain; this therefore has to run after ResolveCommonStyles.
void TOdtReader::ResolveAutomaticStyles()
{
    TStyleList& styles = *autoParStyles_.List;
    const TStyleList& common = *parStyles_.List;
    for (int32_t i = 0; i < styles.Count(); ++i) {
        TStyle& style = styles[i];
        const int32_t parent = FindStyle(parStyles_, false, style.SourceBasedOnKey);
        // This is an index into the common styles, not into the list the automatic style itself
        // stands in.
        style.BasedOn = parent;
        const TStyle* base = common.At(parent);
        const TCharFormat& baseChar = base ? base->CharFormat : state_.DefaultChar;
        const TParFormat& basePar = base ? base->ParFormat : state_.DefaultPar;
        // The parent's size is absolute by now, so the percentage can be applied directly: -50
        // over 24 gives 12.
        if (style.CharFormat[csSize] != kUnset32 && style.CharFormat[csSize] < 0)
            style.CharFormat[csSize] = PercentOf(baseChar[csSize], -style.CharFormat[csSize]);
        FillUnsetCharProps(style.CharFormat, baseChar);
        // The paragraph keeps its common style: its automatic style only adds direct formatting.
        style.ParFormat.Set(ppStyle, kUnset32);
        FillUnsetParProps(style.ParFormat, basePar);
        // Without a known parent the paragraph falls back to the first common style.
        style.ParFormat.Set(ppStyle, base ? parent : 0);
        ShiftTabs(style.ParFormat);
    }
}

// The order matters. Defaults and common styles are read first, then linked and resolved;
// automatic styles follow and are resolved last, because they copy finished common styles. Running
// out of visits among the common styles returns at once, with none of the later steps done.
void TOdtReader::ReadStyles()
{
    const TXML* officeStyles = styles_->FindChild("office:styles");
    ReadNotesConfiguration(officeStyles);
    for (const TXML* child : officeStyles->Children()) {
        if (!Visit())
            return;
        if (child->name == "style:default-style") {
            // Only the paragraph family's defaults are taken, and they become the document's
            // defaults for characters as well.
            if (OdtAttrIs(child, "style:family", "paragraph")) {
                ApplyProperties(
                    child->FindChild("style:paragraph-properties"), &state_.DefaultPar, &state_.DefaultChar);
                ApplyProperties(child->FindChild("style:text-properties"), nullptr, &state_.DefaultChar);
                // A default given as a percentage has no size to refer to, so the program's own
                // default size replaces it.
                if (state_.DefaultChar[csSize] < 0)
                    state_.DefaultChar[csSize] = DefaultCharFormat()[csSize];
                ShiftTabs(state_.DefaultPar);
            }
        } else if (child->name == "style:style") {
            ReadStyle(child, false, false);
        }
    }
    if (!parStyles_.List)
        return;
    TStyleList& styles = *parStyles_.List;
    // Links are made once all styles are read, so a parent or next style further down the file is
    // found. A style naming itself as parent gets none, and an unknown next style becomes the
    // first one.
    for (int32_t i = 0; i < styles.Count(); ++i) {
        TStyle& style = styles[i];
        const int32_t parent = FindStyle(parStyles_, false, style.SourceBasedOnKey);
        style.BasedOn = parent == i ? -1 : parent;
        const int32_t next = FindStyle(parStyles_, false, style.SourceNextKey);
        style.NextStyle = next >= 0 ? next : 0;
        style.OwnParFormat.Set(ppStyle, i);
        style.ParFormat.Set(ppStyle, i);
    }
    ResolveStyleToggles(state_);
    ResolveCommonStyles();
    if (HasStyleManager())
        StyleManager().RecognizeBuiltInStyles(styles);
    // Other code here uses style 0 as its fallback, so a package without common paragraph styles
    // gets the built-in ones, the first with plain default formats.
    if (styles.Count() == 0) {
        styles.EnsureBuiltInStyles();
        if (styles.Count() > 0) {
            GetDefaultCharFormat(styles[0].CharFormat);
            GetDefaultParFormat(styles[0].ParFormat);
            styles[0].ParFormat.Set(ppStyle, 0);
        }
    }
    // The content's automatic styles keep their names and those of the styles part get the prefix,
    // so a "P1" in each gives two separate entries.
    for (const TXML* style : content_->FindChild("office:automatic-styles")->Children())
        if (style->name == "style:style" && Visit())
            ReadStyle(style, true, false);
    for (const TXML* style : styles_->FindChild("office:automatic-styles")->Children())
        if (style->name == "style:style" && Visit())
            ReadStyle(style, true, true);
    // The outline numbering goes into the heading styles before automatic styles copy them.
    ReadOutlineStyle();
    ResolveAutomaticStyles();
}

// Elements of a style container by kind and name, indexed on the first search: a document of
// thousands of table cells, lists or sections looks each style up in constant time.
const TXML* TOdtReader::StyleElement(
    const TXML* container, std::string_view element, std::u16string_view name) const
{
    // Callers get the placeholder, not null, when nothing is found, so they can go on calling
    // Exists() or FindChild() on the result.
    if (!container->Exists() || name.empty())
        return XmlPlaceholder();
    // The index is keyed by the container's address and holds pointers to its children. It is
    // built once, so the tree has to stay in memory, and elements added after the first search are
    // not found.
    auto [at, made] = styleIndexes_.try_emplace(container);
    auto& index = at->second;
    if (made) {
        for (const TXML* child : container->Children()) {
            std::u16string_view childName;
            // The first element of a kind and name is kept here, whereas the name table ReadStyle
            // fills keeps the last. The line break separates kind from name in the key.
            if (child->FindAttr("style:name", childName))
                index.try_emplace(child->name + '\n' + Utf16ToUtf8(childName), child);
        }
    }
    const auto found = index.find(std::string(element) + '\n' + Utf16ToUtf8(name));
    return found == index.end() ? XmlPlaceholder() : found->second;
}

const TXML* TOdtReader::AutomaticStyleElement(
    const TXML* root, std::string_view element, std::u16string_view name) const
{
    return StyleElement(root->FindChild("office:automatic-styles"), element, name);
}

// Turns a date or time style into a format string, part by part. Long day, month and year parts
// with "." between them give "dd.MM.yyyy". The content is searched before the styles part, and in
// each of them automatic styles before common ones. An unknown name gives an empty string.
std::u16string TOdtReader::DateTimeFormat(std::u16string_view styleName) const
{
    const TXML* style = XmlPlaceholder();
    for (const TXML* root : { content_, styles_ }) {
        for (const char* element : { "number:date-style", "number:time-style" }) {
            style = AutomaticStyleElement(root, element, styleName);
            if (!style->Exists())
                style = StyleElement(root->FindChild("office:styles"), element, styleName);
            if (style->Exists())
                break;
        }
        if (style->Exists())
            break;
    }
    if (!style->Exists())
        return {};
    // This is looked up ahead because the hours usually stand before the am/pm part, yet it
    // decides whether they are written "h" or "H".
    const bool twelveHours = style->FindChild("number:am-pm")->Exists();
    std::u16string format;
    for (const TXML* part : style->Children()) {
        // Checked before each part, so the string may pass this length by what the last part adds.
        if (format.size() > 256)
            break;
        const bool isShort = OdtAttrIs(part, "number:style", "short");
        switch (OdtNameIndex(part->name)) {
        case OdtName("number:day"):
            format += isShort ? u"d" : u"dd";
            break;
        case OdtName("number:day-of-week"):
            format += isShort ? u"ddd" : u"dddd";
            break;
        case OdtName("number:month"):
            if (OdtAttrIs(part, "number:textual", "true"))
                format += isShort ? u"MMM" : u"MMMM";
            else
                format += isShort ? u"M" : u"MM";
            break;
        case OdtName("number:year"):
            format += isShort ? u"yy" : u"yyyy";
            break;
        case OdtName("number:hours"):
            format += twelveHours ? (isShort ? u"h" : u"hh") : (isShort ? u"H" : u"HH");
            break;
        // Minutes are lower case and months upper case; the letter case is all that tells them
        // apart.
        case OdtName("number:minutes"):
            format += isShort ? u"m" : u"mm";
            break;
        case OdtName("number:seconds"):
            format += isShort ? u"s" : u"ss";
            break;
        case OdtName("number:am-pm"):
            format += u"tt";
            break;
        case OdtName("number:text"):
            // Literal text may stand in child nodes or on the element itself, so both are taken.
            for (const TXML* text : part->Children())
                format += text->text;
            format += part->text;
            break;
        default:
            break;
        }
    }
    return format;
}

} // namespace vel
