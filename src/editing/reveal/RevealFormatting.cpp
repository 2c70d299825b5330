/*
 * Walks a scope of the document and files its formatting as groups, one per distinct value with
 * the ranges that carry it, then uses those groups to find text formatted like the selection. It
 * also records two fragments for comparison and copies the shared formatting of one onto the
 * other. TCollector turns paragraphs and the codes inside their text into groups, and
 * CollectRevealedFormatting adds tables, marks, broken links and the values the whole scope
 * shares. All results live in the document's TRevealState, which doubles as a cache, so
 * FindRevealGroup answers from whatever was collected last and has to follow a collection. Ranges
 * are cleaned before most comparisons, since the same text can be bounded by different positions.
 */
#include "editing/reveal/RevealFormatting.h"

#include "document/fields/Field.h"
#include "document/fields/FieldInstructions.h"
#include "document/model/CompoundFragment.h"
#include "document/model/Par.h"
#include "document/model/ParContent.h"
#include "document/paint/caret/Caret.h"
#include "document/styles/Style.h"
#include "editing/executor/CommandTable.h"
#include "editing/executor/Executor.h"
#include "editing/formatting/FormatFontStep.h"
#include "editing/formatting/FormatParsStep.h"
#include "editing/marks/MarkList.h"
#include "editing/selection/DocRanges.h"
#include "editing/selection/Selection.h"
#include "editing/selection/SelectionFormats.h"
#include "editing/selection/SelectionRepaint.h"
#include "editing/undo/Operation.h"
#include "editing/undo/UndoStack.h"
#include "services/MessageBox.h"

#include <algorithm>
#include <map>
#include <tuple>

namespace vel {

namespace {

constexpr int kCharStyleSlot = 8;
constexpr int kLanguageSlot = 22;
// The operation kind named "paste all formatting".
constexpr uint8_t kPasteAllFormattingKind = 14;

bool Less(const TTextPos& a, const TTextPos& b)
{
    return ComparePositions(a, b) < 0;
}

// Equal ranges by their places only (the line a position was laid out on does not count).
bool SameRanges(const TRangeList& a, const TRangeList& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (ComparePositions(a[i].Start, b[i].Start) != 0 || ComparePositions(a[i].End, b[i].End) != 0)
            return false;
    return true;
}

// En, em and four-per-em spaces and en and em dashes. WalkText tests these on plain text units,
// while the characters of IsRevealedObject are tested on code entries.
bool IsRevealedChar(char16_t c)
{
    return c == 0x2002 || c == 0x2003 || c == 0x2005 || c == 0x2013 || c == 0x2014;
}

bool IsRevealedObject(char16_t c)
{
    switch (c) {
    case scSectionBreak:
    case scColumnBreak:
    case scLineBreak:
    case scPageBreak:
    case scTab:
    case scObject:
    case scNoBreakSpace:
    case scNoBreakHyphen:
    case scOptionalHyphen:
        return true;
    default:
        return false;
    }
}

// Paragraph properties the collection groups by (0 and 3 ride along with 1 and 2).
bool IsCollectedParProp(int prop)
{
    // Accepts 1, 2, 4 to 17, 22 and 23. FindSimilarRanges leaves out 18 to 21 as well, and the two
    // must agree, because a lookup for a property that is not collected finds no group.
    return prop == 1 || prop == 2 || (prop >= 4 && prop <= 23 && (prop < 18 || prop > 21));
}

// Builds the collection of one fragment.
class TCollector {
public:
    TCollector(TDoc& doc, TRevealState& state, uint32_t flags)
        : doc_(doc)
        , state_(state)
        , flags_(flags)
    {
        // Read once here because in cursor scope this one format stands in for the format of every
        // run walked.
        if (flags & rvCursorScope)
            GetCharFormatAt(doc, doc.Caret, caretFormat_);
    }

