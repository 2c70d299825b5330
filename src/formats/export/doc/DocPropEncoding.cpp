// The character and paragraph properties of the Word binary writer as sprms: which slots and
// properties a run, a paragraph or a style writes, and the operands of each.
#include "document/borders/BorderSet.h"
#include "document/doc/Doc.h"
#include "document/lists/AutoList.h"
#include "document/model/HiddenText.h"
#include "document/model/TabStops.h"
#include "document/styles/StyleList.h"
#include "formats/export/doc/DocSprmCodes.h"
#include "formats/export/doc/DocWriterCore.h"
#include "formats/export/save/DocSaveState.h"

#include <algorithm>
#include <set>

namespace vel::docwrite {

using namespace docsprm;

namespace {

// Equal to 14 points. EncodeParProps writes it next to the automatic flag, so the spacing sprm
// carries a real distance instead of the kAutoSpace mark.
constexpr int32_t kAutoSpaceTwips = 280;

// sprmCFVanish: hidden text.
constexpr uint16_t kHiddenTextSprm = 0x083C;
// The tab alignment of the stop a hanging list paragraph jumps to after its label.
constexpr uint8_t kListTabAlignment = 6;
// Border styles of the model that the 32-bit border record has no room for.
constexpr int32_t kWideDoubleWave = 26;
constexpr int32_t kWideDashDotStroked = 27;
// Stands for a side without a border. Border80 caps spacing at 31, which leaves the top three bits
// of a drawn border clear, so the two cannot be confused.
constexpr uint32_t kNoBorder80 = 0xFFFFFFFFu;

// A reader finds the next sprm from the operand size built into the code, so the helper chosen
// must match the operand width of op. A wrong width would garble everything after it.
void Sprm8(TByteBuffer& out, uint16_t op, int32_t value)
{
    out.Put16(op);
    out.Put8(ClampToByte(value));
}

// The value is limited as a signed number and then stored as its bit pattern: an indent of -720
// goes out as 0xFD30.
void Sprm16(TByteBuffer& out, uint16_t op, int32_t value)
{
    out.Put16(op);
    out.Put16(uint16_t(ClampToInt16(value)));
}

void Sprm32(TByteBuffer& out, uint16_t op, uint32_t value)
{
    out.Put16(op);
    out.Put32(value);
}

// A shading operand: automatic foreground, the colour as background, a clear pattern.
void SprmShading(TByteBuffer& out, uint16_t op, int32_t background)
{
    out.Put16(op);
    // The size byte does not count itself: two 4-byte colours and the 2-byte pattern make 10.
    out.Put8(10);
    out.Put32(kAutoColorRef);
    out.Put32(ColorRef(background));
    out.Put16(0);
}

} // namespace

// The automatic colour and every negative value become the file's automatic colour; other values
// keep only their low 24 bits.
uint32_t ColorRef(int32_t colour)
{
    return colour == kAutoColor || colour < 0 ? kAutoColorRef : uint32_t(colour) & 0xFFFFFF;
}

uint32_t Border80(const TBorderSide& side)
{
    if (side.Style == kNoBorderStyle)
        return kNoBorder80;
    // Only the 32-bit record gets a substitute style. The longer record in EncodeBorders writes
    // side.Style itself.
    int32_t style = side.Style;
    if (style == kWideDoubleWave)
        style = 14;
    else if (style == kWideDashDotStroked)
        style = 15;
    // From the low byte up: width in eighths of a point, style, palette index, spacing in whole
    // points. A width of 10 twips gives 10 * 8 / 20 = 4, half a point, and a spacing of 80 twips
    // gives 4.
    return uint32_t(ClampToByte(side.Width * 8 / 20)) | uint32_t(ClampToByte(style)) << 8
        | uint32_t(NearestColorIndex(side.Colour)) << 16
        | uint32_t(std::clamp(side.Spacing / 20, 0, 31)) << 24;
}

namespace {

// Works in two passes over the same five sides: the 32-bit records always, then the records with
// full colours if a drawn side needs them. The full records come last so that they prevail in a
// reader that applies both.
void EncodeBorders(int32_t index, TByteBuffer& out)
{
    const TBorderSet& set = GetBorderSet(index);
    // The file's order: top, left, bottom, right, between.
    static constexpr int kSides[] = { bsTop, bsLeft, bsBottom, bsRight, bsBetween };
    static constexpr uint16_t kSprms80[]
        = { kPBrcTop80, kPBrcLeft80, kPBrcBottom80, kPBrcRight80, kPBrcBetween80 };
    static constexpr uint16_t kSprms[] = { kPBrcTop, kPBrcLeft, kPBrcBottom, kPBrcRight, kPBrcBetween };
    bool fullColors = false;
    for (size_t i = 0; i < 5; ++i) {
        const TBorderSide& side = set.Sides[size_t(kSides[i])];
        // Sides without a border are written too, so that a border coming from the style is
        // switched off.
        Sprm32(out, kSprms80[i], Border80(side));
        fullColors = fullColors || (side.Style != kNoBorderStyle && ColorNeeds24Bits(side.Colour));
    }
    if (!fullColors)
        return;
    // One colour outside the palette is enough to write the full record for every drawn side, not
    // just for the side that has it.
    for (size_t i = 0; i < 5; ++i) {
        const TBorderSide& side = set.Sides[size_t(kSides[i])];
        if (side.Style == kNoBorderStyle)
            continue;
        out.Put16(kSprms[i]);
        // Eight bytes follow: colour 4, width 1, style 1, spacing 2.
        out.Put8(8);
        out.Put32(ColorRef(side.Colour));
        out.Put8(ClampToByte(side.Width * 8 / 20));
        out.Put8(ClampToByte(side.Style));
        out.Put16(uint16_t(std::clamp(side.Spacing / 20, 0, 31)));
    }
}

void AddStops(std::vector<uint32_t>& stops, int32_t tabIndex)
{
    if (const TTabTable* table = TabManager().Table(tabIndex))
        stops.insert(stops.end(), table->Stops.begin(), table->Stops.end());
}

} // namespace

// Writes a sprm only for slots that are set, so an unset slot keeps what the style gives. The
// buffer is cleared first; a caller with sprms of its own, such as WriteListLevel, has to append
// them afterwards.
void TDocWriter::EncodeCharProps(const TCharFormat& f, TByteBuffer& out) const
{
    out.Clear();
    auto set = [&](int slot) { return f[slot] != kUnset32; };
    if (set(csFont)) {
        const int32_t index = FontIndex(f[csFont]);
        Sprm16(out, kCRgFtc0, index);
        Sprm16(out, kCRgFtc2, index);
    }
    if (set(csSize))
        Sprm16(out, kCHps, f[csSize]);
    static constexpr std::pair<int, uint16_t> kToggles[] = { { csBold, kCFBold }, { csItalic, kCFItalic },
        { csStrike, kCFStrike }, { csDoubleStrike, kCFDStrike } };
    for (const auto& [slot, op] : kToggles)
        if (set(slot))
            Sprm8(out, op, f[slot]);
    if (set(csUnderline))
        Sprm8(out, kCKul, f[csUnderline]);
    if (set(csUnderlineColor))
        Sprm32(out, kCCvUl, ColorRef(f[csUnderlineColor]));
    static constexpr std::pair<int, uint16_t> kEffects[]
        = { { csSmallCaps, kCFSmallCaps }, { csAllCaps, kCFCaps }, { csShadow, kCFShadow },
              { csOutline, kCFOutline }, { csEmboss, kCFEmboss }, { csEngrave, kCFImprint } };
    for (const auto& [slot, op] : kEffects)
        if (set(slot))
            Sprm8(out, op, f[slot]);
    if (set(csColor)) {
        // The nearest palette colour goes first and the exact colour after it, so a reader that
        // applies both ends with the exact one.
        Sprm8(out, kCIco, NearestColorIndex(f[csColor]));
        Sprm32(out, kCCv, ColorRef(f[csColor]));
    }
    if (set(csHighlight)) {
        const int32_t colour = f[csHighlight];
        const uint8_t index = NearestColorIndex(colour);
        // The highlight sprm can name only a palette colour. A colour that needs 24 bits, or one
        // that maps to index 0, is written as character shading instead.
        if (index != 0 && !ColorNeeds24Bits(colour))
            Sprm8(out, kCHighlight, index);
        else
            SprmShading(out, kCShd, colour);
    }
    if (set(csVertPos))
        Sprm8(out, kCIss, f[csVertPos]);
    if (set(csScale))
        Sprm16(out, kCCharScale, f[csScale]);
    if (set(csSpacing))
        Sprm16(out, kCDxaSpace, f[csSpacing]);
    // The sprm counts half-points, so an offset of 3 is written as 6. Doubling in 64 bits makes a
    // huge offset saturate instead of overflowing.
    if (set(csVertOffset))
        Sprm16(out, kCHpsPos,
            int32_t(std::clamp<int64_t>(int64_t(f[csVertOffset]) * 2, INT32_MIN + 1, INT32_MAX)));
    // The kerning slot carries the hidden mark too (HiddenText.h).
    if (set(csKerning) && !(IsHiddenKerningValue(f[csKerning]) && KerningSize(f[csKerning]) == 0))
        Sprm16(out, kCHpsKern, KerningSize(f[csKerning]));
    // A hidden mark with a zero kerning size writes only this sprm; one with a real size writes
    // the kerning above as well.
    if (IsHiddenKerningValue(f[csKerning]))
        Sprm8(out, kHiddenTextSprm, 1);
    if (set(csLanguage)) {
        Sprm16(out, kCRgLid0_80, f[csLanguage] & 0xFFFF);
        Sprm16(out, kCRgLid0, f[csLanguage] & 0xFFFF);
    }
}

// Builds the style index followed by sprms for the properties that are set. With styleMode the
// format belongs to a style, which changes how tab stops are worked out; otherwise it is a
// paragraph's, usually reduced by ParagraphProps first.
void TDocWriter::EncodeParProps(const TParFormat& f, TByteBuffer& out, bool styleMode) const
{
    out.Clear();
    auto set = [&](int prop) { return !f.IsUnset(prop); };
    // The style index is a bare 16-bit number without a sprm code, so it must come first.
    // WriteListLevel unsets ppStyle because a list level holds sprms alone.
    if (set(ppStyle))
        out.Put16(uint32_t(IstdOfStyle(f.Get(ppStyle))));
    if (listsWritten_) {
        if (set(ppListLevel))
            Sprm8(out, kPIlvl, f.Get(ppListLevel));
        if (set(ppList)) {
            const auto it = out_.ListNumbers.find(ListOfHandle(f.List()));
            // The operand is the 1-based position of an override entry, so ListNumbers must agree
            // with the order in which WriteListTables walks UsedLists. A nil list writes 0, which
            // takes the paragraph out of its style's list; a list without a number writes nothing.
            if (it != out_.ListNumbers.end() || f.List() == kNilHandle)
                Sprm16(out, kPIlfo, it != out_.ListNumbers.end() ? it->second : 0);
        }
    }
    // Indents and alignment go out under an older and a newer code with the same value, for
    // readers that know only one of them.
    if (set(ppFirstIndent)) {
        Sprm16(out, kPDxaLeft1_80, f.Get(ppFirstIndent));
        Sprm16(out, kPDxaLeft1, f.Get(ppFirstIndent));
    }
    if (set(ppLeftIndent)) {
        Sprm16(out, kPDxaLeft80, f.Get(ppLeftIndent));
        Sprm16(out, kPDxaLeft, f.Get(ppLeftIndent));
    }
    if (set(ppLineSpacing)) {
        const int32_t spacing = f.Get(ppLineSpacing);
        // Without a rule the sign decides: -240 gives rule 0, exactly 12 points, while 360 gives
        // rule 1, one and a half lines.
        const int32_t rule = set(ppLineRule) ? f.Get(ppLineRule) : (spacing < 0 ? 0 : 1);
        out.Put16(kPDyaLine);
        out.Put16(uint16_t(ClampToInt16(spacing)));
        out.Put16(uint16_t(rule != 0 ? 1 : 0));
    }
    if (set(ppRightIndent)) {
        Sprm16(out, kPDxaRight80, f.Get(ppRightIndent));
        Sprm16(out, kPDxaRight, f.Get(ppRightIndent));
    }
    if (set(ppAlignment)) {
        Sprm8(out, kPJc80, f.Get(ppAlignment));
        Sprm8(out, kPJc, f.Get(ppAlignment));
    }
    static constexpr std::pair<int, uint16_t> kFlags[] = { { ppKeepWithNext, kPFKeepFollow },
        { ppKeepTogether, kPFKeep }, { ppPageBreakBefore, kPFPageBreakBefore },
        { ppWidowControl, kPFWidowControl }, { ppNoHyphenation, kPFNoAutoHyph } };
    for (const auto& [prop, op] : kFlags)
        if (set(prop))
            Sprm8(out, op, f.Get(prop));
    static constexpr std::array<std::pair<int, std::pair<uint16_t, uint16_t>>, 2> kSpaces
        = { { { ppSpaceBefore, { kPDyaBefore, kPFDyaBeforeAuto } },
            { ppSpaceAfter, { kPDyaAfter, kPFDyaAfterAuto } } } };
    for (const auto& [prop, ops] : kSpaces) {
        if (!set(prop))
            continue;
        // The flag is written as 0 for a plain distance too, since the style may have switched
        // automatic spacing on.
        const bool automatic = f.Get(prop) == kAutoSpace;
        Sprm16(out, ops.first, automatic ? kAutoSpaceTwips : f.Get(prop));
        Sprm8(out, ops.second, automatic ? 1 : 0);
    }
    if (set(ppContextualSpacing))
        Sprm8(out, kPFContextualSpacing, f.Get(ppContextualSpacing));
    if (set(ppNoLineNumbers))
        Sprm8(out, kPFNoLineNumb, f.Get(ppNoLineNumbers));
    if (set(ppOutlineLevel)) {
        // A heading style gives the level; the file says it only for other paragraphs.
        const TStyle* style = set(ppStyle) ? doc_.Styles->At(f.Get(ppStyle)) : nullptr;
        if (!style || !style->IsHeading())
            Sprm8(out, kPOutLvl, f.Get(ppOutlineLevel));
    }
    if (set(ppTabs)) {
        const int32_t tabs = f.Get(ppTabs);
        const TParFormat& base = StylePar(set(ppStyle) ? f.Get(ppStyle) : 0);
        const bool styleHasStops = TabManager().Table(base.Get(ppTabs)) != nullptr;
        // A paragraph with no stops still needs the sprm when its style has some, because the
        // operand must delete them. A style without stops of its own writes nothing.
        if (tabs > 0 || (!styleMode && styleHasStops)) {
            out.Put16(kPChgTabsPapx);
            TByteBuffer operand;
            EncodeTabs(f, operand, styleMode);
            out.PutBytes(operand.Span());
        }
    }
    if (set(ppInTable) && tablesSaved_)
        Sprm8(out, kPFInTable, f.Get(ppInTable));
    if (set(ppBorders) && f.Get(ppBorders) >= 0)
        EncodeBorders(f.Get(ppBorders), out);
    if (set(ppShading))
        SprmShading(out, kPShd, f.Get(ppShading));
}

// The operand is a size byte, the deleted count and positions, the added count and positions, then
// one byte of alignment and leader for each added stop. A paragraph is compared with its style,
// while a style is compared with its chain of ancestors.
void TDocWriter::EncodeTabs(const TParFormat& f, TByteBuffer& out, bool styleMode) const
{
    out.Clear();
    const int32_t styleIndex = f.IsUnset(ppStyle) ? 0 : f.Get(ppStyle);
    const int32_t tabs = f.IsUnset(ppTabs) ? 0 : f.Get(ppTabs);
    std::vector<uint32_t> own;
    AddStops(own, tabs);
    std::vector<int32_t> deleted;
    std::vector<uint32_t> added;
    if (styleMode) {
        // A style takes back every stop its ancestors set, then sets its own.
        std::set<int32_t> seen;
        const TStyle* style = doc_.Styles->At(styleIndex);
        std::set<const TStyle*> visited;
        // The visited set ends the walk if the BasedOn links form a loop.
        for (const TStyle* parent = style ? doc_.Styles->At(style->BasedOn) : nullptr;
             parent && visited.insert(parent).second; parent = doc_.Styles->At(parent->BasedOn)) {
            std::vector<uint32_t> stops;
            AddStops(stops, parent->ParFormat.IsUnset(ppTabs) ? 0 : parent->ParFormat.Get(ppTabs));
            for (const uint32_t stop : stops)
                if (seen.insert(TabStopPosition(stop)).second)
                    deleted.push_back(TabStopPosition(stop));
        }
        added = own;
    } else {
        std::vector<uint32_t> styleStops;
        AddStops(styleStops, StylePar(styleIndex).Get(ppTabs));
        // Stops compare as whole packed values, so one that keeps its position but changes
        // alignment is both deleted and added.
        auto holds = [](const std::vector<uint32_t>& stops, uint32_t stop) {
            return std::find(stops.begin(), stops.end(), stop) != stops.end();
        };
        for (const uint32_t stop : styleStops)
            if (!holds(own, stop))
                deleted.push_back(TabStopPosition(stop));
        for (const uint32_t stop : own)
            if (!holds(styleStops, stop))
                added.push_back(stop);
    }
    if (tabs <= 0)
        added.clear();
    // The operand holds at most 64 stops of each kind in at most 255 bytes after its size byte:
    // the added stops count first, since they are what the paragraph shows.
    added.resize(std::min(added.size(), kMaxTabChanges));
    // With 64 added stops, (255 - 2 - 192) / 2 leaves room for 30 deletions; with 10 added the
    // room is 111 and the limit of 64 applies.
    const size_t room = (kMaxTabOperandBytes - 2 - 3 * added.size()) / 2;
    deleted.resize(std::min({ deleted.size(), kMaxTabChanges, room }));
    out.Put8(uint32_t(2 + 2 * deleted.size() + 3 * added.size()));
    out.Put8(uint32_t(deleted.size()));
    for (const int32_t position : deleted)
        out.Put16(uint16_t(ClampToInt16(position)));
    out.Put8(uint32_t(added.size()));
    for (const uint32_t stop : added)
        out.Put16(uint16_t(ClampToInt16(TabStopPosition(stop))));
    // Alignment takes the low three bits and the leader starts at bit 3: alignment 2 with leader 1
    // gives 10.
    for (const uint32_t stop : added)
        out.Put8(uint32_t(TabStopAlignment(stop) | TabStopLeader(stop) << 3));
}

// Reduces a paragraph's format to what differs from its style, then puts back values that must be
// written even when equal. These are copied from own, not format, so that the added list stop
// survives.
TParFormat TDocWriter::ParagraphProps(const TParFormat& format) const
{
    const int32_t styleIndex = doc_.Styles->IsValidIndex(format.Get(ppStyle)) ? format.Get(ppStyle) : 0;
    TParFormat own = format;
    // A hanging list paragraph jumps from its label to its text at a stop on the left indent.
    const TAutoList* list = ListOfHandle(format.List());
    const int32_t first = format.Get(ppFirstIndent);
    const int32_t left = format.Get(ppLeftIndent);
    // With a first indent of -360 and a left indent of 720, the label starts at 360 and the text
    // at a stop on 720.
    if (list && !format.IsUnset(ppFirstIndent) && !format.IsUnset(ppLeftIndent) && first < 0 && left > 0) {
        // The stop is added to a copy and interned as a table of its own, since other paragraphs
        // may use the current one.
        TTabTable table;
        if (const TTabTable* current = TabManager().Table(format.Get(ppTabs)))
            table = *current;
        if (!HasTabStop(table, left)) {
            table.Stops.push_back(PackTabStop(left, kListTabAlignment, 0));
            SortTabStops(table);
            own.Set(ppTabs, TabManager().InternTable(table));
        }
    }
    TParFormat reduced = own;
    RemoveEqualParProps(reduced, StylePar(styleIndex));
    // Each pair is written whole if either half differs. If only the line spacing differed, its
    // rule would be lost here and EncodeParProps would guess it from the sign.
    for (const auto& [a, b] :
        { std::pair { ppFirstIndent, ppLeftIndent }, std::pair { ppLineSpacing, ppLineRule } })
        if (!reduced.IsUnset(a) || !reduced.IsUnset(b)) {
            CopyParAttr(reduced, a, own);
            CopyParAttr(reduced, b, own);
        }
    // What the list level sets stays with the paragraph, so the level cannot change it on reading.
    if (list && !format.IsUnset(ppListLevel)) {
        const TListLevel& level
            = list->Levels[size_t(std::clamp(format.Get(ppListLevel), 0, kListLevelCount - 1))];
        for (int prop = 0; prop < kParPropCount; ++prop)
            if (!level.ParFormat.IsUnset(prop))
                CopyParAttr(reduced, prop, own);
    }
    // Set last, since the comparison may have removed it; EncodeParProps needs it for the leading
    // index and to find the style's stops.
    reduced.Set(ppStyle, styleIndex);
    return reduced;
}

TCharFormat TDocWriter::RunProps(const TCharFormat& format, const TCharFormat& styleChars) const
{
    TCharFormat reduced = format;
    // Fonts compare by what they stand for: nil is the program's default font.
    if (reduced[csFont] != kUnset32)
        reduced.SetFont(out_.ResolveFont(reduced[csFont]));
    // Must follow the font resolution above, or a nil font would look different from the default
    // font it stands for.
    RemoveEqualCharProps(reduced, styleChars);
    reduced[csCharStyle] = kUnset32;
    return reduced;
}

} // namespace vel::docwrite
