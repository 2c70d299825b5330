// Character formatting words of RTF: fonts and sizes, the on/off attributes, underlines, colours,
// positions, spacing, scaling, kerning and languages.
#include "document/model/CharFormat.h"
#include "document/model/HiddenText.h"
#include "formats/import/load/ReaderRoutines.h"
#include "formats/import/rtf/RtfKeywords.h"
#include "formats/import/rtf/RtfProps.h"
#include "formats/import/rtf/RtfScanner.h"
#include "platform/AsciiCase.h"

#include <algorithm>

namespace vel {

namespace {

// Inside the result of a table of contents, the look of the "Hyperlink" character style is not laid
// over the entries a second time.
bool SuppressedByHyperlinkStyle(const TRtfProps& props, const TCharFormat& format, int slot, int32_t value)
{
    // These three slots are let through even inside a contents field. The character style has to
    // reach the format, since the loop below finds the style by the number held there.
    if (!props.InContentsField || slot == csCharStyle || slot == csHighlight || slot == csLanguage)
        return false;
    // Matches the run's current style number against the number each style had in the source. A
    // slot is held back only when its value equals the one in the Hyperlink style, so a differing
    // value is still applied.
    for (int32_t index : props.CharStyles) {
        const TStyle* style = props.ImportedStyles->At(index);
        if (style && style->SourceNumber == format[csCharStyle]
            && EqualsIgnoringAsciiCase(style->Name, u"Hyperlink"))
            return style->CharFormat[slot] == value;
    }
    return false;
}

// Slot changes in this file go through here, so the contents field rule covers them; the language
// written by RtfApplyPlain is the exception. With onlyWhenChanged left false, a value equal to the
// current one is still sent to the sink.
void Set(TRtfProps& props, TRtfPropTarget& t, int slot, int32_t value, bool onlyWhenChanged = false)
{
    if (onlyWhenChanged && t.Char[slot] == value)
        return;
    if (SuppressedByHyperlinkStyle(props, t.Char, slot, value))
        return;
    t.Sink.SetCharSlot(t.Char, slot, value);
}

// A parameter other than 0 is stored as 1, so "b5" and "b1" give the same slot value and "b0"
// clears it.
void Toggle(TRtfProps& props, TRtfPropTarget& t, int slot, const TRtfToken& token)
{
    Set(props, t, slot, GetControlWordParam(token) != 0 ? 1 : 0, true);
}

// The result -1 means the keyword is no underline word, which RtfApplyCharWord relies on to pass
// the word on. It must stay distinct from 0, the valid code for no underline. Plain "ul" is
// missing here because it is handled as a toggle.
int32_t UnderlineCode(int keyword)
{
    switch (keyword) {
    case rk_ulw:
        return 2;
    case rk_uldb:
        return 3;
    case rk_uld:
        return 4;
    case rk_ulth:
        return 6;
    case rk_uldash:
        return 7;
    case rk_uldashd:
        return 9;
    case rk_uldashdd:
        return 10;
    case rk_ulwave:
        return 11;
    case rk_ulthd:
        return 20;
    case rk_ulthdash:
        return 23;
    case rk_ulthdashd:
        return 25;
    case rk_ulthdashdd:
        return 26;
    case rk_ulhwave:
        return 27;
    case rk_ulldash:
        return 39;
    case rk_ululdbwave:
        return 43;
    case rk_ulthldash:
        return 55;
    case rk_ulnone:
        return 0;
    default:
        return -1;
    }
}

} // namespace

int32_t RtfColor(const TRtfProps& props, int32_t index)
{
    // With three colours in the table, index 2 gives the last one, while 3 or -1 gives the
    // automatic colour.
    if (index < 0 || size_t(index) >= props.Colors.size())
        return kAutoColor;
    return props.Colors[size_t(index)];
}

// Falls back step by step and so has an entry for every number. The reference may point into
// props.Fonts, so don't hold it across a change to that table.
const TRtfFontEntry& RtfFontEntry(const TRtfProps& props, int32_t number)
{
    // The table is sorted by number, the default entry included, so both look-ups are binary.
    const auto find = [&props](int32_t n) -> const TRtfFontEntry* {
        // lower_bound stops at the first number not below n, hence the equality test after it:
        // with fonts 0, 2 and 5, looking up 3 lands on 5 and must count as not found.
        const auto it = std::lower_bound(props.Fonts.begin(), props.Fonts.end(), n,
            [](const TRtfFontEntry& e, int32_t key) { return e.Number < key; });
        return it != props.Fonts.end() && it->Number == n ? &*it : nullptr;
    };
    if (const TRtfFontEntry* entry = find(number))
        return *entry;
    // The default entry: the first real entry once the table is read, else the built-in one.
    if (const TRtfFontEntry* entry = find(kDefaultFontNumber))
        return *entry;
    // Static because a reference to it is returned.
    static const TRtfFontEntry none;
    return props.Fonts.empty() ? none : props.Fonts.front();
}

void RtfApplyPlain(TRtfProps& props, TRtfPropTarget& t)
{
    // The default font comes from the document's font table, not from the default format, so the
    // loop below stops short of csFont.
    const TRtfFontEntry& font = RtfFontEntry(props, kDefaultFontNumber);
    const TCharFormat& base = DefaultCharFormat();
    // From the last slot down, as a group's end restores them; the language is always coded.
    t.Sink.SetCharSlot(t.Char, csLanguage, props.DefaultLanguage);
    for (int slot = csLanguage - 1; slot > csFont; --slot)
        Set(props, t, slot, base[slot], true);
    Set(props, t, csFont, int32_t(font.Font), true);
    t.Sink.SetFontCharset(font.Charset);
    // Clears the shading state, so that a later "chcbpat" can set the highlight again.
    props.CharShading = 0;
    props.CharPattern = kAutoColor;
    // Has to come last: the slots that style 0 sets replace the defaults just written.
    RtfApplyNormalStyle(props, t);
}

void RtfApplyNormalStyle(TRtfProps& props, TRtfPropTarget& t)
{
    // Style definitions and list levels state their own formats; only document text starts from
    // style 0.
    if (t.Kind != TRtfPropTarget::Paragraph)
        return;
    const TCharFormat& normal = props.NormalChar;
    // Unset slots keep what they have. The character style is left out, so style 0 never puts one
    // on the run.
    for (int slot = csLanguage; slot > csFont; --slot)
        if (normal[slot] != kUnset32 && slot != csCharStyle)
            Set(props, t, slot, normal[slot], true);
    if (normal[csFont] == kUnset32)
        return;
    Set(props, t, csFont, normal[csFont], true);
    // The slot holds a font, not a font number, so the character set is found by searching the
    // table. The first entry with that font decides; with no match the character set stays as it
    // was.
    for (const TRtfFontEntry& entry : props.Fonts)
        if (int32_t(entry.Font) == normal[csFont]) {
            t.Sink.SetFontCharset(entry.Charset);
            break;
        }
}

// True means the word belongs to this group, even if its value was out of range and ignored. False
// lets RtfApplyPropertyWord try the next group.
bool RtfApplyCharWord(TRtfProps& props, TRtfPropTarget& t, int keyword, const TRtfToken& token)
{
    const int32_t n = ParseControlWordParam(token);
    switch (keyword) {
    case rk_plain:
        RtfApplyPlain(props, t);
        return true;
    case rk_f: {
        // An undefined font number gives the default entry, and the character set is taken from
        // that same entry so the two stay in step.
        const TRtfFontEntry& font = RtfFontEntry(props, n);
        Set(props, t, csFont, int32_t(font.Font));
        t.Sink.SetFontCharset(font.Charset);
        return true;
    }
    case rk_fs:
        // Sizes are in half-points, so 24 is 12 pt and the accepted range is 1 to 1000 pt.
        // Anything else leaves the size alone.
        if (n >= 2 && n <= 2000)
            Set(props, t, csSize, n);
        return true;
    case rk_b:
        Toggle(props, t, csBold, token);
        return true;
    case rk_i:
        Toggle(props, t, csItalic, token);
        return true;
    case rk_strike:
        Toggle(props, t, csStrike, token);
        return true;
    case rk_striked:
        Set(props, t, csDoubleStrike, n != 0 ? 1 : 0, true);
        return true;
    case rk_ul:
        Toggle(props, t, csUnderline, token);
        return true;
    case rk_ulc:
        Set(props, t, csUnderlineColor, RtfColor(props, n));
        return true;
    case rk_cs:
        Set(props, t, csCharStyle, n);
        return true;
    case rk_scaps:
        Toggle(props, t, csSmallCaps, token);
        return true;
    case rk_caps:
        Toggle(props, t, csAllCaps, token);
        return true;
    case rk_shad:
        Toggle(props, t, csShadow, token);
        return true;
    case rk_outl:
        Toggle(props, t, csOutline, token);
        return true;
    case rk_embo:
        Toggle(props, t, csEmboss, token);
        return true;
    case rk_impr:
        Toggle(props, t, csEngrave, token);
        return true;
    case rk_cf:
        Set(props, t, csColor, RtfColor(props, n));
        return true;
    case rk_highlight:
        Set(props, t, csHighlight, RtfColor(props, n));
        return true;
    case rk_chcbpat:
        // The background becomes the highlight only while no shading or pattern colour is in
        // force. "chshdng" and "chcfpat" therefore count only when they come first; neither
        // removes a highlight already set.
        if (props.CharShading == 0 && props.CharPattern == kAutoColor)
            Set(props, t, csHighlight, RtfColor(props, n));
        return true;
    case rk_chshdng:
        props.CharShading = n;
        return true;
    case rk_chcfpat:
        props.CharPattern = RtfColor(props, n);
        return true;
    case rk_super:
        // Superscript, subscript and normal position share one slot, so the last word wins.
        Set(props, t, csVertPos, 1);
        return true;
    case rk_sub:
        Set(props, t, csVertPos, 2);
        return true;
    case rk_nosupersub:
        Set(props, t, csVertPos, 0);
        return true;
    case rk_charscalex:
        if (n >= 1 && n <= 600)
            Set(props, t, csScale, n);
        return true;
    case rk_expnd:
        // "expnd" counts quarter-points and "expndtw" twips, five to the quarter-point: "expnd4"
        // stores 20, the same as "expndtw20". The product is formed in 64 bits so that a huge
        // parameter cannot overflow a signed int.
        Set(props, t, csSpacing, int32_t(int64_t(n) * 5));
        return true;
    case rk_expndtw:
        Set(props, t, csSpacing, n);
        return true;
    case rk_up:
        // Half-points are halved with the fraction dropped towards zero: "up7" stores 3 and "dn7"
        // stores -3.
        Set(props, t, csVertOffset, n / 2);
        return true;
    case rk_dn:
        Set(props, t, csVertOffset, -(n / 2));
        return true;
    case rk_kerning:
        // The slot also carries the hidden mark, which a kerning size leaves as it is.
        if (n == 0 || (n >= 2 && n <= 2000))
            Set(props, t, csKerning, KerningSlotValue(n, IsHiddenKerningValue(t.Char[csKerning])), true);
        return true;
    case rk_lang:
        Set(props, t, csLanguage, NormalizeLanguageId(n));
        return true;
    case rk_deflang:
        // Also changes the language that later "plain" words return to.
        props.DefaultLanguage = NormalizeLanguageId(n);
        Set(props, t, csLanguage, props.DefaultLanguage);
        return true;
    default: {
        // Every keyword without a case above arrives here, including those of paragraphs, sections
        // and the document.
        const int32_t underline = UnderlineCode(keyword);
        if (underline < 0)
            return false;
        Set(props, t, csUnderline, underline);
        return true;
    }
    }
}

bool RtfApplyPropertyWord(TRtfProps& props, TRtfPropTarget& target, int keyword, const TRtfToken& token)
{
    // Hidden text ("v", "v0"): the keyword table has no entry for it. The mark goes into the kerning
    // slot beside the kerning size (HiddenText.h).
    if (keyword == rk_none && token.Name() == "v") {
        // The kerning size is read back and stored again with the new mark, so hiding text does
        // not lose it. "v0" on an unset slot writes nothing, which keeps the slot unset.
        const int32_t kerning = target.Char[csKerning];
        const bool hidden = GetControlWordParam(token) != 0;
        if (hidden || kerning != kUnset32)
            Set(props, target, csKerning, KerningSlotValue(KerningSize(kerning), hidden), true);
        return true;
    }
    if (keyword < 0)
        return false;
    // The first group that accepts the word ends the search, so the order decides if two groups
    // know the same keyword.
    return RtfApplyCharWord(props, target, keyword, token) || RtfApplyParWord(props, target, keyword, token)
        || RtfApplySectionWord(props, keyword, token) || RtfApplyDocumentWord(props, target, keyword, token);
}

} // namespace vel