    void VisitParagraph(int32_t p, int32_t from, int32_t to)
    {
        const TPar* par = doc_.ParAt(p);
        // Row ends carry nothing of their own; the ranges around them join over them.
        if (!par || doc_.IsRowEndPar(p))
            return;
        // A negative end means up to the end of the paragraph, and a larger one is cut to its
        // length, so an empty or reversed stretch leaves at the next test.
        const int32_t end = std::min(to < 0 ? par->CharCount : to, par->CharCount);
        if (from >= end)
            return;
        // Works on a copy, since the direct-only mode below unsets properties in it.
        TParFormat format = par->Format;
        const int32_t style = format.Get(ppStyle);
        if (std::ranges::find(state_.Styles, style) == state_.Styles.end())
            state_.Styles.push_back(style);
        if (flags_ & rvDirectOnly) {
            // The style's effective format is kept from one paragraph to the next and worked out
            // again only when the style changes. It starts from the defaults, so a style index
            // without a style compares against those.
            if (style != currentStyle_) {
                currentStyle_ = style;
                styleChar_ = DefaultCharFormat();
                styleParFormat_ = DefaultParFormat();
                if (const TStyle* s = doc_.StyleAt(style))
                    s->GetEffectiveFormat(&styleChar_, &styleParFormat_, efKeepLanguage);
            }
            // Indents and spacing compare as pairs: either both match the style or both stay.
            for (int prop = 0; prop < kParPropCount; ++prop) {
                if (prop == ppStyle)
                    continue;
                // The partner of 0 is 1 and of 2 is 3, and any other property is its own partner.
                // When 0 matches the style but 1 does not, both are kept, so the group for 1 can
                // still report 0 as its companion.
                const int partner = prop == 0 ? 1 : prop == 1 ? 0 : prop == 2 ? 3 : prop == 3 ? 2 : prop;
                if (format.Get(prop) == styleParFormat_.Get(prop)
                    && format.Get(partner) == styleParFormat_.Get(partner))
                    unsetLater_.push_back(prop);
            }
            // Unsetting waits until all comparisons are done. If 0 were cleared at once, the test
            // for 1 would read an unset partner, fail to match the style and wrongly report 1 as
            // direct formatting.
            for (const int prop : unsetLater_)
                format.Set(prop, kUnset32);
            unsetLater_.clear();
        }
        const TTextRange whole { { p, from, 0, 0 }, { p, end, 0, 0 } };
        for (int prop = 0; prop < kParPropCount; ++prop) {
            if (!IsCollectedParProp(prop) || format.Get(prop) == kUnset32)
                continue;
            // The companion is part of the group's identity: two paragraphs with equal values for
            // 1 but different values for 0 land in two groups.
            const int32_t companion = prop == 1 ? format.Get(0) : prop == 2 ? format.Get(3) : kUnset32;
            Add(rlPar, prop, format.Get(prop), companion, whole);
        }
        WalkText(*par, p, from, end);
    }

private:
    void WalkText(const TPar& par, int32_t p, int32_t from, int32_t end)
    {
        // Starts from the format in force at the first character, so a walk that begins in the
        // middle of a paragraph needs no earlier codes.
        TCharFormat running = par.CharFormatAt(from);
        const uint8_t* data = par.Content.Data();
        const size_t size = par.Content.Size();
        size_t at = par.CharByteOffset(from);
        int32_t pos = from;
        int32_t runStart = from;
        // Two counters advance together: the byte offset moves by a whole code entry or by the two
        // bytes of a text unit, while the character position moves only for entries and units that
        // are characters. Attribute codes take bytes but no position.
        while (pos < end && at + 2 <= size) {
            if (IsCodeEntryAt(data, size, at)) {
                const TCodeEntry entry = ReadCodeEntry(data + at);
                at += kCodeEntrySize;
                if (IsAttributeCode(entry.Code)) {
                    // The run is closed with the old format before the code changes it. Several
                    // codes at one position file nothing between them, as the run there is still
                    // empty.
                    if (pos > runStart)
                        AddRun(running, p, runStart, pos);
                    running[entry.Code] = int32_t(entry.Value);
                    runStart = pos;
                } else if (IsCharacterCode(entry.Code)) {
                    const char16_t c = CharOfCode(entry.Code, entry.Value);
                    if (IsRevealedObject(c))
                        Add(rlObject, c, c, kUnset32, { { p, pos, 0, 0 }, { p, pos + 1, 0, 0 } });
                    ++pos;
                }
                continue;
            }
            const char16_t c = char16_t(ReadUnit(data + at));
            at += 2;
            if (IsRevealedChar(c))
                Add(rlObject, c, c, kUnset32, { { p, pos, 0, 0 }, { p, pos + 1, 0, 0 } });
            ++pos;
        }
        // The paragraph mark, when the content does not hold it as a unit, belongs to the last run.
        pos = std::max(pos, end);
        if (pos > runStart)
            AddRun(running, p, runStart, pos);
    }

