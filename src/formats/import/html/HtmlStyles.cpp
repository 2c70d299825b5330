// Style sheets and CSS properties of the HTML import: the rules of "style" elements with simple
// selectors, inline declarations, and the replay of the declarations in force onto an element's
// character format, its paragraph and its table cell.
#include "document/doc/Doc.h"
#include "document/fonts/FontManager.h"
#include "document/lists/AutoList.h"
#include "formats/export/html/CssValues.h"
#include "formats/import/html/HtmlReadState.h"
#include "formats/import/load/DocLoadState.h"
#include "platform/Rounding.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace vel {

namespace {

// The index of a name here is its THtmlCssProperty id, so "border" at index 2 must stay cpBorder.
// The list must also stay in byte order for the binary search in HtmlCssPropertyId. A new property
// therefore goes into the enum and into this table at the same alphabetical place.
constexpr std::array<std::string_view, kHtmlCssPropertyCount> kPropertyNames = { "background",
    "background-color", "border", "border-bottom", "border-bottom-color", "border-bottom-style",
    "border-bottom-width", "border-color", "border-left", "border-left-color", "border-left-style",
    "border-left-width", "border-right", "border-right-color", "border-right-style", "border-right-width",
    "border-style", "border-top", "border-top-color", "border-top-style", "border-top-width", "border-width",
    "color", "float", "font", "font-family", "font-size", "font-style", "font-variant", "font-weight",
    "height", "line-height", "list-style", "list-style-type", "margin", "margin-bottom", "margin-left",
    "margin-right", "margin-top", "padding", "padding-bottom", "padding-left", "padding-right", "padding-top",
    "quotes", "text-align", "text-decoration", "text-decoration-color", "text-decoration-line",
    "text-decoration-style", "text-indent", "text-transform", "vertical-align", "width" };

// The strict comparison also rejects duplicates. A table with too few names fails as well, since
// the slots left over are empty strings and sort before the last real name. It can't tell whether
// the enum follows the same order.
constexpr bool PropertyNamesSorted()
{
    for (size_t i = 1; i < kPropertyNames.size(); ++i)
        if (!(kPropertyNames[i - 1] < kPropertyNames[i]))
            return false;
    return true;
}
static_assert(PropertyNamesSorted());

// The absolute font-size keywords in half-points, smallest first.
constexpr std::array<std::pair<std::string_view, double>, 7> kSizeKeywords = { {
    { "xx-small", 15 },
    { "x-small", 20 },
    { "small", 24 },
    { "medium", 27 },
    { "large", 36 },
    { "x-large", 48 },
    { "xx-large", 72 },
} };
constexpr double kMaxWorkingSize = 100000; // half-points: keeps nested relative sizes finite
// The limits of the size finally stored, 1 to 1000 points. The working size may go beyond them
// while declarations are replayed, so a huge outer size followed by a small percentage can still
// end up in range.
constexpr int32_t kMinFontSize = 2;
constexpr int32_t kMaxFontSize = 2000;

// Character slots a run never takes from CSS.
bool IsEmittedSlot(int slot)
{
    // An element's format starts as a copy of BaseChar, so these slots can hold values from the
    // formats at the caret. Returning false keeps HtmlEmitCharFormat from writing them into the
    // text.
    switch (slot) {
    case csDoubleStrike:
    case csCharStyle:
    case csShadow:
    case csOutline:
    case csEmboss:
    case csEngrave:
    case csScale:
    case csVertOffset:
    case csKerning:
        return false;
    default:
        return true;
    }
}

// The blanks that separate class names and CSS values. The narrow Trim uses the same set, so a
// trimmed selector that still holds one of these has a blank inside it.
bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
}

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// Cuts every control character as well as the space, which is more than the narrow overload
// removes.
std::u16string_view Trim(std::u16string_view text)
{
    while (!text.empty() && text.front() <= u' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() <= u' ')
        text.remove_suffix(1);
    return text;
}

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // The cast matters: std::tolower is undefined for the negative values a plain char can
        // have.
        const char x = char(std::tolower(static_cast<unsigned char>(a[i])));
        const char y = char(std::tolower(static_cast<unsigned char>(b[i])));
        if (x != y)
            return false;
    }
    return true;
}

// Clamping first keeps the result inside int32_t: a length with hundreds of digits, or a product
// that has become infinite, ends at 2000000000 instead of overflowing the conversion.
int32_t RoundToInt(double value)
{
    return RoundHalfEven(std::clamp(value, -2e9, 2e9));
}

// Gives one char for each UTF-16 unit, so the length is kept. A character outside ASCII becomes
// "?", and one stored as a surrogate pair becomes two.
std::string Narrow(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char16_t c : text)
        out += c < 0x80 ? char(c) : '?';
    return out;
}

bool AttrValue(const TXML* node, std::string_view name, std::u16string& value)
{
    return node->GetAttrW(name, value);
}

// Attributes are held as an inclusive range of pool indexes, and a negative first index means the
// element has none. The class value is read as words between blanks: "note  big" matches "note"
// and "big" but not "not". Unlike tags and ids, class names are compared with regard to case.
bool HasClass(const TXML* node, std::string_view className)
{
    if (node->firstAttr < 0)
        return false;
    for (int i = node->firstAttr; i <= node->lastAttr; ++i) {
        if (XMLAttrName(i) != "class")
            continue;
        const std::string classes = Narrow(XMLAttrValue(i));
        size_t at = 0;
        while (at < classes.size()) {
            while (at < classes.size() && IsBlank(classes[at]))
                ++at;
            size_t end = at;
            while (end < classes.size() && !IsBlank(classes[end]))
                ++end;
            if (end > at && std::string_view(classes).substr(at, end - at) == className)
                return true;
            at = end;
        }
    }
    return false;
}

