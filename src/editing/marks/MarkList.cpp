/*
 * Keeps, for each document, the marks whose codes stand in the text and answers look-ups from that
 * state. Look-ups first go through UpdateMarks, which rebuilds the whole state in one pass when
 * the marks are stale and writes fresh ranges and parents into the marks themselves.
 * GetMarksInRange is the base search: FindMarkAt, CollectMarks and CollectSelectionMarks filter
 * what it returns by kind, field code and overlap. The state holds plain pointers to marks that
 * the document owns, so lists kept from it are good only until the marks change.
 */
#include "editing/marks/MarkList.h"

#include "document/doc/ModeFlags.h"
#include "document/fields/Field.h"
#include "document/fields/MarkRanges.h"
#include "document/model/ParContent.h"
#include "document/paint/view/CollapsedHeadings.h"
#include "editing/EditState.h"
#include "editing/marks/MarkCodes.h"
#include "editing/selection/SelectionQueries.h"

#include <unicode/coll.h>
#include <unicode/locid.h>

#include <algorithm>
#include <memory>
#include <unordered_set>

namespace vel {

namespace {

bool PositionAfter(const TTextPos& a, const TTextPos& b)
{
    return ComparePositions(a, b) > 0;
}

// One walk over the codes of all paragraphs, in which a mark's first start code and first end code
// count and repeats are ignored. The ranges must be final before EndsSoFar and the locked
// fragments are made from them.
void RebuildMarkState(TDoc& doc, TMarkState& state)
{
    std::unordered_set<const TField*> owned;
    owned.reserve(doc.Marks.size());
    for (const auto& mark : doc.Marks)
        if (mark)
            owned.insert(mark.get());
    std::unordered_set<const TField*> started;
    std::unordered_set<const TField*> ended;
    state.List.clear();
    state.LockedRanges.clear();
    std::vector<std::pair<std::u16string, TField*>> names;
    std::vector<TField*> open;
    bool moved = false;
    ForEachMarkCode(doc, 0, doc.ParCount() - 1, [&](const TTextPos& at, uint32_t handle, bool isEnd) {
        TField* mark = MarkOfHandle(handle);
        if (!mark || !owned.count(mark))
            return;
        if (!isEnd) {
            if (!started.insert(mark).second)
                return;
            moved |= !PositionsEqual(mark->Range.Start, at);
            mark->Range.Start = at;
            // Until its end code turns up the mark is taken to be empty at its start, so a mark
            // without an end code still has a range. An end already met in this walk is kept.
            if (!ended.count(mark)) {
                moved |= !PositionsEqual(mark->Range.End, at);
                mark->Range.End = at;
            }
            // The parent is the mark opened last and not yet closed. With the codes A-start,
            // B-start, A-end, B-end, B gets A as StartParent, A gets B as EndParent, and B's
            // EndParent is null.
            mark->StartParent = open.empty() ? nullptr : open.back();
            mark->EndParent = nullptr;
            state.List.push_back(mark);
            open.push_back(mark);
            if (mark->Kind == mkBookmark && !(mark->MarkFlags & mfHiddenBookmark))
                names.emplace_back(mark->Text, mark);
            if (mark->Kind == mkLocked)
                state.LockedRanges.push_back(mark);
        } else {
            if (!ended.insert(mark).second)
                return;
            moved |= !PositionsEqual(mark->Range.End, at);
            mark->Range.End = at;
            if (!started.count(mark)) {
                moved |= !PositionsEqual(mark->Range.Start, at);
                mark->Range.Start = at;
            }
            // Marks may cross, so the one that ends is taken out wherever it stands among the open
            // ones, not just from the back.
            open.erase(std::remove(open.begin(), open.end(), mark), open.end());
            mark->EndParent = open.empty() ? nullptr : open.back();
        }
    });
    if (moved)
        NoteMarkRangesChanged();
    state.EndsSoFar.resize(state.List.size());
    // Par -1 lies before every real position, so the first mark's end replaces it. Ends at 10, 4
    // and 12 give 10, 10 and 12; the values never fall, which lets GetMarksInRange stop early.
    TTextPos furthest { -1, 0, 0, 0 };
    for (size_t i = 0; i < state.List.size(); ++i) {
        if (PositionAfter(state.List[i]->Range.End, furthest))
            furthest = state.List[i]->Range.End;
        state.EndsSoFar[i] = furthest;
    }
    // The name lists are written only where a name changed, so that an ordinary edit does not sort.
    if (names != state.BookmarkNames) {
        state.BookmarkNames = std::move(names);
        state.SortedBookmarkNames = state.BookmarkNames;
        // Stable, so bookmarks with equal names stay in document order and BookmarkByName finds
        // the first of them. Its binary search must compare names in the same way as this sort.
        std::stable_sort(state.SortedBookmarkNames.begin(), state.SortedBookmarkNames.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
    }
    ResetFragment(*state.LockedFragment);
    for (size_t i = 0; i < state.LockedRanges.size(); ++i) {
        if (i == 0)
            state.LockedFragment->SetRange(state.LockedRanges[i]->Range);
        else
            state.LockedFragment->AppendRange(state.LockedRanges[i]->Range);
    }
    state.LockedNormalized->Assign(*state.LockedFragment);
    state.LockedNormalized->Normalize();
    state.IndexEntriesValid = false;
    state.Built = true;
    state.BuiltFromCount = doc.Marks.size();
}

// kAnyMarkKind is narrower than its name: the kinds that give false below are found only when
// asked for by their own value.
bool KindMatches(const TField& mark, uint8_t kind)
{
    if (kind != kAnyMarkKind)
        return mark.Kind == kind;
    switch (mark.Kind) {
    case mkBookmark:
    case mkNoteText:
    case mkHeaderFooter:
    case mkLocked:
    case mkDropCap:
        return false;
    default:
        return true;
    }
}

// The common part must hold text: a mark at 3-5 and a range at 5-9 share only position 5 and do
// not overlap.
bool Overlaps(const TField& mark, const TTextRange& range)
{
    TTextRange common;
    IntersectRanges(&common, mark.Range, range);
    return ComparePositions(common.Start, common.End) < 0;
}

void AddOnce(std::vector<TField*>& list, TField* mark)
{
    if (std::find(list.begin(), list.end(), mark) == list.end())
        list.push_back(mark);
}

// Note texts in the order of their references' places.
void SortNotesByPosition(TDoc& doc, std::vector<TField*>& notes)
{
    auto key = [&](const TField* note) {
        const TField* ref = note->Partner;
        return ref ? MarkRange(doc, *ref).Start : note->Range.Start;
    };
    std::stable_sort(notes.begin(), notes.end(),
        [&](const TField* a, const TField* b) { return ComparePositions(key(a), key(b)) < 0; });
}

// Ignores null and marks of other kinds, so callers may pass a Partner or a look-up result
// unchecked. NoteFlags of exactly 1 means an endnote, any other value a footnote.
void AddNoteText(TSelectionMarks& lists, TField* note)
{
    if (!note || note->Kind != mkNoteText)
        return;
    AddOnce(note->NoteFlags == 1 ? lists.Endnotes : lists.Footnotes, note);
}

// The innermost mark at the caret, looked for without and then with the ends included.
TField* SelectionMarkAtCaret(TDoc& doc, uint8_t fieldCode, uint8_t kind)
{
    if (TField* mark = FindMarkAt(doc, doc.Caret, nullptr, nullptr, fieldCode, kind))
        return mark;
    // Reached only when the first look finds nothing, so a mark around the caret wins over one
    // that merely touches it. FindMarkAt reads this flag; without the pop, later look-ups would
    // take in the ends too.
    doc.PushFlagSet(TModeFlag::MarkEndsIncluded);
    TField* mark = FindMarkAt(doc, doc.Caret, nullptr, nullptr, fieldCode, kind);
    doc.PopFlag();
    return mark;
}

void AddHeadingPar(TDoc& doc, TSelectionMarks& lists, int32_t par)
{
    const TPar* p = doc.ParAt(par);
    if (!p || doc.StoryOfPar(par) != stMain)
        return;
    const int32_t level = p->Format.Get(ppOutlineLevel);
    if (level == kUnset32 || level >= 9 || IsParHidden(doc, par))
        return;
    // Looking at the last entry alone is enough while paragraphs are passed in ascending order, as
    // when two selected ranges share a paragraph.
    if (lists.HeadingPars.empty() || lists.HeadingPars.back() != par)
        lists.HeadingPars.push_back(par);
}

} // namespace

TMarkState::TMarkState()
    : LockedFragment(AcquireFragment())
    , LockedNormalized(AcquireFragment())
{
}

// Created on first use and then kept in the edit state. This does not bring the marks up to date,
// so lists read from it directly need UpdateMarks first.
TMarkState& MarkState(TDoc& doc)
{
    TEditState& edit = EditState(doc);
    if (!edit.MarkState)
        edit.MarkState = std::make_unique<TMarkState>();
    return static_cast<TMarkState&>(*edit.MarkState);
}

// The count test notices marks added or removed without the stale flag. Moved codes, a changed
// Text or one mark swapped for another leave the count as it was, so such changes need MarksStale
// to be set.
void UpdateMarks(TDoc& doc)
{
    TMarkState& state = MarkState(doc);
    if (!doc.Flag(TModeFlag::MarksStale) && state.Built && state.BuiltFromCount == doc.Marks.size())
        return;
    RebuildMarkState(doc, state);
    doc.SetFlag(TModeFlag::MarksStale, false);
}

const std::vector<TField*>& MarkList(TDoc& doc)
{
    UpdateMarks(doc);
    return MarkState(doc).List;
}

bool IsMarkInDocument(TDoc& doc, const TField* mark)
{
    if (!mark)
        return false;
    const auto& list = MarkList(doc);
    return std::find(list.begin(), list.end(), mark) != list.end();
}

TTextRange MarkRange(TDoc& doc, const TField& mark)
{
    UpdateMarks(doc);
    return mark.Range;
}

// Relies on List being ordered by start. With marks at 0-3, 5-9 and 8-20 and a range of 15-16, all
// three start early enough, but the walk back stops at the third because EndsSoFar before it is
// only 9. The comparisons include equality, so marks that only touch the range are returned.
std::vector<TField*> GetMarksInRange(TDoc& doc, const TTextRange& range)
{
    UpdateMarks(doc);
    const TMarkState& state = MarkState(doc);
    const auto& list = state.List;
    // The first mark that starts after the range's end; every candidate lies before it.
    const auto after = std::upper_bound(list.begin(), list.end(), range.End,
        [](const TTextPos& pos, const TField* mark) { return ComparePositions(pos, mark->Range.Start) < 0; });
    size_t first = size_t(after - list.begin());
    // Back while some mark up to there still reaches the range's start.
    while (first > 0 && ComparePositions(state.EndsSoFar[first - 1], range.Start) >= 0)
        --first;
    std::vector<TField*> result;
    // EndsSoFar tells only that some mark up to an index reaches the range, so each candidate's
    // own end is tested. With 0-20 and 2-4 before a range of 10-12, 2-4 is dropped here.
    for (size_t i = first; i < size_t(after - list.begin()); ++i)
        if (ComparePositions(list[i]->Range.End, range.Start) >= 0)
            result.push_back(list[i]);
    return result;
}

TField* FindMarkAt(TDoc& doc, const TTextPos& pos, TTextRange* out, const TFieldTypeSet* excluded,
    uint8_t fieldCode, uint8_t kind)
{
    const bool endsIncluded = doc.Flag(TModeFlag::MarkEndsIncluded);
    TField* best = nullptr;
    for (TField* mark : GetMarksInRange(doc, TTextRange { pos, pos })) {
        if (!KindMatches(*mark, kind))
            continue;
        if (fieldCode != kAnyFieldCode && mark->FieldType != fieldCode)
            continue;
        if (excluded && mark->FieldType < 96 && excluded->Has(mark->FieldType))
            continue;
        // Note texts and headers and footers count at their ends whatever the mode flag says.
        const bool ends = endsIncluded || mark->Kind == mkNoteText || mark->Kind == mkHeaderFooter;
        const bool inside = ends ? RangeTouchesPos(pos, mark->Range) : RangeContainsPos(pos, mark->Range);
        if (!inside)
            continue;
        // A candidate replaces the best one only if it lies within it or covers the same range. At
        // 5, 2-8 replaces 0-10; at 7, 5-15 crosses 0-10, which stays. Of two equal ranges the
        // later in the list wins.
        if (!best
            || (ComparePositions(mark->Range.Start, best->Range.Start) >= 0
                && ComparePositions(mark->Range.End, best->Range.End) <= 0))
            best = mark;
    }
    if (best && out)
        *out = best->Range;
    return best;
}

TField* FindFieldAt(TDoc& doc, const TTextPos& pos, uint8_t fieldCode)
{
    return FindMarkAt(doc, pos, nullptr, nullptr, fieldCode, mkField);
}

TField* FindMarkOfKindAt(TDoc& doc, const TTextPos& pos, uint8_t kind)
{
    return FindMarkAt(doc, pos, nullptr, nullptr, kAnyFieldCode, kind);
}

TField* FindFieldAtCaret(TDoc& doc, TTextRange* out, uint8_t fieldCode)
{
    TTextPos at = doc.Caret;
    if (HasSelection(doc) && !SelectionContainsPos(doc, at))
        at = (*doc.Selection)[0].Start;
    return FindMarkAt(doc, at, out, nullptr, fieldCode, mkField);
}

void CollectMarks(
    TDoc& doc, const TCompoundFragment& ranges, std::vector<TField*>& out, uint8_t fieldCode, int kind)
{
    for (int32_t i = 0; i < ranges.Count(); ++i)
        CollectMarks(doc, ranges[i], out, fieldCode, kind);
}

void CollectMarks(TDoc& doc, const TTextRange& range, std::vector<TField*>& out, uint8_t fieldCode, int kind)
{
    for (TField* mark : GetMarksInRange(doc, range)) {
        // Any negative kind lets every kind through, bookmarks included. kAnyMarkKind has no
        // special meaning here, unlike in FindMarkAt.
        if (kind >= 0 && mark->Kind != kind)
            continue;
        if (fieldCode != kAnyFieldCode && mark->FieldType != fieldCode)
            continue;
        if (Overlaps(*mark, range))
            AddOnce(out, mark);
    }
}

// The lists live in the mark state and the next call overwrites them, so a caller that needs them
// longer must copy them. With kAnyFieldCode, Requested stays empty.
TSelectionMarks& CollectSelectionMarks(TDoc& doc, uint8_t fieldCode)
{
    TSelectionMarks& lists = MarkState(doc).Selection;
    lists = TSelectionMarks {};
    UpdateMarks(doc);
    if (HasSelection(doc)) {
        const TCompoundFragment& selection = *doc.Selection;
        std::unordered_set<const TField*> counted;
        for (int32_t i = 0; i < selection.Count(); ++i) {
            const TTextRange& range = selection[i];
            for (TField* mark : GetMarksInRange(doc, range)) {
                // A mark that spans two selected ranges turns up for both; `counted` keeps it from
                // being listed twice.
                if (counted.count(mark) || !Overlaps(*mark, range))
                    continue;
                if (mark->Kind == mkField && mark->FieldType == ftHyperlink) {
                    lists.Hyperlinks.push_back(mark);
                    counted.insert(mark);
                }
                // Not an alternative to the test above: when the requested code is ftHyperlink,
                // the mark goes into both lists.
                if (mark->Kind == mkField && fieldCode != kAnyFieldCode && mark->FieldType == fieldCode) {
                    lists.Requested.push_back(mark);
                    counted.insert(mark);
                }
                if (mark->Kind == mkNoteText) {
                    AddNoteText(lists, mark);
                    counted.insert(mark);
                } else if (mark->Kind == mkNoteReference) {
                    AddNoteText(lists, mark->Partner);
                    counted.insert(mark);
                } else if (mark->Kind == mkDropCap) {
                    // The paragraph's flags tell a drop cap that still holds; a paragraph not laid
                    // out yet (further on in a long document) has not worked them out.
                    TPar* par = doc.ParAt(mark->Range.Start.Par);
                    if (par)
                        par->Analyze();
                    if (par && (par->Flags & pfHasDropCap))
                        AddOnce(lists.DropCaps, mark);
                }
            }
            if (doc.StoryOfPar(range.Start.Par) == stMain)
                for (int32_t p = range.Start.Par; p <= range.End.Par && p < doc.ParCount(); ++p)
                    AddHeadingPar(doc, lists, p);
        }
        const TTextPos first = selection[0].Start;
        const TTextPos last = selection[selection.Count() - 1].End;
        // Looked for at the selection's start, not among the marks in its ranges, so such a field
        // that begins further on is not listed.
        for (const uint8_t code : { ftToc, ftIndex }) {
            TTextRange range;
            if (TField* field = FindMarkAt(doc, first, &range, nullptr, code, mkField))
                if (ComparePositions(range.Start, first) <= 0 || ComparePositions(range.End, last) >= 0)
                    (code == ftToc ? lists.Tocs : lists.Indexes).push_back(field);
        }
    } else {
        if (fieldCode != kAnyFieldCode)
            if (TField* field = SelectionMarkAtCaret(doc, fieldCode, mkField))
                lists.Requested.push_back(field);
        if (TField* link = SelectionMarkAtCaret(doc, ftHyperlink, mkField))
            lists.Hyperlinks.push_back(link);
        if (TField* ref = SelectionMarkAtCaret(doc, kAnyFieldCode, mkNoteReference))
            AddNoteText(lists, ref->Partner);
        else
            AddNoteText(lists, SelectionMarkAtCaret(doc, kAnyFieldCode, mkNoteText));
        if (TField* toc = SelectionMarkAtCaret(doc, ftToc, mkField))
            lists.Tocs.push_back(toc);
        if (TField* index = SelectionMarkAtCaret(doc, ftIndex, mkField))
            lists.Indexes.push_back(index);
        AddHeadingPar(doc, lists, doc.Caret.Par);
        // The search also returns marks from earlier paragraphs that reach this far, hence the
        // tests on the mark's own start.
        for (TField* mark : GetMarksInRange(doc, TTextRange { { doc.Caret.Par, 0, 0, 0 }, doc.Caret }))
            if (mark->Kind == mkDropCap && mark->Range.Start.Par == doc.Caret.Par
                && mark->Range.Start.Offset == 0)
                AddOnce(lists.DropCaps, mark);
    }
    SortNotesByPosition(doc, lists.Footnotes);
    SortNotesByPosition(doc, lists.Endnotes);
    lists.Notes = lists.Footnotes;
    lists.Notes.insert(lists.Notes.end(), lists.Endnotes.begin(), lists.Endnotes.end());
    // This sort mixes the two kinds: footnotes referenced at 5 and 20 and an endnote at 10 come
    // out as 5, 10, 20. At equal places footnotes stay first.
    SortNotesByPosition(doc, lists.Notes);
    return lists;
}

const std::vector<std::pair<std::u16string, TField*>>& GetBookmarkNames(TDoc& doc, bool sorted)
{
    UpdateMarks(doc);
    const TMarkState& state = MarkState(doc);
    return sorted ? state.SortedBookmarkNames : state.BookmarkNames;
}

// A name missing from the sorted list costs a walk over all marks. That walk can read List
// directly because GetBookmarkNames has just brought it up to date.
TField* BookmarkByName(TDoc& doc, const std::u16string& name)
{
    const auto& sorted = GetBookmarkNames(doc, true);
    const auto it = std::lower_bound(sorted.begin(), sorted.end(), name,
        [](const std::pair<std::u16string, TField*>& entry, const std::u16string& key) {
            return entry.first < key;
        });
    if (it != sorted.end() && it->first == name)
        return it->second;
    // Hidden bookmarks are not in the name lists but keep their names unique all the same.
    for (TField* mark : MarkState(doc).List)
        if (mark->Kind == mkBookmark && mark->Text == name)
            return mark;
    return nullptr;
}

bool BookmarkExists(TDoc& doc, const std::u16string& name)
{
    return BookmarkByName(doc, name) != nullptr;
}

// One vector serves both orders, so asking for the other order refills it and changes what an
// earlier returned reference shows.
const std::vector<TField*>& UpdateIndexEntryList(TDoc& doc, bool sorted)
{
    UpdateMarks(doc);
    TMarkState& state = MarkState(doc);
    if (!state.IndexEntriesValid || state.IndexEntriesSorted != sorted) {
        state.IndexEntries.clear();
        for (TField* mark : state.List)
            if (mark->Kind == mkField && mark->FieldType == ftIndexEntry)
                state.IndexEntries.push_back(mark);
        if (sorted) {
            UErrorCode status = U_ZERO_ERROR;
            std::unique_ptr<icu::Collator> collator(
                icu::Collator::createInstance(icu::Locale::getDefault(), status));
            std::stable_sort(
                state.IndexEntries.begin(), state.IndexEntries.end(), [&](const TField* a, const TField* b) {
                    int order = 0;
                    if (collator && U_SUCCESS(status)) {
                        UErrorCode s = U_ZERO_ERROR;
                        order = collator->compare(a->Text.data(), int32_t(a->Text.size()), b->Text.data(),
                            int32_t(b->Text.size()), s);
                    } else {
                        // Without a collator the order is by UTF-16 code unit, which puts "Z"
                        // before "a".
                        order = a->Text.compare(b->Text);
                    }
                    return order != 0 ? order < 0 : ComparePositions(a->Range.Start, b->Range.Start) < 0;
                });
        }
        state.IndexEntriesValid = true;
        state.IndexEntriesSorted = sorted;
    }
    return state.IndexEntries;
}

const TCompoundFragment& LockedRanges(TDoc& doc)
{
    UpdateMarks(doc);
    return *MarkState(doc).LockedNormalized;
}

bool HeaderFooterHasFields(TDoc& doc, const TFieldTypeSet& codes)
{
    // An empty story is ruled out before its first and last paragraphs are asked for.
    if (doc.StoryCounts[stHeadersFooters] == 0)
        return false;
    const int32_t first = doc.FirstParOfStory(stHeadersFooters);
    const int32_t last = doc.LastParOfStory(stHeadersFooters);
    for (TField* mark : MarkList(doc))
        if (mark->Kind == mkField && codes.Has(mark->FieldType) && mark->Range.Start.Par >= first
            && mark->Range.End.Par <= last)
            return true;
    return false;
}

} // namespace vel