    void AddRun(const TCharFormat& running, int32_t p, int32_t from, int32_t to)
    {
        // In cursor scope the run still supplies the range, but the values filed for it are those
        // at the caret.
        const TCharFormat& format = (flags_ & rvCursorScope) ? caretFormat_ : running;
        const TTextRange range { { p, from, 0, 0 }, { p, to, 0, 0 } };
        for (int slot = 0; slot < kCharSlotCount; ++slot) {
            if (slot == kCharStyleSlot || format[slot] == kUnset32)
                continue;
            // The language section reports every language, direct or not.
            if ((flags_ & rvDirectOnly) && slot != kLanguageSlot && format[slot] == styleChar_[slot])
                continue;
            Add(rlChar, slot, format[slot], kUnset32, range);
        }
    }

    // The paragraph after p in the same story, past row ends; -1 when none.
    int32_t NextTextPar(int32_t p) const
    {
        const int story = doc_.StoryOfPar(p);
        for (int32_t n = p + 1; n <= doc_.LastParOfStory(story); ++n)
            if (!doc_.IsRowEndPar(n))
                return n;
        return -1;
    }

    // Files one value over one range. A range that continues the group's last one extends it:
    // characters 0 to 5 and then 5 to 9 of one paragraph become 0 to 9. Only the last range is
    // looked at, so ranges have to arrive in document order.
    void Add(int list, int32_t kind, int32_t value, int32_t companion, const TTextRange& range)
    {
        // In the direct-formatting mode a value of one style's paragraphs is not the same fact as the
        // value of another's; the language is the exception.
        const bool byStyle
            = (flags_ & rvDirectOnly) && list != rlObject && !(list == rlChar && kind == kLanguageSlot);
        const int32_t style = byStyle ? currentStyle_ : -1;
        const auto key = std::make_tuple(list, kind, value, companion, style);
        // The map holds an index, not a pointer, because the groups move when their vector grows.
        // The size passed here is the index a new group gets from the push below.
        auto [it, added] = index_.try_emplace(key, state_.Lists[size_t(list)].size());
        std::vector<TRevealGroup>& groups = state_.Lists[size_t(list)];
        if (added) {
            groups.push_back({ kind, value, companion, style, { range } });
            return;
        }
        TRangeList& ranges = groups[it->second].Ranges;
        TTextRange& last = ranges.back();
        // Objects are never joined, so two tabs side by side remain two ranges.
        if (list != rlObject) {
            const TPar* lastPar = doc_.ParAt(last.End.Par);
            const bool samePar = range.Start.Par == last.End.Par && range.Start.Offset <= last.End.Offset;
            // Joins across a paragraph border only when the last range reaches its paragraph's end
            // and the new one starts at offset 0 of the next paragraph that is not a row end.
            const bool nextPar = lastPar && range.Start.Offset == 0 && last.End.Offset >= lastPar->CharCount
                && NextTextPar(last.End.Par) == range.Start.Par;
            if (samePar || nextPar) {
                if (Less(last.End, range.End))
                    last.End = range.End;
                return;
            }
        }
        ranges.push_back(range);
    }