// The selector must not be empty, because its first character is read without a test;
// HtmlApplyStyleSheet drops empty ones and those with a blank inside. What is left is "*", "#id",
// "tag.class", ".class" or "tag".
bool SelectorMatches(std::string_view selector, const THtmlElement& element)
{
    const TXML* node = element.Node;
    if (selector == "*")
        return true;
    if (selector[0] == '#') {
        std::u16string id;
        return AttrValue(node, "id", id) && EqualsNoCase(Narrow(id), selector.substr(1));
    }
    const size_t dot = selector.find('.');
    if (dot != std::string_view::npos) {
        const std::string_view tag = selector.substr(0, dot);
        // The part before the dot is empty for ".note", which then applies to an element of
        // whatever tag that has the class.
        if (!tag.empty() && !EqualsNoCase(tag, node->name))
            return false;
        return HasClass(node, selector.substr(dot + 1));
    }
    return EqualsNoCase(selector, node->name);
}

// Expands the one to four values of a box shorthand into top, right, bottom, left.
std::array<std::string, 4> ExpandBox(const std::vector<std::string>& items)
{
    // Missing sides copy the opposite one: "1px 2px" gives top 1px, right 2px, bottom 1px, left
    // 2px, and with three values the left side repeats the right. No values at all give four empty
    // strings, which the callers skip.
    std::array<std::string, 4> sides;
    if (items.empty())
        return sides;
    const size_t n = std::min<size_t>(items.size(), 4);
    sides[0] = items[0];
    sides[1] = n >= 2 ? items[1] : items[0];
    sides[2] = n >= 3 ? items[2] : items[0];
    sides[3] = n >= 4 ? items[3] : sides[1];
    return sides;
}

// Box sides in CSS order (top, right, bottom, left) as indexes of the cell border and margin records
// (left, top, right, bottom).
constexpr int kCssSideToRecord[4] = { 1, 2, 3, 0 };

// Finds out what an item is by trying it as a line word, a colour and a length in turn. The same
// function can so serve "border", where the three come in any order, and the properties that name
// just one of them. An item that is none of these changes nothing.
void ApplyBorderItem(
    TBorderSide& side, const std::string& item, const THtmlReadState& state, const THtmlElement& element)
{
    static constexpr std::string_view kNone[] = { "none", "hidden", "initial" };
    static constexpr std::string_view kLines[]
        = { "dotted", "dashed", "solid", "double", "groove", "ridge", "inset", "outset" };
    if (std::find(std::begin(kNone), std::end(kNone), item) != std::end(kNone)) {
        side.Style = kNoBorderStyle;
        return;
    }
    if (std::find(std::begin(kLines), std::end(kLines), item) != std::end(kLines)) {
        // The cell record gets the same style for each of these words, so a dotted or double
        // border comes in as a plain one.
        side.Style = 1;
        return;
    }
    int32_t colour = kUnset32;
    if (ParseCssColor(item, colour)) {
        // Black is stored as the automatic colour.
        side.Colour = colour == 0 ? kAutoColor : colour;
        return;
    }
    TCSS_NumAttrVal length;
    HtmlParseLength(state, item, length, element);
    // Only a positive length that could be turned into twips is stored. A percentage or an unknown
    // unit leaves the width the side had.
    if (length.Valid && length.Twips != kUnset32 && length.Twips > 0)
        side.Width = length.Twips;
}

// Writes into the record of the cell being read. Outside a table row there is no such record and
// the property has no effect.
void ApplyBorderProperty(THtmlReadState& state, const THtmlElement& element, int32_t property,
    const std::vector<std::string>& items)
{
    TCellFormat* cell = HtmlCurrentCell(state);
    if (!cell)
        return;
    // Sides are counted in CSS order here (0 is top), while the record begins with the left one;
    // going through the map keeps "border-top" from landing on the left border.
    auto sideOf = [&](int cssSide) -> TBorderSide& { return cell->Borders[kCssSideToRecord[cssSide]]; };
    // The side a single-side property names (CSS order), or -1 for all four.
    int single = -1;
    switch (property) {
    case cpBorderTop:
    case cpBorderTopColor:
    case cpBorderTopStyle:
    case cpBorderTopWidth:
        single = 0;
        break;
    case cpBorderRight:
    case cpBorderRightColor:
    case cpBorderRightStyle:
    case cpBorderRightWidth:
        single = 1;
        break;
    case cpBorderBottom:
    case cpBorderBottomColor:
    case cpBorderBottomStyle:
    case cpBorderBottomWidth:
        single = 2;
        break;
    case cpBorderLeft:
    case cpBorderLeftColor:
    case cpBorderLeftStyle:
    case cpBorderLeftWidth:
        single = 3;
        break;
    default:
        break;
    }
    // "border-top: 1px solid red" comes here with three items, and each sets its own field of the
    // one side: width 15 twips, style and colour.
    if (single >= 0) {
        for (const std::string& item : items)
            ApplyBorderItem(sideOf(single), item, state, element);
        return;
    }
    // In the "border" shorthand the items are different kinds of value and not different sides, so
    // each goes to all four and ExpandBox must not be used.
    if (property == cpBorder) {
        for (const std::string& item : items)
            for (int s = 0; s < 4; ++s)
                ApplyBorderItem(sideOf(s), item, state, element);
        return;
    }
    // border-color, border-style, border-width: one to four values.
    const std::array<std::string, 4> sides = ExpandBox(items);
    for (int s = 0; s < 4; ++s)
        if (!sides[size_t(s)].empty())
            ApplyBorderItem(sideOf(s), sides[size_t(s)], state, element);
}

