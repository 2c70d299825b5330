/*
 * Turns paragraphs into list items and back, and continues, restarts, resumes, resizes and
 * redefines lists. A paragraph belongs to a list through the handle and level in its format, so
 * the work is largely finding paragraphs, grouping neighbours alike in list, style or level into
 * runs, and formatting each run. ParsOfRanges turns the selection, or the caret's paragraph
 * without one, into sorted paragraph indices. AddListInStep brings a new definition in as an undo
 * step, so undoing the operation takes it out again. RegisterListEditCommands ties the functions
 * to the document's commands.
 */
#include "editing/lists/ListCommands.h"

#include "document/doc/Doc.h"
#include "document/doc/ModeFlags.h"
#include "document/interfaces/DialogServices.h"
#include "document/lists/ListMarkers.h"
#include "document/model/CharClasses.h"
#include "document/model/Par.h"
#include "document/model/ParContent.h"
#include "document/pictures/DocShapes.h"
#include "document/styles/Style.h"
#include "editing/EditState.h"
#include "editing/content/TextPrimitives.h"
#include "editing/formatting/FormatFontStep.h"
#include "editing/formatting/FormatParsStep.h"
#include "editing/formatting/StyleListStep.h"
#include "editing/lists/ListSteps.h"
#include "editing/selection/Selection.h"
#include "editing/selection/SelectionQueries.h"
#include "editing/typing/DeleteText.h"
#include "editing/undo/SubOperation.h"
#include "platform/TextConv.h"
#include "services/EngineServices.h"
#include "services/MessageBox.h"
#include "services/texts/UiTexts.h"
#include "services/units/ScreenUnits.h"

#include <algorithm>
#include <map>
#include <set>