    TDoc& doc_;
    TRevealState& state_;
    uint32_t flags_;
    TCharFormat caretFormat_ {};
    int32_t currentStyle_ = -1;
    TCharFormat styleChar_ {};
    TParFormat styleParFormat_ {};
    std::vector<int> unsetLater_;
    std::map<std::tuple<int, int32_t, int32_t, int32_t, int32_t>, size_t> index_;
};

// The first argument of a field instruction after its name (quotes taken off).
std::u16string FirstFieldArgument(std::u16string_view instruction)
{
    // For PAGEREF "My mark" \h this skips the field name and gives My mark, blank included.
    // Without quotes the argument ends at the next blank; a missing closing quote takes the rest
    // of the text, and an instruction with no argument gives an empty string.
    size_t i = 0;
    auto skipBlanks = [&] {
        while (i < instruction.size() && instruction[i] == u' ')
            ++i;
    };
    skipBlanks();
    while (i < instruction.size() && instruction[i] != u' ')
        ++i;
    skipBlanks();
    std::u16string argument;
    if (i < instruction.size() && instruction[i] == u'"') {
        for (++i; i < instruction.size() && instruction[i] != u'"'; ++i)
            argument += instruction[i];
    } else {
        for (; i < instruction.size() && instruction[i] != u' '; ++i)
            argument += instruction[i];
    }
    return argument;
}

// Ranges that end at the start of a paragraph end at the end of the one before; ranges that start at
// a paragraph's end start at the next one; empty ranges go.
TRangeList CleanRanges(TDoc& doc, TRangeList ranges)
{
    // If paragraph 5 has 7 characters, a range from the end of paragraph 4 to offset 0 of
    // paragraph 6 becomes 5:0 to 5:7. A range holding nothing but the border between two
    // paragraphs becomes empty and is dropped by NormalizeRanges.
    for (TTextRange& r : ranges) {
        if (r.End.Offset == 0 && r.End.Par > r.Start.Par)
            if (const TPar* before = doc.ParAt(r.End.Par - 1))
                r.End = { r.End.Par - 1, before->CharCount, 0, 0 };
        if (const TPar* par = doc.ParAt(r.Start.Par);
            par && r.Start.Offset >= par->CharCount && r.Start.Par < r.End.Par)
            r.Start = { r.Start.Par + 1, 0, 0, 0 };
    }
    return NormalizeRanges(std::move(ranges));
}

TRangeList SelectionRanges(TDoc& doc)
{
    TRangeList ranges;
    // Empty entries of the selection are skipped, so a bare caret gives an empty list, which
    // callers take as nothing selected.
    if (doc.Selection)
        for (int32_t i = 0; i < doc.Selection->Count(); ++i)
            if (ComparePositions((*doc.Selection)[i].Start, (*doc.Selection)[i].End) != 0)
                ranges.push_back((*doc.Selection)[i]);
    return ranges;
}

TCompoundFragment ToFragment(const TRangeList& ranges)
{
    TCompoundFragment fragment;
    if (ranges.empty())
        return fragment;
    fragment.SetRange(ranges.front());
    for (size_t i = 1; i < ranges.size(); ++i)
        fragment.AppendRange(ranges[i]);
    return fragment;
}

void SelectFound(TDoc& doc, const TRangeList& ranges)
{
    if (ranges.empty())
        return;
    SelectRanges(doc, ranges);
    doc.Caret = ranges.front().Start;
    // A document without a form has no view to scroll or repaint; its selection and caret are set
    // all the same.
    if (doc.Form) {
        ScrollToCaret(doc, 1);
        RepaintView(doc);
    }
}

} // namespace

TRevealState& RevealState(TDoc& doc)
{
    return doc.Extension<TRevealState>();
}

void DropRevealCache(TDoc& doc)
{
    // Clears only the flag. The groups stay readable until the next collection replaces them, and
    // recorded comparison fragments are untouched.
    RevealState(doc).Valid = false;
}

TRangeList NormalizeRanges(TRangeList ranges)
{
    // Empty and reversed ranges go first, then sorting by start lets one pass merge the rest.
    // Touching ranges merge too: 2 to 5 and 5 to 8 give 2 to 8, and a range inside another
    // disappears.
    std::erase_if(ranges, [](const TTextRange& r) { return ComparePositions(r.Start, r.End) >= 0; });
    std::ranges::sort(
        ranges, [](const TTextRange& a, const TTextRange& b) { return Less(a.Start, b.Start); });
    TRangeList out;
    for (const TTextRange& r : ranges) {
        if (!out.empty() && !Less(out.back().End, r.Start)) {
            if (Less(out.back().End, r.End))
                out.back().End = r.End;
        } else {
            out.push_back(r);
        }
    }
    return out;
}

// Both lists must be sorted and free of overlaps. Each step keeps the common part of the two
// current ranges and moves past the one that ends first: 0 to 10 against 3 to 5 and 8 to 12 gives
// 3 to 5 and 8 to 10.
TRangeList IntersectRanges(const TRangeList& a, const TRangeList& b)
{
    TRangeList out;
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const TTextPos start = Less(a[i].Start, b[j].Start) ? b[j].Start : a[i].Start;
        const TTextPos end = Less(a[i].End, b[j].End) ? a[i].End : b[j].End;
        if (Less(start, end))
            out.push_back({ start, end });
        if (Less(a[i].End, b[j].End))
            ++i;
        else
            ++j;
    }
    return out;
}