// Fills a margin or padding record, ordered left, top, right, bottom. With single at -1 the items
// are a shorthand: "10px 20px" is 150 twips for top and bottom and 300 for right and left, stored
// as 300, 150, 300, 150. With single from 0 to 3 only the first item counts, for that CSS side.
void ApplyBoxLengths(const THtmlReadState& state, const THtmlElement& element, int32_t (&record)[4],
    int single, const std::vector<std::string>& items)
{
    auto apply = [&](int cssSide, const std::string& item) {
        TCSS_NumAttrVal length;
        HtmlParseLength(state, item, length, element);
        // Negative lengths, percentages and words such as "auto" are passed over, so the side
        // keeps the value of an earlier declaration or stays unset.
        if (length.Valid && length.Twips != kUnset32 && length.Twips >= 0)
            record[kCssSideToRecord[cssSide]] = length.Twips;
    };
    if (single >= 0) {
        if (!items.empty())
            apply(single, items[0]);
        return;
    }
    const std::array<std::string, 4> sides = ExpandBox(items);
    for (int s = 0; s < 4; ++s)
        if (!sides[size_t(s)].empty())
            apply(s, sides[size_t(s)]);
}

// A font-size item: true when it set the size (in half-points, as a double while CSS is replayed).
bool ApplyFontSize(const THtmlReadState& state, const std::string& item, double& size)
{
    // The size passed in is the one reached by the declarations replayed so far, which is the base
    // for relative values. On failure it is left as it was, so the caller can go on to try the
    // next item.
    for (const auto& [keyword, value] : kSizeKeywords) {
        if (item == keyword) {
            size = value;
            return true;
        }
    }
    if (item == "larger" || item == "smaller") {
        // Finds the keyword nearest to the size; on a tie the "<=" picks the larger one. The size
        // then moves by the gap to the next keyword and keeps its own offset. From 30, nearest to
        // "medium" (27), "larger" adds 36 - 27 and gives 39, and "smaller" subtracts 27 - 24 and
        // gives 27. Past either end of the table a factor is used instead.
        size_t nearest = 0;
        for (size_t k = 1; k < kSizeKeywords.size(); ++k)
            if (std::abs(kSizeKeywords[k].second - size) <= std::abs(kSizeKeywords[nearest].second - size))
                nearest = k;
        const size_t last = kSizeKeywords.size() - 1;
        if (item == "larger")
            size = nearest == last ? size * 1.33
                                   : size + kSizeKeywords[nearest + 1].second - kSizeKeywords[nearest].second;
        else
            size = nearest == 0 ? size * 0.75
                                : size - (kSizeKeywords[nearest].second - kSizeKeywords[nearest - 1].second);
        size = std::clamp(size, 1.0, kMaxWorkingSize);
        return true;
    }
    // Only the number and the unit are used from this result. The twips would be wrong for "em",
    // since they are worked out from the empty element and not from the size in force.
    TCSS_NumAttrVal length;
    THtmlElement none;
    HtmlParseLength(state, item, length, none);
    // A bare number is no font size ("font: 700 12px" names the weight first).
    if (!length.Valid || length.Number <= 0 || length.UnitText.empty())
        return false;
    // The results are half-points: 12pt gives 24, and 12px gives 18, a pixel being three quarters
    // of a point. Percentages and "em" multiply the current size, so "2em" inside "2em" takes 24
    // to 48 and then 96, while "rem" starts again from RootSize. Other units leave the size
    // unchanged.
    switch (length.Unit) {
    case huPercent:
        size = size * length.Number / 100;
        break;
    case huEm:
        size = size * length.Number;
        break;
    case huPt:
        size = length.Number * 2;
        break;
    case huPx:
        size = length.Number * 1.5;
        break;
    case huRem:
        size = length.Number * state.RootSize;
        break;
    default:
        return false;
    }
    size = std::clamp(size, 1.0, kMaxWorkingSize);
    return true;
}

// Puts back together the names that HtmlSplitValues cut at blanks, then cuts at commas: "courier",
// "new," and "monospace" become "courier new" and "monospace".
std::vector<std::string> SplitFamilies(const std::vector<std::string>& items, size_t from)
{
    std::string joined;
    for (size_t k = from; k < items.size(); ++k) {
        if (!joined.empty())
            joined += ' ';
        joined += items[k];
    }
    std::vector<std::string> families;
    size_t at = 0;
    // The "<=" lets the text after the last comma through even when it is empty; setting the
    // position past the end then stops the loop. Empty text gives one empty name, which matches no
    // family.
    while (at <= joined.size()) {
        size_t comma = joined.find(',', at);
        if (comma == std::string::npos)
            comma = joined.size();
        std::string_view family = Trim(std::string_view(joined).substr(at, comma - at));
        // Quotes can still be here: HtmlSplitValues strips only double quotes that enclose a whole
        // item, and in a list the first name often ends with its comma, as in "courier new",
        // followed by another family.
        if (family.size() >= 2 && (family.front() == '"' || family.front() == '\'')
            && family.back() == family.front())
            family = family.substr(1, family.size() - 2);
        families.emplace_back(family);
        at = comma + 1;
    }
    return families;
}

