/*
 * Reads character and paragraph formats out of the document and works out the format that typed
 * text gets. A paragraph's content is a stream of characters and codes, and an attribute code
 * holds for the characters after it, so each reader walks from the paragraph's start and collects
 * slot values. Formats at a position belong to the character before it, adjusted where certain
 * fields end; common formats cover ranges and leave slots that vary unset. UpdateTypingFormat
 * combines both kinds and reads SelCharFormat from the edit state, so SelectionChanged has to run
 * before it.
 */
#include "editing/selection/SelectionFormats.h"

#include "document/doc/Doc.h"
#include "document/doc/ModeFlags.h"
#include "document/fields/Field.h"
#include "document/model/ParContent.h"
#include "editing/EditState.h"
#include "editing/language/DefaultLanguage.h"
#include "editing/selection/SelectionQueries.h"

#include <algorithm>

namespace vel {

namespace {

// The highlight slot's value for "no highlight".
constexpr int32_t kNoHighlight = kAutoColor;

// Which slots a field of the kind hands back at its boundary: the whole format after a SYMBOL field,
// underline and colour after a HYPERLINK, the vertical position after a note reference; none for
// other marks.
enum class TBoundaryRule { None, Whole, LinkLook, VertPos };

TBoundaryRule RuleOf(const TField* mark)
{
    if (!mark)
        return TBoundaryRule::None;
    if (mark->Kind == mkField && mark->FieldType == ftSymbol)
        return TBoundaryRule::Whole;
    if (mark->Kind == mkField && mark->FieldType == ftHyperlink)
        return TBoundaryRule::LinkLook;
    if (mark->Kind == mkNoteReference || mark->Kind == mkNoteNumber)
        return TBoundaryRule::VertPos;
    return TBoundaryRule::None;
}

// The format of character `n` of the paragraph (the last one for offsets past it), and the byte
// offset just after that character.
TCharFormat StoredFormatOfChar(const TPar& par, int32_t n, size_t& after)
{
    TCharFormat format = DefaultCharFormat();
    TContentReader reader(par.Content);
    TContentItem item;
    int32_t pos = 0;
    // Stays 0 in a paragraph without characters; the format then holds all of its attribute codes.
    after = 0;
    while (reader.Next(item)) {
        if (!item.IsCode || IsCharacterCode(item.Entry.Code)) {
            // Updated at each character passed, so for an `n` beyond the end it marks the last
            // character.
            after = item.Offset + item.Size();
            if (pos++ == n)
                break;
        } else if (IsAttributeCode(item.Entry.Code)) {
            format[item.Entry.Code] = int32_t(item.Entry.Value);
        }
    }
    return format;
}

// The format in force just before a mark's start code, when that code stands in this paragraph.
bool FormatBeforeStart(const TPar& par, THandle mark, TCharFormat& out)
{
    TCharFormat format = DefaultCharFormat();
    TContentReader reader(par.Content);
    TContentItem item;
    while (reader.Next(item)) {
        if (!item.IsCode)
            continue;
        if (item.Entry.Code == pcMarkStart && item.Entry.Value == mark) {
            out = format;
            return true;
        }
        if (IsAttributeCode(item.Entry.Code))
            format[item.Entry.Code] = int32_t(item.Entry.Value);
    }
    // The mark started in an earlier paragraph, so the format outside it isn't known here and the
    // caller keeps the stored one.
    return false;
}

void ApplyBoundaryRule(TBoundaryRule rule, const TCharFormat& outside, TCharFormat& format)
{
    switch (rule) {
    case TBoundaryRule::Whole:
        format = outside;
        break;
    case TBoundaryRule::LinkLook:
        format[csUnderline] = outside[csUnderline];
        format[csColor] = outside[csColor];
        break;
    case TBoundaryRule::VertPos:
        format[csVertPos] = outside[csVertPos];
        break;
    case TBoundaryRule::None:
        break;
    }
}

int32_t SelectionFormatsParLength(const TDoc& doc, int32_t par)
{
    const TPar* p = doc.ParAt(par);
    return p ? p->CharCount : 0;
}

// Walks one paragraph's part of a range: the format of its first character, with every slot that
// changes before its last character unset.
bool CommonFormatOfPart(const TPar& par, int32_t from, int32_t to, TCharFormat& out)
{
    if (par.CharCount == 0 || to <= from)
        return false;
    TCharFormat format = DefaultCharFormat();
    TContentReader reader(par.Content);
    TContentItem item;
    int32_t pos = 0;
    while (reader.Next(item)) {
        const bool character = !item.IsCode || IsCharacterCode(item.Entry.Code);
        if (character) {
            // Stops at the last character of the part, so codes after it don't count. For from 2
            // and to 5, the codes before character 4 are still read and those between 4 and 5 are
            // not.
            if (pos >= to - 1)
                break;
            ++pos;
            continue;
        }
        if (!IsAttributeCode(item.Entry.Code))
            continue;
        const int slot = item.Entry.Code;
        const int32_t value = int32_t(item.Entry.Value);
        // `pos` is the number of characters passed. Codes up to character `from` set its format; a
        // later one with another value unsets the slot. An unset slot stays unset, even if the
        // text returns to the first value.
        if (pos <= from)
            format[slot] = value;
        else if (format[slot] != value)
            format[slot] = kUnset32;
    }
    out = format;
    return true;
}

// The mark codes standing between the character before an offset and the offset: whether one is the
// end of a field or note reference (kinds 0, 3, 4), and whether one is a mark's start.
struct TMarkCodesAt {
    bool FieldEnd = false;
    bool Start = false;
};

TMarkCodesAt MarkCodesBefore(const TPar& par, int32_t offset)
{
    TMarkCodesAt codes;
    // The marker flag can be relied on only once the paragraph is analysed; until then the codes
    // themselves are scanned.
    if (!(par.Flags & pfHasMarkers) && (par.Flags & pfAnalyzed))
        return codes;
    // Starts right after the character before the offset and reads codes until the next character,
    // so only marks standing exactly at this place are found.
    size_t at = offset <= 0 ? 0 : par.CharEndByteOffset(offset - 1);
    for (; IsCodeEntryAt(par.Content.Data(), par.Content.Size(), at); at += kCodeEntrySize) {
        const TCodeEntry e = ReadCodeEntry(par.Content.Data() + at);
        if (IsCharacterCode(e.Code))
            break;
        if (e.Code == pcMarkStart)
            codes.Start = true;
        else if (e.Code == pcMarkEnd)
            if (const TField* mark = MarkOfHandle(e.Value))
                codes.FieldEnd = codes.FieldEnd || mark->Kind == mkField || mark->Kind == mkNoteReference
                    || mark->Kind == mkNoteNumber;
    }
    return codes;
}

} // namespace

void GetCharFormatInPar(const TDoc& doc, const TPar& par, int32_t offset, TCharFormat& out)
{
    if (offset == kParEndOffset || offset > par.CharCount)
        offset = par.CharCount;
    // The format at an offset is that of the character before it: offset 5 reads character 4.
    // Offset 0 has none before it and reads the first character.
    const int32_t n = offset <= 0 ? 0 : offset - 1;
    size_t after = 0;
    out = StoredFormatOfChar(par, n, after);
    // The derived flags say whether the paragraph has such marks once it is analysed.
    const bool noSuchMarks = (par.Flags & pfAnalyzed) && !(par.Flags & pfAdjustAtMarks);
    // At offset 0 no mark can have ended before the position, and with FormatsAsStored the caller
    // wants the stored values without the field rules.
    if (offset <= 0 || doc.Flag(TModeFlag::FormatsAsStored) || noSuchMarks)
        return;
    // The marks whose end codes stand right after the character before the offset: the outermost of
    // the fields that hand their look back decides.
    TBoundaryRule rule = TBoundaryRule::None;
    THandle outermost = kNilHandle;
    for (size_t at = after; IsCodeEntryAt(par.Content.Data(), par.Content.Size(), at); at += kCodeEntrySize) {
        const TCodeEntry e = ReadCodeEntry(par.Content.Data() + at);
        if (IsCharacterCode(e.Code))
            break;
        if (e.Code != pcMarkEnd)
            continue;
        const TBoundaryRule r = RuleOf(MarkOfHandle(e.Value));
        if (r != TBoundaryRule::None) {
            // Inner fields end before outer ones, so the last match overwrites the earlier ones.
            // For a SYMBOL field that ends together with the HYPERLINK around it, the link's rule
            // applies: underline and colour come from before the link.
            rule = r;
            outermost = e.Value;
        }
    }
    TCharFormat outside;
    if (rule != TBoundaryRule::None && FormatBeforeStart(par, outermost, outside))
        ApplyBoundaryRule(rule, outside, out);
}

void GetCharFormat(const TDoc& doc, int32_t par, int32_t offset, TCharFormat& out)
{
    const TPar* p = doc.ParAt(par);
    if (!p) {
        out = DefaultCharFormat();
        return;
    }
    GetCharFormatInPar(doc, *p, offset, out);
}

void GetCharFormatAt(const TDoc& doc, const TTextPos& pos, TCharFormat& out)
{
    GetCharFormat(doc, pos.Par, pos.Offset, out);
}

int32_t GetCharAttr(const TDoc& doc, int32_t par, int32_t offset, int slot)
{
    TCharFormat format;
    GetCharFormat(doc, par, offset, format);
    return format[std::clamp(slot, 0, kCharSlotCount - 1)];
}

int32_t GetCharAttrAt(const TDoc& doc, const TTextPos& pos, int slot)
{
    return GetCharAttr(doc, pos.Par, pos.Offset, slot);
}

void GetCommonParFormat(const TDoc& doc, const TCompoundFragment& ranges, TParFormat& out)
{
    bool any = false;
    for (int32_t i = 0; i < ranges.Count(); ++i) {
        const TTextRange& r = ranges[i];
        const int32_t last = std::min(r.End.Par, doc.ParCount() - 1);
        for (int32_t p = std::max(r.Start.Par, 0); p <= last; ++p) {
            // Row end paragraphs hold no text of the user's choosing to compare, so their format
            // doesn't count towards the common one.
            if (doc.IsRowEndPar(p))
                continue;
            const TParFormat& format = doc.ParAt(p)->Format;
            if (!any)
                out = format;
            else
                IntersectParFormats(out, format);
            any = true;
        }
    }
    if (!any)
        out = DefaultParFormat();
}

void GetCommonParFormat(const TDoc& doc, const TTextRange& range, TParFormat& out)
{
    TCompoundFragment ranges;
    ranges.SetRange(range);
    GetCommonParFormat(doc, ranges, out);
}

void GetCommonCharFormat(const TDoc& doc, const TCompoundFragment& ranges, TCharFormat& out)
{
    bool any = false;
    for (int32_t i = 0; i < ranges.Count(); ++i) {
        const TTextRange& r = ranges[i];
        const int32_t last = std::min(r.End.Par, doc.ParCount() - 1);
        for (int32_t p = std::max(r.Start.Par, 0); p <= last; ++p) {
            if (doc.IsRowEndPar(p))
                continue;
            const TPar& par = *doc.ParAt(p);
            // The first and last paragraphs of a range count only in part, those between them in
            // full.
            const int32_t from = p == r.Start.Par ? r.Start.Offset : 0;
            int32_t to = p == r.End.Par ? r.End.Offset : par.CharCount;
            // An empty range (a caret) reads the character it stands before.
            if (IsRangeEmpty(r))
                to = from + 1;
            TCharFormat part;
            // A part without characters returns false and has no say, such as the last paragraph
            // of a range that ends at its offset 0. If no part counts, the result is the default
            // format.
            if (!CommonFormatOfPart(par, from, std::min(to, std::max(par.CharCount, 1)), part))
                continue;
            if (!any)
                out = part;
            else
                IntersectCharFormats(out, part);
            any = true;
        }
    }
    if (!any)
        out = DefaultCharFormat();
}

void GetCommonCharFormat(const TDoc& doc, const TTextRange& range, TCharFormat& out)
{
    TCompoundFragment ranges;
    ranges.SetRange(range);
    GetCommonCharFormat(doc, ranges, out);
}

// Fills TypingFormat, FormatBefore and FormatAfter in one of three ways: from the selection's
// first range when no flags are given, from the stored text for a position other than the caret or
// on request, or from the caret's surroundings. A position past the last paragraph is first moved
// to the end of the document.
void UpdateTypingFormat(TDoc& doc, TTextPos pos, uint32_t flags)
{
    TEditState& state = EditState(doc);
    const int32_t count = doc.ParCount();
    if (count == 0)
        return;
    if (pos.Par >= count)
        MakePos(count - 1, SelectionFormatsParLength(doc, count - 1), pos);
    TCharFormat& typing = state.TypingFormat;
    if (flags == 0 && HasSelection(doc)) {
        const TTextRange& first = (*doc.Selection)[0];
        if (doc.Flag(TModeFlag::TypingFormatAtParEnd))
            GetCharFormat(doc, first.End.Par, kParEndOffset, typing);
        else
            GetCharFormatAt(doc, first.Start, typing);
        // At the start of a paragraph there is no character before the selection, so the default
        // format stands in.
        state.FormatBefore = first.Start.Offset != 0 ? typing : DefaultCharFormat();
        TTextPos after = first.End;
        const int32_t lastMain = doc.LastParOfStory(stMain);
        // Looks for the character after the selection. An end at the paragraph's end steps to the
        // next paragraph, but not out of the main text. The offset then goes up by one, because
        // formats are read from the character before an offset: (2, 7) becomes (2, 8), which reads
        // character 7.
        if (after.Offset >= SelectionFormatsParLength(doc, after.Par) && after.Par != lastMain
            && after.Par + 1 < count)
            MakePos(after.Par + 1, 0, after);
        if (after.Offset < SelectionFormatsParLength(doc, after.Par))
            ++after.Offset;
        GetCharFormatAt(doc, after, state.FormatAfter);
        // The highlight comes from the whole selection and not from its start; a mixed one counts
        // as none.
        typing[csHighlight]
            = state.SelCharFormat[csHighlight] != kUnset32 ? state.SelCharFormat[csHighlight] : kNoHighlight;
        return;
    }
    if ((flags & tfAtPosition) || !PositionsEqual(pos, doc.Caret)) {
        // The pushed flag makes the reads up to PopFlag skip the field rules, so this branch must
        // not return before the pop.
        doc.PushFlagSet(TModeFlag::FormatsAsStored);
        GetCharFormatAt(doc, pos, state.FormatBefore);
        state.FormatAfter = state.FormatBefore;
        typing = state.FormatBefore;
        // The highlight follows the character after the position, unless that is the paragraph's
        // last one. With length 10, offset 4 reads character 4, while offset 9 keeps the highlight
        // read before it.
        if (pos.Offset < SelectionFormatsParLength(doc, pos.Par) - 1)
            typing[csHighlight] = GetCharAttr(doc, pos.Par, pos.Offset + 1, csHighlight);
        doc.PopFlag();
        return;
    }
    // The caret without a selection.
    if (doc.Flag(TModeFlag::TypingFormatAtParEnd))
        GetCharFormat(doc, pos.Par, kParEndOffset, typing);
    else
        typing = state.SelCharFormat;
    typing[csLanguage] = GetInsertLanguage(doc, typing[csLanguage]);
    const TPar* par = doc.ParAt(pos.Par);
    TTextPos next = pos;
    // One character further on, so that reading at `next` gives the format of the character after
    // the caret. At the paragraph's end it stays on the last character.
    next.Offset = std::min(pos.Offset + 1, SelectionFormatsParLength(doc, pos.Par));
    const TMarkCodesAt codes = MarkCodesBefore(*par, pos.Offset);
    // Where a field or note reference ends, the two sides of the caret can look different, so each
    // is read on its own; the read at `pos` already applies the field rules. This case goes before
    // a mark that starts at the same place.
    if (codes.FieldEnd) {
        GetCharFormatAt(doc, pos, state.FormatBefore);
        GetCharFormatAt(doc, next, state.FormatAfter);
    } else if (codes.Start) {
        GetCharFormatAt(doc, next, state.FormatAfter);
        // At offset 0 nothing stands before the mark, so both sides take the format after it.
        if (pos.Offset > 0)
            GetCharFormat(doc, pos.Par, pos.Offset - 1, state.FormatBefore);
        else
            state.FormatBefore = state.FormatAfter;
    } else if (doc.Flag(TModeFlag::TypingFormatFromSelection)) {
        GetCharFormatAt(doc, pos, state.FormatBefore);
        state.FormatAfter = state.FormatBefore;
    } else {
        state.FormatBefore = state.SelCharFormat;
        GetCharFormatAt(doc, pos, state.FormatAfter);
    }
    const int32_t highlight = typing[csHighlight];
    // Typing carries a highlight on only when the character after the caret has one too, so text
    // typed at the end of a highlighted stretch is not highlighted. With length 10, offset 4 takes
    // the highlight of character 4, and offset 9, before the last character, takes none.
    if (highlight != kUnset32 && highlight != kNoHighlight) {
        typing[csHighlight] = pos.Offset < SelectionFormatsParLength(doc, pos.Par) - 1
            ? GetCharAttr(doc, pos.Par, pos.Offset + 1, csHighlight)
            : kNoHighlight;
    }
}

} // namespace vel