namespace vel {

namespace {

constexpr int32_t kSmallestLabelSize = 8;
constexpr int32_t kLargestLabelSize = 144;
// A typed list number stands within the first 12 characters, before a tab or a blank.
constexpr int32_t kMarkerSearchLength = 12;
constexpr int kStyleListQuestionText = 1901;
constexpr int kStyleListCaptionText = 1916;
// The list previews of the Bullets & Numbering dialog show a style's list.

// While a list is turned into typed text, removing its list formatting keeps the indents: the
// labels typed into the text stand where the generated ones stood.
TDoc* gManualListConversion = nullptr;

// Null for a paragraph outside the document as well as for one without a list, so callers may test
// an index without a range check.
TAutoList* ListOfPar(const TDoc& doc, int32_t index)
{
    const TPar* par = doc.ParAt(index);
    return par ? ListOfHandle(par->Format.List()) : nullptr;
}

int32_t LevelOfPar(const TPar& par)
{
    // A level that is unset or out of range counts as the top level, which lets callers index
    // arrays of kListLevelCount entries with the result.
    const int32_t level = par.Format.Get(ppListLevel);
    return level >= 0 && level < kListLevelCount ? level : 0;
}

const TStyle* StyleOfPar(const TDoc&, const TPar& par)
{
    return par.GetStyle();
}

// Paragraphs whose style carries a list are left to the style: ApplyListTo and
// RemoveListFormattingOf both pass over them, and EditStyleList changes the style's list.
bool StyleHasList(const TDoc& doc, const TPar& par)
{
    const TStyle* style = StyleOfPar(doc, par);
    return style && style->HasList();
}

bool IsEmptyPar(const TPar& par)
{
    return par.CharCount <= 1;
}

// The paragraphs the ranges touch, in order, each once. A range that ends at the start of a later
// paragraph does not take that paragraph.
std::vector<int32_t> ParsOfRanges(const TDoc& doc, const TCompoundFragment& ranges)
{
    std::set<int32_t> pars;
    for (int32_t i = 0; i < ranges.Count(); ++i) {
        const TTextRange& range = ranges[i];
        int32_t last = range.End.Par;
        // A range from (2, 5) to (4, 0) gives paragraphs 2 and 3, while an empty range at (4, 0)
        // still gives 4, because the end steps back only when it lies below the start paragraph.
        if (last > range.Start.Par && range.End.Offset == 0)
            --last;
        for (int32_t p = std::max(range.Start.Par, 0); p <= last && p < doc.ParCount(); ++p)
            pars.insert(p);
    }
    return { pars.begin(), pars.end() };
}

TTextRange WholePars(const TDoc& doc, int32_t first, int32_t last)
{
    // The end stands behind the last paragraph's mark, not at offset 0 of the next one, so
    // ParsOfRanges counts the last paragraph in. Both indices must exist.
    TTextRange range;
    MakeRange(first, 0, last, doc.ParAt(last)->CharCount, range);
    return range;
}

TFragmentPtr FragmentOfPars(const TDoc& doc, const std::vector<int32_t>& pars)
{
    TFragmentPtr fragment = AcquireFragment();
    for (size_t i = 0; i < pars.size(); ++i) {
        const TTextRange range = WholePars(doc, pars[i], pars[i]);
        if (i == 0)
            fragment->SetRange(range);
        else
            fragment->AppendRange(range);
    }
    return fragment;
}

void FormatPars(TDoc& doc, int32_t first, int32_t last, const TParFormat& format)
{
    const TTextRange range = WholePars(doc, first, last);
    FormatParagraphs(doc, nullptr, &range, format);
}

bool IsTypedBullet(char16_t c)
{
    return c == u'*' || c == u'>' || c == 0x2022 || DashCharSet().Contains(c);
}

// Deletes a typed marker ("*", a dash or a bullet and a blank; or "1.", "(b)", "iv)" and a tab or a
// blank) at the start of the paragraph. The caret stays on the same character.
void RemoveTypedMarker(TDoc& doc, int32_t index)
{
    const TPar* par = doc.ParAt(index);
    if (!par || par->CharCount < 3)
        return;
    std::u16string text;
    {
        TParText units(*par);
        text.assign(units.Data(), size_t(par->CharCount));
    }
    int32_t length = 0;
    const std::vector<int32_t> symbols = par->GetSymbolCharOffsets();
    const bool symbolStart = !symbols.empty() && symbols.front() == 0;
    // The character after the blank must be above 0x20, so a marker followed only by another blank
    // or a control character stays. "* item" loses 2 characters; a symbol character at offset 0
    // counts as a bullet whatever its code.
    if ((IsTypedBullet(text[0]) || symbolStart) && (text[1] == scTab || text[1] == u' ') && text[2] > 0x20) {
        length = 2;
    } else {
        const size_t blank = text.find_first_of(u"\t ");
        // For "12. item" the blank stands at 3, the parser sees "12." and 4 characters go, the
        // blank included. A first word the parser does not take as a number stays.
        if (blank != std::u16string::npos && blank > 0 && int32_t(blank) <= kMarkerSearchLength) {
            std::u16string numberText;
            std::vector<int> formats;
            std::vector<int32_t> starts;
            if (ParseListNumberMarker(
                    std::u16string_view(text).substr(0, blank), numberText, formats, starts))
                length = int32_t(blank) + 1;
        }
    }
    if (length == 0)
        return;
    // Saved before the deletion and set again from the old offset: with 4 characters removed, an
    // offset of 6 becomes 2 and one of 1, inside the marker, becomes 0.
    const TTextPos caret = doc.Caret;
    DeleteText(doc, nullptr, { index, 0 }, { index, length }, dfWithinParagraph);
    if (caret.Par == index) {
        doc.Caret = caret;
        doc.Caret.Offset = std::max(caret.Offset - length, 0);
    }
    if (doc.Selection)
        for (int32_t i = 0; i < doc.Selection->Count(); ++i)
            for (TTextPos* pos : { &(*doc.Selection)[i].Start, &(*doc.Selection)[i].End })
                if (pos->Par == index)
                    pos->Offset = std::max(pos->Offset - length, 0);
}

// Multilevel lists: paragraphs without a list get the level of their indent's rank when there are
// from 2 to 8 different indents.
void LevelByIndents(TDoc& doc, const std::vector<int32_t>& pars)
{
    std::vector<std::pair<int32_t, int32_t>> candidates;
    std::set<int32_t> positions;
    for (const int32_t p : pars) {
        const TPar& par = *doc.ParAt(p);
        if (ListOfPar(doc, p) || StyleHasList(doc, par))
            continue;
        // Where the first line really starts, since the first-line indent counts from the left
        // indent.
        const int32_t position = par.Format.Get(ppFirstIndent) + par.Format.Get(ppLeftIndent);
        candidates.emplace_back(p, position);
        positions.insert(position);
    }
    if (positions.size() < 2 || positions.size() > 8)
        return;
    // All positions are known before the loop changes a paragraph. Positions 0, 360 and 720 become
    // levels 0, 1 and 2, and paragraphs with the same position share a level. A single position
    // tells nothing about levels, so none is set.
    const std::vector<int32_t> sorted(positions.begin(), positions.end());
    for (const auto& [p, position] : candidates) {
        TParFormat format = UnsetParFormat();
        format.Set(
            ppListLevel, int32_t(std::lower_bound(sorted.begin(), sorted.end(), position) - sorted.begin()));
        FormatPars(doc, p, p, format);
    }
}

// The indents a run gets: those all of the story's paragraphs of the list (at the level) share, else
// the level's own.
void RunIndents(TDoc& doc, const TAutoList& list, int32_t level, int32_t& first, int32_t& left)
{
    const int story = doc.StoryOfPar(doc.Caret.Par);
    bool found = false;
    bool same = true;
    for (int32_t p = doc.FirstParOfStory(story); p <= doc.LastParOfStory(story) && same; ++p) {
        const TPar& par = *doc.ParAt(p);
        if (ListOfPar(doc, p) != &list || (!list.IsSingleLevel() && LevelOfPar(par) != level))
            continue;
        const int32_t f = par.Format.Get(ppFirstIndent);
        const int32_t l = par.Format.Get(ppLeftIndent);
        if (found && (f != first || l != left))
            same = false;
        // The results double as the memory of the last matching paragraph; once two differ, these
        // values are dropped and the level's own replace them.
        first = f;
        left = l;
        found = true;
    }
    if (found && same)
        return;
    // Reached when no paragraph in the story has the list at this level yet or when their indents
    // differ. An indent the level leaves unset becomes 0, so the caller always has numbers to set.
    const TParFormat& own = list.LevelFor(list.IsSingleLevel() ? 0 : level).ParFormat;
    first = own.IsUnset(ppFirstIndent) ? 0 : own.Get(ppFirstIndent);
    left = own.IsUnset(ppLeftIndent) ? 0 : own.Get(ppLeftIndent);
}

// The indents a paragraph leaving its list takes: a plain paragraph of its style nearby, else the
// style's own.
void PlainIndents(TDoc& doc, int32_t first, int32_t last, int32_t& firstIndent, int32_t& leftIndent)
{
    const TPar& runPar = *doc.ParAt(first);
    const int32_t style = runPar.StyleIndex();
    const int story = doc.StoryOfPar(first);
    const int32_t storyFirst = doc.FirstParOfStory(story);
    const int32_t storyLast = doc.LastParOfStory(story);
    auto plain = [&](int32_t p) {
        const TPar& par = *doc.ParAt(p);
        return !ListOfPar(doc, p) && par.StyleIndex() == style;
    };
    auto take = [&](int32_t p) {
        firstIndent = doc.ParAt(p)->Format.Get(ppFirstIndent);
        leftIndent = doc.ParAt(p)->Format.Get(ppLeftIndent);
    };
    int32_t before = -1;
    for (int32_t p = first - 1; p >= storyFirst && before < 0; --p)
        if (plain(p))
            before = p;
    // A plain paragraph directly above the run wins. If the nearest one is further up, a plain one
    // directly below is preferred: for a run of 5 to 7 with plain paragraphs 2 and 8, 8 is taken.
    if (before >= 0) {
        const int32_t after = last + 1;
        if (before != first - 1 && after <= storyLast && !ListOfPar(doc, after)
            && doc.ParAt(after)->StyleIndex() == style)
            take(after);
        else
            take(before);
        return;
    }
    for (int32_t p = last + 1; p <= storyLast; ++p)
        if (plain(p)) {
            take(p);
            return;
        }
    TParFormat format = DefaultParFormat();
    if (const TStyle* own = StyleOfPar(doc, runPar))
        own->GetEffectiveFormat(nullptr, &format);
    firstIndent = format.Get(ppFirstIndent);
    leftIndent = format.Get(ppLeftIndent);
}

void RemoveListFormattingOf(TDoc& doc, const std::vector<int32_t>& pars)
{
    for (size_t i = 0; i < pars.size();) {
        const int32_t first = pars[i];
        const TPar& par = *doc.ParAt(first);
        TAutoList* list = ListOfPar(doc, first);
        // A list that comes with the style is not taken away here; RemoveList clears it in the
        // style first.
        if (!list || StyleHasList(doc, par)) {
            ++i;
            continue;
        }
        size_t j = i + 1;
        // A run is consecutive paragraphs with one list and one style, because PlainIndents finds
        // a single pair of indents for it. Paragraphs 3, 4, 5 and 9 of one list and style make the
        // runs 3 to 5 and 9.
        while (j < pars.size() && pars[j] == pars[j - 1] + 1 && ListOfPar(doc, pars[j]) == list
            && doc.ParAt(pars[j])->StyleIndex() == par.StyleIndex())
            ++j;
        const int32_t last = pars[j - 1];
        TParFormat format = UnsetParFormat();
        format.SetList(kNilHandle);
        format.Set(ppListLevel, 0);
        // The test compares documents, so converting one document does not change how lists are
        // removed in another.
        if (gManualListConversion != &doc) {
            int32_t firstIndent = 0;
            int32_t leftIndent = 0;
            PlainIndents(doc, first, last, firstIndent, leftIndent);
            format.Set(ppFirstIndent, firstIndent);
            format.Set(ppLeftIndent, leftIndent);
        }
        FormatPars(doc, first, last, format);
        i = j;
    }
}

// The pending lists of each document (lists that came with inserted content).
std::vector<TListHandle>& PendingLists(TDoc& doc)
{
    return EditState(doc).PendingLists;
}

// The content of a generated label as typed text. A picture bullet becomes a picture of the text's
// own, a copy at the size the label drew it: the list level keeps its picture, and freeing one may
// not take the other with it.
TMemory ManualLabelContent(TDoc& doc, const TPar& label)
{
    const TAutoListPar* listLabel = AsLabelPar(label);
    TMemory content;
    TContentReader reader(label.Content);
    TContentItem item;
    while (reader.Next(item)) {
        if (!item.IsCode || item.Entry.Code != pcShape) {
            content.Append(label.Content.Data() + item.Offset, item.Size());
            continue;
        }
        TShape* source = ShapeOfHandle(item.Entry.Value);
        if (!source)
            continue;
        TShape* copy = DuplicateShape(doc, *source);
        if (listLabel && listLabel->BulletSize > 0)
            copy->Props.ScaleX = copy->Props.ScaleY = listLabel->BulletSize;
        AppendContentCode(content, pcShape, copy->Handle());
    }
    return content;
}

// Tells whether a paragraph lies near one of the ranges. With edgesOnly the distance counts from a
// range's first or last paragraph, inside or outside it; otherwise the whole inside counts as
// near. For a range of 10 to 20 and distance 1, paragraph 15 passes only without edgesOnly, 21
// passes both ways.
bool WithinOne(const TCompoundFragment& ranges, int32_t par, int32_t distance, bool edgesOnly)
{
    for (int32_t i = 0; i < ranges.Count(); ++i) {
        const int32_t start = ranges[i].Start.Par;
        const int32_t end = ranges[i].End.Par;
        if (edgesOnly) {
            if (std::abs(par - start) <= distance || std::abs(par - end) <= distance)
                return true;
        } else if (par >= start - distance && par <= end + distance) {
            return true;
        }
    }
    return false;
}

bool Qualifies(TDoc& doc, const TAutoList& list, const TAutoList& definition, const TCompoundFragment& ranges,
    bool headerStory)
{
    if (!list.Equals(definition) || IsListUsedByStyle(doc, list))
        return false;
    // Bullet lists and lists in headers or footers qualify at any distance; only numbered lists
    // elsewhere must lie near the ranges.
    if (list.IsBulletList() || headerStory)
        return true;
    const std::vector<int32_t> pars = ListParagraphs(doc, list, lsBeforeHeaders);
    for (const int32_t p : pars)
        if (WithinOne(ranges, p, 1, false))
            return true;
    if (pars.size() == 1)
        return WithinOne(ranges, pars.front(), 10, true);
    // The reach is twice the list's average gap: paragraphs 2, 5 and 10 have gaps of 3 and 5, so
    // it is 2 * 8 / 2 = 8 paragraphs. A list without gaps has already failed the one-paragraph
    // test and does not qualify. hasGaps also means at least two paragraphs, so the division below
    // is never by zero.
    int64_t gaps = 0;
    bool hasGaps = false;
    for (size_t i = 1; i < pars.size(); ++i) {
        gaps += pars[i] - pars[i - 1];
        hasGaps = hasGaps || pars[i] - pars[i - 1] > 1;
    }
    if (!hasGaps)
        return false;
    const int32_t reach = int32_t(2 * gaps / int64_t(pars.size() - 1));
    for (const int32_t p : pars)
        if (WithinOne(ranges, p, reach, true))
            return true;
    return false;
}

} // namespace

std::vector<int32_t> ListParagraphs(TDoc& doc, const TAutoList& list, int stories)
{
    std::vector<int32_t> out;
    for (int32_t p = 0; p < doc.ParCount(); ++p) {
        const int story = doc.StoryOfPar(p);
        // lsHeadersFooters takes only that story, lsBeforeHeaders only the stories numbered below
        // it, and other values take all.
        if (stories == lsHeadersFooters ? story != stHeadersFooters
                                        : stories == lsBeforeHeaders && story >= stHeadersFooters)
            continue;
        // Membership is by identity of the list, not by equal definitions. The result is in
        // ascending order, which the grouping into runs relies on.
        if (ListOfPar(doc, p) == &list)
            out.push_back(p);
    }
    return out;
}

std::vector<TAutoList*> ListsInUse(const TDoc& doc)
{
    std::vector<TAutoList*> used;
    std::vector<TListHandle> seen;
    for (int32_t p = 0; p < doc.ParCount(); ++p) {
        const TListHandle handle = doc.ParAt(p)->Format.List();
        // A document has few lists: a short vector finds them faster than a hash set.
        if (handle == kNilHandle || std::find(seen.begin(), seen.end(), handle) != seen.end())
            continue;
        seen.push_back(handle);
        if (TAutoList* list = ListOfHandle(handle))
            used.push_back(list);
    }
    return used;
}

TFragmentPtr GetListParagraphs(TDoc& doc, const TAutoList& list, int stories)
{
    return FragmentOfPars(doc, ListParagraphs(doc, list, stories));
}

void GetListLevelFormats(TDoc& doc, const TAutoList& list, std::array<TParFormat, kListLevelCount>& pars,
    std::array<TCharFormat, kListLevelCount>& chars)
{
    std::array<bool, kListLevelCount> seen {};
    pars.fill(UnsetParFormat());
    chars.fill(UnsetCharFormat());
    for (const int32_t p : ListParagraphs(doc, list, lsAll)) {
        const TPar& par = *doc.ParAt(p);
        const size_t level = size_t(LevelOfPar(par));
        // What the paragraph mark's format adds to the format its text shares.
        TCharFormat common = par.CharFormatAt(0);
        for (int32_t k = 1; k < par.CharCount - 1; ++k)
            IntersectCharFormats(common, par.CharFormatAt(k));
        TCharFormat mark = par.CharFormatAt(std::max(par.CharCount - 1, 0));
        // With only the mark, common is the mark's own format and removing it would leave nothing,
        // so an empty paragraph keeps its full mark format.
        if (par.CharCount > 1)
            RemoveEqualCharProps(mark, common);
        if (!seen[level]) {
            pars[level] = par.Format;
            chars[level] = mark;
            seen[level] = true;
        } else {
            IntersectParFormats(pars[level], par.Format);
            IntersectCharFormats(chars[level], mark);
        }
    }
    // RestartList lays these formats over paragraphs that have just joined the copied list; a list
    // handle left in them would put the paragraphs back into the old one.
    for (TParFormat& format : pars)
        for (const int prop : { ppStyle, ppList, ppListLevel })
            format.Set(prop, kUnset32);
}

bool IsListWithinSelection(TDoc& doc, const TAutoList& list, int32_t level)
{
    const TFragmentPtr ranges = GetSelectionOrParFragment(doc);
    const std::vector<int32_t> selected = ParsOfRanges(doc, *ranges);
    for (const int32_t p : ListParagraphs(doc, list, lsAll)) {
        // kUnset32 asks about all levels; a single-level list is checked whole whatever level is
        // given.
        if (level != kUnset32 && !list.IsSingleLevel() && LevelOfPar(*doc.ParAt(p)) != level)
            continue;
        if (!std::binary_search(selected.begin(), selected.end(), p) && p != doc.Caret.Par)
            return false;
    }
    return true;
}

std::vector<TAutoList*> ListsOfOtherStyles(const TStyleList& sheet, int32_t style)
{
    std::vector<TAutoList*> lists;
    for (int32_t i = 0; i < sheet.Count(); ++i) {
        TAutoList* shared
            = i == style || !sheet[i].HasList() ? nullptr : ListOfHandle(sheet[i].ParFormat.List());
        if (shared && std::find(lists.begin(), lists.end(), shared) == lists.end())
            lists.push_back(shared);
    }
    return lists;
}

bool IsListUsedByStyle(const TDoc& doc, const TAutoList& list)
{
    if (!doc.Styles)
        return false;
    for (int32_t i = 0; i < doc.Styles->Count(); ++i)
        if ((*doc.Styles)[i].ParFormat.List() == list.Handle())
            return true;
    return false;
}

bool InSameList(const TDoc& doc, int32_t a, int32_t b)
{
    const TAutoList* list = ListOfPar(doc, a);
    return list && doc.ParAt(b) && ListOfPar(doc, b) == list;
}

TAutoList* FindListToContinue(TDoc& doc, const TAutoList& definition, const TCompoundFragment* given)
{
    TCompoundFragment ranges;
    // No ranges, or a single one with a negative start paragraph, stand for the selection.
    if (given && given->Count() > 0 && !(given->Count() == 1 && given->GetRange(0).Start.Par < 0))
        ranges = *given;
    else
        ranges = *GetSelectionOrParFragment(doc);
    for (int32_t i = 0; i < ranges.Count(); ++i) {
        TTextRange& range = ranges[i];
        // Whole paragraphs from here on. The end offset matters: at 0, ParsOfRanges could leave
        // out the last paragraph, and the search might then return the list of a paragraph inside
        // the ranges.
        range.Start.Offset = 0;
        range.End.Offset = doc.ParAt(std::min(range.End.Par, doc.ParCount() - 1))->CharCount;
    }
    const std::vector<int32_t> inRanges = ParsOfRanges(doc, ranges);
    const int32_t anchor = ranges.Last().Start.Par;
    const int story = doc.StoryOfPar(anchor);
    int32_t first = doc.FirstParOfStory(story);
    int32_t last = doc.LastParOfStory(story);
    const bool headerStory = story == stHeadersFooters;
    // While a header or footer is edited, the search stays within its paragraphs and does not
    // reach others of the same story.
    if (headerStory && doc.EditedHeaderFooter) {
        first = std::max(first, doc.EditedHeaderFooter->Range.Start.Par);
        last = std::min(last, doc.EditedHeaderFooter->Range.End.Par);
    }
    // Qualifies may scan the whole document for a numbered list, so a list turned down once is not
    // tested again for its other paragraphs.
    std::set<const TAutoList*> rejected;
    auto consider = [&](int32_t p) -> TAutoList* {
        if (std::binary_search(inRanges.begin(), inRanges.end(), p))
            return nullptr;
        TAutoList* list = ListOfPar(doc, p);
        if (!list || list == &definition || rejected.count(list))
            return nullptr;
        if (Qualifies(doc, *list, definition, ranges, headerStory))
            return list;
        rejected.insert(list);
        return nullptr;
    };
    // Upward first, from the last range: the nearest qualifying list above is preferred, and lists
    // below are tried only when there is none.
    for (int32_t p = ranges.Last().Start.Par - 1; p >= first; --p)
        if (TAutoList* list = consider(p))
            return list;
    for (int32_t p = ranges.Last().End.Par + 1; p <= last; ++p)
        if (TAutoList* list = consider(p))
            return list;
    return nullptr;
}

void AddPendingList(TDoc& doc, TAutoList* list)
{
    if (list)
        PendingLists(doc).push_back(list->Handle());
}

void ContinuePendingLists(TDoc& doc)
{
    std::vector<TListHandle> pending;
    // The stored handles are taken out at once, so each pending list is tried a single time,
    // whether or not it finds one to continue.
    pending.swap(PendingLists(doc));
    for (const TListHandle handle : pending) {
        TAutoList* list = ListOfHandle(handle);
        if (!list)
            continue;
        std::vector<int32_t> pars;
        for (const int32_t p : ListParagraphs(doc, *list, lsAll)) {
            const bool inEdited = doc.EditedHeaderFooter && p >= doc.EditedHeaderFooter->Range.Start.Par
                && p <= doc.EditedHeaderFooter->Range.End.Par;
            // Only the text being edited counts: the open header or footer, else the main story. A
            // list with no paragraph there is left alone.
            if (doc.EditedHeaderFooter ? inEdited : doc.StoryOfPar(p) == stMain)
                pars.push_back(p);
        }
        if (pars.empty())
            continue;
        const TFragmentPtr ranges = FragmentOfPars(doc, pars);
        TAutoList* target = FindListToContinue(doc, *list, ranges.get());
        // Two lists that came in together are not merged into each other, so a target that is
        // itself pending is passed over.
        const bool targetPending
            = target && std::find(pending.begin(), pending.end(), target->Handle()) != pending.end();
        if (target && !targetPending)
            ApplyListTo(doc, *target, *ranges);
    }
}

// True when the current paragraph style has no list and the caller may go on. Otherwise the user
// is asked whether to edit the style's list, and the result is false whichever answer comes.
bool CheckStyleListNumbering(TDoc& doc)
{
    const int32_t style = EditState(doc).SelParFormat.Get(ppStyle);
    const TStyle* own = doc.Styles ? doc.Styles->At(style) : nullptr;
    if (!own || !own->HasList())
        return true;
    std::string text = UiText(kStyleListQuestionText);
    const std::string name = Utf16ToUtf8(own->DisplayName);
    // The search goes on behind the inserted name, so a style name that itself holds "%s" is not
    // replaced again and again.
    for (size_t at = text.find("%s"); at != std::string::npos; at = text.find("%s", at + name.size()))
        text.replace(at, 2, name);
    if (ShowMessageBox(text, TMessageKind::Confirm, mbYesNo) == mrYes)
        EditStyleList(doc, style);
    return false;
}

void EditStyleList(TDoc& doc, int32_t style)
{
    TStyle* own = doc.Styles ? doc.Styles->At(style) : nullptr;
    IDialogService* dialogs = InstalledEngineServices().Dialogs;
    if (!own || !dialogs)
        return;
    TAutoList* list = ListOfHandle(own->ParFormat.List());
    int32_t level = own->ParFormat.Get(ppListLevel);
    // Without a usable level of its own, a heading takes its built-in id less one, so id 3 gives
    // level 2; another style takes its outline level when that fits, else 0.
    if (level == kUnset32 || level < 0 || level >= kListLevelCount) {
        const int32_t outline = own->ParFormat.Get(ppOutlineLevel);
        level = own->IsHeading()                        ? own->BuiltInId - 1
            : outline >= 0 && outline < kListLevelCount ? outline
                                                        : 0;
    }
    std::string caption = UiText(kStyleListCaptionText);
    const size_t at = caption.find("%s");
    if (at != std::string::npos)
        caption.replace(at, 2, Utf16ToUtf8(own->DisplayName));
    const size_t listsBefore = doc.Lists.size();
    if (!dialogs->ShowListForm(list, level, doc, caption, style))
        return;
    auto info = std::make_unique<TFormatStyleListInfo>(&doc);
    // A list the dialog made joins the style step, so that its undo takes the list away again.
    for (size_t i = listsBefore; i < doc.Lists.size(); ++i)
        info->NewLists.push_back(std::move(doc.Lists[i]));
    // The moved entries are now empty pointers at the end of the document's lists, so they are cut
    // off. The min keeps resize from growing the vector if the dialog left fewer lists than
    // before.
    doc.Lists.resize(std::min(doc.Lists.size(), listsBefore));
    TStyle& changed = (*info->Styles)[style];
    for (TParFormat* format : { &changed.ParFormat, &changed.OwnParFormat }) {
        format->SetList(list ? list->Handle() : kNilHandle);
        format->Set(ppListLevel, list ? level : kUnset32);
    }
    info->MarkStyleChanged(style);
    ExecuteCommand<dcApplyStyleList>(doc, { .Info = std::move(info) });
}

namespace {

// A list definition that joins the document within the open operation, so that undoing the
// operation takes the definition out again instead of leaving it behind.
class TAddListStep final : public TSubOperation {
public:
    TAddListStep(TDoc& doc, std::unique_ptr<TAutoList> list)
        : TSubOperation(doc)
        , list_(std::move(list))
        , handle_(list_->Handle())
    {
    }
    void Redo() override
    {
        // The definition has one owner at a time: the step before Redo and after Undo, the
        // document in between. Both directions mark the lists stale, because the set of
        // definitions has changed.
        if (list_)
            Doc.AddList(std::move(list_));
        Doc.SetFlag(TModeFlag::ListsStale, true);
    }
    void Undo() override
    {
        auto it = std::find_if(Doc.Lists.begin(), Doc.Lists.end(),
            [&](const std::unique_ptr<TAutoList>& list) { return list && list->Handle() == handle_; });
        if (it == Doc.Lists.end())
            return;
        list_ = std::move(*it);
        Doc.Lists.erase(it);
        Doc.SetFlag(TModeFlag::ListsStale, true);
    }

private:
    std::unique_ptr<TAutoList> list_;
    // Kept apart because list_ is empty while the document owns the list. It must stay declared
    // after list_, from which the constructor reads it.
    TListHandle handle_;
};

} // namespace

TAutoList* AddListInStep(TDoc& doc, std::unique_ptr<TAutoList> list)
{
    if (!list)
        return nullptr;
    // Taken before the move, as the pointer is gone afterwards; the list is then found again by
    // its handle.
    const TListHandle handle = list->Handle();
    ExecuteStep(std::make_unique<TAddListStep>(doc, std::move(list)));
    return ListOfHandle(handle);
}

void ApplyNewList(TDoc& doc, std::unique_ptr<TAutoList> list)
{
    ExecuteCommand<dcApplyList>(doc, { .Added = std::move(list) });
}

void ApplyList(TDoc& doc, TAutoList& list)
{
    ApplyListTo(doc, list, *GetSelectionOrParFragment(doc));
}

void ApplyListTo(TDoc& doc, TAutoList& list, const TCompoundFragment& ranges)
{
    const std::vector<int32_t> pars = ParsOfRanges(doc, ranges);
    if (pars.empty())
        return;
    bool allEmpty = true;
    for (const int32_t p : pars)
        allEmpty = allEmpty && IsEmptyPar(*doc.ParAt(p));
    const bool multilevel = !list.IsSingleLevel();
    // Levels are settled first, since the runs below split by level and RunIndents looks up the
    // indents for it.
    if (multilevel)
        LevelByIndents(doc, pars);

    auto takesPart = [&](int32_t p) {
        const TPar& par = *doc.ParAt(p);
        // An empty paragraph takes part only when all are empty or it already has a list; a style
        // that carries a list always wins.
        return (!IsEmptyPar(par) || allEmpty || ListOfPar(doc, p)) && !StyleHasList(doc, par);
    };
    for (size_t i = 0; i < pars.size();) {
        if (!takesPart(pars[i])) {
            ++i;
            continue;
        }
        const TPar& head = *doc.ParAt(pars[i]);
        const int32_t level = multilevel ? LevelOfPar(head) : 0;
        size_t j = i + 1;
        // For paragraphs 2 and 3 with text, 4 empty and without a list, and 5 with text, all of
        // one style and level, the runs are 2 to 3 and 5.
        while (j < pars.size() && pars[j] == pars[j - 1] + 1 && takesPart(pars[j])
            && doc.ParAt(pars[j])->StyleIndex() == head.StyleIndex()
            && (!multilevel || LevelOfPar(*doc.ParAt(pars[j])) == level))
            ++j;
        int32_t firstIndent = 0;
        int32_t leftIndent = 0;
        // Read before the run is formatted, so the indents can come from paragraphs that already
        // have the list, including runs this loop has finished.
        RunIndents(doc, list, level, firstIndent, leftIndent);
        for (size_t k = i; k < j; ++k)
            RemoveTypedMarker(doc, pars[k]);
        // The level is not part of this format, so each paragraph keeps the one it has.
        TParFormat format = UnsetParFormat();
        format.Set(ppFirstIndent, firstIndent);
        format.Set(ppLeftIndent, leftIndent);
        format.SetList(list.Handle());
        FormatPars(doc, pars[i], pars[j - 1], format);
        i = j;
    }
}

void RemoveListFormatting(TDoc& doc)
{
    RemoveListFormattingOf(doc, ParsOfRanges(doc, *GetSelectionOrParFragment(doc)));
}

void RemoveList(TDoc& doc, TAutoList& list)
{
    // Styles first: RemoveListFormattingOf passes over paragraphs whose style has a list, so they
    // would stay in this one if the style still carried it.
    if (doc.Styles) {
        auto info = std::make_unique<TFormatStyleListInfo>(&doc);
        bool changed = false;
        for (int32_t i = 0; i < info->Styles->Count(); ++i) {
            TStyle& style = (*info->Styles)[i];
            if (style.ParFormat.List() != list.Handle())
                continue;
            style.ParFormat.SetList(kNilHandle);
            style.OwnParFormat.SetList(kNilHandle);
            info->MarkStyleChanged(i);
            changed = true;
        }
        if (changed)
            ApplyStyleList(doc, std::move(info));
    }
    // Collected before the formatting goes, because afterwards these paragraphs no longer lead to
    // the list and the caret's new place could not be told.
    const std::vector<int32_t> all = ListParagraphs(doc, list, lsAll);
    RemoveListFormattingOf(doc, ListParagraphs(doc, list, lsHeadersFooters));
    RemoveListFormattingOf(doc, ListParagraphs(doc, list, lsBeforeHeaders));
    if (!all.empty()) {
        doc.PostActions.NewCaret = { all.front(), 0, 0, kNoLinePreference };
        doc.PostActions.NewSelection = {};
    }
}

void RestartList(TDoc& doc, TAutoList& list)
{
    std::array<TParFormat, kListLevelCount> parFormats;
    std::array<TCharFormat, kListLevelCount> charFormats;
    // Read while the paragraphs are still in the old list; the formats are laid back over the
    // moved ones below, because ApplyList may give them other indents.
    GetListLevelFormats(doc, list, parFormats, charFormats);
    TAutoList* copy = AddListInStep(doc, CloneAutoList(list));
    // Paragraphs chosen together start the new list; otherwise it starts at the caret's paragraph
    // and takes every later paragraph of the list in that story, so that the numbers after the
    // caret go on from the new start instead of from the old list.
    const std::vector<int32_t> selected = ParsOfRanges(doc, *GetSelectionOrParFragment(doc));
    if (selected.size() > 1)
        ApplyList(doc, *copy);
    else {
        // With the caret in paragraph 6 of a list on 4 to 9, paragraphs 6 to 9 move to the copy
        // and 4 and 5 stay.
        const int32_t from = HasSelection(doc) ? (*doc.Selection)[0].Start.Par : doc.Caret.Par;
        const int story = doc.StoryOfPar(from);
        TParFormat format = UnsetParFormat();
        format.SetList(copy->Handle());
        for (const int32_t p : ListParagraphs(doc, list, lsBeforeHeaders))
            if (p >= from && doc.StoryOfPar(p) == story)
                FormatPars(doc, p, p, format);
    }
    for (const int32_t p : ListParagraphs(doc, *copy, lsBeforeHeaders)) {
        const size_t level = size_t(LevelOfPar(*doc.ParAt(p)));
        if (!IsParFormatEmpty(parFormats[level]))
            FormatPars(doc, p, p, parFormats[level]);
        const TPar& par = *doc.ParAt(p);
        TTextRange mark;
        // Covers the paragraph mark alone, so the formats kept for the marks do not spread into
        // the text.
        MakeRange(p, par.CharCount - 1, p, par.CharCount, mark);
        if (!IsCharFormatEmpty(charFormats[level]))
            FormatCharacters(doc, nullptr, &mark, charFormats[level]);
    }
    doc.SetFlag(TModeFlag::ListsStale, true);
}

TAutoList* ListToResume(const TDoc& doc, const TAutoList& list)
{
    const int32_t start = HasSelection(doc) ? (*doc.Selection)[0].Start.Par : doc.Caret.Par;
    // Starts at the paragraph before the selection or caret and goes up, so the nearest match
    // wins. Lists with a style name are skipped.
    for (int32_t p = std::min(start, doc.ParCount()) - 1; p >= 0; --p) {
        TAutoList* earlier = ListOfPar(doc, p);
        if (earlier && earlier != &list && earlier->StyleName.empty()
            && earlier->Equals(list, leNumberFormatsOnly))
            return earlier;
    }
    return nullptr;
}

void ResumeList(TDoc& doc, TAutoList& list)
{
    TAutoList* earlier = ListToResume(doc, list);
    if (!earlier)
        return;
    // With several paragraphs selected only they continue the earlier list; otherwise all of the
    // current list does.
    std::vector<int32_t> pars;
    const std::vector<int32_t> selected = ParsOfRanges(doc, *GetSelectionOrParFragment(doc));
    if (selected.size() > 1) {
        for (const int32_t p : selected)
            if (ListOfPar(doc, p) == &list)
                pars.push_back(p);
    } else {
        pars = ListParagraphs(doc, list, lsBeforeHeaders);
    }
    // The paragraphs are collected in full before this point, as formatting one takes it out of
    // the list being searched for.
    TParFormat format = UnsetParFormat();
    format.SetList(earlier->Handle());
    for (const int32_t p : pars)
        FormatPars(doc, p, p, format);
    doc.SetFlag(TModeFlag::ListsStale, true);
}

void ConvertToManualList(TDoc& doc, TAutoList& list)
{
    // The labels are copied into the text, so their numbers must be up to date before the first is
    // read.
    doc.RenumberListsIfStale();
    const TTextPos caret = doc.Caret;
    int32_t caretShift = 0;
    for (const int32_t p : ListParagraphs(doc, list, lsAll)) {
        if (doc.IsInMergedCell(p) && doc.MergedCellStartPar(p) != p)
            continue;
        const TPar* label = doc.ParAt(p)->LabelPar();
        if (!label || label->CharCount == 0)
            continue;
        InsertContentAt(doc, { p, 0 }, ManualLabelContent(doc, *label));
        // The label goes in before the caret's character, so the caret must move by the label's
        // length: offset 5 with a label of 3 characters becomes 8.
        if (p == caret.Par)
            caretShift = label->CharCount;
    }
    gManualListConversion = &doc;
    // RemoveListFormattingOf reads the flag during this call. It is cleared on both ways out, or
    // later removals in this document would keep the list indents too.
    try {
        RemoveList(doc, list);
    } catch (...) {
        gManualListConversion = nullptr;
        throw;
    }
    gManualListConversion = nullptr;
    // RemoveList has set the new caret to the list's first paragraph, so the old place is put back
    // after it.
    doc.PostActions.NewCaret = caret;
    doc.PostActions.NewCaret.Offset += caretShift;
}

int32_t SteppedLabelSize(int32_t size, bool increase)
{
    // The step is 15 percent but at least 4: 20 goes to 24, 40 to 46, and 140 stops at 144. At a
    // limit the size comes back unchanged, which ChangeListLabelSize takes as nothing to do.
    const int32_t step = std::max<int32_t>(4, ScalePercent(size, 15));
    return increase ? std::min(kLargestLabelSize, size + step) : std::max(kSmallestLabelSize, size - step);
}

bool ChangeListLabelSize(TDoc& doc, bool increase, bool perform)
{
    // The levels the selection's paragraphs use, by list.
    std::map<TAutoList*, std::set<int32_t>> used;
    for (const int32_t p : ParsOfRanges(doc, *GetSelectionOrParFragment(doc)))
        if (TAutoList* list = ListOfPar(doc, p))
            used[list].insert(list->IsSingleLevel() ? 0 : LevelOfPar(*doc.ParAt(p)));
    bool changed = false;
    for (auto& [list, levels] : used) {
        for (const int32_t level : levels) {
            TListLevel& own = list->Levels[size_t(level)];
            int32_t size = own.CharFormat[csSize];
            if (size == kUnset32) {
                // The level has no size of its own, so the paragraph marks give one. The step
                // starts from the largest mark when growing and the smallest when shrinking, so
                // that one new size suits them all: marks of 20 and 24 grow to 28.
                for (const int32_t p : ListParagraphs(doc, *list, lsAll)) {
                    const TPar& par = *doc.ParAt(p);
                    if (!list->IsSingleLevel() && LevelOfPar(par) != level)
                        continue;
                    const int32_t end = par.CharFormatAt(std::max(par.CharCount - 1, 0))[csSize];
                    if (size == kUnset32 || (increase ? end > size : end < size))
                        size = end;
                }
            }
            if (size == kUnset32)
                continue;
            const int32_t stepped = SteppedLabelSize(size, increase);
            if (stepped == size)
                continue;
            changed = true;
            // Without perform the function only answers whether a step would change anything.
            if (!perform)
                continue;
            // The size is set on the list's level, so it reaches paragraphs of that level outside
            // the selection too.
            TCharFormat format = own.CharFormat;
            format[csSize] = stepped;
            auto step = std::make_unique<TFormatListLevelOperation>(doc, list, level, format);
            ExecuteStep(std::move(step));
        }
    }
    return changed;
}

void FormatAutoList(TDoc& doc, TAutoList& list, const TAutoList& definition)
{
    if (list.Equals(definition))
        return;
    // Cloned before the step changes the list in place; the loop below needs the old levels to
    // compare.
    const std::unique_ptr<TAutoList> old = CloneAutoList(list);
    ExecuteStep(std::make_unique<TFormatAutoListOperation>(doc, &list, CloneAutoList(definition)));
    const std::vector<int32_t> pars = ListParagraphs(doc, list, lsAll);
    if (pars.empty())
        return;
    ApplyListTo(doc, list, *FragmentOfPars(doc, pars));
    for (int32_t level = 0; level < (list.IsSingleLevel() ? 1 : kListLevelCount); ++level) {
        const TListLevel& before = old->Levels[size_t(level)];
        const TListLevel& after = list.Levels[size_t(level)];
        const bool kindChanged = IsBulletFormat(before.NumberFormat) != IsBulletFormat(after.NumberFormat);
        const bool indentsChanged = before.ParFormat.Get(ppFirstIndent) != after.ParFormat.Get(ppFirstIndent)
            || before.ParFormat.Get(ppLeftIndent) != after.ParFormat.Get(ppLeftIndent);
        // ApplyListTo keeps indents the list's paragraphs already share, so a new definition's
        // indents might not reach them. They are set here for levels whose indents changed or that
        // switched between bullet and number.
        if (!kindChanged && !indentsChanged)
            continue;
        TParFormat format = UnsetParFormat();
        CopyParAttr(format, ppFirstIndent, after.ParFormat);
        CopyParAttr(format, ppLeftIndent, after.ParFormat);
        if (IsParFormatEmpty(format))
            continue;
        for (const int32_t p : pars)
            if (list.IsSingleLevel() || LevelOfPar(*doc.ParAt(p)) == level)
                FormatPars(doc, p, p, format);
    }
}

// The workers answer true even when no list was given, except the one for the label size, which
// answers whether a size changed.
void RegisterListEditCommands()
{
    // Data: a list of the document; or A1: a new list that joins the document in the same step.
    RegisterCommandWorker<dcApplyList>([](TDoc& doc, TCommandCallOf<dcApplyList>& call) {
        TAutoList* list = call.Args.List;
        if (call.Args.Added)
            list = AddListInStep(doc, std::move(call.Args.Added));
        if (list)
            ApplyList(doc, *list);
        return true;
    });
    RegisterCommandWorker<dcRemoveListFormatting>([](TDoc& doc) {
        RemoveListFormatting(doc);
        return true;
    });
    RegisterCommandWorker<dcRemoveList>([](TDoc& doc, const TListArgs& args) {
        if (args.List)
            RemoveList(doc, *args.List);
        return true;
    });
    RegisterCommandWorker<dcRestartList>([](TDoc& doc, const TRestartListArgs& args) {
        if (args.List)
            args.Resume ? ResumeList(doc, *args.List) : RestartList(doc, *args.List);
        return true;
    });
    RegisterCommandWorker<dcConvertToManualList>([](TDoc& doc, const TListArgs& args) {
        if (args.List)
            ConvertToManualList(doc, *args.List);
        return true;
    });
    RegisterCommandWorker<dcChangeListLabelSize>([](TDoc& doc, const TChangeListLabelSizeArgs& args) {
        return ChangeListLabelSize(doc, args.Larger, true);
    });
    RegisterCommandWorker<dcFormatAutoList>([](TDoc& doc, const TFormatAutoListArgs& args) {
        if (args.List && args.Definition)
            FormatAutoList(doc, *args.List, *args.Definition);
        return true;
    });
}

// Kind 0 gives bullets, 1 a single number per level and 2 numbers that include the levels above.
// ListKind is 0 for kind 2 and 1 otherwise.
std::unique_ptr<TAutoList> DefaultListDefinition(int kind)
{
    constexpr int32_t kLevelIndent = 360;
    constexpr char16_t kBulletChar = 0x2022;
    auto list = NewAutoList();
    list->ListKind = kind == 2 ? 0 : 1;
    for (int level = 0; level < kListLevelCount; ++level) {
        TListLevel& own = list->Levels[size_t(level)];
        // A hanging indent: at level 2 the left indent is 1080 and the first line starts at 1080 -
        // 360 = 720, so each level stands 360 further in.
        own.ParFormat.Set(ppFirstIndent, -kLevelIndent);
        own.ParFormat.Set(ppLeftIndent, kLevelIndent * (level + 1));
        if (kind == 0) {
            own.NumberFormat = nfBullet;
            own.NumberText.assign(1, kBulletChar);
        } else if (kind == 1) {
            // In a number text the character whose code is a level's index stands for that level's
            // number, so level 2 holds the character with code 2 and a full stop.
            own.NumberText = std::u16string(1, char16_t(level)) + u".";
        } else {
            // 1., 1.1., 1.1.1. ...: every level shows the numbers of the levels above it.
            for (int above = 0; above <= level; ++above)
                own.NumberText += std::u16string(1, char16_t(above)) + u".";
        }
    }
    return list;
}

} // namespace vel