// Returns kUnset32 when there is no font manager; the caller then keeps the base font.
int32_t CourierNewFont()
{
    TFontManager* fonts = FontManager();
    return fonts ? int32_t(fonts->FindOrAddFont(u"Courier New", kDefaultCharSet).Handle) : kUnset32;
}

// The font properties of one declaration, replayed onto the element.
void ApplyFontProperty(
    THtmlReadState& state, THtmlElement& element, double& size, int32_t property, const std::string& value)
{
    // Expects a lower-case value, since the keywords are compared as they stand. Each declaration
    // first resets the slots it governs and then reads its items, so "font: 12px arial" also ends
    // a bold or italic set by an ancestor. The size is not reset, because relative sizes need the
    // old one.
    TCharFormat& f = element.Format;
    const std::vector<std::string> items = HtmlSplitValues(value);
    const bool font = property == cpFont;
    if (font || property == cpFontFamily)
        f[csFont] = state.BaseFont;
    if (font || property == cpFontStyle)
        f[csItalic] = 0;
    if (font || property == cpFontVariant)
        f[csSmallCaps] = 0;
    if (font || property == cpFontWeight)
        f[csBold] = 0;
    // In the "font" shorthand the family list follows the size, so everything after the first item
    // accepted as a size is read as families. For "italic bold 12px/1.5 courier new" the first two
    // items set flags, the third gives line spacing 360 and size 18, and the rest selects Courier
    // New.
    bool sizeRead = false;
    for (size_t k = 0; k < items.size(); ++k) {
        std::string item = items[k];
        if (property == cpFontFamily || (font && sizeRead)) {
            // Only the two fixed-width names change the font. With other families the run keeps
            // BaseFont, which was set above.
            for (const std::string& family : SplitFamilies(items, k)) {
                if (family == "monospace" || family == "courier new") {
                    const int32_t courier = CourierNewFont();
                    if (courier != kUnset32)
                        f[csFont] = courier;
                    break;
                }
            }
            break;
        }
        if ((font || property == cpFontStyle) && (item == "italic" || item == "oblique"))
            f[csItalic] = 1;
        if ((font || property == cpFontVariant) && item == "small-caps")
            f[csSmallCaps] = 1;
        if (font || property == cpFontWeight) {
            double weight = 0;
            if (HtmlParseNumber(item, weight)) {
                // Weights from 100 to 499 are regular and those from 500 up are bold. A smaller
                // number changes nothing, and an item with a unit, such as "12px", does not parse
                // as a number and so is not mistaken for a weight.
                if (weight >= 100 && weight < 500)
                    f[csBold] = 0;
                else if (weight >= 500)
                    f[csBold] = 1;
            } else if (item.rfind("bold", 0) == 0) {
                // Testing only the beginning of the word takes in "bolder" too.
                f[csBold] = 1;
            }
        }
        if (font || property == cpFontSize) {
            if (font) {
                // The line height must be cut off first, as "12px/1.5" would otherwise be read as
                // the number 12 with the unknown unit "px/1.5" and give no size. The item is a
                // copy, so shortening it leaves the list intact.
                if (const size_t slash = item.find('/'); slash != std::string::npos) {
                    HtmlApplyLineHeight(state, item.substr(slash + 1));
                    item.resize(slash);
                }
            }
            if (ApplyFontSize(state, item, size))
                sizeRead = true;
        }
        if (property == cpLineHeight)
            HtmlApplyLineHeight(state, item);
    }
}

void ApplyTextDecoration(THtmlElement& element, int32_t property, const std::string& value)
{
    TCharFormat& f = element.Format;
    const std::vector<std::string> items = HtmlSplitValues(value);
    if (property == cpTextDecoration || property == cpTextDecorationLine) {
        // A new declaration of lines replaces those of the ancestors. With "inherit" they stay,
        // and the items add to them.
        if (std::find(items.begin(), items.end(), "inherit") == items.end()) {
            f[csUnderline] = 0;
            f[csStrike] = 0;
        }
    }
    for (const std::string& item : items) {
        if (item == "underline") {
            f[csUnderline] = 1;
        } else if (item == "line-through") {
            // A style or colour word is looked at only while an underline is on. In "underline
            // dotted red" the first item turns it on and the next two then shape it; after "none"
            // they have nothing to act on.
            f[csStrike] = 1;
        } else if (f[csUnderline] != 0 && f[csUnderline] != kUnset32) {
            ParseTextDecorationStyle(item, f[csUnderline]);
            ParseCssColor(item, f[csUnderlineColor]);
        }
    }
}

// Works on the original UTF-16 value, because HtmlCssText would turn quotation marks outside ASCII
// into "?". Text outside the double quotes is skipped, and a quote that is never closed ends the
// list.
std::vector<std::u16string> QuotedStrings(std::u16string_view value)
{
    std::vector<std::u16string> strings;
    size_t at = 0;
    while ((at = value.find(u'"', at)) != std::u16string_view::npos) {
        const size_t end = value.find(u'"', at + 1);
        if (end == std::u16string_view::npos)
            break;
        strings.emplace_back(value.substr(at + 1, end - at - 1));
        at = end + 1;
    }
    return strings;
}

bool IsCellTag(int32_t tag)
{
    return tag == htTd || tag == htTh;
}

