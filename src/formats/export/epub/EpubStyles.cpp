// The book's style sheet: every paragraph and character format of the document becomes a class of
// its level ("p" or a heading element), the most used character format of a level becomes the
// element's own rule so that ordinary text needs no span, and lengths are written in em so the
// reader's font size scales the book. Fonts are named, and with "Save and embed" copied into the
// book when the font's licence allows it.
#include "document/borders/BorderSet.h"
#include "document/doc/Doc.h"
#include "document/fields/Field.h"
#include "document/fonts/FontManager.h"
#include "document/fonts/FontSource.h"
#include "document/lists/AutoList.h"
#include "document/model/ModelFontServices.h"
#include "document/model/ParContent.h"
#include "formats/export/epub/EpubWriteState.h"
#include "formats/export/html/CssValues.h"
#include "formats/export/html/HtmlWriteState.h"
#include "platform/Files.h"
#include "platform/TextConv.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <set>

namespace vel {

namespace {

// Boxes take their padding in em, so this has to be the font size in effect on the box element
// itself, or the padding would scale wrongly.
constexpr int32_t kBoxFontSize = kEpubBoxFontSize;

// The index returned is the number in the class name, so records are appended and found by linear
// search, which keeps earlier numbers valid. Equality is byte for byte: a record that differs in a
// slot with no visible effect gets a class of its own, so callers normalise first.
template <typename T> int32_t FindOrAdd(std::vector<T>& list, const T& record)
{
    for (size_t i = 0; i < list.size(); ++i)
        if (std::memcmp(&list[i], &record, sizeof(T)) == 0)
            return int32_t(i);
    list.push_back(record);
    return int32_t(list.size() - 1);
}

// Each declaration ends in a semicolon so that pieces can be joined freely; the code that closes a
// rule takes the last one off again.
void Add(std::string& css, std::string_view name, std::string_view value)
{
    css += name;
    css += ':';
    css += value;
    css += ';';
}

// An empty result covers the nil handle, an absent font manager, an unknown font and a nameless
// one; callers then leave the family out.
std::string FontFamily(int32_t slot)
{
    TFontHandle handle = TFontHandle(slot);
    if (handle == kNilHandle)
        return {};
    const TFontManager* fonts = FontManager();
    const TRegFont* font = fonts ? fonts->Font(handle) : nullptr;
    if (!font || font->Name.empty())
        return {};
    return Utf16ToUtf8(font->Name);
}

// Characters that could end the string, the declaration or the rule, or be read as markup, are
// dropped. A name with a space is quoted: Times New Roman gets quotes, Arial does not.
std::string FamilyCss(const std::string& name)
{
    std::string clean;
    for (char c : name)
        if (c != '"' && c != '\\' && c != ';' && c != '<' && c != '>' && c != '&' && c != '{' && c != '}')
            clean += c;
    return clean.find(' ') != std::string::npos ? "\"" + clean + "\"" : clean;
}

// Sizes are in half-points, so the fallback of 24 is 12 pt. Every em length of a level is divided
// by this value, so the writer and the style sheet have to get it from the same place.
int32_t BaseSize(const TEpubLevel& level)
{
    return level.Base[csSize] > 0 ? level.Base[csSize] : 24;
}

// Slots that are unset write nothing and leave the property to be inherited. With percent the
// result is an element's own rule, sized against the reader's default; without it, it is a class
// whose size is relative to baseSize.
std::string CharFormatToCss(const TCharFormat& f, bool percent, int32_t baseSize)
{
    std::string css;
    auto set = [&](int slot) { return f[slot] != kUnset32; };
    if (set(csFont)) {
        const std::string family = FontFamily(f[csFont]);
        if (!family.empty())
            Add(css, "font-family", FamilyCss(family));
    }
    // An em in letter-spacing or vertical-align refers to the run's own font size, not the base. A
    // run without a size inherits the base. Example: 16 twips of spacing at 32 half-points is 16 /
    // 320, written as .05em.
    int32_t size = set(csSize) ? f[csSize] : baseSize;
    if (set(csVertPos) && (f[csVertPos] == 1 || f[csVertPos] == 2))
        size = size * 65 / 100;
    if (set(csSize) && f[csSize] > 0) {
        // 22 half-points, 11 pt, count as 100%, so a base of 24 gives 2400 / 22 = 109% in integer
        // arithmetic.
        if (percent)
            Add(css, "font-size", std::to_string(f[csSize] * 100 / 22) + "%");
        else
            Add(css, "font-size", TwipsToEm(f[csSize] * 10, baseSize));
    }
    if (set(csBold))
        Add(css, "font-weight", f[csBold] ? "bold" : "normal");
    if (set(csItalic))
        Add(css, "font-style", f[csItalic] ? "italic" : "normal");
    // Automatic and negative colours are written as black, because a class may have to override a
    // coloured base.
    if (set(csColor))
        Add(css, "color", ColorToCss(f[csColor] == kAutoColor || f[csColor] < 0 ? 0 : f[csColor]));
    // No highlight is written out as transparent and not skipped, so that a class can cancel a
    // background.
    if (set(csHighlight))
        Add(css, "background",
            f[csHighlight] == kAutoColor || f[csHighlight] < 0 ? std::string("transparent")
                                                               : ColorToCss(f[csHighlight]));
    if (set(csVertPos))
        Add(css, "vertical-align", f[csVertPos] == 1 ? "super" : f[csVertPos] == 2 ? "sub" : "baseline");
    if (set(csSpacing))
        Add(css, "letter-spacing", TwipsToEm(f[csSpacing], size));
    // Superscript and subscript use the same CSS property, so a set position wins over a free
    // offset. The offset counts in units of 20 twips, which is one point.
    if (set(csVertOffset) && !set(csVertPos))
        Add(css, "vertical-align", f[csVertOffset] == 0 ? "0" : TwipsToEm(f[csVertOffset] * 20, size));
    // CSS holds both lines in one property, so they are decided together. A slot missing here
    // counts as off; that is right for class differences because ChooseBase keeps underline and
    // strikethrough out of the base.
    if (set(csStrike) || set(csUnderline)) {
        const bool strike = set(csStrike) && f[csStrike] != 0;
        const bool underline = set(csUnderline) && f[csUnderline] != 0;
        Add(css, "text-decoration",
            strike && underline ? "underline line-through"
                : strike        ? "line-through"
                : underline     ? "underline"
                                : "none");
    }
    return css;
}

// Indents and spacing are in twips and become em of the given size, which must be the level's base
// size since that is the font size of the paragraph element. Unset properties write nothing.
std::string ParFormatToCss(const TParFormat& format, int32_t size)
{
    std::string css;
    if (!format.IsUnset(ppFirstIndent))
        Add(css, "text-indent", TwipsToEm(format.Get(ppFirstIndent), size));
    if (!format.IsUnset(ppLeftIndent))
        Add(css, "margin-left", TwipsToEm(format.Get(ppLeftIndent), size));
    if (!format.IsUnset(ppLineSpacing)) {
        const int32_t spacing = format.Get(ppLineSpacing);
        // Without a rule the spacing is taken as a multiple of single line height, where 240 is
        // single: 360 gives 150%.
        const int32_t rule = format.IsUnset(ppLineRule) ? 1 : format.Get(ppLineRule);
        if (rule != 0)
            Add(css, "line-height", std::to_string(spacing * 100 / 240) + "%");
        else if (spacing < 0)
            Add(css, "line-height", TwipsToEm(-spacing, size));
        else
            Add(css, "line-height", "1");
    }
    if (!format.IsUnset(ppRightIndent))
        Add(css, "margin-right", TwipsToEm(format.Get(ppRightIndent), size));
    if (!format.IsUnset(ppAlignment)) {
        static constexpr std::string_view kAlign[] = { "left", "center", "right", "justify" };
        const int32_t align = format.Get(ppAlignment);
        // The range check guards the table lookup; an alignment outside the four writes no
        // text-align.
        if (align >= 0 && align <= 3)
            Add(css, "text-align", kAlign[align]);
    }
    if (!format.IsUnset(ppKeepWithNext))
        Add(css, "page-break-after", format.Get(ppKeepWithNext) ? "avoid" : "auto");
    if (!format.IsUnset(ppKeepTogether))
        Add(css, "page-break-inside", format.Get(ppKeepTogether) ? "avoid" : "auto");
    if (!format.IsUnset(ppWidowControl)) {
        // CSS counts the lines to keep together, so control off (0) becomes 1, which restricts
        // nothing, and on (1) becomes 2.
        const std::string lines = std::to_string(format.Get(ppWidowControl) + 1);
        Add(css, "widows", lines);
        Add(css, "orphans", lines);
    }
    if (!format.IsUnset(ppSpaceBefore))
        Add(css, "margin-top", TwipsToEm(format.Get(ppSpaceBefore), size));
    if (!format.IsUnset(ppSpaceAfter))
        Add(css, "margin-bottom", TwipsToEm(format.Get(ppSpaceAfter), size));
    return css;
}

// Folds the document's many border kinds into the few CSS styles. Whatever is positive and not
// listed or in a dashed range comes out solid, so 1 is solid and 12 is dashed.
std::string_view BorderStyle(int32_t kind)
{
    switch (kind) {
    case 3:
    case 10:
    case 21:
        return "double";
    case 6:
    case 9:
        return "dotted";
    case 24:
        return "ridge";
    case 25:
        return "groove";
    case 26:
        return "outset";
    case 27:
        return "inset";
    case kNoBorderStyle:
        return "none";
    default:
        if (kind <= 0)
            return "none";
        return (kind >= 7 && kind <= 8) || (kind >= 11 && kind <= 19) || kind == 22 || kind == 23 ? "dashed"
                                                                                                  : "solid";
    }
}

std::string SideCss(std::string_view name, const TBorderSide& side)
{
    std::string css(name);
    css += ':';
    const std::string_view style = BorderStyle(side.Style);
    css += style;
    // With no colour given, CSS draws the border in the element's text colour, which suits an
    // automatic colour.
    if (style != "none" && side.Colour != kAutoColor && side.Colour >= 0)
        css += " " + ColorToCss(side.Colour);
    return css + ";";
}

bool SameSide(const TBorderSide& a, const TBorderSide& b)
{
    return a.Width == b.Width && a.Style == b.Style && a.Colour == b.Colour && a.Spacing == b.Spacing;
}

// The level's base: the most used format, without underline, strikethrough and background (text
// that has them most often must not make every paragraph look so).
void ChooseBase(TEpubLevel& level)
{
    if (level.CharFormats.empty())
        return;
    size_t best = 0;
    for (size_t i = 1; i < level.CharWeights.size(); ++i)
        if (level.CharWeights[i] > level.CharWeights[best])
            best = i;
    TCharFormat base = level.CharFormats[best];
    const bool decorated = (base[csUnderline] != kUnset32 && base[csUnderline] != 0)
        || (base[csStrike] != kUnset32 && base[csStrike] != 0)
        || (base[csHighlight] != kUnset32 && base[csHighlight] != kAutoColor);
    if (decorated) {
        // Explicit off values, not unset ones, let the difference to a decorated format show up as
        // a declaration in that format's class.
        base[csUnderline] = 0;
        base[csStrike] = 0;
        base[csHighlight] = kAutoColor;
        // The cleaned format joins the list with weight 0, while the decorated one stays and gets
        // a class that adds its decoration back.
        level.CharFormats.insert(level.CharFormats.begin(), base);
        level.CharWeights.insert(level.CharWeights.begin(), 0);
    }
    level.Base = base;
    level.HasChars = true;
}

// What a character class says beyond the level's base, or empty when nothing.
std::string ClassCss(const TEpubLevel& level, const TCharFormat& format)
{
    TCharFormat diff = format;
    RemoveEqualCharProps(diff, level.Base);
    if (diff[csVertPos] != kUnset32 && diff[csSize] == kUnset32)
        diff[csSize] = format[csSize];
    return CharFormatToCss(diff, false, BaseSize(level));
}

// The fsType of a font file's OS/2 table: bit 1 (0x0002) forbids embedding; -1 when the file is not
// a single TrueType or OpenType font.
int32_t EmbeddingRights(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    uint8_t head[12];
    if (!in.read(reinterpret_cast<char*>(head), 12))
        return -1;
    const uint32_t tag = uint32_t(head[0]) << 24 | uint32_t(head[1]) << 16 | uint32_t(head[2]) << 8 | head[3];
    if (tag != 0x00010000 && tag != 0x4F54544F /* OTTO */ && tag != 0x74727565 /* true */)
        return -1; // a collection ("ttcf") or not a font
    // Font files are big-endian, so numbers are put together byte by byte. The table count follows
    // the four-byte tag.
    const int tables = head[4] << 8 | head[5];
    // The cap of 256 records bounds the work on a damaged file that claims thousands of tables.
    for (int i = 0; i < tables && i < 256; ++i) {
        uint8_t record[16];
        if (!in.read(reinterpret_cast<char*>(record), 16))
            return -1;
        if (std::memcmp(record, "OS/2", 4) == 0) {
            // A directory record holds tag, checksum, offset and length, four bytes each; the
            // offset from the start of the file is therefore at byte 8.
            const uint32_t offset = uint32_t(record[8]) << 24 | uint32_t(record[9]) << 16
                | uint32_t(record[10]) << 8 | record[11];
            uint8_t os2[10];
            in.seekg(offset);
            if (!in.read(reinterpret_cast<char*>(os2), 10))
                return -1;
            // fsType comes after four two-byte fields of the table, hence bytes 8 and 9.
            return os2[8] << 8 | os2[9];
        }
    }
    return 0; // no OS/2 table: no restriction recorded
}

// One font name per line. Trailing carriage returns and spaces are trimmed, blank lines are
// dropped and leading spaces stay. The names are later compared exactly, including case.
std::vector<std::u16string> ExceptionNames(const std::u16string& text)
{
    std::vector<std::u16string> names;
    size_t start = 0;
    // Using <= lets the last line count even without a line break; start then becomes size + 1 and
    // ends the loop.
    while (start <= text.size()) {
        size_t end = text.find(u'\n', start);
        if (end == std::u16string::npos)
            end = text.size();
        std::u16string name = text.substr(start, end - start);
        while (!name.empty() && (name.back() == u'\r' || name.back() == u' '))
            name.pop_back();
        if (!name.empty())
            names.push_back(name);
        start = end + 1;
    }
    return names;
}

} // namespace

// Divides twips by the font size in twips, ten per half-point, and prints the shortest form with
// up to three decimals. 360 at size 24 gives 1.5em, 120 gives .5em and -120 gives -.5em. A size of
// zero or less is replaced by 24, which also prevents a division by zero.
std::string TwipsToEm(int32_t twips, int32_t halfPoints)
{
    if (halfPoints <= 0)
        halfPoints = 24;
    const double value = double(twips) / (double(halfPoints) * 10.0);
    char text[64];
    std::snprintf(text, sizeof text, "%.3f", value);
    std::string s = text;
    // The three printed decimals guarantee a decimal point, so this stops there and leaves the
    // zeros of a whole number alone: 10.000 becomes 10. and then 10.
    while (!s.empty() && s.back() == '0')
        s.pop_back();
    if (!s.empty() && s.back() == '.')
        s.pop_back();
    // Small negative values round to -0.000, so both spellings of zero have to be caught; zero
    // needs no unit.
    if (s == "0" || s == "-0")
        return "0";
    if (s.starts_with("0."))
        s.erase(0, 1);
    else if (s.starts_with("-0."))
        s.erase(1, 1);
    return s + "em";
}

// Four equal sides collapse into one border declaration; otherwise each side is written
// separately. Either way the result ends in a semicolon and can be followed by the padding.
std::string EpubBordersCss(
    const TBorderSide& left, const TBorderSide& right, const TBorderSide& top, const TBorderSide& bottom)
{
    if (SameSide(left, right) && SameSide(left, top) && SameSide(left, bottom))
        return SideCss("border", left);
    return SideCss("border-left", left) + SideCss("border-right", right) + SideCss("border-top", top)
        + SideCss("border-bottom", bottom);
}

std::string EpubPaddingCss(int32_t left, int32_t right, int32_t top, int32_t bottom)
{
    if (left == right && left == top && left == bottom)
        return "padding:" + TwipsToEm(left, kBoxFontSize) + ";";
    // The CSS shorthand runs top, right, bottom, left, unlike the order of the parameters.
    return "padding:" + TwipsToEm(top, kBoxFontSize) + " " + TwipsToEm(right, kBoxFontSize) + " "
        + TwipsToEm(bottom, kBoxFontSize) + " " + TwipsToEm(left, kBoxFontSize) + ";";
}

// Formats that look alike in the book must become byte-equal here, because FindOrAdd compares
// bytes. Both the collection and the later lookups have to pass formats through this function, or
// the same text would get two classes.
TCharFormat NormalizedEpubCharFormat(const TEpubWriteState& w, const TCharFormat& source)
{
    TCharFormat f = source;
    if (w.Options.FontSave == 0)
        f[csFont] = kUnset32;
    // Effects without an equivalent in the style sheet are replaced by the nearest one: double
    // strikethrough by a single line, shadow by bold, embossed or engraved text by plain black.
    if (f[csDoubleStrike] == 1)
        f[csStrike] = 1;
    if (f[csShadow] == 1)
        f[csBold] = 1;
    if (f[csColor] == kAutoColor || f[csEmboss] == 1 || f[csEngrave] == 1)
        f[csColor] = 0;
    // Formats that differ only in these slots end up equal and share a class.
    for (int slot : { 5, 7, 8, 9, 10, 11, 12, 13, 14, 18, 21, 22 })
        f[slot] = kUnset32;
    return f;
}

// Four fifths of the size, rounded to the nearest half-point: 24 gives 98 / 5 = 19 and 22 gives 90
// / 5 = 18. A missing size falls back to the default format and then to 24, and the result is at
// least 1.
int32_t EpubSmallCapsSize(const TCharFormat& format)
{
    int32_t size = format[csSize];
    if (size == kUnset32 || size <= 0)
        size = DefaultCharFormat()[csSize];
    if (size == kUnset32 || size <= 0)
        size = 24;
    return std::max((size * 4 + 2) / 5, 1);
}

int32_t EpubBaseSize(const TEpubWriteState& w, int level)
{
    // Level 0 is body text and 1 to 9 are headings; clamping keeps the index inside those ten.
    return BaseSize(w.Levels[std::clamp(level, 0, 9)]);
}

// Gives the paragraph format in the form used as a class key. The index must be that of an
// existing paragraph, as it is not checked.
TParFormat EpubParFormat(const TEpubWriteState& w, int32_t index, bool picturePage)
{
    const TPar& par = *w.Doc.Pars[size_t(index)];
    TParFormat f = par.Format;
    // Cleared so that paragraphs differing only in these properties share a class.
    for (int prop : { 8, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23 })
        f.Set(prop, kUnset32);
    // The spacing is computed from the paragraph in its document and replaces the stored values.
    int32_t before = DraftSpaceBefore(w.Doc, par);
    int32_t after = DraftSpaceAfter(w.Doc, par);
    if (picturePage) {
        // A picture page is centred and loses its spacing, so nothing pushes the picture down the
        // page.
        before = after = 0;
        f.Set(ppAlignment, 1);
    }
    f.Set(ppSpaceBefore, before);
    f.Set(ppSpaceAfter, after);
    return f;
}

namespace {

// Number formats an HTML list can show itself.
bool HtmlListNumberFormat(int32_t format)
{
    return format == nfDecimal || format == nfUpperRoman || format == nfLowerRoman || format == nfUpperLetter
        || format == nfLowerLetter || format == nfDecimalZero;
}

// An unset level counts as the first; others are held to the nine levels from 0 to 8.
int32_t ListLevelOf(const TPar& par)
{
    const int32_t level = par.Format.Get(ppListLevel);
    return level == kUnset32 ? 0 : std::clamp(level, 0, 8);
}

// A numbered list the reader's own numbering shows as it stands: one level numbered from 1 as
// "1.", "a." ... followed by a tab, every paragraph hanging at level 0, numbers without gaps.
bool IsHtmlNumberedList(const TDoc& doc, const TAutoList& list, const std::vector<int32_t>& pars)
{
    const TListLevel& first = list.Levels[0];
    // The number text must begin with the placeholder of level 0 (the character 0) and a full
    // stop. The length is tested before the two characters are read.
    if (!list.IsNumberedLevel(0) || first.UsableStartAt() != 1 || !HtmlListNumberFormat(first.NumberFormat)
        || first.NumberText.size() < 2 || first.NumberText[0] != 0 || first.NumberText[1] != u'.'
        || first.Follow != 0)
        return false;
    // One paragraph that breaks the pattern rejects the numbering of the whole list, since a mix
    // of reader numbers and text labels would not line up.
    for (const int32_t index : pars) {
        const TPar& par = *doc.Pars[size_t(index)];
        const int32_t firstIndent = par.Format.Get(ppFirstIndent);
        if ((ListLevelOf(par) != 0 && !list.IsSingleLevel()) || firstIndent == kUnset32 || firstIndent >= 0)
            return false;
        // A start value above 1 after a paragraph of another list, or none, means the numbering
        // resumes after a break, where a new HTML list would begin at 1 again. Testing index 0
        // first keeps the look at the previous paragraph in range.
        if (par.Extras().ListStartValue > 1
            && (index == 0 || doc.Pars[size_t(index - 1)]->Format.List() != par.Format.List()))
            return false;
    }
    return true;
}

// Which list paragraphs are written as HTML list items, and their classes.
void CollectEpubListItems(TEpubWriteState& w)
{
    if (w.Options.ManualLists)
        return;
    TDoc& doc = w.Doc;
    const int32_t lastMain = doc.LastParOfStory(stMain);
    // The lists in the order they first appear, so the classes are numbered the same way on every
    // run (list handles are reused and say nothing of the order).
    std::vector<std::pair<TListHandle, std::vector<int32_t>>> byList;
    for (int32_t index = 0; index <= lastMain && index < doc.ParCount(); ++index) {
        const TPar& par = *doc.Pars[size_t(index)];
        // A bordered or shaded paragraph is wrapped in a block of its own, which a list item cannot
        // stand in: it keeps its label as text.
        const bool boxed = par.Format.Get(ppBorders) > 0
            || (!par.Format.IsUnset(ppShading) && par.Format.Get(ppShading) >= 0);
        // Paragraphs in tables and headings are left out too; headings need their own element.
        if (par.Format.List() != 0 && par.HasListLabel() && par.Format.Get(ppInTable) != 1
            && w.HeadingLevel(index) == 0 && !boxed) {
            const TListHandle handle = par.Format.List();
            auto entry = std::find_if(
                byList.begin(), byList.end(), [handle](const auto& list) { return list.first == handle; });
            if (entry == byList.end())
                entry = byList.insert(byList.end(), { handle, {} });
            entry->second.push_back(index);
        }
    }
    for (const auto& [handle, pars] : byList) {
        const TAutoList* list = ListOfHandle(handle);
        if (!list)
            continue;
        const bool numberedOk = IsHtmlNumberedList(doc, *list, pars);
        for (const int32_t index : pars) {
            const TPar& par = *doc.Pars[size_t(index)];
            const int32_t level = ListLevelOf(par);
            const TListLevel& shown = list->LevelFor(level);
            bool qualifies = false;
            // A single-level list is judged by its level 0, whatever level the paragraph carries.
            if (list->IsBulletLevel(list->IsSingleLevel() ? 0 : level)) {
                const int32_t font = shown.CharFormat[csFont];
                // A picture or a single symbol-font character can give way to the reader's own
                // bullet. An ordinary character used as a bullet may matter to the text, so it
                // stays a text label.
                qualifies = shown.NumberText.size() == 1
                    && (shown.PictureBullet != kNilHandle
                        || (font != kUnset32 && ModelFontServices().IsSymbolFont(TFontHandle(font))));
            } else {
                qualifies = numberedOk;
            }
            if (!qualifies)
                continue;
            TEpubListItem item;
            item.Format = par.Format;
            for (int prop : { 8, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23 })
                item.Format.Set(prop, kUnset32);
            // The list item places its marker itself, so the hanging indent must not be applied a
            // second time.
            item.Format.Set(ppFirstIndent, kUnset32);
            item.NumberFormat = shown.NumberFormat;
            item.Level = level;
            // Paragraphs share a class when format, number format and level all agree; the
            // position found becomes the number in the .li class.
            size_t at = 0;
            while (at < w.ListItems.size()
                && !(w.ListItems[at].Format == item.Format
                    && w.ListItems[at].NumberFormat == item.NumberFormat
                    && w.ListItems[at].Level == item.Level))
                ++at;
            if (at == w.ListItems.size())
                w.ListItems.push_back(item);
            w.ListItemClass[index] = int32_t(at);
        }
    }
}

std::string ListStyleType(const TEpubListItem& item)
{
    switch (item.NumberFormat) {
    case nfUpperRoman:
        return "upper-roman";
    case nfLowerRoman:
        return "lower-roman";
    case nfUpperLetter:
        return "upper-alpha";
    case nfLowerLetter:
        return "lower-alpha";
    case nfDecimalZero:
        return "decimal-leading-zero";
    default:
        break;
    }
    if (IsBulletFormat(item.NumberFormat)) {
        static const char* const kBullets[3] = { "disc", "circle", "square" };
        // The three bullets repeat with depth: levels 0, 1 and 2 show disc, circle and square, and
        // level 3 is a disc again.
        return kBullets[item.Level % 3];
    }
    return "decimal";
}

} // namespace

// Must run before anything asks for a character class. It records paragraph formats and weighs
// character formats by the text they cover, then picks each level's base, and last decides which
// formats need no span; each step relies on the one before.
void CollectEpubClasses(TEpubWriteState& w)
{
    TDoc& doc = w.Doc;
    for (int i = 0; i < 10; ++i)
        w.Levels[i].Prefix = i == 0 ? std::string() : "h" + std::to_string(i);
    CollectEpubListItems(w);
    // The loop runs to the last paragraph of the three stories that are written; paragraphs of
    // other stories in between are skipped.
    const int32_t lastNote = std::max(doc.LastParOfStory(stMain),
        std::max(doc.LastParOfStory(stFootnotes), doc.LastParOfStory(stEndnotes)));
    for (int32_t index = 0; index <= lastNote && index < doc.ParCount(); ++index) {
        const int story = doc.StoryOfPar(index);
        if (story != stMain && story != stFootnotes && story != stEndnotes)
            continue;
        const TPar& par = *doc.Pars[size_t(index)];
        const int levelIndex = w.HeadingLevel(index);
        TEpubLevel& level = w.Levels[levelIndex];
        FindOrAdd(level.ParFormats, EpubParFormat(w, index, w.IsPicturePage(index)));
        // Each paragraph starts from the default format, and the attribute codes in its content
        // change it one slot at a time.
        TCharFormat cur = DefaultCharFormat();
        int64_t stretch = 0;
        auto add = [&](const TCharFormat& format) {
            // A new format lengthens the list, so the parallel weights grow with it.
            const int32_t at = FindOrAdd(level.CharFormats, NormalizedEpubCharFormat(w, format));
            if (size_t(at) >= level.CharWeights.size())
                level.CharWeights.resize(size_t(at) + 1, 0);
            level.CharWeights[size_t(at)] += stretch;
        };
        // Books the characters counted so far to the current format. A stretch of zero is ignored,
        // so with bold and italic switched on in a row before a letter, just the combination is
        // recorded and not bold alone.
        auto commit = [&]() {
            if (stretch <= 0)
                return;
            add(cur);
            if (cur[csSmallCaps] == 1 && cur[csAllCaps] != 1) {
                // Small capitals write their lower-case letters smaller.
                TCharFormat smaller = cur;
                smaller[csSize] = EpubSmallCapsSize(cur);
                // The same stretch is added to both sizes, because the run is written partly in
                // each.
                add(smaller);
            }
            stretch = 0;
        };
        int32_t dropCaps = 0;
        TContentReader reader(par.Content);
        TContentItem item;
        while (reader.Next(item)) {
            if (!item.IsCode) {
                ++stretch;
                continue;
            }
            const uint8_t code = item.Entry.Code;
            if (IsAttributeCode(code)) {
                // The vertical offset inside a drop cap belongs to its placement, so it must not
                // produce a character format.
                if (dropCaps > 0 && code == csVertOffset)
                    continue;
                // The count has to be booked before the slot changes, or the text would be
                // credited to the new format.
                commit();
                cur[code] = int32_t(item.Entry.Value);
            } else if (IsCharacterCode(code)) {
                ++stretch;
            } else if (code == pcMarkStart || code == pcMarkEnd) {
                const TField* mark = MarkOfHandle(item.Entry.Value);
                if (mark && mark->Kind == mkDropCap)
                    dropCaps += code == pcMarkStart ? 1 : -1;
            }
        }
        // The last stretch has no attribute code after it and would be lost without this.
        commit();
    }
    for (TEpubLevel& level : w.Levels)
        ChooseBase(level);
    // Waits for ChooseBase, which sets the base to compare with and may shift the list; the flags
    // have to match the final positions.
    for (TEpubLevel& level : w.Levels) {
        level.NoSpan.assign(level.CharFormats.size(), false);
        for (size_t i = 0; i < level.CharFormats.size(); ++i)
            level.NoSpan[i] = ClassCss(level, level.CharFormats[i]).empty();
    }
}

// An unknown format is added on the spot, so the style sheet must be written after the last call.
// The number is the one after the element name in the class.
int32_t EpubParClass(TEpubWriteState& w, int level, const TParFormat& format)
{
    return FindOrAdd(w.Levels[level].ParFormats, format);
}

// Returns -1 when the element's own rule already gives the format and no span is needed. The
// format must have come through NormalizedEpubCharFormat. The base is not chosen again for late
// formats, so numbers already used in pages stay valid.
int32_t EpubCharClass(TEpubWriteState& w, int levelIndex, const TCharFormat& normalized)
{
    TEpubLevel& level = w.Levels[levelIndex];
    const size_t before = level.CharFormats.size();
    const int32_t at = FindOrAdd(level.CharFormats, normalized);
    if (level.CharFormats.size() != before) {
        // A format the collection did not see (a label or a note number): decided now.
        level.CharWeights.resize(level.CharFormats.size(), 0);
        level.NoSpan.push_back(ClassCss(level, normalized).empty());
    }
    return level.NoSpan[size_t(at)] ? -1 : at;
}

int32_t EpubCellClass(TEpubWriteState& w, std::string css)
{
    // Without its final semicolon the same declaration list matches however it was put together,
    // and the style sheet can close it with a brace directly.
    while (!css.empty() && css.back() == ';')
        css.pop_back();
    const auto it = std::find(w.CellClasses.begin(), w.CellClasses.end(), css);
    if (it != w.CellClasses.end())
        return int32_t(it - w.CellClasses.begin());
    w.CellClasses.push_back(css);
    return int32_t(w.CellClasses.size() - 1);
}

// Works as EpubCellClass does, with a numbering of its own for the .hr classes.
int32_t EpubRuleClass(TEpubWriteState& w, std::string css)
{
    while (!css.empty() && css.back() == ';')
        css.pop_back();
    const auto it = std::find(w.RuleClasses.begin(), w.RuleClasses.end(), css);
    if (it != w.RuleClasses.end())
        return int32_t(it - w.RuleClasses.begin());
    w.RuleClasses.push_back(css);
    return int32_t(w.RuleClasses.size() - 1);
}

// Needs the collected character formats and fills FontFaces, so it runs between CollectEpubClasses
// and EpubStyleSheet. A face that cannot be embedded is skipped; the text still names its font.
void CopyEpubFonts(TEpubWriteState& w)
{
    if (w.Options.FontSave != 2)
        return;
    const std::vector<std::u16string> exceptions = ExceptionNames(w.Options.EmbedExceptions);
    std::set<std::string> usedFaces;
    std::set<std::filesystem::path> copied;
    std::set<std::string> fileNames;
    for (const TEpubLevel& level : w.Levels) {
        for (const TCharFormat& format : level.CharFormats) {
            // A format without a font uses the font in slot 0.
            const std::string family = FontFamily(format[csFont] == kUnset32 ? 0 : format[csFont]);
            if (family.empty())
                continue;
            const std::u16string family16 = Utf8ToUtf16(family);
            if (std::find(exceptions.begin(), exceptions.end(), family16) != exceptions.end())
                continue;
            const bool bold = format[csBold] == 1, italic = format[csItalic] == 1;
            // Bold and italic are separate faces, so Arial in bold italic has the key Arial|bi.
            // The key is recorded before the font is looked up, so a face that fails is not tried
            // again.
            const std::string key = family + (bold ? "|b" : "|") + (italic ? "i" : "");
            if (!usedFaces.insert(key).second)
                continue;
            const auto face = MatchSystemFace(family16, bold, italic);
            if (!face || face->file.empty())
                continue;
            std::string extension = face->file.extension().string();
            std::transform(extension.begin(), extension.end(), extension.begin(),
                [](unsigned char c) { return char(std::tolower(c)); });
            // Collections cannot be named by one @font-face; a font whose licence forbids embedding
            // (fsType bit 1) stays out of the book.
            if (extension != ".ttf" && extension != ".otf")
                continue;
            const int32_t rights = EmbeddingRights(face->file);
            // The low four bits are the usage permissions. Restricted alone (0x0002) is refused,
            // while 0x0006 passes because a less strict permission is set as well. A negative
            // result means the file could not be read as a single font.
            if (rights < 0 || (rights & 0x000F) == 0x0002)
                continue;
            std::string name = face->file.filename().string();
            // The name goes unquoted into url(), where a space would break it.
            name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
            // One file may serve several faces, for example when bold matches the regular file; it
            // is copied and listed once.
            if (copied.insert(face->file).second) {
                // A different file with a name already taken is not copied, as it would overwrite
                // the first.
                if (!fileNames.insert(name).second)
                    continue;
                // With an error code the file functions report failure instead of throwing, so one
                // font that cannot be copied does not stop the export.
                std::error_code ec;
                std::filesystem::create_directories(w.Ops / "fonts", ec);
                if (!std::filesystem::copy_file(face->file, w.Ops / "fonts" / name,
                        std::filesystem::copy_options::overwrite_existing, ec))
                    continue;
                w.FontItems.push_back({ "idfont" + std::to_string(w.FontItems.size() + 1), "fonts/" + name,
                    "application/vnd.ms-opentype" });
            }
            // The family must be spelled through FamilyCss as in the character rules, or the
            // reader would not connect the two.
            w.FontFaces.push_back("@font-face{font-family:" + FamilyCss(family)
                + ";font-style:" + (italic ? "italic" : "normal")
                + ";font-weight:" + (bold ? "bold" : "normal") + ";src:url(fonts/" + name + ")}");
        }
    }
}

// Only reads the state, so it belongs after the pages and fonts are done: a class requested later
// would have no rule.
std::string EpubStyleSheet(const TEpubWriteState& w)
{
    std::string css;
    auto line = [&](const std::string& text) { css += text + "\r\n"; };
    for (const std::string& face : w.FontFaces)
        line(face);
    if (w.Options.SaveMargins) {
        const int32_t unitIndex = std::clamp(w.Options.MarginUnit, 0, 5);
        const std::string unit(kEbookMarginUnits[size_t(unitIndex)]);
        // A decimal comma becomes a point and everything but digits and points is removed, so
        // "1,5" gives 1.5 with the unit and an empty field gives 0.
        auto value = [&](size_t i) {
            std::string v = w.Options.Margins[i];
            std::replace(v.begin(), v.end(), ',', '.');
            // Only a number reaches the style sheet.
            v.erase(std::remove_if(v.begin(), v.end(),
                        [](char c) { return !(std::isdigit(static_cast<unsigned char>(c)) || c == '.'); }),
                v.end());
            return (v.empty() ? std::string("0") : v) + unit;
        };
        // The margins are stored as left, right, top, bottom, while CSS wants top, right, bottom,
        // left.
        line("@page{margin:" + value(2) + " " + value(1) + " " + value(3) + " " + value(0) + "}");
        line("body{margin:0}");
    }
    line("a{text-decoration:inherit;color:inherit}");
    for (int i = 0; i < 10; ++i) {
        const TEpubLevel& level = w.Levels[i];
        // A level the document does not use gets no rules.
        if (!level.HasChars && level.ParFormats.empty())
            continue;
        const std::string element = i == 0 ? "p" : "h" + std::to_string(i);
        TCharFormat base = level.Base;
        TCharFormat defaults = DefaultCharFormat();
        // Font and size are kept aside and put back, because the document's defaults are not the
        // reader's: a base equal to the default must still be stated.
        const int32_t font = base[csFont], size = base[csSize];
        RemoveEqualCharProps(base, defaults);
        base[csFont] = font;
        base[csSize] = size;
        // Black is left out so that the reader's own text colour applies, for instance in a night
        // mode.
        if (base[csColor] == 0)
            base[csColor] = kUnset32;
        base[csVertPos] = kUnset32;
        std::string rule = level.HasChars ? CharFormatToCss(base, true, BaseSize(level)) : std::string();
        // Readers show headings in bold by themselves, so a heading that is not bold has to say
        // so.
        if (i > 0 && level.Base[csBold] != 1 && rule.find("font-weight") == std::string::npos)
            rule += "font-weight:normal;";
        if (!rule.empty())
            rule.pop_back();
        // Headings deeper than h6 are written as h6 elements with their level as a class.
        line((i > 6 ? "." : "") + element + "{" + rule + "}");
        if (i == 0 && !w.ListItems.empty()) {
            line("ol,ul{margin:0}");
            // List items do not stand inside a p element and need the body rule repeated for them.
            line("li{" + rule + "}");
            line(".linone{list-style-type:none}");
            for (size_t k = 0; k < w.ListItems.size(); ++k) {
                TParFormat format = w.ListItems[k].Format;
                const TParFormat kept = format;
                RemoveEqualParProps(format, DefaultParFormat());
                // These are written even when they equal the document's default, because readers
                // bring their own margins and line counts for the element.
                for (int prop : { ppLeftIndent, ppRightIndent, ppWidowControl, ppSpaceBefore, ppSpaceAfter })
                    if (format.IsUnset(prop) && !kept.IsUnset(prop))
                        format.Set(prop, kept.Get(prop));
                std::string declarations = "list-style-type:" + ListStyleType(w.ListItems[k]) + ";"
                    + ParFormatToCss(format, BaseSize(level));
                // The list style is present in any case, so there is a semicolon to remove.
                declarations.pop_back();
                line(".li" + std::to_string(k) + "{" + declarations + "}");
            }
        }
        for (size_t k = 0; k < level.ParFormats.size(); ++k) {
            TParFormat format = level.ParFormats[k];
            const TParFormat kept = format;
            RemoveEqualParProps(format, DefaultParFormat());
            for (int prop :
                { ppFirstIndent, ppLeftIndent, ppRightIndent, ppWidowControl, ppSpaceBefore, ppSpaceAfter })
                if (format.IsUnset(prop) && !kept.IsUnset(prop))
                    format.Set(prop, kept.Get(prop));
            std::string declarations = ParFormatToCss(format, BaseSize(level));
            if (!declarations.empty())
                declarations.pop_back();
            // The level is a single digit, so .h12 can be read in one way: class 2 of level 1.
            line("." + element + std::to_string(k) + "{" + declarations + "}");
        }
    }
    for (int i = 0; i < 10; ++i) {
        const TEpubLevel& level = w.Levels[i];
        for (size_t k = 0; k < level.CharFormats.size(); ++k) {
            // Formats covered by the element's rule are passed over but keep their place, so the
            // numbers of the written classes may have gaps.
            if (k < level.NoSpan.size() && level.NoSpan[k])
                continue;
            std::string declarations = ClassCss(level, level.CharFormats[k]);
            if (!declarations.empty())
                declarations.pop_back();
            line(".t" + level.Prefix + std::to_string(k) + "{" + declarations + "}");
        }
    }
    for (size_t k = 0; k < w.CellClasses.size(); ++k)
        line(".td" + std::to_string(k) + "{" + w.CellClasses[k] + "}");
    for (size_t k = 0; k < w.RuleClasses.size(); ++k)
        line(".hr" + std::to_string(k) + "{" + w.RuleClasses[k] + "}");
    // Takes off the line break after the last rule.
    if (css.size() >= 2)
        css.resize(css.size() - 2);
    return css;
}

} // namespace vel
