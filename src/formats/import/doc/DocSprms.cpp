// The paragraph and character SPRMs of the Word binary reader (two-byte opcodes of Word 97-2003 and
// one-byte opcodes of Word 6/95), and where each lands in the property records.
#include "document/doc/Doc.h"
#include "document/model/HiddenText.h"
#include "document/styles/StyleList.h"
#include "formats/import/doc/DocReaderCore.h"
#include "formats/import/load/DocLoadState.h"
#include "formats/import/load/ReaderRoutines.h"

#include <algorithm>

namespace vel::docread {

// Decodes single SPRMs and writes their values into the paragraph, character or section record
// that the caller passes. TDocReader::ApplySprm is the entry: it hands section SPRMs to the
// function declared here, then splits Word 97 opcodes by their group bits and Word 6/95 opcodes by
// number. Small helpers turn packed colours, borders and tab descriptors into model values.
// Borders and tab stops are gathered in the reader's own borders_ and tabs_, so they build up over
// successive SPRMs and depend on what those members held before. Character styles are merged slot
// by slot into the run's record by ApplyCharStyle.
bool ApplySectionSprm(bool word97, uint16_t op, TBytes operand, TDocSectionProps& sec);

namespace {

// The cast through int16_t extends the sign, so 0xFFFF becomes -1 and not 65535. Indents and
// offsets depend on this.
int32_t S16(TBytes b, size_t at = 0)
{
    return int16_t(Word16At(b, at));
}

// Boolean paragraph operands: "the opposite of the style" is kept as the paragraph toggle value.
int32_t ParBool(uint8_t value)
{
    return ToggleToParValue(value);
}

// An underline kind the model draws, or a single line for any other.
int32_t UnderlineKind(uint8_t kul)
{
    static constexpr uint8_t kKnown[] = { 0, 1, 2, 3, 4, 6, 7, 9, 10, 11, 20, 23, 25, 26, 27, 39, 43, 55 };
    return std::find(std::begin(kKnown), std::end(kKnown), kul) != std::end(kKnown) ? kul : 1;
}

// A high byte of 0xFF means the automatic colour. Any other high byte is dropped and the low 24
// bits are the colour, so 0xFF000000 is automatic and 0x000000FF is 255.
int32_t ColorRef(uint32_t cv)
{
    return (cv >> 24) == 0xFF ? kAutoColor : int32_t(cv & 0xFFFFFF);
}

// A BRC of Word 6/95 (16 bits), of Word 97 (32 bits) and of Word 2000 and later (8 bytes).
TBorderSide BorderOf16(uint16_t brc)
{
    TBorderSide side {};
    // Zero and all ones are different answers: zero gives an empty side, while 0xFFFF gives one
    // that carries kNoBorderStyle. The other two decoders keep the same distinction.
    if (brc == 0)
        return side;
    if (brc == 0xFFFF) {
        side.Style = kNoBorderStyle;
        side.Colour = kAutoColor;
        return side;
    }
    // Bits 0 to 2 hold the width code, 3 and 4 the style, 6 to 10 the colour index and 11 to 15
    // the spacing. 0x084A gives code 2 and so width 30, style 1, colour index 1 and spacing 20.
    const int code = brc & 7;
    // Codes 6 and 7 are not widths but line kinds of their own, so they get a fixed width and
    // style and the style bits are ignored.
    if (code == 6) {
        side.Width = 15, side.Style = 6;
    } else if (code == 7) {
        side.Width = 15, side.Style = 22;
    } else {
        side.Width = 15 * code;
        side.Style = (brc >> 3) & 3;
    }
    side.Colour = ColorOfIndex((brc >> 6) & 0x1F);
    side.Spacing = ((brc >> 11) & 0x1F) * 20;
    return side;
}

TBorderSide BorderOf80(uint32_t brc)
{
    TBorderSide side {};
    if (brc == 0)
        return side;
    if (brc == 0xFFFFFFFFu) {
        side.Style = kNoBorderStyle;
        side.Colour = kAutoColor;
        return side;
    }
    // The width counts eighths of a point and becomes twips: 6 gives 15, and 3 gives 7 because the
    // division drops the fraction.
    side.Width = int32_t(brc & 0xFF) * 20 / 8;
    const int32_t style = (brc >> 8) & 0xFF;
    // Styles above 27 are drawn as style 1, so the model does not receive a kind outside that
    // range.
    side.Style = style > 27 ? 1 : style;
    side.Colour = ColorOfIndex((brc >> 16) & 0xFF);
    // The mask keeps the five spacing bits and drops the flags above them. Points become twips, so
    // 4 gives 80.
    side.Spacing = int32_t((brc >> 24) & 0x1F) * 20;
    return side;
}

// Expects the eight bytes without the length byte that precedes them in the SPRM; callers strip
// it. The first four bytes are the colour, then come one byte each for width, style and spacing.
TBorderSide BorderOf(TBytes b)
{
    TBorderSide side {};
    // The second half alone decides whether the border is all ones. An empty border needs both
    // halves to be zero, since a zero colour with a width is a real black line.
    const uint32_t second = Word32At(b, 4);
    if (second == 0xFFFFFFFFu) {
        side.Style = kNoBorderStyle;
        side.Colour = kAutoColor;
        return side;
    }
    if (second == 0 && Word32At(b, 0) == 0)
        return side;
    side.Colour = ColorRef(Word32At(b, 0));
    side.Width = int32_t(ByteAt(b, 4)) * 20 / 8;
    const int32_t style = ByteAt(b, 5);
    side.Style = style > 27 ? 1 : style;
    side.Spacing = int32_t(ByteAt(b, 6) & 0x1F) * 20;
    return side;
}

// Border sides by the order of the SPRMs: top, left, bottom, right, between.
constexpr int kSideOfSprm[5] = { bsTop, bsLeft, bsBottom, bsRight, bsBetween };

// Storing a toggle: 129 twice turns it back to unset (the style's value shows).
void StoreToggle(TDocCharProps& chr, int slot, int32_t value)
{
    // Two 129s cancel because the opposite of the opposite is the style's own value. A 129 that
    // follows a stored 0 or 1 simply replaces it.
    if (value == 129 && chr.F[size_t(slot)] == 129)
        chr.F[size_t(slot)] = kUnset32;
    else
        chr.F[size_t(slot)] = value;
}

void AddStop(TTabTable& tabs, int32_t position, uint8_t tbd)
{
    // Any stop at the position goes first, so an added stop replaces the old one and does not
    // stand beside it. Alignment 6 ends after this step and so works as a plain deletion.
    DeleteTabStop(tabs, position);
    uint8_t align = tbd & 7;
    if (align == 6)
        return;
    // Alignments 5 and 7 are stored as 0, and leaders above 3 as 3. A descriptor of 0x0A has
    // alignment 2 in its low three bits and leader 1 in the next three.
    if (align == 5 || align == 7)
        align = 0;
    uint8_t leader = (tbd >> 3) & 7;
    if (leader > 3)
        leader = 3;
    AddTabStop(tabs, position, align, leader);
}

// The operand of sprmPChgTabsPapx: deletions, then additions with their descriptors.
void ChangeTabsPapx(TTabTable& tabs, TBytes operand)
{
    // The first byte is the operand's length and is skipped. The std::min keeps subspan valid for
    // an empty operand.
    const TBytes b = operand.subspan(std::min<size_t>(1, operand.size()));
    size_t at = 0;
    const size_t deletions = ByteAt(b, at++);
    for (size_t i = 0; i < deletions && at + 2 <= b.size(); ++i, at += 2)
        DeleteTabStop(tabs, S16(b, at));
    const size_t additions = ByteAt(b, at++);
    const size_t positions = at;
    // The descriptors follow all the positions. With one deletion and two additions, the deleted
    // position is at offset 1, the count of additions at 3, the new positions at 4 and 6, and the
    // descriptors at 8 and 9.
    const size_t descriptors = positions + 2 * additions;
    // Checking the descriptor's offset is enough, since the matching position lies before it in
    // the operand.
    for (size_t i = 0; i < additions && descriptors + i < b.size(); ++i)
        AddStop(tabs, S16(b, positions + 2 * i), b[descriptors + i]);
}

// The operand of sprmPChgTabs: deletions with tolerances, then additions.
void ChangeTabs(TTabTable& tabs, TBytes operand)
{
    const TBytes b = operand.subspan(std::min<size_t>(1, operand.size()));
    size_t at = 0;
    const size_t deletions = ByteAt(b, at++);
    // All deleted positions come first and all tolerances after them, in the same order. With one
    // deletion, the position is at offset 1, the tolerance at 3 and the count of additions at 5.
    const size_t tolerances = at + 2 * deletions;
    for (size_t i = 0; i < deletions && tolerances + 2 * i + 2 <= b.size(); ++i) {
        const int32_t position = S16(b, at + 2 * i);
        const int32_t tolerance = std::abs(S16(b, tolerances + 2 * i));
        // Removes the stops whose distance from the position is at most the tolerance, both ends
        // included: 720 with tolerance 25 clears 695 to 745.
        std::erase_if(tabs.Stops,
            [&](uint32_t stop) { return std::abs(TabStopPosition(stop) - position) <= tolerance; });
    }
    at = tolerances + 2 * deletions;
    const size_t additions = ByteAt(b, at++);
    const size_t descriptors = at + 2 * additions;
    for (size_t i = 0; i < additions && descriptors + i < b.size(); ++i)
        AddStop(tabs, S16(b, at + 2 * i), b[descriptors + i]);
}

} // namespace

// The decoders above have internal linkage, so this function and the three after it are what code
// outside this source file can link to.
TBorderSide DocBorder16(uint16_t brc)
{
    return BorderOf16(brc);
}
TBorderSide DocBorder80(uint32_t brc)
{
    return BorderOf80(brc);
}
TBorderSide DocBorder(TBytes brc)
{
    return BorderOf(brc);
}
int32_t DocColorRef(uint32_t cv)
{
    return ColorRef(cv);
}

// A null record means that SPRMs of its kind are skipped. A non-null sec takes every opcode and
// the other records are not looked at. Set style when the properties belong to a style sheet
// entry, and leave depth at 0 except when following a reference into the data stream.
void TDocReader::ApplySprm(uint16_t op, TBytes operand, TDocParProps* par, TDocCharProps* chr,
    TDocSectionProps* sec, bool style, int depth)
{
    const uint8_t u8 = ByteAt(operand, 0);
    const int32_t s16 = S16(operand);
    if (sec) {
        ApplySectionSprm(word97_, op, operand, *sec);
        return;
    }
    // Sides go into the reader's borders_ and not into the paragraph record. The flag records that
    // at least one side was set, so whoever uses borders_ can tell that it changed.
    auto setBorder = [&](int index, const TBorderSide& side) {
        borders_.Sides[kSideOfSprm[index]] = side;
        bordersChanged_ = true;
    };
    // Edits the running table tabs_, which must already hold the stops in force before this SPRM.
    // AddStop does not keep the order itself, so the table is sorted before it is interned, and
    // the paragraph stores just the result of InternTable.
    auto changeTabs = [&](bool papx) {
        if (papx)
            ChangeTabsPapx(tabs_, operand);
        else
            ChangeTabs(tabs_, operand);
        SortTabStops(tabs_);
        par->Par.Set(ppTabs, TabManager().InternTable(tabs_));
    };
    auto setStyle = [&](int32_t istd) {
        // A style's own index is given when its sheet is complete.
        if (!style)
            par->Par.Set(ppStyle, StyleIndexOfIstd(istd));
    };
    // An index without a font falls back to the default font and charset 0. For a symbol the run
    // keeps the font it has, since the symbol's own font index is recorded in cfSymbol as well.
    auto setFont = [&](int32_t index, bool symbol) {
        if (const TDocFont* font = FontAt(index)) {
            chr->F[csFont] = int32_t(font->Handle);
            chr->F[cfCharset] = font->Charset;
        } else if (!symbol) {
            chr->F[csFont] = state_.DefaultChar[csFont];
            chr->F[cfCharset] = 0;
        }
    };

    if (word97_) {
        // Bits 10 to 12 give the group: 1 for paragraph, 2 for character and 5 for table SPRMs.
        // 0x2403 gives 1 and 0x4A43 gives 2. An opcode of another group, or one whose record is
        // null, has no effect.
        const int sgc = (op >> 10) & 7;
        if (par && sgc == 1) {
            switch (op) {
            case 0x2403:
            case 0x2461:
                par->Par.Set(ppAlignment, u8 >= 4 ? 0 : u8);
                break;
            case 0x2405:
                par->Par.Set(ppKeepTogether, ParBool(u8));
                break;
            case 0x2406:
                par->Par.Set(ppKeepWithNext, ParBool(u8));
                break;
            case 0x2407:
                par->Par.Set(ppPageBreakBefore, ParBool(u8));
                break;
            case 0x240C:
                par->Par.Set(ppNoLineNumbers, ParBool(u8));
                break;
            case 0x242A:
                par->Par.Set(ppNoHyphenation, ParBool(u8));
                break;
            case 0x246D:
                par->Par.Set(ppContextualSpacing, ParBool(u8));
                break;
            case 0x2416:
                // With this flag the cell text is read as ordinary paragraphs, so InTable stays as
                // it was.
                if (!doc_.Flag(TModeFlag::TablesAsParagraphs))
                    par->InTable = u8;
                break;
            case 0x2417:
                par->RowEnd = u8;
                break;
            case 0x2431:
                par->Par.Set(ppWidowControl, u8);
                break;
            case 0x245B:
            case 0x245C: {
                const int prop = op == 0x245B ? ppSpaceBefore : ppSpaceAfter;
                // A value of 1 switches to automatic spacing. Any other value resets the spacing
                // to 0 only if it was automatic, so a distance given by an earlier SPRM survives.
                if (u8 == 1)
                    par->Par.Set(prop, kAutoSpace);
                else if (par->Par.Get(prop) == kAutoSpace)
                    par->Par.Set(prop, 0);
                break;
            }
            case 0x260A:
                par->Par.Set(ppListLevel, u8 > 8 ? 0 : u8);
                break;
            case 0x460B:
                ApplyListOfLfo(Word16At(operand, 0), *par);
                break;
            case 0x2640:
                par->Par.Set(ppOutlineLevel, u8);
                break;
            case 0x442C:
                par->Dcs = Word16At(operand, 0);
                break;
            case 0x842F:
                par->FromText = s16;
                break;
            case 0x8418:
                par->FrameLeft = s16;
                break;
            case 0x4600:
                setStyle(Word16At(operand, 0));
                break;
            case 0x6412:
                par->Par.Set(ppLineSpacing, s16);
                // The operand holds two 16-bit values: the spacing, which may be negative, and
                // then the rule that says how to read it.
                par->Par.Set(ppLineRule, S16(operand, 2));
                break;
            case 0x6424:
            case 0x6425:
            case 0x6426:
            case 0x6427:
            case 0x6428:
                // The five opcodes are consecutive, so the difference is an index into
                // kSideOfSprm: 0x6426 gives 2, the bottom side.
                setBorder(op - 0x6424, BorderOf80(Word32At(operand, 0)));
                break;
            case 0xC64E:
            case 0xC64F:
            case 0xC650:
            case 0xC651:
            case 0xC652:
                // Here the border record follows a length byte, which BorderOf does not expect.
                setBorder(op - 0xC64E, BorderOf(operand.subspan(std::min<size_t>(1, operand.size()))));
                break;
            case 0x6645:
            case 0x6646: {
                // The properties stand in the data stream; they are followed once, never into
                // another such reference.
                if (depth > 0 || !streams_.ReadData)
                    break;
                std::vector<uint8_t> head, grpprl;
                const uint32_t offset = Word32At(operand, 0);
                // The order matters: the byte budget is charged before each read, and the length
                // must have arrived before it is used for the second one. The first step that
                // fails ends the chain, marks the document damaged and leaves the paragraph
                // unchanged.
                if (!SpendPropertyBytes(2) || !streams_.ReadData(offset, 2, head) || head.size() != 2
                    || !SpendPropertyBytes(Word16(head.data()))
                    || !streams_.ReadData(uint64_t(offset) + 2, Word16(head.data()), grpprl)) {
                    MarkDamaged();
                    break;
                }
                // Passing depth + 1 makes a nested reference stop at the check above. The
                // character and section records are null, so the block can change nothing but
                // paragraph properties.
                ApplyGrpprl(grpprl, par, nullptr, nullptr, style, depth + 1);
                break;
            }
            case 0x840E:
            case 0x845D:
                par->Par.Set(ppRightIndent, s16);
                break;
            case 0x840F:
            case 0x845E:
                par->Par.Set(ppLeftIndent, s16);
                break;
            case 0x8411:
            case 0x8460:
                par->Par.Set(ppFirstIndent, s16);
                break;
            case 0xA413:
                par->Par.Set(ppSpaceBefore, s16);
                break;
            case 0xA414:
                par->Par.Set(ppSpaceAfter, s16);
                break;
            case 0xC60D:
                changeTabs(true);
                break;
            case 0xC615:
                changeTabs(false);
                break;
            case 0xC64D:
                // After the length byte come the foreground colour at 1, the background at 5 and
                // the pattern at 9. The model holds one plain colour, so the background is taken
                // when the foreground is automatic and the pattern is 0; other shadings leave the
                // property as it was.
                if (Word32At(operand, 1) == 0xFF000000u && Word16At(operand, 9) == 0)
                    par->Par.Set(ppShading, ColorRef(Word32At(operand, 5)));
                break;
            default:
                break;
            }
            return;
        }
        if (par && sgc == 5) {
            ApplyTableSprm(op, operand, *par);
            return;
        }
        if (chr && sgc == 2) {
            switch (op) {
            case 0x0800:
                chr->F[cfDeleted] = u8;
                break;
            case 0x0806:
                chr->F[cfData] = u8;
                break;
            case 0x080A:
                chr->F[cfOle] = u8;
                break;
            case 0x0835:
            case 0x0836:
            case 0x0837:
            case 0x0838:
            case 0x0839:
            case 0x083A:
            case 0x083B: {
                static constexpr int kSlots[]
                    = { csBold, csItalic, csStrike, csOutline, csShadow, csSmallCaps, csAllCaps };
                // The slots stand in the order of the opcodes, which must run without gaps: 0x0837
                // gives index 2, strikethrough.
                StoreToggle(*chr, kSlots[op - 0x0835], u8);
                break;
            }
            case 0x0854:
                StoreToggle(*chr, csEngrave, u8);
                break;
            case 0x0858:
                StoreToggle(*chr, csEmboss, u8);
                break;
            case 0x2A53:
                StoreToggle(*chr, csDoubleStrike, u8);
                break;
            case 0x0855:
                chr->F[cfSpec] = u8;
                break;
            case 0x0856:
                chr->F[cfObject] = u8;
                break;
            case 0x286F:
                chr->F[cfFontHint] = u8;
                break;
            case 0x2A0C:
                chr->F[csHighlight] = ColorOfIndex(u8 & 0x1F);
                break;
            case 0x2A3E:
                chr->F[csUnderline] = UnderlineKind(u8);
                break;
            case 0x2A42:
                chr->F[csColor] = ColorOfIndex(u8);
                break;
            case 0x6870:
                chr->F[csColor] = ColorRef(Word32At(operand, 0));
                break;
            case 0x6877:
                chr->F[csUnderlineColor] = ColorRef(Word32At(operand, 0));
                break;
            case 0x2A48:
                chr->F[csVertPos] = u8;
                break;
            case 0x4845:
                // Half points become points, and the division rounds towards zero: 3 gives 1 and
                // -3 gives -1.
                chr->F[csVertOffset] = s16 / 2;
                break;
            case 0x484B:
                // The slot also carries the hidden-text mark, so the mark is read from the old
                // value and stored again with the new size. Sizes outside the range are ignored.
                if (s16 == 0 || (s16 >= 2 && s16 <= 2000))
                    chr->F[csKerning] = KerningSlotValue(s16, IsHiddenKerningValue(chr->F[csKerning]));
                break;
            case 0x083C:
                // Hidden text, kept in the kerning slot (HiddenText.h). The values that refer to the
                // style (128, 129) leave the run as its style makes it.
                if (u8 == 0 || u8 == 1)
                    chr->F[csKerning] = KerningSlotValue(KerningSize(chr->F[csKerning]), u8 == 1);
                break;
            case 0x4852:
                if (s16 >= 1 && s16 <= 600)
                    chr->F[csScale] = s16;
                break;
            case 0x4A43:
                // A size outside 2 to 2000 is skipped, and the run keeps the size it had.
                if (s16 >= 2 && s16 <= 2000)
                    chr->F[csSize] = s16;
                break;
            case 0x8840:
                chr->F[csSpacing] = s16;
                break;
            case 0x486D:
                chr->F[csLanguage] = NormalizeLanguageId(Word16At(operand, 0));
                break;
            case 0x4A30:
                ApplyCharStyle(Word16At(operand, 0), *chr);
                break;
            case 0x4A4F:
                setFont(Word16At(operand, 0), false);
                break;
            case 0x4A50:
                if (const TDocFont* font = FontAt(Word16At(operand, 0)))
                    chr->F[cfEastAsianFont] = int32_t(font->Handle);
                else
                    chr->F[cfEastAsianFont] = state_.DefaultChar[csFont];
                break;
            case 0x6A03:
                // The location is useful only for a special character, so cfSpec is set with it
                // and no separate SPRM is needed.
                chr->F[cfPicture] = int32_t(Word32At(operand, 0));
                chr->F[cfSpec] = 1;
                break;
            case 0x680E:
                chr->F[cfObjectLocation] = int32_t(Word32At(operand, 0));
                break;
            case 0x6A09:
                // The whole operand is kept: the font index in the low half and the character in
                // the high half. The font is then looked up from the same low half.
                chr->F[cfSymbol] = int32_t(Word32At(operand, 0));
                chr->F[cfSpec] = 1;
                setFont(Word16At(operand, 0), true);
                break;
            case 0xCA71:
                // Character shading is accepted under the same conditions as paragraph shading and
                // shares the highlight slot, so the later of the two SPRMs wins.
                if (Word32At(operand, 1) == 0xFF000000u && Word16At(operand, 9) == 0)
                    chr->F[csHighlight] = ColorRef(Word32At(operand, 5));
                break;
            default:
                break;
            }
        }
        return;
    }

    // Word 6/95.
    if (par && op >= 182 && op <= 196 && ApplyWord6TableSprm(uint8_t(op), operand, *par))
        return;
    // Unlike the Word 97 branch, a non-null par claims every remaining opcode and returns, so chr
    // is reached only when par is null.
    if (par) {
        switch (op) {
        case 2:
            setStyle(Word16At(operand, 0));
            break;
        case 5:
            // Alignments past justified (the Far-East distributed kinds) show as left.
            par->Par.Set(ppAlignment, u8 > 3 ? 0 : u8);
            break;
        case 7:
            par->Par.Set(ppKeepTogether, ParBool(u8));
            break;
        case 8:
            par->Par.Set(ppKeepWithNext, ParBool(u8));
            break;
        case 9:
            par->Par.Set(ppPageBreakBefore, ParBool(u8));
            break;
        case 12:
            ApplyAnld(operand.subspan(std::min<size_t>(1, operand.size())), *par);
            break;
        case 13:
            // Levels 1 to 9 are stored as 0 to 8, and any other value as level 0.
            par->Par.Set(ppListLevel, u8 >= 1 && u8 <= 9 ? u8 - 1 : 0);
            // Each SPRM 13 sets the flag anew, so a value other than 12 also clears one left by an
            // earlier paragraph property.
            skipNextAnld_ = u8 == 12;
            break;
        case 14:
            par->Par.Set(ppNoLineNumbers, ParBool(u8));
            break;
        case 15:
            changeTabs(true);
            break;
        case 23:
            changeTabs(false);
            break;
        case 16:
            par->Par.Set(ppRightIndent, s16);
            break;
        case 17:
            par->Par.Set(ppLeftIndent, s16);
            break;
        case 19:
            par->Par.Set(ppFirstIndent, s16);
            break;
        case 20:
            par->Par.Set(ppLineSpacing, s16);
            par->Par.Set(ppLineRule, S16(operand, 2));
            break;
        case 21:
            par->Par.Set(ppSpaceBefore, s16);
            break;
        case 22:
            par->Par.Set(ppSpaceAfter, s16);
            break;
        case 24:
            if (!doc_.Flag(TModeFlag::TablesAsParagraphs))
                par->InTable = u8;
            break;
        case 25:
            par->RowEnd = u8;
            break;
        case 38:
        case 39:
        case 40:
        case 41:
        case 42:
            // As in Word 97, the consecutive opcodes index the sides: 40 gives 2, the bottom side.
            setBorder(op - 38, BorderOf16(Word16At(operand, 0)));
            break;
        case 44:
            par->Par.Set(ppNoHyphenation, ParBool(u8));
            break;
        case 46:
            par->Dcs = Word16At(operand, 0);
            break;
        case 47: {
            const uint16_t shd = Word16At(operand, 0);
            // The low five bits are the foreground, the next five the background and the top six
            // the pattern. 0x00E0 has foreground 0, pattern 0 and background 7, so the shading is
            // ColorOfIndex(7); a background index of 17 or more is ignored.
            if ((shd & 0x1F) == 0 && (shd >> 10) == 0 && ((shd >> 5) & 0x1F) < 17)
                par->Par.Set(ppShading, ColorOfIndex((shd >> 5) & 0x1F));
            break;
        }
        case 49:
            par->FromText = s16;
            break;
        case 26:
            par->FrameLeft = s16;
            break;
        case 51:
            par->Par.Set(ppWidowControl, u8);
            break;
        default:
            break;
        }
        return;
    }
    if (!chr)
        return;
    switch (op) {
    case 65:
        chr->F[cfDeleted] = u8;
        break;
    case 68:
        // The location starts after one leading byte, which is not used here.
        chr->F[cfPicture] = int32_t(Word32At(operand, 1));
        chr->F[cfSpec] = 1;
        break;
    case 71:
        chr->F[cfData] = u8;
        break;
    case 75:
        chr->F[cfOle] = u8;
        break;
    case 74: {
        const uint16_t font = Word16At(operand, 1);
        // Builds the same layout as the Word 97 symbol, so later steps need not know the file
        // version: font 3 with character 0xB7 gives 0x00B70003.
        chr->F[cfSymbol] = int32_t(font | uint32_t(ByteAt(operand, 3)) << 16);
        chr->F[cfSpec] = 1;
        setFont(font, true);
        break;
    }
    case 80:
        ApplyCharStyle(Word16At(operand, 0), *chr);
        break;
    case 85:
    case 86:
    case 87:
    case 88:
    case 89:
    case 90:
    case 91: {
        static constexpr int kSlots[]
            = { csBold, csItalic, csStrike, csOutline, csShadow, csSmallCaps, csAllCaps };
        // The seven opcodes from 85 are consecutive, so 87 gives index 2, strikethrough. The table
        // must keep their order.
        StoreToggle(*chr, kSlots[op - 85], u8);
        break;
    }
    case 93:
        setFont(Word16At(operand, 0), false);
        break;
    case 94:
        chr->F[csUnderline] = UnderlineKind(u8);
        break;
    case 96:
        chr->F[csSpacing] = s16;
        break;
    case 97:
        chr->F[csLanguage] = NormalizeLanguageId(Word16At(operand, 0));
        break;
    case 98:
        chr->F[csColor] = ColorOfIndex(u8);
        break;
    case 99:
        if (s16 >= 2 && s16 <= 2000)
            chr->F[csSize] = s16;
        break;
    case 101:
        chr->F[csVertOffset] = s16 / 2;
        break;
    case 104:
        chr->F[csVertPos] = u8;
        break;
    case 107:
        if (s16 == 0 || (s16 >= 2 && s16 <= 2000))
            chr->F[csKerning] = s16;
        break;
    case 117:
        chr->F[cfSpec] = u8;
        break;
    case 118:
        chr->F[cfObject] = u8;
        break;
    default:
        break;
    }
}

// A character style lays its format over the paragraph style's; the run records the style's own
// number.
void TDocReader::ApplyCharStyle(int32_t istd, TDocCharProps& chr)
{
    if (state_.ImportedStyles && state_.ImportedStyles->Count() > 0) {
        const TStyleList& styles = *state_.ImportedStyles;
        const TStyle* found = nullptr;
        // The search runs from the end, so the last style wins if two carry the same source
        // number.
        for (int32_t i = styles.Count() - 1; i >= 0 && !found; --i)
            if (styles[i].SourceNumber == istd)
                found = &styles[i];
        if (found) {
            TCharFormat format = found->CharFormat;
            // The paragraph style comes from runPar_, so the paragraph's properties must be in
            // place before its runs are read.
            const int32_t parStyle = runPar_.Par.Get(ppStyle);
            if (const TStyle* s
                = doc_.Styles && !runPar_.Par.IsUnset(ppStyle) ? doc_.Styles->At(parStyle) : nullptr) {
                s->GetEffectiveFormat(&format, nullptr, efKeepLanguage);
                // The paragraph style's effective format is fetched first and the character style
                // laid over it, so the character style wins where both set a slot.
                OverlayCharFormat(format, found->CharFormat);
            }
            for (int slot = 0; slot < kCharSlotCount; ++slot) {
                // An unset slot leaves the run's own value, so the style changes only what it or
                // the paragraph style defines.
                if (format[slot] == kUnset32)
                    continue;
                // Toggles go through StoreToggle so that a 129 from the style can cancel one
                // already in the run. The range test relies on the slots from csSmallCaps to
                // csEngrave being numbered together.
                if (slot == csBold || slot == csItalic || slot == csStrike || slot == csDoubleStrike
                    || (slot >= csSmallCaps && slot <= csEngrave))
                    StoreToggle(chr, slot, format[slot]);
                else
                    chr.F[size_t(slot)] = format[slot];
            }
        }
    }
    // The number is recorded even when no imported style matches, in which case the formatting of
    // the run stays as it was.
    chr.F[csCharStyle] = istd;
}

} // namespace vel::docread