// Searches from the innermost element outwards and gives null for a node that is not being
// converted at the moment. The entries are borrowed pointers, valid only while their elements are
// open.
const THtmlElement* FindOpenElement(const THtmlReadState& state, const TXML* node)
{
    for (auto it = state.OpenElements.rbegin(); it != state.OpenElements.rend(); ++it)
        if ((*it)->Node == node)
            return *it;
    return nullptr;
}

} // namespace

int32_t HtmlCssPropertyId(std::string_view name)
{
    std::string lower(name);
    for (char& c : lower)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    // lower_bound gives the first name not below the one sought, so it must still be compared for
    // equality: "borde" would otherwise stop at "border".
    const auto it = std::lower_bound(kPropertyNames.begin(), kPropertyNames.end(), std::string_view(lower));
    return it != kPropertyNames.end() && *it == lower ? int32_t(it - kPropertyNames.begin()) : -1;
}

std::string HtmlCssText(std::u16string_view value)
{
    std::string out = Narrow(value);
    for (char& c : out)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

void HtmlReadStyleSheet(THtmlReadState& state, std::u16string_view text)
{
    // A rule runs from its "{" to the next "}", without nesting. An unclosed block ends the
    // reading, and the rules before it are kept. Calls add to the lists, so several "style"
    // elements work as one sheet in page order.
    size_t at = 0;
    while (at < text.size()) {
        const size_t open = text.find(u'{', at);
        if (open == std::u16string_view::npos)
            break;
        const size_t close = text.find(u'}', open + 1);
        if (close == std::u16string_view::npos)
            break;
        const std::string selector(Trim(Narrow(text.substr(at, open - at))));
        const std::u16string_view declarations = Trim(text.substr(open + 1, close - open - 1));
        // Both lists grow together, since the same index joins a selector with its declarations.
        // Rules with either part empty are dropped whole.
        if (!selector.empty() && !declarations.empty()) {
            state.Selectors.push_back(selector);
            state.Declarations.emplace_back(declarations);
        }
        at = close + 1;
    }
}

void HtmlApplyStyleSheet(THtmlReadState& state, const THtmlElement& element)
{
    // Rules are pushed in sheet order without weighing how specific a selector is. The replay goes
    // through the stack in the same order, so when two matching rules set one property the later
    // rule wins.
    for (size_t rule = 0; rule < state.Selectors.size(); ++rule) {
        const std::string_view selectors = state.Selectors[rule];
        bool matched = false;
        size_t at = 0;
        // A list such as "h1, td.note" is tried part by part and stops at the first match, so a
        // block is pushed at most once per element. The "<=" ends the loop after the last part,
        // when the position passes the end.
        while (!matched && at <= selectors.size()) {
            size_t comma = selectors.find(',', at);
            if (comma == std::string_view::npos)
                comma = selectors.size();
            const std::string_view selector = Trim(selectors.substr(at, comma - at));
            // Descendant and child selectors are not understood: a selector with a blank never matches.
            const bool simple = !selector.empty()
                && std::none_of(selector.begin(), selector.end(), [](char c) { return IsBlank(c); });
            matched = simple && SelectorMatches(selector, element);
            at = comma + 1;
        }
        if (matched)
            HtmlPushDeclarations(state, state.Declarations[rule]);
    }
}

// Reads "name: value" pairs up to each semicolon, for style sheet blocks and inline styles alike.
// From "color: red; foo: 1" it pushes cpColor with "red" and drops the second pair, whose name has
// no id.
void HtmlPushDeclarations(THtmlReadState& state, std::u16string_view text)
{
    size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && text[at] < 0x21)
            ++at;
        std::string name;
        while (at < text.size() && text[at] > u' ' && text[at] != u':' && text[at] != u';') {
            name += text[at] < 0x100 ? char(text[at]) : '?';
            ++at;
        }
        while (at < text.size() && (text[at] == u' ' || text[at] == u'\t'))
            ++at;
        if (at < text.size() && text[at] == u':')
            ++at;
        while (at < text.size() && (text[at] == u' ' || text[at] == u'\t'))
            ++at;
        size_t end = text.find(u';', at);
        if (end == std::u16string_view::npos)
            end = text.size();
        std::u16string_view value = text.substr(at, end - at);
        while (!value.empty() && value.back() <= u' ')
            value.remove_suffix(1);
        const int32_t id = HtmlCssPropertyId(name);
        if (id >= 0)
            HtmlPushProperty(state, id, value);
        // Moving past the semicolon guarantees progress even for an empty declaration, as in ";;".
        at = end + 1;
    }
}

void HtmlPushProperty(THtmlReadState& state, int32_t property, std::u16string_view value)
{
    // CssCount, not Css.size(), is the height of the stack. Entries above it are left over from
    // elements already done and are overwritten in place, which reuses their string buffers. Code
    // that walks the stack must stop at CssCount.
    if (state.CssCount < state.Css.size()) {
        state.Css[state.CssCount].Value.assign(value);
        state.Css[state.CssCount].Property = property;
    } else {
        state.Css.push_back({ std::u16string(value), property });
    }
    ++state.CssCount;
}

void HtmlPushProperty(THtmlReadState& state, int32_t property, std::string_view value)
{
    // Widens byte by byte, so it is meant for ASCII values.
    HtmlPushProperty(state, property, std::u16string(value.begin(), value.end()));
}