TRangeList RevealScopeFragment(TDoc& doc, int scope)
{
    // Scope 3 is the selection, possibly several ranges or none. Scope 4 is one character on each
    // side of the caret, so offset 6 gives 5 to 7 and offset 0 gives 0 to 1. Any other value means
    // the header being edited, or else the editable text.
    if (scope == 3)
        return SelectionRanges(doc);
    if (scope == 4) {
        const TPar* par = doc.ParAt(doc.Caret.Par);
        if (!par)
            return {};
        const int32_t from = std::max(0, doc.Caret.Offset - 1);
        const int32_t to = std::min(par->CharCount, doc.Caret.Offset + 1);
        return { { { doc.Caret.Par, from, 0, 0 }, { doc.Caret.Par, to, 0, 0 } } };
    }
    TTextRange range;
    if (!GetEditedHeaderRange(doc, range))
        GetEditableTextRange(doc, range);
    return { range };
}

void CollectRevealedFormatting(TDoc& doc, const TRangeList& fragment, uint32_t flags)
{
    TRevealState& state = RevealState(doc);
    const TRangeList key = CleanRanges(doc, fragment);
    const TOperation* newest = OperationAtUndoIndex(doc);
    const size_t newestSize = newest ? newest->MemoryUse() : 0;
    // The operation's size is compared because the newest operation can grow in place while its
    // address and the undo position stay the same. A change that shows in none of these needs
    // DropRevealCache.
    if (state.Valid && state.KeyFlags == flags && SameRanges(state.Key, key)
        && state.KeyUndoPos == doc.UndoPos && state.KeyOperation == newest
        && state.KeyOperationSize == newestSize)
        return;
    state.KeyUndoPos = doc.UndoPos;
    state.KeyOperation = newest;
    state.KeyOperationSize = newestSize;
    for (auto& list : state.Lists)
        list.clear();
    state.Styles.clear();
    state.Tables.clear();
    state.Marks.clear();
    state.BrokenLinks.clear();
    ++state.CollectCount;
    TCollector collector(doc, state, flags);
    // A range from 2:4 to 4:3 visits paragraph 2 from offset 4 to its end, paragraph 3 whole and
    // paragraph 4 up to offset 3.
    for (const TTextRange& r : key)
        for (int32_t p = r.Start.Par; p <= r.End.Par; ++p)
            collector.VisitParagraph(
                p, p == r.Start.Par ? r.Start.Offset : 0, p == r.End.Par ? r.End.Offset : -1);
    // The tables the fragment touches, each as its whole range, in document order.
    for (const TTextRange& r : key)
        for (int32_t p = r.Start.Par; p <= r.End.Par; ++p) {
            if (!doc.IsParInTable(p))
                continue;
            TTextRange table;
            doc.GetTableRange(p, table);
            // Comparing with the last table is enough because the ranges are in document order; it
            // stops a table touched by two ranges from being listed twice.
            if (state.Tables.empty() || ComparePositions(state.Tables.back().Start, table.Start) != 0)
                state.Tables.push_back(table);
            // Jumps to the table's last paragraph, so its other paragraphs are not looked up one
            // by one. Taking the maximum keeps the loop from moving backwards.
            p = std::max(p, table.End.Par);
        }
    // Marks and the links among them that point at bookmarks the document does not have.
    UpdateMarks(doc);
    for (const TTextRange& r : key)
        CollectMarks(doc, r, state.Marks, kAnyFieldCode, -1);
    for (TField* mark : state.Marks) {
        if (mark->Kind != mkField)
            continue;
        std::u16string target;
        if (mark->FieldType == ftPageRef || mark->FieldType == ftNoteRef) {
            target = FirstFieldArgument(mark->Text);
        } else if (mark->FieldType == ftHyperlink) {
            std::u16string address;
            ParseHyperlinkInstruction(mark->Text, address, target, nullptr);
            // A hyperlink with an address leads out of the document, so its target is not looked
            // up among this document's bookmarks.
            if (!address.empty())
                target.clear();
        }
        if (!target.empty() && !BookmarkByName(doc, target))
            state.BrokenLinks.push_back(mark);
    }
    // What the whole fragment shares.
    state.Common = UnsetCharFormat();
    for (int prop = 0; prop < kParPropCount; ++prop)
        state.CommonPar.Set(prop, kUnset32);
    // A value is shared by the whole fragment exactly when its group's cleaned ranges equal the
    // key. In direct-only mode groups are split by style, so except for the language a value
    // spread over paragraphs of two styles is not shared.
    for (const TRevealGroup& group : state.Lists[rlChar])
        if (SameRanges(CleanRanges(doc, group.Ranges), key))
            state.Common[group.Kind] = group.Value;
    for (const TRevealGroup& group : state.Lists[rlPar]) {
        if (!SameRanges(CleanRanges(doc, group.Ranges), key))
            continue;
        state.CommonPar.Set(group.Kind, group.Value);
        // The companions go back to their own places here, because 0 and 3 never have groups of
        // their own.
        if (group.Kind == 1)
            state.CommonPar.Set(0, group.Companion);
        if (group.Kind == 2)
            state.CommonPar.Set(3, group.Companion);
    }
    state.Key = key;
    state.KeyFlags = flags;
    state.Valid = true;
}

