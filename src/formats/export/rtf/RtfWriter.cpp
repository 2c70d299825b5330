/*
 * Turns a document into RTF text. A single Run picks the save mode, opens the outer group, writes
 * the font, colour, style and list tables, then the document information, and last the body. The
 * order matters: the font table hands out the entry numbers that later font keywords use, and the
 * style sheet sets where character style numbers begin. Formatting is written as differences: cur_
 * and lastPar_ hold what a reader has in force at this point, so code that writes a detached
 * format, such as a style or list level, must swap cur_ and put it back.
 */
#include "formats/export/rtf/RtfWriter.h"
#include "formats/export/save/SavedWritingTarget.h"

#include "document/descriptions/HighlightColors.h"
#include "document/doc/Doc.h"
#include "document/model/HiddenText.h"
#include "document/model/TabStops.h"
#include "document/pictures/Shape.h"
#include "document/styles/StyleList.h"
#include "formats/export/rtf/RtfWriterState.h"
#include "platform/Hex.h"
#include "platform/TextConv.h"

#include <algorithm>
#include <cmath>

namespace vel {

namespace {

constexpr const char* kGenerator = "Velmoria Word Processor 5.0.0.10;";

// The limit is plain ASCII, so an accented Latin letter such as U+00E9 counts as wide although
// code page 1252 has it.
bool HasWideChars(std::u16string_view text)
{
    return std::any_of(text.begin(), text.end(), [](char16_t c) { return c > 127; });
}

// Calendar parts of a date value (days since 1899-12-30, the time of day as the fraction).
struct TDateParts {
    int32_t year, month, day, hour, minute, second;
};
// Taking the floor first keeps the time part positive for dates before the epoch: -0.25 becomes
// day -1 and 64800 seconds, that is 18:00. As a full example, 25569.5 gives 1970-01-01 12:00:00.
TDateParts SplitDate(double date)
{
    double days = std::floor(date);
    int64_t seconds = std::llround((date - days) * 86400.0);
    // Rounding to whole seconds can reach a full day. A fraction of 0.999999 is 86399.9 seconds,
    // rounds to 86400 and must move on to 00:00:00 of the next day, or the hour would come out as
    // 24.
    if (seconds >= 86400) {
        seconds -= 86400;
        days += 1;
    }
    // Days since 1970-01-01, then the civil date (Howard Hinnant's algorithm).
    int64_t z = int64_t(days) - 25569 + 719468;
    // C++ division truncates toward zero, so negative day numbers are shifted first to round down:
    // z = -1 gives era -1, not 0.
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months are counted from March here, which puts the leap day at the end of the counted year.
    // So mp 0 is March and mp 10 is January.
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t d = doy - (153 * mp + 2) / 5 + 1;
    const int64_t m = mp < 10 ? mp + 3 : mp - 9;
    // January and February close a year that began in March, so they belong to the next calendar
    // year.
    const int64_t y = yoe + era * 400 + (m <= 2 ? 1 : 0);
    return { int32_t(y), int32_t(m), int32_t(d), int32_t(seconds / 3600), int32_t(seconds / 60 % 60),
        int32_t(seconds % 60) };
}

// Codes without a case, negative ones included, end up as rk_ulthldash, so an unknown style still
// gives an underline. Code 0 is the one that turns underlining off.
int UnderlineKeyword(int32_t style)
{
    switch (style) {
    case 0:
        return rk_ulnone;
    case 1:
        return rk_ul;
    case 2:
        return rk_ulw;
    case 3:
        return rk_uldb;
    case 4:
        return rk_uld;
    case 6:
        return rk_ulth;
    case 7:
        return rk_uldash;
    case 9:
        return rk_uldashd;
    case 10:
        return rk_uldashdd;
    case 11:
        return rk_ulwave;
    case 20:
        return rk_ulthd;
    case 23:
        return rk_ulthdash;
    case 25:
        return rk_ulthdashd;
    case 26:
        return rk_ulthdashdd;
    case 27:
        return rk_ulhwave;
    case 39:
        return rk_ulldash;
    case 43:
        return rk_ululdbwave;
    default:
        return rk_ulthldash;
    }
}

// The style is the index into kWords, so the order of the table must not change. Entries 0, 1 and
// 4 all give a single line, and a style outside the table does so too. kNoBorderStyle is tested
// first, whatever its value, so it can't fall into that fallback.
int BorderStyleKeyword(int32_t style)
{
    static constexpr int kWords[] = { rk_brdrs, rk_brdrs, rk_brdrth, rk_brdrdb, rk_brdrs, rk_brdrhair,
        rk_brdrdot, rk_brdrdash, rk_brdrdashd, rk_brdrdashdd, rk_brdrtriple, rk_brdrtnthsg, rk_brdrthtnsg,
        rk_brdrtnthtnsg, rk_brdrtnthmg, rk_brdrthtnmg, rk_brdrtnthtnmg, rk_brdrtnthlg, rk_brdrthtnlg,
        rk_brdrtnthtnlg, rk_brdrwavy, rk_brdrwavydb, rk_brdrdashsm, rk_brdrdashdotstr, rk_brdremboss,
        rk_brdrengrave, rk_brdroutset, rk_brdrinset };
    if (style == kNoBorderStyle)
        return rk_brdrnone;
    if (style >= 0 && size_t(style) < std::size(kWords))
        return kWords[style];
    return rk_brdrs;
}

} // namespace

TRtfWriter::TRtfWriter(TDocSaveState& state)
    : out_(state)
    , doc_(state.Doc)
{
    // The first difference is taken against the default formats, so these two must match what the
    // reader is assumed to start with.
    cur_ = DefaultCharFormat();
    lastPar_ = DefaultParFormat();
}

// ---------------------------------------------------------------------------------------------------
// Text

void TRtfWriter::Text(std::u16string_view text)
{
    // Works on UTF-16 units, not whole characters, so a surrogate pair goes out as two Unicode
    // calls, one for each half.
    for (const char16_t c : text) {
        if (c == u'\\' || c == u'{' || c == u'}') {
            out_.PutByte('\\');
            out_.PutByte(uint8_t(c));
            // The backslash of an escape also ends any control word before it, so no separating
            // space is needed any more.
            needsDelimiter_ = false;
        } else if (c == u'\t') {
            // Inside the list tables a tab is part of a string and is written as a hex escape;
            // elsewhere it is the \tab control word.
            if (inListTable_)
                Hex(9);
            else
                Kw(rk_tab);
        } else if (c < 0x20) {
            Hex(uint8_t(c));
        } else if (c > 127) {
            Unicode(c);
        } else {
            PlainChar(char(c));
        }
    }
}

// Counterpart of Text for bytes already in a code page. Bytes from 128 up go out raw in compact
// mode and as hex escapes otherwise; escaping of braces, backslashes and control characters
// doesn't depend on the mode.
void TRtfWriter::Text8(std::string_view text)
{
    for (const char ch : text) {
        const uint8_t c = uint8_t(ch);
        if (c == '\\' || c == '{' || c == '}') {
            out_.PutByte('\\');
            out_.PutByte(c);
            needsDelimiter_ = false;
        } else if (c == '\t') {
            if (inListTable_)
                Hex(9);
            else
                Kw(rk_tab);
        } else if (c < 0x20 || (c >= 128 && !compact_)) {
            Hex(c);
        } else {
            PlainChar(char(c));
        }
    }
}

void TRtfWriter::InfoString(int keyword, std::u16string_view text, bool unicode)
{
    if (unicode && HasWideChars(text)) {
        OpenKw(rk_upr);
        OpenKw(keyword);
        Text8(Utf16ToCodePage(text, 1252, '?'));
        Close();
        OpenStar(rk_ud);
        OpenKw(keyword);
        Text(text);
        Close();
        Close();
        Close();
        return;
    }
    OpenKw(keyword);
    Text(text);
    Close();
}

void TRtfWriter::StarString(int keyword, std::u16string_view text)
{
    // An empty string leaves no trace in the output, so callers may pass optional values without
    // testing them.
    if (text.empty())
        return;
    OpenStar(keyword);
    Text(text);
    Close();
}

void TRtfWriter::PictureData(const uint8_t* data, size_t count)
{
    if (binaryLevel_ > 0) {
        // A reader takes exactly this many bytes after the single space as raw data, without
        // looking for braces or backslashes. The count must therefore equal what WriteBytes puts
        // out, and nothing may come between the space and the data.
        KwN(rk_bin, int32_t(count));
        Space();
        out_.WriteBytes(data, count);
        return;
    }
    // Hexadecimal text straight into the output buffer, in pieces that fit it.
    constexpr size_t kPiece = 16 * 1024;
    while (count > 0) {
        const size_t n = std::min(count, kPiece);
        // Each byte becomes two digits, so a full piece of 16384 bytes reserves 32768 characters.
        // The digits bypass PlainChar and needsDelimiter_ is not consulted, so a control word
        // written just before must already be ended by the caller.
        char* target = reinterpret_cast<char*>(out_.Reserve(2 * n));
        BytesToHex(data, target, n);
        out_.Commit(2 * n);
        data += n;
        count -= n;
    }
    needsDelimiter_ = false;
}

// ---------------------------------------------------------------------------------------------------
// Formats

int32_t TRtfWriter::FontEntry(int32_t fontSlot)
{
    // Maps a font slot of a format to its number in the font table. The Entry numbers are filled
    // in by WriteFontTable, so that has to run first. A font that was not collected gets entry 0.
    const auto it = out_.Fonts.find(out_.ResolveFont(fontSlot));
    if (it == out_.Fonts.end())
        return 0;
    // A font without an entry for the character set in force is written with its first entry, whose
    // character set then is the one in force.
    const uint32_t mask = it->second.CharsetMask;
    if (mask != 0 && !(mask & (1u << charsetIndex_)))
        for (int i = 0; i < kRtfCharsetCount; ++i)
            if (mask & (1u << i)) {
                // A lasting side effect: later lookups start from this character set. With
                // charsetIndex_ 0 and a mask of binary 110, the index becomes 1 and stays there
                // until another font or Reset changes it.
                charsetIndex_ = i;
                break;
            }
    return it->second.Entry[size_t(charsetIndex_)];
}

// Writes one property without comparing it and without touching cur_; WriteCharDiff does both
// around this call. Calling it directly leaves cur_ out of step with the output.
void TRtfWriter::WriteCharProp(int slot, int32_t value)
{
    switch (slot) {
    case csFont:
        KwN(rk_f, FontEntry(value));
        break;
    case csSize:
        KwN(rk_fs, value);
        break;
    case csBold:
        KwOnOff(rk_b, value != 0);
        break;
    case csItalic:
        KwOnOff(rk_i, value != 0);
        break;
    case csStrike:
        KwOnOff(rk_strike, value != 0);
        break;
    case csDoubleStrike:
        KwN(rk_striked, value);
        break;
    case csUnderline:
        Kw(UnderlineKeyword(value));
        break;
    case csUnderlineColor:
        KwN(rk_ulc, out_.ColorIndex(value));
        break;
    case csCharStyle:
        break;
    case csSmallCaps:
        KwOnOff(rk_scaps, value != 0);
        break;
    case csAllCaps:
        KwOnOff(rk_caps, value != 0);
        break;
    case csShadow:
        KwOnOff(rk_shad, value != 0);
        break;
    case csOutline:
        KwOnOff(rk_outl, value != 0);
        break;
    case csEmboss:
        KwOnOff(rk_embo, value != 0);
        break;
    case csEngrave:
        KwOnOff(rk_impr, value != 0);
        break;
    case csColor:
        KwN(rk_cf, out_.ColorIndex(value));
        break;
    // A standard colour becomes \highlight with the background pattern set to 0. Other colours,
    // and kAutoColor, go out as a character background through \chcbpat, since \highlight is meant
    // for a fixed set of colours.
    case csHighlight:
        KwN(rk_chshdng, 0);
        KwN(rk_chcfpat, 0);
        if (value != kAutoColor && !IsNonStandardHighlight(uint32_t(value))) {
            KwN(rk_chcbpat, 0);
            KwN(rk_highlight, out_.ColorIndex(value));
        } else {
            KwN(rk_chcbpat, out_.ColorIndex(value));
        }
        break;
    case csVertPos:
        if (value == 0)
            Kw(rk_nosupersub);
        else if (value == 1)
            Kw(rk_super);
        else if (value == 2)
            Kw(rk_sub);
        break;
    case csScale:
        KwN(rk_charscalex, value);
        break;
    // The same spacing in two units: \expnd takes quarter points, \expndtw twips. For 30 twips
    // this gives \expnd6 and \expndtw30. The division drops the remainder, so the second word
    // carries the exact value.
    case csSpacing:
        KwN(rk_expnd, value * 4 / 20);
        KwN(rk_expndtw, value);
        break;
    case csVertOffset:
        if (value < 0)
            KwN(rk_dn, -2 * value);
        else
            KwN(rk_up, 2 * value);
        break;
    // No earlier value is known here, so kUnset32 stands for it. WriteCharDiff doesn't come this
    // way for kerning; it passes the value from cur_.
    case csKerning:
        WriteKerningAndHidden(kUnset32, value);
        break;
    case csLanguage:
        KwN(rk_lang, value);
        break;
    default:
        break;
    }
}

// The kerning slot carries both the kerning size and the hidden mark (HiddenText.h); each is written
// when it changes. The keyword table has no "v", so it is spelled out here.
void TRtfWriter::WriteKerningAndHidden(int32_t previous, int32_t value)
{
    if (KerningSize(value) != KerningSize(previous))
        KwN(rk_kerning, KerningSize(value));
    const bool hidden = IsHiddenKerningValue(value);
    if (hidden == IsHiddenKerningValue(previous))
        return;
    // Hidden text is switched on by \v and off by \v0. Since the word is put together by hand,
    // needsDelimiter_ has to be set by hand as well; without it, a text starting with a digit
    // would be read as the parameter of \v.
    out_.PutByte('\\');
    Raw("v");
    if (!hidden)
        Number(0);
    needsDelimiter_ = true;
}

void TRtfWriter::WriteCharDiff(const TCharFormat& format, int firstSlot)
{
    // Writes the slots from firstSlot on that differ from cur_ and records them there. Unset slots
    // are skipped and keep their old value in cur_. If cur_ holds UnsetCharFormat, each slot set
    // in the format is written, which the style sheet and list levels rely on.
    for (int slot = firstSlot; slot < kCharSlotCount; ++slot) {
        const int32_t value = format[slot];
        // The character style is passed over here and is not recorded in cur_ either.
        if (value == kUnset32 || value == cur_[slot] || slot == csCharStyle)
            continue;
        if (slot == csKerning)
            WriteKerningAndHidden(cur_[slot], value);
        else
            WriteCharProp(slot, value);
        cur_[slot] = value;
    }
}

void TRtfWriter::Reset()
{
    // Brings the reader and the tracked state back to the same known point. After \pard and
    // \plain, cur_ and lastPar_ must be reset too, or the next difference would leave out
    // properties the reader has just lost.
    Kw(rk_pard);
    Kw(rk_plain);
    cur_ = DefaultCharFormat();
    lastPar_ = DefaultParFormat();
    // Must come before FontEntry, which picks the entry for the character set in force.
    charsetIndex_ = kWesternCharsetIndex;
    // \plain gives the reader's own default font and size, which need not be those of
    // DefaultCharFormat, so both are stated outright.
    KwN(rk_f, FontEntry(cur_[csFont]));
    KwN(rk_fs, cur_[csSize]);
}

void TRtfWriter::WriteBorder(int selector, const TBorderSide& side, bool paragraph)
{
    // The selector comes first because the style, width and colour words after it apply to the
    // side it names. A side without a border ends after its style word, and an automatic colour is
    // expressed by leaving \brdrcf out.
    Kw(selector);
    Kw(BorderStyleKeyword(side.Style));
    if (side.Style == kNoBorderStyle)
        return;
    KwN(rk_brdrw, side.Width);
    if (side.Colour != kAutoColor)
        KwN(rk_brdrcf, out_.ColorIndex(side.Colour));
    if (paragraph)
        KwN(rk_brsp, side.Spacing);
}

void TRtfWriter::WriteParFormatDiff(const TParFormat& f, const TParFormat& ref)
{
    // Properties unset in f are left alone. The method can mostly add or change settings: leaving
    // a table, dropping borders or shading, or ending a list has no keyword here. WriteParFormat
    // therefore has to decide when \pard is needed first.
    auto differs = [&](int prop) { return f.Get(prop) != ref.Get(prop) && !f.IsUnset(prop); };
    if (differs(ppFirstIndent))
        KwN(rk_fi, f.Get(ppFirstIndent));
    if (differs(ppLeftIndent))
        KwN(rk_li, f.Get(ppLeftIndent));
    // Spacing and rule form a pair, so a change in either writes both. An unset rule counts as 1,
    // a multiple of single spacing.
    if ((differs(ppLineSpacing) || differs(ppLineRule)) && !f.IsUnset(ppLineSpacing)) {
        KwN(rk_sl, f.Get(ppLineSpacing));
        KwN(rk_slmult, f.IsUnset(ppLineRule) ? 1 : f.Get(ppLineRule));
    }
    if (differs(ppRightIndent))
        KwN(rk_ri, f.Get(ppRightIndent));
    // Clamping keeps the table index valid: a value below 0 becomes left-aligned and one above 3
    // justified.
    if (differs(ppAlignment)) {
        static constexpr int kAlign[] = { rk_ql, rk_qc, rk_qr, rk_qj };
        Kw(kAlign[std::clamp(f.Get(ppAlignment), 0, 3)]);
    }
    if (differs(ppKeepWithNext))
        Kw(f.Get(ppKeepWithNext) ? rk_keepn : rk_keepnoff);
    if (differs(ppKeepTogether))
        Kw(f.Get(ppKeepTogether) ? rk_keep : rk_keepoff);
    if (differs(ppPageBreakBefore))
        Kw(f.Get(ppPageBreakBefore) ? rk_pagebb : rk_pagebboff);
    if (differs(ppWidowControl)) {
        const bool on = f.Get(ppWidowControl) != 0;
        if (inStyleSheet_) {
            Kw(on ? rk_widctlpar : rk_nowidctlpar);
        } else {
            Kw(rk_nowidctlpar);
            if (on)
                Kw(rk_widctlpar);
        }
    }
    // The property is the negative of the keyword: with ppNoHyphenation set, \hyphpar is switched
    // off.
    if (differs(ppNoHyphenation))
        KwOnOff(rk_hyphpar, f.Get(ppNoHyphenation) == 0);
    for (const auto& [prop, sizeWord, autoWord] :
        { std::tuple { int(ppSpaceBefore), int(rk_sb), int(rk_sbauto) },
            std::tuple { int(ppSpaceAfter), int(rk_sa), int(rk_saauto) } }) {
        if (!differs(prop))
            continue;
        // Automatic spacing is a flag next to the size. When a paragraph leaves it, the flag must
        // be cleared as well, or it would override the new size: going from kAutoSpace to 120
        // writes \sb120\sbauto0.
        if (f.Get(prop) == kAutoSpace) {
            KwN(sizeWord, 280);
            KwN(autoWord, 1);
        } else {
            KwN(sizeWord, f.Get(prop));
            if (ref.Get(prop) == kAutoSpace)
                KwN(autoWord, 0);
        }
    }
    if (differs(ppContextualSpacing))
        KwOnOff(rk_contextualspace, f.Get(ppContextualSpacing) != 0);
    if (differs(ppNoLineNumbers))
        KwOnOff(rk_noline, f.Get(ppNoLineNumbers) != 0);
    // In the style sheet the style number is written by WriteStyleSheet itself, so it is not
    // repeated here.
    if (differs(ppStyle) && !inStyleSheet_)
        KwN(rk_s, f.Get(ppStyle));
    // A heading style brings its own outline level, so the level is written when the style is
    // missing or is not a heading.
    if (differs(ppOutlineLevel)) {
        const TStyle* style = doc_.Styles->At(f.Get(ppStyle));
        if (!style || !style->IsHeading())
            KwN(rk_outlinelevel, f.Get(ppOutlineLevel));
    }
    if (differs(ppTabs)) {
        if (const TTabTable* tabs = TabManager().Table(f.Get(ppTabs))) {
            for (const uint32_t stop : tabs->Stops) {
                // Alignment and leader words describe the stop that follows, so both must precede
                // \tx, which completes it. A bar tab is complete with \tb alone and takes neither.
                const int align = TabStopAlignment(stop);
                if (align == taBar) {
                    KwN(rk_tb, TabStopPosition(stop));
                    continue;
                }
                if (inListTable_)
                    Kw(rk_jclisttab);
                if (align == taCenter)
                    Kw(rk_tqc);
                else if (align == taRight)
                    Kw(rk_tqr);
                else if (align == taDecimal)
                    Kw(rk_tqdec);
                else if (align == 6)
                    Kw(rk_jclisttab);
                const int leader = TabStopLeader(stop);
                if (leader == tlDots)
                    Kw(rk_tldot);
                else if (leader == tlHyphens)
                    Kw(rk_tlhyph);
                else if (leader == tlUnderline)
                    Kw(rk_tlul);
                KwN(rk_tx, TabStopPosition(stop));
            }
        }
    }
    // A change of level inside the same list also counts, and then both words are written. A list
    // without a number in out_.ListNumbers is skipped, as the list tables hold no entry for it. A
    // negative level is written as 0.
    if (differs(ppList) || (f.List() != kNilHandle && differs(ppListLevel))) {
        const auto it = out_.ListNumbers.find(ListOfHandle(f.List()));
        if (it != out_.ListNumbers.end()) {
            KwN(rk_ls, it->second);
            KwN(rk_ilvl, std::max(f.Get(ppListLevel), 0));
        }
    }
    if (differs(ppInTable) && f.Get(ppInTable) && tableFlag_)
        Kw(rk_intbl);
    if (differs(ppCollapsed) && f.Get(ppCollapsed))
        Kw(rk_collapsedh);
    if (differs(ppBorders) && f.Get(ppBorders) > 0) {
        const TBorderSet& set = GetBorderSet(f.Get(ppBorders));
        static constexpr std::pair<int, int> kSides[] = { { bsTop, rk_brdrt }, { bsLeft, rk_brdrl },
            { bsBottom, rk_brdrb }, { bsRight, rk_brdrr }, { bsBetween, rk_brdrbtw } };
        // Sides without a border are left out, which is right only when no earlier borders are in
        // force. WriteParFormat ensures this by using \pard whenever the border set changes.
        for (const auto& [side, word] : kSides)
            if (set.Sides[side].Style != kNoBorderStyle)
                WriteBorder(word, set.Sides[side], true);
    }
    if (differs(ppShading) && f.Get(ppShading) != kAutoColor && f.Get(ppShading) >= 0)
        KwN(rk_cbpat, out_.ColorIndex(f.Get(ppShading)));
}

void TRtfWriter::WriteParFormat(const TParFormat& format)
{
    // Picks the shorter of two ways to reach the new format: change what differs from the last
    // paragraph, or start over with \pard and write what differs from the defaults. \pard leaves
    // character formatting alone, so cur_ stays valid.
    if (ParFormatsEqual(format, lastPar_))
        return;
    const TParFormat& def = DefaultParFormat();
    int changed = 0;
    int fromDefault = 0;
    // Counts the cost of both ways. If 3 properties changed since the last paragraph but only 1
    // differs from the defaults, \pard and that one property win.
    for (int prop = 0; prop < kParPropCount; ++prop) {
        changed += format.Get(prop) != lastPar_.Get(prop);
        fromDefault += format.Get(prop) != def.Get(prop);
    }
    auto unchangedOr
        = [&](int prop, auto ok) { return format.Get(prop) == lastPar_.Get(prop) || ok(format.Get(prop)); };
    // Even when shorter, the difference is used only if it can express each change. Ending a list
    // or leaving a table can't be written that way. Tab stops add up in the reader, so a new set
    // after an existing one needs \pard as well, as does any change of borders or shading.
    const bool diffOnly = changed <= fromDefault
        && unchangedOr(ppList, [](int32_t v) { return v != 0 && v != kUnset32; })
        && unchangedOr(ppKeepWithNext, [](int32_t v) { return v == 1; })
        && unchangedOr(ppKeepTogether, [](int32_t v) { return v == 1; })
        && unchangedOr(ppPageBreakBefore, [](int32_t v) { return v == 1; })
        && unchangedOr(ppContextualSpacing, [](int32_t v) { return v == 1; })
        && unchangedOr(ppInTable, [](int32_t v) { return v == 1; })
        && unchangedOr(ppNoLineNumbers, [](int32_t v) { return v != 1; })
        && unchangedOr(ppOutlineLevel, [](int32_t v) { return v != 9; })
        && (format.Get(ppTabs) == lastPar_.Get(ppTabs) || lastPar_.Get(ppTabs) <= 0)
        && lastPar_.Get(ppCollapsed) != 1 && format.Get(ppBorders) == lastPar_.Get(ppBorders)
        && format.Get(ppShading) == lastPar_.Get(ppShading);
    if (diffOnly) {
        WriteParFormatDiff(format, lastPar_);
    } else {
        Kw(rk_pard);
        WriteParFormatDiff(format, def);
    }
    // Must follow both branches, since the comparison for the next paragraph starts from here.
    lastPar_ = format;
}

// ---------------------------------------------------------------------------------------------------
// Header

void TRtfWriter::WriteFontTable()
{
    // Gives each font one entry for each character set it is used with, numbered in a row across
    // all fonts. If the first font has two sets, it takes entries 0 and 1, and the next font
    // starts at 2.
    OpenKw(rk_fonttbl);
    std::vector<std::pair<TFontHandle, TFontUse*>> fonts;
    for (auto& [handle, use] : out_.Fonts)
        fonts.emplace_back(handle, &use);
    // Sorting on the low 24 bits keeps the top byte of the handle from affecting the order of the
    // entries.
    std::sort(fonts.begin(), fonts.end(),
        [](const auto& a, const auto& b) { return (a.first & 0xFFFFFF) < (b.first & 0xFFFFFF); });
    int32_t entry = 0;
    for (auto& [handle, use] : fonts) {
        // Settles the sets to write: a symbol font gets the symbol set alone, other fonts lose it,
        // and a font left with none gets the Western set. The mask is thus never zero, and first
        // is always assigned.
        uint32_t mask = use->CharsetMask & ((1u << kRtfCharsetCount) - 1);
        if (use->Symbol)
            mask = 1u << kSymbolCharsetIndex;
        else
            mask &= ~(1u << kSymbolCharsetIndex);
        if (mask == 0)
            mask = 1u << kWesternCharsetIndex;
        int32_t first = -1;
        for (int i = 0; i < kRtfCharsetCount; ++i) {
            if (!(mask & (1u << i)))
                continue;
            if (first < 0)
                first = entry;
            use->Entry[size_t(i)] = entry;
            Open();
            KwN(rk_f, entry);
            KwN(rk_fcharset, kRtfCharsets[size_t(i)]);
            // A semicolon would end the entry early; as an escape it stays part of the name.
            for (const char16_t c : use->Name) {
                if (c == u';')
                    Hex(';');
                else
                    Text(std::u16string_view(&c, 1));
            }
            PlainChar(';');
            Close();
            ++entry;
        }
        // Character sets without an entry of their own point to the font's first entry, so Entry
        // holds a valid number for every index.
        for (int i = 0; i < kRtfCharsetCount; ++i)
            if (!(mask & (1u << i)))
                use->Entry[size_t(i)] = first;
        // Stored back so that FontEntry tests the sets that really have entries, not the ones
        // first collected.
        use->CharsetMask = mask;
    }
    Close();
}

void TRtfWriter::WriteColorTable()
{
    OpenKw(rk_colortbl);
    // The bare semicolon is entry 0, the automatic colour, so the loop starts at 1 and positions
    // in out_.Colors match the numbers in the file. A colour added to the list after this point is
    // not in the table.
    RawText(";");
    for (size_t i = 1; i < out_.Colors.size(); ++i) {
        // Red is in the lowest byte: 0xFF8040 gives red 64, green 128 and blue 255.
        const uint32_t c = uint32_t(out_.Colors[i]);
        KwN(rk_red, int32_t(c & 0xFF));
        KwN(rk_green, int32_t((c >> 8) & 0xFF));
        KwN(rk_blue, int32_t((c >> 16) & 0xFF));
        PlainChar(';');
    }
    Close();
}

void TRtfWriter::WriteStyleSheet()
{
    // Changes how WriteParFormatDiff treats widow control and the style number until it is cleared
    // at the end. Each style is written with its effective format for direct use, then with its
    // own settings alone in \stloverrides, so inherited values can be told from explicit ones.
    inStyleSheet_ = true;
    // No empty entry before the first style: some readers take a bare ";" there for document text.
    OpenKw(rk_stylesheet);
    const TStyleList& styles = *doc_.Styles;
    const TCharFormat& defChar = DefaultCharFormat();
    const TParFormat& defPar = DefaultParFormat();
    for (int32_t i = 0; i < styles.Count(); ++i) {
        const TStyle& style = styles[i];
        Open();
        // Style 0 goes without a number, because RTF takes an entry without one as style 0.
        if (i > 0)
            KwN(rk_s, i);
        if (style.HotKey != 0) {
            OpenStar(rk_keycode);
            Space();
            // The key is in the low byte and the modifiers in the next: 1 is Shift, 2 Alt and 4
            // Ctrl. A value of 0x0471 gives \ctrl and key 113, which is written as \fn2.
            const uint32_t modifiers = (style.HotKey >> 8) & 0xFF;
            const uint32_t key = style.HotKey & 0xFF;
            if (modifiers & 1)
                Kw(rk_shift);
            if (modifiers & 4)
                Kw(rk_ctrl);
            if (modifiers & 2)
                Kw(rk_alt);
            // Codes 112 to 135 become function keys 1 to 24; other codes are written as the
            // character with that code.
            if (key >= 112 && key <= 135) {
                KwN(rk_fn, int32_t(key) - 111);
            } else {
                Space();
                Text(std::u16string(1, char16_t(key)));
            }
            Close();
        }
        if (styles.IsValidIndex(style.BasedOn))
            KwN(rk_sbasedon, style.BasedOn);
        // A style without a valid successor names itself, so the next paragraph keeps the same
        // style.
        KwN(rk_snext, styles.IsValidIndex(style.NextStyle) ? style.NextStyle : i);

        TCharFormat chars;
        TParFormat par;
        style.GetEffectiveFormat(&chars, &par);
        // Values equal to the defaults are dropped, as a reader assumes them anyway. The style
        // reference goes too, and the outline level where it is 9 or comes with a heading.
        RemoveEqualCharProps(chars, defChar);
        RemoveEqualParProps(par, defPar);
        ClearParAttr(par, ppStyle);
        if (par.Get(ppOutlineLevel) == 9 || style.IsHeading())
            ClearParAttr(par, ppOutlineLevel);
        const TCharFormat savedChars = cur_;
        // Comparing with an unset format makes each remaining property appear. The real state is
        // put back once both formats are out, since nothing in a style definition changes the
        // formatting in force.
        cur_ = UnsetCharFormat();
        WriteCharDiff(chars);
        WriteParFormatDiff(par, UnsetParFormat());

        OpenStar(rk_stloverrides);
        // Unset again, because the call above has filled cur_; without this, settings shared with
        // the effective format would be missing from the overrides.
        cur_ = UnsetCharFormat();
        WriteCharDiff(style.CharFormat);
        TParFormat own = style.ParFormat;
        ClearParAttr(own, ppStyle);
        if (own.Get(ppOutlineLevel) == 9 || style.IsHeading())
            ClearParAttr(own, ppOutlineLevel);
        WriteParFormatDiff(own, UnsetParFormat());
        Close();
        Space();
        cur_ = savedChars;

        std::u16string name = style.Name;
        // For these built-in styles the capitals A to Z are lowered, so "Heading 1" becomes
        // "heading 1". Names of other styles keep their spelling.
        if (style.BuiltInId >= 1 && style.BuiltInId <= 46 && style.BuiltInId != 28 && style.BuiltInId != 45)
            for (char16_t& c : name)
                if (c >= u'A' && c <= u'Z')
                    c = char16_t(c + 32);
        Text(name);
        PlainChar(';');
        Close();
    }
    // Character styles are numbered after the paragraph styles. With 5 paragraph styles, the
    // default character style is 5, the footnote reference 6 and the endnote reference 7.
    charStyleBase_ = styles.Count();
    if (!out_.HasFlag(sfNoDocInfo)) {
        const int32_t n = charStyleBase_;
        RawText("{\\*\\cs" + std::to_string(n) + "\\additive Default Paragraph Font;}");
        const std::pair<const TCharFormat*, const char*> noteStyles[]
            = { { &doc_.FootnoteRefFormat, "Footnote Reference" },
                  { &doc_.EndnoteRefFormat, "Endnote Reference" } };
        int32_t number = n + 1;
        for (const auto& [format, name] : noteStyles) {
            RawWord("{\\*\\cs" + std::to_string(number++) + "\\additive\\sbasedon" + std::to_string(n));
            const TCharFormat savedChars = cur_;
            cur_ = UnsetCharFormat();
            WriteCharDiff(*format);
            cur_ = savedChars;
            Space();
            RawText(std::string(name) + ";}");
        }
    }
    Close();
    inStyleSheet_ = false;
}

void TRtfWriter::WriteLevel(const TListLevel& level, int32_t pictureIndex)
{
    OpenKw(rk_listlevel);
    KwN(rk_levelstartat, level.StartAt);
    KwN(rk_levelnfc, level.NumberFormat);
    if (pictureIndex >= 0)
        KwN(rk_levelpicture, pictureIndex);
    KwN(rk_leveljc, level.Alignment);
    // The level text: its length as an escape, then the text with the level placeholders as escapes.
    const bool savedCompact = compact_;
    compact_ = false;
    OpenKw(rk_leveltext);
    Space();
    // The length counts each placeholder as one character. A text of placeholder 0, a full stop,
    // placeholder 1 and a full stop has length 4 and placeholder positions 1 and 3, counted from
    // 1.
    Hex(uint8_t(std::min<size_t>(level.NumberText.size(), 255)));
    std::string positions;
    for (size_t k = 0; k < level.NumberText.size(); ++k) {
        const char16_t c = level.NumberText[k];
        if (c < 0x20) {
            Hex(uint8_t(c));
            // Control characters below kListLevelCount stand for the number of that level, and
            // their positions go to \levelnumbers. Higher ones are still escaped but are not
            // listed as placeholders.
            if (c < kListLevelCount)
                positions += char(k + 1);
        } else if (c == u'\\' || c == u'{' || c == u'}' || c == u';') {
            // The semicolon ends the level text, so one inside it must be escaped like the braces.
            Hex(uint8_t(c));
        } else if (c > 127) {
            Unicode(c);
        } else {
            PlainChar(char(c));
        }
    }
    PlainChar(';');
    Close();
    OpenKw(rk_levelnumbers);
    for (const char p : positions)
        Hex(uint8_t(p));
    PlainChar(';');
    Close();
    compact_ = savedCompact;
    if (level.Follow)
        KwN(rk_levelfollow, level.Follow);
    if (level.NoRestart)
        KwN(rk_levelnorestart, 1);
    if (level.Legal)
        KwN(rk_levellegal, 1);
    const TCharFormat savedChars = cur_;
    cur_ = UnsetCharFormat();
    WriteCharDiff(level.CharFormat);
    cur_ = savedChars;
    TParFormat par = level.ParFormat;
    // Unset properties take the defaults first, so the comparison just below writes nothing for
    // them. List and level are cleared because a list definition must not refer to a list itself.
    FillUnsetParProps(par, DefaultParFormat());
    ClearParAttr(par, ppList);
    ClearParAttr(par, ppListLevel);
    WriteParFormatDiff(par, DefaultParFormat());
    Close();
}

void TRtfWriter::WriteListTables()
{
    // While this is set, tabs in text become hex escapes and tab stops get \jclisttab, so it has
    // to be cleared before the body is written.
    inListTable_ = true;
    OpenStar(rk_listtable);
    // Picture bullets go first, each once, so the levels can name them by position.
    std::vector<TShapeHandle> pictures;
    for (const TAutoList* list : out_.UsedLists)
        for (const TListLevel& level : list->Levels)
            if (level.PictureBullet != kNilHandle && ShapeOfHandle(level.PictureBullet)
                && std::find(pictures.begin(), pictures.end(), level.PictureBullet) == pictures.end())
                pictures.push_back(level.PictureBullet);
    if (!pictures.empty()) {
        const bool savedNative = nativePictures_;
        nativePictures_ = true;
        OpenStar(rk_listpicture);
        for (const TShapeHandle handle : pictures) {
            OpenStar(rk_shppict);
            WritePicture(*ShapeOfHandle(handle));
            Close();
        }
        Close();
        nativePictures_ = savedNative;
    }
    for (const TAutoList* list : out_.UsedLists) {
        OpenKw(rk_list);
        if (list->IsSingleLevel())
            Kw(rk_listsimple);
        // A simple list has one level in the file, even though the loop above looks through all
        // entries of Levels for pictures.
        const int levels = list->IsSingleLevel() ? 1 : kListLevelCount;
        for (int l = 0; l < levels; ++l) {
            const TListLevel& level = list->Levels[size_t(l)];
            int32_t pictureIndex = -1;
            if (level.PictureBullet != kNilHandle) {
                const auto it = std::find(pictures.begin(), pictures.end(), level.PictureBullet);
                if (it != pictures.end())
                    pictureIndex = int32_t(it - pictures.begin());
            }
            WriteLevel(level, pictureIndex);
        }
        // The id is derived from the list number, so list 1 gets 65536. The override table must
        // use the same sum, since the id is what joins \ls in a paragraph to its list.
        KwN(rk_listid, out_.ListNumbers.at(list) + 65535);
        Close();
    }
    Close();
    OpenStar(rk_listoverridetable);
    for (const TAutoList* list : out_.UsedLists) {
        const int32_t n = out_.ListNumbers.at(list);
        Open();
        Kw(rk_listoverride);
        KwN(rk_listid, n + 65535);
        KwN(rk_listoverridecount, 0);
        KwN(rk_ls, n);
        Close();
    }
    Close();
    inListTable_ = false;
}

void TRtfWriter::WriteDateGroup(int keyword, double date)
{
    // Zero stands for a date that was not set, and no group is written for it.
    if (date == 0)
        return;
    const TDateParts parts = SplitDate(date);
    OpenKw(keyword);
    KwN(rk_yr, parts.year);
    KwN(rk_mo, parts.month);
    KwN(rk_dy, parts.day);
    KwN(rk_hr, parts.hour);
    KwN(rk_min, parts.minute);
    KwN(rk_sec, parts.second);
    Close();
}

void TRtfWriter::WriteInfo()
{
    OpenStar(rk_generator);
    Space();
    RawText(kGenerator);
    Close();
    OpenKw(rk_info);
    // A safeguard copy remembers the document's own file and format, which a restore gives back.
    if (out_.Settings.SafeguardCopy) {
        // Without a recorded original name, the name of the file being saved is used.
        const std::filesystem::path& own
            = out_.Settings.OriginalFileName.empty() ? out_.Options.FileName : out_.Settings.OriginalFileName;
        StarString(rk_autosavedorigname, own.u16string());
        static constexpr const char16_t* kFormatNames[] = { u"Rich Text Format", u"MS Word DOC",
            u"MS Word DOCX", u"OpenDocument ODF", u"Encrypted Document", u"Windows Write", u"Plain Text" };
        // FormatCode selects one of the seven names; codes outside the table are pulled to its
        // nearest end.
        const int32_t format = std::clamp(doc_.FormatCode, 0, 6);
        StarString(rk_autosavedorigfmt, kFormatNames[format]);
    }
    const TDocProperties& p = doc_.Properties;
    // The author stands in when nobody is recorded as having saved the document last.
    const std::u16string& op = p.LastSavedBy.empty() ? p.Author : p.LastSavedBy;
    if (!op.empty())
        InfoString(rk_operator, op, true);
    WriteDateGroup(rk_creatim, p.CreationTime);
    // A revision time equal to the creation time adds nothing and is left out.
    if (p.RevisionTime != p.CreationTime)
        WriteDateGroup(rk_revtim, p.RevisionTime);
    if (p.PrintTime != 0)
        WriteDateGroup(rk_printim, p.PrintTime);
    const std::pair<int, const std::u16string*> strings[]
        = { { rk_title, &p.Title }, { rk_subject, &p.Subject }, { rk_author, &p.Author },
              { rk_manager, &p.Manager }, { rk_company, &p.Company }, { rk_category, &p.Category },
              { rk_keywords, &p.Keywords }, { rk_doccomm, &p.Comments } };
    for (const auto& [word, text] : strings) {
        if (text->empty())
            continue;
        // Manager, company and category are starred groups of wide text.
        if (word == rk_manager || word == rk_company || word == rk_category)
            StarString(word, *text);
        else
            InfoString(word, *text, true);
    }
    // Safeguard copies keep the caret regardless of the user's setting; other saves need the
    // setting and must not be a copy.
    const bool caret
        = out_.Settings.SafeguardCopy || (out_.Settings.SaveCaretPosition && !out_.HasFlag(sfCopy));
    if (caret) {
        // While a header or footer is being edited, Caret is not the position in the main text, so
        // the saved one is taken. Zero positions are left out.
        const TTextPos& pos = doc_.EditedHeaderFooter ? doc_.SavedCaret : doc_.Caret;
        if (pos.Par > 0)
            KwN(rk_dskparnr, pos.Par);
        if (pos.Offset > 0)
            KwN(rk_dskcharnr, pos.Offset);
    }
    if (const auto target = WritingTargetToSave(
            doc_, out_.HasFlag(sfCopy), out_.Settings.SafeguardCopy || out_.Settings.BackupCopy)) {
        KwN(rk_wrttargtype, target->Unit);
        KwN(rk_wrttarg, target->Amount);
        KwN(rk_wrttargrelto, target->Base);
    }
    Close();
}

void TRtfWriter::WriteSettings()
{
    // Values equal to the ones tested here, such as 100 percent zoom or 720 twips between tabs,
    // are left out.
    if (doc_.Zoom != 100)
        KwN(rk_viewscale, doc_.Zoom);
    if (doc_.ZoomMode == 1)
        KwN(rk_viewzk, 2);
    else if (doc_.ZoomMode == 2)
        KwN(rk_viewzk, 3);
    else if (doc_.ZoomMode == 3 || doc_.ZoomMode == 4)
        KwN(rk_viewzk, 1);
    if (doc_.DefaultTabWidth != 720)
        KwN(rk_deftab, doc_.DefaultTabWidth);
    Kw(rk_htmautsp);
    Kw(rk_useltbaln);
    Kw(rk_alntblind);
    if (doc_.Sections.empty())
        return;
    // The note keywords apply to the whole document, so they are taken from the first section
    // alone. A number format missing from the tables writes no keyword.
    const TSection& first = *doc_.Sections.front();
    const TNoteOptions& fn = first.FootnoteOptions;
    if (fn.Position == 1)
        Kw(rk_ftnbj);
    else if (fn.Position == 2)
        Kw(rk_ftntj);
    static constexpr std::pair<int32_t, int> kFootFormats[] = { { 0, rk_ftnnar }, { 1, rk_ftnnruc },
        { 2, rk_ftnnrlc }, { 3, rk_ftnnauc }, { 4, rk_ftnnalc }, { 9, rk_ftnnchi } };
    for (const auto& [format, word] : kFootFormats)
        if (fn.NumberFormat == format)
            Kw(word);
    if (fn.StartNumber != 1)
        KwN(rk_ftnstart, fn.StartNumber);
    // The restart mode is in the low byte; higher bits are masked off before the test.
    if ((fn.Restart & 0xFF) == 1)
        Kw(rk_ftnrestart);
    else if ((fn.Restart & 0xFF) == 2)
        Kw(rk_ftnrstpg);
    if (doc_.AutoHyphenation)
        KwN(rk_hyphauto, 1);
    if (!doc_.HyphenateCapitals)
        KwN(rk_hyphcaps, 0);
    if (doc_.HyphenationZone != 360)
        KwN(rk_hyphhotz, doc_.HyphenationZone);
    if (doc_.ConsecutiveHyphenLimit != 0)
        KwN(rk_hyphconsec, doc_.ConsecutiveHyphenLimit);
    const TNoteOptions& en = first.EndnoteOptions;
    if (en.Position == 0)
        Kw(rk_aendnotes);
    else if (en.Position == 3)
        Kw(rk_aenddoc);
    static constexpr std::pair<int32_t, int> kEndFormats[] = { { 0, rk_aftnnar }, { 1, rk_aftnnruc },
        { 2, rk_aftnnrlc }, { 3, rk_aftnnauc }, { 4, rk_aftnnalc }, { 9, rk_aftnnchi } };
    for (const auto& [format, word] : kEndFormats)
        if (en.NumberFormat == format)
            Kw(word);
    if (en.StartNumber != 1)
        KwN(rk_aftnstart, en.StartNumber);
    if ((en.Restart & 0xFF) == 1)
        Kw(rk_aftnrestart);
}

int TRtfWriter::Run()
{
    const TSaveSettings& settings = out_.Settings;
    // Compact text is tied to file output, except for CompactDocument, which applies to memory
    // output as well.
    compact_ = settings.CompactDocument || (out_.ToFile() && (settings.CompactRtf || settings.SafeguardCopy));
    nativePictures_ = settings.CompactDocument || settings.CompactRtf || settings.SafeguardCopy;
    // This is a count, not a flag: a compact file that is also a safeguard copy may reach 2.
    // PictureData writes binary whenever it is above zero.
    if (out_.ToFile() && settings.CompactRtf && settings.BinaryRtfPictures)
        ++binaryLevel_;
    if (settings.SafeguardCopy)
        ++binaryLevel_;
    if (binaryLevel_ > 0)
        nativePictures_ = true;

    // Memory output is sized up front, so the block does not grow by copying as it fills.
    if (!out_.ToFile() && out_.Options.Output) {
        const TTextRange& range = out_.Options.Range;
        // The estimate is 256 bytes for each paragraph and at least one paragraph; for selected
        // shapes it is 64 KB each. It affects speed, not the result.
        size_t expected = 256 * size_t(std::max(range.End.Par - range.Start.Par + 1, 1));
        if (out_.HasFlag(sfSelectedShapes))
            expected = 65536 * std::max<size_t>(doc_.SelectedShapes.size(), 1);
        out_.Options.Output->Reserve(out_.Options.Output->Size() + expected);
    }
    Open();
    RawWord("\\rtf1\\ansi\\uc0");
    if (out_.HasFlag(sfSelectedShapes)) {
        Kw(rk_shpsel);
        // A shape selection is written without font, colour, style or list tables, and Run ends
        // here. Handles whose shape is gone are skipped.
        for (const THandle handle : doc_.SelectedShapes)
            if (TShape* shape = ShapeOfHandle(handle))
                WriteShape(*shape, -1);
        RawText("\\\r");
        Close();
        return 0;
    }
    KwN(rk_deflang, DefaultCharFormat()[csLanguage]);
    // Fonts come first because the style sheet and list levels already look up entry numbers.
    WriteFontTable();
    WriteColorTable();
    WriteStyleSheet();
    WriteListTables();
    if (!out_.HasFlag(sfNoDocInfo)) {
        WriteInfo();
        WriteSettings();
    }
    WriteBody();
    Close();
    return 0;
}

// Entry point for a save. The state must arrive with fonts, colours and used lists already
// gathered, because the tables are written from it before the body is visited. A new writer for
// each call keeps formatting state from carrying over.
int WriteRtf(TDocSaveState& state)
{
    TRtfWriter writer(state);
    return writer.Run();
}

} // namespace vel