// Splits at blanks, except inside double quotes or parentheses: rgb(1, 2, 3) solid gives two items
// and not four. Commas do not separate and stay attached to their item. If a quote or parenthesis
// is never closed, the rest of the text is one item.
std::vector<std::string> HtmlSplitValues(std::string_view text)
{
    std::vector<std::string> items;
    std::string item;
    bool quoted = false;
    int parentheses = 0;
    auto finish = [&] {
        // Removes the quotes around a whole item; an item of just two quotes is too short and
        // stays as it is.
        if (item.size() > 2 && item.front() == '"' && item.back() == '"')
            item = item.substr(1, item.size() - 2);
        if (!item.empty())
            items.push_back(item);
        item.clear();
    };
    for (char c : text) {
        if (c == '"')
            quoted = !quoted;
        else if (c == '(' && !quoted)
            ++parentheses;
        else if (c == ')' && !quoted && parentheses > 0)
            --parentheses;
        if (IsBlank(c) && !quoted && parentheses == 0) {
            finish();
            continue;
        }
        item += c;
    }
    finish();
    return items;
}

// The whole text must be a number: "12" passes, while "12px" and empty text fail. On failure the
// output is not touched.
bool HtmlParseNumber(std::string_view text, double& number)
{
    std::string digits(text);
    // Supplies the zero that CSS lets authors leave out: ".5" becomes "0.5" and "-.5" becomes
    // "-0.5".
    if (!digits.empty() && digits[0] == '.')
        digits.insert(digits.begin(), '0');
    else if (digits.size() >= 2 && digits[0] == '-' && digits[1] == '.')
        digits.insert(digits.begin() + 1, '0');
    if (digits.empty())
        return false;
    double value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // from_chars also accepts words such as "inf" and "nan", and the finite test turns those away.
    if (error != std::errc() || end != digits.data() + digits.size() || !std::isfinite(value))
        return false;
    number = value;
    return true;
}

void HtmlParseLength(
    const THtmlReadState& state, std::string_view text, TCSS_NumAttrVal& value, const THtmlElement& element)
{
    value = TCSS_NumAttrVal {};
    // The leading digits, points and minus signs are the number and the rest is the unit. "auto"
    // has no such part and "1.2.3px" has a malformed one; both leave Valid false.
    size_t numberEnd = 0;
    while (numberEnd < text.size()
        && (text[numberEnd] == '-' || text[numberEnd] == '.'
            || (text[numberEnd] >= '0' && text[numberEnd] <= '9')))
        ++numberEnd;
    if (!HtmlParseNumber(text.substr(0, numberEnd), value.Number))
        return;
    value.Valid = true;
    value.UnitText = std::string(text.substr(numberEnd));
    for (char& c : value.UnitText)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    // A number without a unit counts as pixels. Callers that must not accept one, such as
    // ApplyFontSize, test UnitText.
    static constexpr std::pair<std::string_view, THtmlUnit> kUnits[]
        = { { "%", huPercent }, { "cm", huCm }, { "em", huEm }, { "in", huIn }, { "mm", huMm },
              { "pc", huPc }, { "pt", huPt }, { "px", huPx }, { "", huPx }, { "rem", huRem } };
    value.Unit = huOther;
    for (const auto& [name, unit] : kUnits)
        if (value.UnitText == name)
            value.Unit = unit;
    // The size is in half-points, each 10 twips, so "1em" at size 24 is 240 twips. An element
    // without a size counts as 24, which is 12 points.
    const double elementSize
        = element.Format[csSize] > 0 && element.Format[csSize] != kUnset32 ? element.Format[csSize] : 24;
    double factor = 0;
    // The factors are twips per unit, with 1440 to the inch: 2.54cm gives 1440 and 10px gives 150.
    // A percentage returns with Valid and Number set but Twips unset, because only the caller
    // knows what it is a percentage of.
    switch (value.Unit) {
    case huCm:
        factor = 144000.0 / 254;
        break;
    case huEm:
        factor = 10 * elementSize;
        break;
    case huIn:
        factor = 1440;
        break;
    case huMm:
        factor = 14400.0 / 254;
        break;
    case huPc:
        factor = 240;
        break;
    case huPt:
        factor = 20;
        break;
    case huPx:
        factor = 1440.0 / 96;
        break;
    case huRem:
        factor = 10.0 * state.RootSize;
        break;
    default:
        return;
    }
    value.Twips = RoundToInt(value.Number * factor);
}

// Writes straight to the current paragraph, not to the element. With line rule 1 the spacing is a
// multiple in 240ths of a line, so "1.5" and "150%" both give 360. With rule 0 it is a length in
// twips, so "18pt" gives 360 as well but with another meaning.
void HtmlApplyLineHeight(THtmlReadState& state, std::string_view text)
{
    TParFormat& format = state.Load.CurPar->Format;
    const std::string_view item = text == "normal" ? std::string_view("1") : text;
    double number = 0;
    // A plain number has to be caught before HtmlParseLength, which would take it for pixels.
    if (HtmlParseNumber(item, number)) {
        if (number > 0) {
            format.Set(ppLineRule, 1);
            format.Set(ppLineSpacing, std::clamp(RoundToInt(number * 240), 1, 32767));
        }
        return;
    }
    TCSS_NumAttrVal length;
    THtmlElement none;
    HtmlParseLength(state, item, length, none);
    if (!length.Valid)
        return;
    if (length.Unit == huPercent) {
        format.Set(ppLineRule, 1);
        format.Set(ppLineSpacing, std::clamp(MulDiv(240, RoundToInt(length.Number), 100), 1, 32767));
    } else if (length.Twips != kUnset32 && length.Twips > 0) {
        format.Set(ppLineRule, 0);
        format.Set(ppLineSpacing, std::min(length.Twips, 32767));
    }
}