// An unset companion matches any. The first match wins, and the pointer holds only until the next
// collection clears the lists.
const TRevealGroup* FindRevealGroup(TDoc& doc, int list, int32_t kind, int32_t value, int32_t companion)
{
    for (const TRevealGroup& group : RevealState(doc).Lists[size_t(list)])
        if (group.Kind == kind && group.Value == value
            && (companion == kUnset32 || group.Companion == companion))
            return &group;
    return nullptr;
}

// Looks up the group of each property set at the selection or caret and intersects their ranges,
// leaving the text that carries all of those values. With one value over 0 to 20 and another over
// 10 to 30, the result is 10 to 20.
TRangeList FindSimilarRanges(TDoc& doc, bool font, bool paragraph)
{
    TRangeList whole = RevealScopeFragment(doc, 0);
    // The selection's formats, or the caret's.
    TCharFormat chars {};
    TParFormat pars {};
    const TRangeList selection = SelectionRanges(doc);
    if (!selection.empty()) {
        const TCompoundFragment fragment = ToFragment(selection);
        GetCommonCharFormat(doc, fragment, chars);
        GetCommonParFormat(doc, fragment, pars);
    } else {
        GetCharFormatAt(doc, doc.Caret, chars);
        pars = doc.ParAt(doc.Caret.Par)->Format;
    }
    CollectRevealedFormatting(doc, whole, rvWholeScope);
    TRangeList result;
    bool started = false;
    auto narrow = [&](const TRevealGroup* group) {
        // A value with no group empties the result, and the false answer ends both loops, as
        // further intersections could not bring anything back.
        if (!group) {
            result.clear();
        } else if (!started) {
            result = group->Ranges;
        } else {
            result = IntersectRanges(result, group->Ranges);
        }
        started = true;
        return !result.empty();
    };
    bool going = true;
    if (font)
        for (int slot = kCharSlotCount - 2; slot >= 0 && going; --slot)
            if (slot != kCharStyleSlot && chars[slot] != kUnset32)
                going = narrow(FindRevealGroup(doc, rlChar, slot, chars[slot], kUnset32));
    if (paragraph)
        for (int prop = kParPropCount - 1; prop >= 0 && going; --prop) {
            // 0 and 3 are checked as companions of 1 and 2. 18 to 21 are not collected, so looking
            // them up would find nothing and empty the result.
            if (prop == 0 || prop == 3 || prop == ppStyle || (prop >= 18 && prop <= 21)
                || pars.Get(prop) == kUnset32)
                continue;
            const int32_t companion = prop == 1 ? pars.Get(0) : prop == 2 ? pars.Get(3) : kUnset32;
            going = narrow(FindRevealGroup(doc, rlPar, prop, pars.Get(prop), companion));
        }
    // The panel collects its own scope again afterwards.
    DropRevealCache(doc);
    // When no property was set at all nothing was narrowed, and the answer is an empty list rather
    // than the whole text.
    return started ? CleanRanges(doc, result) : TRangeList {};
}

