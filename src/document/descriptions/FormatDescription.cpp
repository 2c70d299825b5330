/*
 * Puts a character format and a paragraph format into words, as one text of items in a fixed
 * order. DescribeFormat creates a TDescriber, lets DescribeChar and DescribePar append an item for
 * each property they find worth naming, and joins the items with the caller's separator. A
 * property equal to kUnset32 is passed over, so a partial format describes just what it sets. The
 * wording comes from numbered texts whose placeholders FillTemplate fills, and the flags decide
 * about defaults, off states, colour markers and unbreakable spaces.
 */
#include "document/descriptions/FormatDescription.h"

#include "document/borders/BorderSet.h"
#include "document/descriptions/FormatServices.h"
#include "document/descriptions/ModelTexts.h"
#include "document/descriptions/UnderlineStyles.h"
#include "document/lists/AutoList.h"
#include "document/measurement/MeasureUnits.h"
#include "document/model/HiddenText.h"
#include "document/model/ModelFontServices.h"
#include "document/model/TabStops.h"
#include "platform/Rounding.h"
#include "platform/TextConv.h"

#include <array>
#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <vector>

namespace vel {

namespace {

// U+00A0 as its two UTF-8 bytes.
constexpr std::string_view kNoBreakSpace = "\xC2\xA0";

// Collects the items of one description; the order of the Add calls is the order of the text.
class TDescriber {
public:
    TDescriber(unsigned flags)
        : flags_(flags)
    {
    }

    void Add(int textId) { items_.push_back(ModelText(textId)); }

    // An item with values: each value is kept together under dfKeepTogether.
    void Add(int textId, std::initializer_list<std::string> values)
    {
        // The strings are all stored before views of them are taken, because a growing vector
        // moves its strings and would leave earlier views dangling.
        std::vector<std::string> kept;
        for (const auto& v : values)
            kept.push_back(Keep(v));
        std::string_view a[4];
        size_t n = 0;
        for (const auto& v : kept)
            if (n < 4)
                a[n++] = v;
        // Meant for one or two values. Texts with more placeholders are filled by the caller and
        // passed to AddRaw, as DescribeBorders does.
        switch (n) {
        case 1:
            items_.push_back(FillTemplate(ModelText(textId), { a[0] }));
            break;
        case 2:
            items_.push_back(FillTemplate(ModelText(textId), { a[0], a[1] }));
            break;
        default:
            items_.push_back(FillTemplate(ModelText(textId), {}));
            break;
        }
    }

    void AddRaw(std::string item) { items_.push_back(std::move(item)); }

    std::string Keep(std::string_view value) const
    {
        std::string out;
        // Going byte by byte is sound in UTF-8, where a space byte never occurs inside a longer
        // character.
        for (char c : value) {
            if (c == ' ' && (flags_ & dfKeepTogether))
                out += kNoBreakSpace;
            else
                out += c;
        }
        return out;
    }

    // A colour as the description names it: its name in lower case, with the colour-box marker
    // in front when the reveal panel asks for it.
    std::string Color(int32_t color) const
    {
        std::string text;
        // For colour 255 the marker is byte 0x13, "255", byte 0x13 and a space. The cast prints a
        // colour with its top bit set as a positive number. The automatic colour has no marker.
        if ((flags_ & dfColorBoxes) && color != kAutoColor)
            text = "\x13" + std::to_string(uint32_t(color)) + "\x13 ";
        return text + LowerCase(FormatServices().ColorName(color));
    }

    std::string Join(std::string_view separator) const
    {
        std::string out;
        for (size_t i = 0; i < items_.size(); ++i) {
            if (i)
                out += separator;
            out += items_[i];
        }
        return out;
    }

    static std::string LowerCase(std::string_view text)
    {
        std::u16string wide = Utf8ToUtf16(text);
        // Lower case can need more UTF-16 units than the input, hence the spare room; the result
        // is cut to the returned length afterwards.
        std::u16string lower(wide.size() * 2 + 4, u'\0');
        UErrorCode status = U_ZERO_ERROR;
        // The empty locale name selects ICU's root rules, so the result does not vary with the
        // user's language.
        const int32_t n = u_strToLower(reinterpret_cast<UChar*>(lower.data()), int32_t(lower.size()),
            reinterpret_cast<const UChar*>(wide.data()), int32_t(wide.size()), "", &status);
        // If the conversion fails, the name is shown in its original case.
        if (U_FAILURE(status))
            return std::string(text);
        lower.resize(size_t(n));
        return Utf16ToUtf8(lower);
    }