// Builds the format anew from BaseChar by replaying the stack, outermost declarations first; that
// is how an element inherits. The element's declarations must already be pushed and its CSS range
// set. The first pass settles the character format, and the second needs the final size for "em"
// lengths.
void HtmlApplyCss(THtmlReadState& state, THtmlElement& element)
{
    TCharFormat& f = element.Format;
    f = state.BaseChar;
    element.Background = kAutoColor;
    double size = state.BaseChar[csSize] > 0 ? state.BaseChar[csSize] : 24;
    TPar& par = *state.Load.CurPar;
    // An inline element starts a paragraph too when the current one is still empty, and then has
    // to set its format.
    element.StartsParagraph = (element.IsBlock() && !(element.Flags & efLineBreak)) || !state.ParHasContent();
    // The reset must come before the first pass, because a line height found there is written into
    // this paragraph format and would be lost.
    if (element.StartsParagraph)
        par.Format = DefaultParFormat();

    // First pass: the character format, every declaration of the element and its ancestors in order.
    for (size_t i = 0; i < state.CssCount; ++i) {
        const THtmlCssEntry& entry = state.Css[i];
        const std::string value = HtmlCssText(entry.Value);
        switch (entry.Property) {
        case cpBackground:
            for (const std::string& item : HtmlSplitValues(value))
                ParseCssColor(item, element.Background);
            break;
        case cpBackgroundColor:
            ParseCssColor(value, element.Background);
            break;
        case cpColor:
            ParseCssColor(value, f[csColor]);
            break;
        case cpFont:
        case cpFontFamily:
        case cpFontSize:
        case cpFontStyle:
        case cpFontVariant:
        case cpFontWeight:
        case cpLineHeight:
            ApplyFontProperty(state, element, size, entry.Property, value);
            break;
        case cpQuotes:
            element.Quotes = QuotedStrings(entry.Value);
            break;
        case cpTextDecoration:
        case cpTextDecorationColor:
        case cpTextDecorationLine:
        case cpTextDecorationStyle:
            ApplyTextDecoration(element, entry.Property, value);
            break;
        case cpTextTransform:
            f[csAllCaps] = value == "uppercase" ? 1 : 0;
            break;
        default:
            break;
        }
    }
    // Rounded only once, at the end, so that nested percentages do not add up rounding errors.
    f[csSize] = std::clamp(RoundToInt(size), kMinFontSize, kMaxFontSize);

    // A cell's background goes into its record, and its text gets no highlight from here.
    const bool cell = IsCellTag(element.Tag) && !element.Ignored();
    if (cell) {
        if (TCellFormat* record = HtmlCurrentCell(state))
            record->BackColor = element.Background;
    } else if (state.Row) {
        // Within a row, text is highlighted only where its background differs from that of the
        // cell, which already paints the same colour behind it.
        const TCellFormat* record = HtmlCurrentCell(state);
        if (!record || record->BackColor != element.Background)
            f[csHighlight] = element.Background;
    } else {
        f[csHighlight] = element.Background;
    }

    // Sub- and superscript come from the tags and not from CSS. The walk goes up from the element
    // itself, and the nearest of the two tags decides.
    for (const TXML* e = element.Node; e; e = HtmlParentOf(e)) {
        if (HtmlTagOf(e) == htSub || HtmlTagOf(e) == htSup) {
            f[csVertPos] = HtmlTagOf(e) == htSub ? 2 : 1;
            break;
        }
    }
    // White text with no background of its own, or on white, gets the automatic colour, as it
    // would not show on a white page.
    if (f[csColor] == 0xFFFFFF && (element.Background == kAutoColor || element.Background == 0xFFFFFF))
        f[csColor] = kAutoColor;

    if (!element.StartsParagraph)
        return;

    // Second pass: the paragraph (and the cell) the element starts.
    const TXML* blockNode = element.Node;
    // Finds the block the paragraph belongs to, which may be the element itself. When a "span"
    // opens the first paragraph of a "div", the paragraph was reset above and must take the
    // margins of the "div". The block has to be among OpenElements, or its margins and paddings
    // are passed over.
    while (blockNode && !IsHtmlBlockTag(HtmlTagOf(blockNode)))
        blockNode = HtmlParentOf(blockNode);
    const THtmlElement* block = blockNode ? FindOpenElement(state, blockNode) : nullptr;
    for (size_t i = 0; i < state.CssCount; ++i) {
        const THtmlCssEntry& entry = state.Css[i];
        const int32_t property = entry.Property;
        const std::string value = HtmlCssText(entry.Value);
        // Entries of all ancestors are on the stack, but not every property is inherited. These
        // ranges tell which were declared by the element itself and which by its block.
        const bool own = i >= element.FirstCss && i < element.LastCss;
        const bool blockOwn = block && i >= block->FirstCss && i < block->LastCss;
        // Relies on the border ids being consecutive in the enum. A new property that sorts
        // between "border" and "border-width" would be taken by this branch.
        if (property >= cpBorder && property <= cpBorderWidth) {
            if (own && cell)
                ApplyBorderProperty(state, element, property, HtmlSplitValues(value));
            continue;
        }
        switch (property) {
        case cpMargin:
        case cpMarginTop:
        case cpMarginRight:
        case cpMarginBottom:
        case cpMarginLeft:
            if (blockOwn)
                ApplyBoxLengths(state, element, element.Margins,
                    property == cpMargin             ? -1
                        : property == cpMarginTop    ? 0
                        : property == cpMarginRight  ? 1
                        : property == cpMarginBottom ? 2
                                                     : 3,
                    HtmlSplitValues(value));
            break;
        case cpPadding:
        case cpPaddingTop:
        case cpPaddingRight:
        case cpPaddingBottom:
        case cpPaddingLeft:
            if (blockOwn)
                ApplyBoxLengths(state, element, element.Paddings,
                    property == cpPadding             ? -1
                        : property == cpPaddingTop    ? 0
                        : property == cpPaddingRight  ? 1
                        : property == cpPaddingBottom ? 2
                                                      : 3,
                    HtmlSplitValues(value));
            break;
        case cpTextAlign: {
            static constexpr std::pair<std::string_view, int32_t> kAlign[]
                = { { "left", 0 }, { "center", 1 }, { "right", 2 }, { "justify", 3 } };
            // Alignment has no test for its origin, so it is inherited, and the innermost known
            // value wins. Other words leave the alignment as it was.
            for (const auto& [name, code] : kAlign)
                if (value == name)
                    par.Format.Set(ppAlignment, code);
            break;
        }
        case cpTextIndent: {
            TCSS_NumAttrVal length;
            HtmlParseLength(state, value, length, element);
            if (!length.Valid)
                break;
            // A percentage is taken of the available width: 5% of 12240 is 612 twips. Negative
            // percentages are ignored, while a negative length is kept and gives a hanging first
            // line.
            if (length.Unit == huPercent) {
                if (length.Number >= 0)
                    par.Format.Set(ppFirstIndent,
                        std::clamp(RoundToInt(state.AvailableWidth * length.Number / 100), -31680, 31680));
            } else if (length.Twips != kUnset32) {
                par.Format.Set(ppFirstIndent, std::clamp(length.Twips, -31680, 31680));
            }
            break;
        }
        case cpVerticalAlign:
            // Not limited to the cell's own entries, so a value declared on the row or the table
            // reaches its cells unless a cell overrides it.
            if (cell) {
                static constexpr std::pair<std::string_view, uint8_t> kVAlign[]
                    = { { "top", 0 }, { "middle", 1 }, { "bottom", 2 } };
                for (const auto& [name, code] : kVAlign)
                    if (value == name)
                        if (TCellFormat* record = HtmlCurrentCell(state))
                            record->VAlign = code;
            }
            break;
        default:
            break;
        }
    }
    if (element.Margins[0] != kUnset32)
        par.Format.Set(ppLeftIndent, std::min(element.Margins[0], 31680));
    auto valueOr0 = [](int32_t v) { return v == kUnset32 ? 0 : v; };
    // Margin and padding both end up as paragraph spacing: a top margin of 10px and a top padding
    // of 5px give 150 + 75 = 225 twips. Index 1 is the top and 3 the bottom.
    const int32_t before = valueOr0(element.Margins[1]) + valueOr0(element.Paddings[1]);
    const int32_t after = valueOr0(element.Margins[3]) + valueOr0(element.Paddings[3]);
    par.Format.Set(ppSpaceBefore, std::clamp(before, 0, 31680));
    par.Format.Set(ppSpaceAfter, std::clamp(after, 0, 31680));
    // Comes after the margins on purpose, since the indents of the list level replace those set
    // from CSS. The depth is held between 0 and 8, so deeper lists share the last level.
    if (state.List) {
        const int32_t level = std::min(state.ListDepth, 8);
        par.Format.SetList(state.List->Handle());
        par.Format.Set(ppListLevel, std::max(level, 0));
        const TListLevel& definition = state.List->Levels[size_t(std::max(level, 0))];
        CopyParAttr(par.Format, ppLeftIndent, definition.ParFormat);
        CopyParAttr(par.Format, ppFirstIndent, definition.ParFormat);
    }
    if (state.Row)
        par.Format.Set(ppInTable, 1);
    // Depends on the heading tags having consecutive ids: "h2" gives kind 2. Without a matching
    // style the result is negative and the paragraph keeps its style.
    if (const TXML* heading = HtmlNearest(element.Node, htH1, htH9)) {
        const int32_t style = state.Doc.Styles->FindByKind(HtmlTagOf(heading) - htH1 + 1);
        if (style >= 0)
            par.Format.Set(ppStyle, style);
    }
}

// Appends one code for each slot at the end of the paragraph, so it has to run before the text it
// is meant for is added. HtmlApplyCss must have filled the element's format by then.
void HtmlEmitCharFormat(THtmlReadState& state, const THtmlElement& element)
{
    TPar& par = *state.Load.CurPar;
    // Before a paragraph's first character, a value the paragraph would already give there is not
    // written: every cell of a large table would otherwise start with a full set of default entries.
    const bool atStart = par.CharCount == 0;
    const TCharFormat current = atStart ? par.CharFormatAt(0) : TCharFormat {};
    for (int slot = 0; slot < kCharSlotCount; ++slot) {
        if (!IsEmittedSlot(slot) || element.Format[slot] == kUnset32)
            continue;
        // The colour of a rule is not written as a text colour.
        if (slot == csColor && element.Tag == htHr)
            continue;
        // Past the start of a paragraph this test is off and all set slots are written, so the run
        // does not depend on what the text before it had.
        if (atStart && current[slot] == element.Format[slot])
            continue;
        par.AppendCode(uint8_t(slot), uint32_t(element.Format[slot]));
    }
}

} // namespace vel