int FindSimilarFormatting(TDoc& doc, bool font, bool paragraph)
{
    const TRangeList found = FindSimilarRanges(doc, font, paragraph);
    TRangeList current = SelectionRanges(doc);
    if (current.empty()) {
        const TPar* par = doc.ParAt(doc.Caret.Par);
        // In a search by paragraph formatting alone the caret stands for its whole paragraph, so
        // finding just that paragraph counts as nothing new. Otherwise the bare caret cleans to an
        // empty list, which no found text can equal.
        current = !font && paragraph && par
            ? TRangeList { { { doc.Caret.Par, 0, 0, 0 }, { doc.Caret.Par, par->CharCount, 0, 0 } } }
            : TRangeList { { doc.Caret, doc.Caret } };
    }
    if (found.empty() || SameRanges(found, CleanRanges(doc, current))) {
        ShowInfoBox("The document contains no fragments formatted similarly to the current selection.");
        return 0;
    }
    SelectFound(doc, found);
    ShowInfoBoxFmtInt("%d similarly formatted fragment(s) found.", int64_t(found.size()));
    return int(found.size());
}

// --- Comparison ---

void StartFormatComparison(TDoc& doc)
{
    // CompareState is 0 with no comparison, 1 while waiting for the first fragment, 2 while
    // waiting for the second and 3 when both are recorded. Starting again while waiting goes back
    // to the first fragment.
    TRevealState& state = RevealState(doc);
    if (state.CompareState == 1 || state.CompareState == 2) {
        state.CompareState = 1;
        return;
    }
    const TRangeList selection = SelectionRanges(doc);
    // One selected range is taken as the first fragment and two as both. With none, or with more
    // than two, it is unclear what to pair, so both are recorded later through
    // RecordComparedFragment.
    if (selection.empty() || selection.size() > 2) {
        state.CompareState = 1;
    } else if (selection.size() == 1) {
        state.Compared[0] = selection;
        state.CompareState = 2;
    } else {
        state.Compared[0] = { selection[0] };
        state.Compared[1] = { selection[1] };
        state.CompareState = 3;
    }
}