    unsigned flags() const { return flags_; }

private:
    unsigned flags_;
    std::vector<std::string> items_;
};

std::string PointUnit()
{
    return ModelText(920);
}

// Twips as points in the shortest decimal form (twips / 20, exact to the hundredth).
std::string TwipsAsPoints(int32_t twips)
{
    // A twip is 5 hundredths of a point: 25 twips become 125 hundredths, "1.25".
    return FormatHundredths(twips * 5);
}

// Half-points as points: 21 -> "10.5".
std::string HalfPointsAsPoints(int32_t halfPoints)
{
    return FormatHundredths(halfPoints * 50);
}

void OnOff(TDescriber& d, int32_t value, int onText, int offText)
{
    // Knows just zero and non-zero, so callers must rule out kUnset32 first.
    d.Add(value ? onText : offText);
}

void DescribeChar(TDescriber& d, const TCharFormat& f)
{
    const bool useDefaults = d.flags() & dfDefaultFontAndSize;
    int32_t font = f[csFont];
    // With dfDefaultFontAndSize an unset font or size is described by the program's default
    // instead of being left out.
    if (font == kUnset32 && useDefaults)
        font = int32_t(ModelFontServices().DefaultFont());
    if (font != kUnset32)
        d.Add(1243, { Utf16ToUtf8(FormatServices().FontFaceName(TFontHandle(font))) });
    int32_t size = f[csSize];
    if (size == kUnset32 && useDefaults)
        size = DefaultCharFormat()[csSize];
    if (size != kUnset32)
        d.Add(1244, { HalfPointsAsPoints(size), PointUnit() });
    if (f[csBold] != kUnset32)
        OnOff(d, f[csBold], 1245, 1246);
    if (f[csItalic] != kUnset32)
        OnOff(d, f[csItalic], 1247, 1248);
    // The two strike properties share their wording. With both 0 and no flags, text 1251 alone
    // covers them; with strike 0 and double strike 1, only the double strike is named. With
    // dfNameOffStates each off state gets its own item.
    if (f[csStrike] != kUnset32) {
        if (f[csStrike] == 1)
            d.Add(1249);
        else if (f[csDoubleStrike] == 0 || (d.flags() & dfNameOffStates))
            d.Add(1251);
    }
    if (f[csDoubleStrike] != kUnset32) {
        if (f[csDoubleStrike] == 1)
            d.Add(1250);
        else if (d.flags() & dfNameOffStates)
            d.Add(1252);
    }
    if (f[csUnderline] != kUnset32) {
        const std::string text = UnderlineDescription(uint32_t(f[csUnderline]));
        // An empty item would make Join write two separators in a row.
        if (!text.empty())
            d.AddRaw(text);
    }
    if (f[csUnderlineColor] != kUnset32)
        d.Add(1271, { d.Color(f[csUnderlineColor]) });
    // Each row holds the property, its text when on and its text when off.
    const int toggles[][3]
        = { { csSmallCaps, 1272, 1273 }, { csAllCaps, 1274, 1275 }, { csShadow, 1276, 1277 },
              { csOutline, 1278, 1279 }, { csEmboss, 1280, 1281 }, { csEngrave, 1282, 1283 } };
    for (const auto& t : toggles)
        if (f[t[0]] != kUnset32)
            OnOff(d, f[t[0]], t[1], t[2]);
    if (f[csColor] != kUnset32)
        d.Add(1284, { d.Color(f[csColor]) });
    // The two special values are handled before the general case so that they are not looked up as
    // colours; here the automatic colour means no highlight.
    if (const int32_t h = f[csHighlight]; h != kUnset32) {
        if (h == kAnyColor)
            d.Add(1285, { ModelText(txt::kAny) });
        else if (h == kAutoColor)
            d.Add(1285, { ModelText(txt::kNone) });
        else
            d.Add(1285, { d.Color(h) });
    }
    switch (f[csVertPos]) {
    case 1:
        d.Add(1286);
        break;
    case 2:
        d.Add(1287);
        break;
    case 0:
        d.Add(1288);
        break;
    default:
        break;
    }
    if (const int32_t s = f[csScale]; s != kUnset32) {
        if (s == 100)
            d.Add(1290);
        else
            d.Add(1289, { std::to_string(s) });
    }
    if (const int32_t s = f[csSpacing]; s != kUnset32) {
        if (s == 0)
            d.Add(1292);
        else
            d.Add(1291, { TwipsAsPoints(s), PointUnit() });
    }
    if (const int32_t v = f[csVertOffset]; v != kUnset32) {
        // The direction is in the choice of text and the number is a magnitude: -3 gives text 1294
        // with "3". Widening to 64 bits first keeps the negation from overflowing at the lowest
        // 32-bit value.
        if (v == 0)
            d.Add(1295);
        else
            d.Add(v > 0 ? 1293 : 1294, { std::to_string(v > 0 ? int64_t(v) : -int64_t(v)), PointUnit() });
    }
    if (const int32_t k = KerningSize(f[csKerning]); k != kUnset32) {
        if (k == 0)
            d.Add(1297);
        else
            d.Add(1296, { std::to_string(k / 2), PointUnit() });
    }
}

void DescribeTabs(TDescriber& d, int32_t tabIndex)
{
    // An index below 1 means no tab stops, which is mentioned only when off states are asked for.
    if (tabIndex < 1) {
        if (d.flags() & dfNameOffStates)
            d.Add(1332);
        return;
    }
    // Indexed by alignment 1 to 4; slot 0 is a filler.
    static const int kAlignTexts[] = { 0, 1333, 1334, 1335, 1336 };
    std::string stops;
    if (const TTabTable* table = TabManager().Table(tabIndex)) {
        for (const uint32_t packed : table->Stops) {
            if (!stops.empty())
                stops += ", ";
            // Keep is called here because AddRaw does not protect spaces itself. The ", " between
            // stops stays breakable, so a long list can still wrap.
            const std::string pos = d.Keep(FormatMeasure(TabStopPosition(packed)));
            const int a = TabStopAlignment(packed);
            // A stop with an alignment outside 1 to 4 is listed by its position alone.
            stops += a >= 1 && a <= 4 ? FillTemplate(ModelText(kAlignTexts[a]), { pos }) : pos;
        }
    }
    d.AddRaw(FillTemplate(ModelText(1331), { stops }));
}

void DescribeBorders(TDescriber& d, int32_t index)
{
    // Index 0 stands for no borders at all and gets one short text instead of five sides.
    if (index == 0) {
        d.Add(1340);
        return;
    }
    const TBorderSet& set = GetBorderSet(index);
    std::string text[5];
    for (int i = 0; i < 5; ++i) {
        const TBorderSide& side = set.Sides[i];
        if (side.Style == kNoBorderStyle)
            text[i] = ModelText(1343);
        else
            text[i] = FillTemplate(
                ModelText(1342), { d.Keep(BorderWidthToText(side.Width)), d.Color(side.Colour) });
    }
    // The sides are passed in the order of set.Sides, which the placeholders of text 1341 have to
    // follow.
    d.AddRaw(FillTemplate(ModelText(1341), { text[0], text[1], text[2], text[3], text[4] }));
}

void DescribePar(TDescriber& d, const TParFormat& p)
{
    // Fetched once because the left indent below depends on it too.
    const int32_t first = p.Get(ppFirstIndent);
    if (first != kUnset32) {
        if (first == 0)
            d.Add(1299);
        else
            d.Add(first < 0 ? 1300 : 1298, { FormatMeasure(first < 0 ? -first : first) });
    }
    if (int32_t left = p.Get(ppLeftIndent); left != kUnset32) {
        // With a hanging first line the left indent is given to where that line starts: left 720
        // and first -360 are described as a hanging indent of 360 and a left indent of 360 twips.
        // A positive first indent leaves it alone.
        if (first != kUnset32 && first < 0)
            left += first;
        d.Add(1301, { FormatMeasure(left) });
    }
    const int32_t spacing = p.Get(ppLineSpacing);
    const int32_t rule = p.Get(ppLineRule);
    // Both are needed, since the rule decides the unit of the spacing.
    if (spacing != kUnset32 && rule != kUnset32) {
        if (rule != 0) {
            if (spacing == 240)
                d.Add(1302);
            else if (spacing == 360)
                d.Add(1303);
            else if (spacing == 480)
                d.Add(1304);
            else
                d.Add(1307, { FormatHundredths(MulDiv(spacing, 100, 240)) });
        } else {
            // With rule 0 the spacing is in twips and its sign picks the wording: -280 gives text
            // 1306 with 14 points, 280 gives text 1305 with the same number.
            const int32_t a = spacing < 0 ? -spacing : spacing;
            d.Add(spacing < 1 ? 1306 : 1305, { TwipsAsPoints(a), PointUnit() });
        }
    }
    if (const int32_t v = p.Get(ppRightIndent); v != kUnset32)
        d.Add(1308, { FormatMeasure(v) });
    if (const int32_t v = p.Get(ppAlignment); v != kUnset32)
        d.Add(v == 0 ? 1309 : v == 1 ? 1310 : v == 2 ? 1311 : 1312);
    const int toggles[][3] = { { ppKeepWithNext, 1313, 1314 }, { ppKeepTogether, 1315, 1316 },
        { ppPageBreakBefore, 1317, 1318 }, { ppWidowControl, 1319, 1320 }, { ppNoHyphenation, 1321, 1322 } };
    for (const auto& t : toggles)
        if (const int32_t v = p.Get(t[0]); v != kUnset32)
            OnOff(d, v, t[1], t[2]);
    for (const auto& [prop, textId] :
        { std::pair { ppSpaceBefore, 1323 }, std::pair { ppSpaceAfter, 1324 } }) {
        const int32_t v = p.Get(prop);
        if (v == kUnset32)
            continue;
        // Automatic space has no unit; the empty second value makes that placeholder vanish.
        if (v == kAutoSpace)
            d.Add(textId, { ModelText(txt::kAuto), std::string() });
        else
            d.Add(textId, { TwipsAsPoints(v), PointUnit() });
    }
    if (const int32_t v = p.Get(ppContextualSpacing); v != kUnset32)
        OnOff(d, v, 1325, 1326);
    if (const int32_t v = p.Get(ppNoLineNumbers); v != kUnset32)
        OnOff(d, v, 1327, 1328);
    // Levels are stored from 0 and shown from 1, so 0 reads "1"; 9 has a text of its own instead
    // of a number.
    if (const int32_t v = p.Get(ppOutlineLevel); v != kUnset32)
        d.Add(1329, { v == 9 ? ModelText(1330) : std::to_string(v + 1) });
    if (const int32_t v = p.Get(ppTabs); v != kUnset32)
        DescribeTabs(d, v);
    if (const int32_t v = p.Get(ppList); v != kUnset32 && v != 0) {
        // A handle that leads to no list adds nothing.
        if (const TAutoList* list = ListOfHandle(TListHandle(v))) {
            const int kind = list->GetKind();
            if (kind == lkMultiLevel) {
                // An unset level is described as the first one.
                const int32_t level = p.Get(ppListLevel);
                d.AddRaw(
                    FillTemplate(ModelText(1339), { std::to_string(level == kUnset32 ? 1 : level + 1) }));
            } else {
                d.Add(kind == lkBulleted ? 1337 : 1338);
            }
        }
    }
    if (const int32_t v = p.Get(ppBorders); v != kUnset32)
        DescribeBorders(d, v);
    // The test for unset comes before the test for negative values, which mean no shading.
    if (const int32_t v = p.Get(ppShading); v != kUnset32) {
        if (v < 0)
            d.Add(1344);
        else
            d.Add(1345, { d.Color(v) });
    }
}

} // namespace

// Makes one pass over the template and copies values as they are, so a percent sign inside a value
// is not taken for a placeholder. "%g %s" with "10.5" and "pt" gives "10.5 pt".
std::string FillTemplate(std::string_view templ, std::initializer_list<std::string_view> args)
{
    std::string out;
    auto next = args.begin();
    for (size_t i = 0; i < templ.size(); ++i) {
        const char c = templ[i];
        // A percent sign at the very end, or before a letter not handled here, is copied as
        // ordinary text.
        if (c == '%' && i + 1 < templ.size()) {
            const char conversion = templ[i + 1];
            if (conversion == '%') {
                out += '%';
                ++i;
                continue;
            }
            if (conversion == 's' || conversion == 'd' || conversion == 'g') {
                // A placeholder without a value disappears; surplus values are ignored.
                if (next != args.end())
                    out += *next++;
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

std::string NoBreakSpacesBeforePunctuation(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // Looks at one following byte, so of two spaces before a colon only the second is
        // replaced.
        const bool beforePunct
            = i + 1 < text.size() && (text[i + 1] == '!' || text[i + 1] == ':' || text[i + 1] == '?');
        if (text[i] == ' ' && beforePunct)
            out += kNoBreakSpace;
        else
            out += text[i];
    }
    return out;
}

std::string DescribeFormat(
    const TCharFormat* charFormat, const TParFormat* parFormat, std::string_view separator, unsigned flags)
{
    TDescriber d(flags);
    // Either format may be null and is then left out; with both null the result is empty.
    if (charFormat)
        DescribeChar(d, *charFormat);
    if (parFormat)
        DescribePar(d, *parFormat);
    std::string text = d.Join(separator);
    // Done on the joined text because Keep sees only inserted values, not the spaces in the
    // templates or where items meet.
    if (flags & dfKeepTogether)
        text = NoBreakSpacesBeforePunctuation(text);
    return text;
}

} // namespace vel