bool RecordComparedFragment(TDoc& doc)
{
    TRevealState& state = RevealState(doc);
    const TRangeList selection = SelectionRanges(doc);
    if (selection.empty() || state.CompareState < 1 || state.CompareState > 2)
        return false;
    if (state.CompareState == 2 && SameRanges(selection, state.Compared[0])) {
        ShowInfoBox("Please make a selection different from the first recorded selection.");
        return false;
    }
    // State 1 writes slot 0 and state 2 writes slot 1; the step after it moves on to waiting for
    // the second fragment or to the finished state.
    state.Compared[state.CompareState - 1] = selection;
    ++state.CompareState;
    return true;
}

void CancelFormatComparison(TDoc& doc)
{
    // The recorded fragments stay in place, but ApplyComparedFormatting does not use them until
    // the state is 3 again.
    RevealState(doc).CompareState = 0;
}

void ComparedFormats(TDoc& doc, const TRangeList& fragment, TCharFormat& chars, TParFormat& pars)
{
    const TCompoundFragment ranges = ToFragment(fragment);
    GetCommonCharFormat(doc, ranges, chars);
    GetCommonParFormat(doc, ranges, pars);
    // Character style, language and paragraph properties 18 to 21 take no part in a comparison. As
    // ApplyComparedFormatting gets its formats here, they are not copied either.
    chars[kCharStyleSlot] = kUnset32;
    chars[kLanguageSlot] = kUnset32;
    for (int prop = 18; prop <= 21; ++prop)
        pars.Set(prop, kUnset32);
}

// Copies what the fragment numbered by from shares throughout onto the other one, so from 0 writes
// to fragment 1 and from 1 to fragment 0. False means that nothing was changed.
bool ApplyComparedFormatting(TDoc& doc, int from)
{
    TRevealState& state = RevealState(doc);
    if (state.CompareState != 3 || from < 0 || from > 1 || doc.CheckReadOnly())
        return false;
    const TRangeList& source = state.Compared[from];
    const TRangeList& target = state.Compared[1 - from];
    if (source.empty() || target.empty())
        return false;
    TCharFormat chars {};
    TParFormat pars {};
    ComparedFormats(doc, source, chars, pars);
    const TCompoundFragment ranges = ToFragment(target);
    int made = 0;
    ExecuteCommand<dcFormatCharacters>(doc, { .Ranges = &ranges, .Format = &chars });
    // Asked before the paragraph command runs, because both this answer and the operation at the
    // undo index would then concern the later command.
    made += CommandMadeOperation(doc) ? 1 : 0;
    TOperation* first = made ? OperationAtUndoIndex(doc) : nullptr;
    if (first)
        first->Kind = kPasteAllFormattingKind;
    ExecuteCommand<dcFormatParagraphs>(doc, { .Ranges = &ranges, .Format = &pars });
    if (CommandMadeOperation(doc)) {
        TOperation* op = OperationAtUndoIndex(doc);
        op->Kind = kPasteAllFormattingKind;
        // The second operation is chained only if the character step left one before it. Either
        // step alone is enough for a true result.
        if (made)
            op->Flags |= ofChained;
        ++made;
    }
    doc.Caret = target.front().Start;
    if (doc.Form)
        ScrollToCaret(doc, 1);
    return made > 0;
}

} // namespace vel
