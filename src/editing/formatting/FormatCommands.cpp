/*
 * Works out concrete character and paragraph formats from the text being changed and hands them to
 * the undoable format steps. A range-based command resolves its targets, reads the current values
 * there, computes new ones, and passes them to FormatCharacters, FormatParagraphs or an operation
 * given to ExecuteStep. In a format on its way to a step, kUnset32 means "leave this as it is",
 * and much of the code here consists of deciding which slots to unset. The commands also build on
 * one another: list level steps may go through ApplyStyle, and ShrinkPageCount repeats
 * AdjustCharAttr with a new layout after each pass. RegisterFormatCommands connects them to the
 * command executor.
 */
#include "editing/formatting/FormatCommands.h"

#include "document/doc/Doc.h"
#include "document/doc/ModeFlags.h"
#include "document/fields/Field.h"
#include "document/layout/pages/Paginate.h"
#include "document/layout/pages/SectionLookup.h"
#include "document/lists/AutoList.h"
#include "document/model/Par.h"
#include "document/model/ParContent.h"
#include "document/pages/Section.h"
#include "document/styles/Style.h"
#include "document/styles/StyleList.h"
#include "editing/EditState.h"
#include "editing/formatting/FormatFontStep.h"
#include "editing/formatting/FormatParsStep.h"
#include "editing/formatting/StyleListStep.h"
#include "editing/lists/ListSteps.h"
#include "editing/selection/DocRanges.h"
#include "editing/selection/Selection.h"
#include "editing/selection/SelectionFormats.h"
#include "editing/selection/SelectionQueries.h"
#include "editing/undo/Operation.h"
#include "editing/undo/PostEdit.h"
#include "editing/undo/UndoStack.h"
#include "services/settings/ConfigMan.h"
#include "services/settings/SettingsRecords.h"
#include "services/units/ScreenUnits.h"

#include <algorithm>
#include <limits>

namespace vel {

namespace {

// A stretch of one paragraph's characters [Start, End) with one value of a slot.
struct TSlotRun {
    int32_t Par;
    int32_t Start;
    int32_t End;
    int32_t Value;
};

// The runs of equal value of a slot over the characters [from, to) of a paragraph; the value before
// any code of the slot is the program default.
void CollectSlotRuns(
    const TPar& par, int32_t p, int32_t from, int32_t to, int slot, std::vector<TSlotRun>& out)
{
    // Reading starts at the beginning of the paragraph even when `from` lies further in, because
    // the codes before `from` decide the value that holds there. With 20 over [0, 3) and 24 over
    // [3, 5), the part [1, 5) gives the runs [1, 3) of 20 and [3, 5) of 24.
    int32_t value = DefaultCharFormat()[slot];
    int32_t pos = 0;
    TContentReader reader(par.Content);
    TContentItem item;
    while (reader.Next(item) && pos < to) {
        // Codes that stand for a character fall through and are counted in `pos`. Other codes take
        // up no position, so offsets here agree with character offsets in ranges.
        if (item.IsCode && !IsCharacterCode(item.Entry.Code)) {
            if (IsAttributeCode(item.Entry.Code) && item.Entry.Code == slot)
                value = int32_t(item.Entry.Value);
            continue;
        }
        // A character extends the last run when it follows on directly with the same value. Since
        // `out` is shared between calls, the paragraph index has to match too.
        if (pos >= from) {
            if (!out.empty() && out.back().Par == p && out.back().End == pos && out.back().Value == value)
                ++out.back().End;
            else
                out.push_back({ p, pos, pos + 1, value });
        }
        ++pos;
    }
}

// The target ranges of a command: the range list, else the one range, else the selection, else the
// caret's paragraph.
TFragmentPtr Targets(TDoc& doc, const TCompoundFragment* ranges, const TTextRange* range)
{
    TFragmentPtr targets;
    if (ranges)
        targets = CloneFragment(*ranges);
    else if (range)
        targets = FragmentFromRange(*range);
    else if (doc.Selection)
        targets = CloneFragment(*doc.Selection);
    // The fragment is a copy, so normalizing it leaves the caller's list and the selection
    // untouched.
    if (targets)
        doc.NormalizeFragment(*targets);
    // This is null when there is no list, no range and no selection; the callers then turn to the
    // caret or its paragraph themselves.
    return targets;
}

// Null and an empty fragment count alike. After a true answer `targets` may still be null, so it
// has to be replaced before it is dereferenced.
bool OnlyCaret(const TCompoundFragment* targets)
{
    return !targets || IsFragmentEmpty(targets);
}

// Covers whole paragraphs, with `last` included: the end offset is the character count of that
// paragraph. `last` must be a valid index, as it is looked up without a check.
TTextRange ParRange(const TDoc& doc, int32_t first, int32_t last)
{
    TTextRange r {};
    r.Start.Par = first;
    r.Start.Offset = 0;
    r.End.Par = last;
    r.End.Offset = doc.ParAt(last)->CharCount;
    return r;
}

// The paragraphs of the ranges, each once, in order.
std::vector<int32_t> ParsOf(const TDoc& doc, const TCompoundFragment& targets)
{
    // Ranges over paragraphs 2 to 4 and 4 to 5 give 2, 3, 4, 5. A paragraph listed twice would be
    // stepped twice, since the steps are relative to the current values.
    std::vector<int32_t> pars;
    for (int32_t i = 0; i < targets.Count(); ++i) {
        const TTextRange& r = targets[i];
        for (int32_t p = std::max(r.Start.Par, 0); p <= std::min(r.End.Par, doc.ParCount() - 1); ++p)
            if (std::find(pars.begin(), pars.end(), p) == pars.end())
                pars.push_back(p);
    }
    std::sort(pars.begin(), pars.end());
    return pars;
}

// The width between the margins: a page of 12000 with margins of 1500 each gives 9000. It is 0
// without a section or when the margins take up the whole page, and then SteppedFormat can only
// produce a left indent of 0 before its hanging correction.
int32_t TextWidthOfPar(TDoc& doc, int32_t par)
{
    const TSection* section = PageSectionOfPar(doc, par);
    if (!section)
        return 0;
    const TPageParams& page = section->PageSetup;
    return std::max(0, page.PageWidth - page.LeftMargin - page.RightMargin);
}

// Serves as the base for the spacing limit in SteppedFormat. Without a section the fallback of
// 15840 puts that limit at 6336.
int32_t PageHeightOfPar(TDoc& doc, int32_t par)
{
    const TSection* section = PageSectionOfPar(doc, par);
    return section ? section->PageSetup.PageHeight : 15840;
}

// After a level change the paragraph takes the new level's paragraph properties, and the indents
// that the other paragraphs of the document at that list and level share when they agree.
void TakeLevelFormat(TDoc& doc, int32_t p, int32_t list, int32_t level, TParFormat& out)
{
    // The list's own definition of the level comes first and fills only what `out` leaves unset.
    // List and level are skipped because the caller decides them.
    if (const TAutoList* definition = ListOfHandle(TListHandle(list))) {
        const TParFormat& own = definition->LevelFor(level).ParFormat;
        for (int prop = 0; prop < kParPropCount; ++prop)
            if (out.IsUnset(prop) && !own.IsUnset(prop) && prop != ppList && prop != ppListLevel)
                out.Set(prop, own.Get(prop));
    }
    // The second source is the document itself: the indents of the other paragraphs at this list
    // and level. The scan stops at the first one that disagrees.
    bool found = false;
    bool agree = true;
    int32_t left = 0;
    int32_t first = 0;
    for (int32_t q = 0; q < doc.ParCount() && agree; ++q) {
        const TParFormat& f = doc.ParAt(q)->Format;
        // A negative level counts as 0, as in the callers, so such paragraphs are compared with
        // the outermost level.
        if (q == p || f.Get(ppList) != list || std::max(0, f.Get(ppListLevel)) != level)
            continue;
        if (!found) {
            left = f.Get(ppLeftIndent);
            first = f.Get(ppFirstIndent);
            found = true;
        } else {
            agree = left == f.Get(ppLeftIndent) && first == f.Get(ppFirstIndent);
        }
    }
    // Shared indents override those of the definition. If the others all have 720 and -360, the
    // paragraph gets these; if one has 1080 instead, the definition's indents stand.
    if (found && agree) {
        out.Set(ppLeftIndent, left);
        out.Set(ppFirstIndent, first);
    }
}

// The changed properties a step action gives one paragraph (all unset: nothing to change).
TParFormat SteppedFormat(TDoc& doc, int32_t p, uint8_t action, int32_t amount)
{
    // Starting with everything unset lets a case that changes nothing simply break; StepParFormat
    // then sees an empty format and makes no step.
    TParFormat out = UnsetParFormat();
    const TParFormat& current = doc.ParAt(p)->Format;
    const int32_t first = current.Get(ppFirstIndent);
    const int32_t left = current.Get(ppLeftIndent);
    const int32_t width = TextWidthOfPar(doc, p);
    switch (action) {
    case saMoveIndent:
    case saHangingIndent: {
        // The left indent stays between 0 and the text width, so the move actually made can be
        // smaller than `amount`.
        int32_t newLeft = std::clamp(left + amount, 0, std::max(0, width));
        int32_t newFirst = first;
        // The first-line indent is relative to the left indent, so it takes the opposite of the
        // move really made. Left 720, first 0 and amount 360 give 1080 and -360, and the first
        // line still starts at 720.
        if (action == saHangingIndent)
            newFirst = first - (newLeft - left);
        // A hanging first line never goes left of the margin.
        if (newFirst < 0 && newLeft < -newFirst)
            newLeft = -newFirst;
        // Both indents are set together because they depend on each other. With left 360, first
        // -360 and amount -360 the left indent would reach 0, but it is brought back to 360 so
        // that the first line starts at the margin.
        out.Set(ppLeftIndent, newLeft);
        out.Set(ppFirstIndent, newFirst);
        break;
    }
    case saLessSpaceBefore:
    case saLessSpaceAfter:
    case saMoreSpaceBefore:
    case saMoreSpaceAfter: {
        const int prop
            = action == saLessSpaceBefore || action == saMoreSpaceBefore ? ppSpaceBefore : ppSpaceAfter;
        const int32_t value = current.Get(prop);
        // A step is 60. Going down, 100 becomes 40 and then 0, and automatic spacing drops
        // straight to 0. Going up, automatic spacing counts as 280 and becomes 340, and growth
        // stops at 40 percent of the page height.
        int32_t next = 0;
        if (action == saLessSpaceBefore || action == saLessSpaceAfter)
            next = value == kAutoSpace ? 0 : std::max(0, value - 60);
        else
            next = std::min(
                (value == kAutoSpace ? 280 : value) + 60, ScalePercent(PageHeightOfPar(doc, p), 40));
        out.Set(prop, next);
        break;
    }
    case saRaiseListLevel:
    case saLowerListLevel: {
        // A paragraph outside any list has no level to change, so its format stays empty.
        if (current.Get(ppList) == 0)
            break;
        const int32_t level = std::max(0, current.Get(ppListLevel));
        // A list item at the outermost or innermost level stays where it is.
        if (action == saRaiseListLevel ? level == 0 : level >= 8)
            break;
        // Raising means moving outwards, to a smaller number; levels run from 0 to 8.
        const int32_t next = action == saRaiseListLevel ? level - 1 : level + 1;
        out.Set(ppListLevel, next);
        // The level is set before this call, and the call compares the other paragraphs with the
        // new level, not the current one.
        TakeLevelFormat(doc, p, current.Get(ppList), next, out);
        break;
    }
    default:
        break;
    }
    return out;
}

// A list item whose style links its list changes level by taking the style that links the same list
// at the new level; answers the paragraphs left for an ordinary level change (those whose style links
// no list, or whose list has no style at the new level).
std::vector<int32_t> StepStyleLinkedLevels(TDoc& doc, const std::vector<int32_t>& pars, uint8_t action)
{
    // Paragraphs that end up in neither `rest` nor ApplyStyle are those already at the outermost
    // or innermost level; they are dropped so that the caller leaves them alone.
    std::vector<int32_t> rest;
    if (!doc.Styles)
        return pars;
    for (const int32_t p : pars) {
        const TParFormat& format = doc.ParAt(p)->Format;
        const TStyle* style = doc.Styles->At(format.Get(ppStyle));
        const int32_t list = format.Get(ppList);
        const int32_t level = std::max(0, format.Get(ppListLevel));
        // The style has to link a list and the paragraph has to be in one; otherwise there is no
        // linked level to move to.
        if (!style || !style->HasList() || list == 0 || list == kUnset32) {
            rest.push_back(p);
            continue;
        }
        if (action == saRaiseListLevel ? level == 0 : level >= 8)
            continue;
        const int32_t next = doc.Styles->FindByListLevel(
            TListHandle(list), action == saRaiseListLevel ? level - 1 : level + 1);
        // A negative index means that no style links this list at the new level, so the paragraph
        // is handed back for a direct level change.
        if (next < 0) {
            rest.push_back(p);
            continue;
        }
        // The style is applied to one paragraph at a time, since neighbours may need different
        // styles for their new levels.
        const TTextRange range = ParRange(doc, p, p);
        ApplyStyle(doc, nullptr, &range, next, true, nullptr, nullptr);
    }
    return rest;
}

// A property unset in one format and set in the other counts as a difference, because one would
// leave the paragraph alone and the other would write a value.
bool SameFormat(const TParFormat& a, const TParFormat& b)
{
    for (int prop = 0; prop < kParPropCount; ++prop)
        if (a.IsUnset(prop) != b.IsUnset(prop) || (!a.IsUnset(prop) && a.Get(prop) != b.Get(prop)))
            return false;
    return true;
}

// Either output may be null when the caller needs just one of the formats. An index without a
// style, or a document without a style list, gives the program defaults, so the outputs that were
// asked for are filled in both cases.
void EffectiveStyleFormats(const TDoc& doc, int32_t style, TCharFormat* charOut, TParFormat* parOut)
{
    const TStyle* s = doc.Styles ? doc.Styles->At(style) : nullptr;
    if (s) {
        s->GetEffectiveFormat(charOut, parOut);
        return;
    }
    if (charOut)
        *charOut = DefaultCharFormat();
    if (parOut)
        *parOut = DefaultParFormat();
}

// The character slots whose values differ between the characters of a paragraph (spaces and tabs
// left out).
std::vector<bool> VaryingSlots(const TPar& par)
{
    // Comparing with the first counted character is enough: if two characters differ in a slot, at
    // least one of them also differs from the first.
    std::vector<bool> varying(kCharSlotCount, false);
    TCharFormat current = DefaultCharFormat();
    TCharFormat seen {};
    bool any = false;
    TContentReader reader(par.Content);
    TContentItem item;
    while (reader.Next(item)) {
        if (item.IsCode && !IsCharacterCode(item.Entry.Code)) {
            // The current values are followed through skipped characters as well, so the next
            // counted character is judged with the right format.
            if (IsAttributeCode(item.Entry.Code))
                current[item.Entry.Code] = int32_t(item.Entry.Value);
            continue;
        }
        // Blanks show little of their format, so one bold space in plain text does not make the
        // bold slot vary. Character codes are still counted.
        if (!item.IsCode && (item.Unit == u' ' || item.Unit == u'\t' || item.Unit < 32))
            continue;
        if (!any) {
            seen = current;
            any = true;
            continue;
        }
        for (int slot = 0; slot < kCharSlotCount; ++slot)
            if (current[slot] != seen[slot])
                varying[size_t(slot)] = true;
    }
    return varying;
}

// A stretch of a paragraph between the starts and ends of hyperlinks and note references, and
// whether it lies in either.
struct TLookSpan {
    int32_t Start;
    int32_t End;
    bool InLink;
    bool InNote;
};

bool IsLinkMark(const TField& mark)
{
    return mark.Kind == mkField && mark.FieldType == ftHyperlink;
}

bool IsNoteMark(const TField& mark)
{
    return mark.Kind == mkNoteReference || mark.Kind == mkNoteNumber;
}

// The part [from, to) of paragraph p that a mark covers; false when it covers none of it.
bool MarkPartInPar(const TDoc& doc, const TField& mark, int32_t p, int32_t& from, int32_t& to)
{
    // A mark may span paragraphs. One from paragraph 3, offset 5, to paragraph 5, offset 2, covers
    // the rest of 3 from offset 5, the whole of 4 and [0, 2) of 5.
    if (mark.Range.Start.Par > p || mark.Range.End.Par < p)
        return false;
    from = mark.Range.Start.Par == p ? mark.Range.Start.Offset : 0;
    to = mark.Range.End.Par == p ? mark.Range.End.Offset : doc.ParAt(p)->CharCount;
    return to > from;
}

std::vector<TLookSpan> LookSpans(const TDoc& doc, int32_t p)
{
    struct TPart {
        int32_t From;
        int32_t To;
        int Kind; // 0 link, 1 note, 2 table of contents
    };
    std::vector<TPart> parts;
    // Cuts at both ends make the spans cover the paragraph without gaps. An empty paragraph has
    // two equal cuts, which collapse into one and give no span.
    std::vector<int32_t> cuts = { 0, doc.ParAt(p)->CharCount };
    for (const auto& mark : doc.Marks) {
        const bool toc = mark->Kind == mkField && mark->FieldType == ftToc;
        if (!IsLinkMark(*mark) && !IsNoteMark(*mark) && !toc)
            continue;
        int32_t from = 0;
        int32_t to = 0;
        if (!MarkPartInPar(doc, *mark, p, from, to))
            continue;
        parts.push_back({ from, to, toc ? 2 : IsLinkMark(*mark) ? 0 : 1 });
        // A table of contents adds no cuts, because it merely switches off the link treatment of
        // the spans inside it.
        if (!toc) {
            cuts.push_back(from);
            cuts.push_back(to);
        }
    }
    // Sorting and removing duplicates gives neighbouring cuts as spans. For 20 characters with a
    // link over [5, 12) and a note reference over [12, 13), the cuts 0, 5, 12, 13, 20 give four
    // spans.
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    std::vector<TLookSpan> spans;
    for (size_t i = 0; i + 1 < cuts.size(); ++i) {
        TLookSpan span { cuts[i], cuts[i + 1], false, false };
        bool inToc = false;
        for (const TPart& part : parts) {
            // Only a part that contains the whole span counts. Links and notes are cut at their
            // own ends, so a span is either fully inside or fully outside them.
            if (part.From > span.Start || part.To < span.End)
                continue;
            span.InLink = span.InLink || part.Kind == 0;
            span.InNote = span.InNote || part.Kind == 1;
            inToc = inToc || part.Kind == 2;
        }
        // The entries of a table of contents are links that take the style's looks.
        if (inToc)
            span.InLink = false;
        spans.push_back(span);
    }
    return spans;
}

} // namespace

int32_t AdjustedCharAttr(int slot, int32_t value, int32_t change, const std::vector<int32_t>& sizes)
{
    switch (slot) {
    case csSize: {
        int32_t next = value;
        // Both loops rely on `sizes` being in ascending order: the last hit is the nearest size.
        // With 20, 24, 28 and a current 26, down gives 24 and up gives 28; without a listed size
        // in that direction the value stays.
        if (change == kNextListedSizeDown) {
            for (const int32_t size : sizes)
                if (size < value)
                    next = size;
        } else if (change == kNextListedSizeUp) {
            for (auto it = sizes.rbegin(); it != sizes.rend(); ++it)
                if (*it > value)
                    next = *it;
        } else if (change > -2000 && change < 2000) {
            // Plain changes are added, and larger ones hold a percentage above 2000: 2150 scales
            // by 150 percent, so 24 becomes 36.
            next = value + change;
        } else {
            next = ScalePercent(value, change - 2000);
        }
        // The lower limit of 2 is also what ShrinkPageCount tests for to see that it can go no
        // further, so the two have to change together.
        return std::clamp(next, 2, 2000);
    }
    case csSpacing: {
        // The current spacing made even first: halved to the nearest whole number, then doubled.
        const int32_t even = 2 * int32_t(value >= 0 ? (value + 1) / 2 : -((-value + 1) / 2));
        // Odd values move away from zero before the change is added: 5 counts as 6 and -5 as -6,
        // so a change of 20 gives 26 and 14.
        return std::clamp(change + even, -20000, 20000);
    }
    default:
        return std::clamp(change + value, -1000, 1000);
    }
}

void AdjustCharAttr(
    TDoc& doc, const TCompoundFragment* ranges, const TTextRange* range, int slot, int32_t change)
{
    // An empty size list in the settings is replaced by the default sizes, so the listed steps
    // have something to search.
    const std::vector<int32_t>& listed = GetConfigMan().General().fontSizes;
    const std::vector<int32_t>& sizes = listed.empty() ? DefaultFontSizes() : listed;
    TFragmentPtr targets = Targets(doc, ranges, range);
    if (OnlyCaret(targets.get())) {
        TEditState& state = EditState(doc);
        // A size already chosen for typing is the starting point, so repeated steps at the caret
        // add up. The text at the caret is consulted only when the slot is unset.
        int32_t value = state.TypingFormat[slot];
        if (value == kUnset32)
            value = GetCharAttrAt(doc, doc.Caret, slot);
        TCharFormat format;
        ClearCharFormat(format);
        format[slot] = AdjustedCharAttr(slot, value, change, sizes);
        // Just one slot is set, and no range is passed because there is no text to change.
        FormatCharacters(doc, nullptr, nullptr, format);
        return;
    }
    // Each run is computed from its own value, so a mixed selection keeps its differences.
    std::vector<TSlotRun> runs;
    // The runs are collected in full before the first step is executed, so a change to one run
    // cannot affect the value read for another.
    for (int32_t i = 0; i < targets->Count(); ++i) {
        const TTextRange& r = (*targets)[i];
        for (int32_t p = std::max(r.Start.Par, 0); p <= std::min(r.End.Par, doc.ParCount() - 1); ++p) {
            if (doc.IsRowEndPar(p))
                continue;
            const TPar& par = *doc.ParAt(p);
            // The range's offsets apply in its first and last paragraph; those in between are
            // taken whole.
            const int32_t from = p == r.Start.Par ? r.Start.Offset : 0;
            const int32_t to = p == r.End.Par ? std::min(r.End.Offset, par.CharCount) : par.CharCount;
            CollectSlotRuns(par, p, from, to, slot, runs);
        }
    }
    for (const TSlotRun& run : runs) {
        TCharFormat format;
        ClearCharFormat(format);
        format[slot] = AdjustedCharAttr(slot, run.Value, change, sizes);
        // A value already at its limit, such as size 2 lowered by 1, gets no step.
        if (format[slot] == run.Value)
            continue;
        TTextRange r {};
        r.Start.Par = r.End.Par = run.Par;
        r.Start.Offset = run.Start;
        r.End.Offset = run.End;
        // The later runs keep their offsets, which works because offsets count characters and a
        // format step changes none.
        ExecuteStep(std::make_unique<TFormatFontOperation>(doc, r, format));
    }
    KeepSelectionAfterEdit(doc);
}

void StepParFormat(
    TDoc& doc, const TCompoundFragment* ranges, const TTextRange* range, uint8_t action, int32_t amount)
{
    // Without explicit ranges a caret is enough: its paragraph is stepped.
    TFragmentPtr targets = ranges || range ? Targets(doc, ranges, range) : GetSelectionOrParFragment(doc);
    if (!targets)
        return;
    // Consecutive paragraphs that get the same change go together as one range.
    std::vector<int32_t> pars = ParsOf(doc, *targets);
    // The paragraphs that changed level through their style are taken out here, or the loop below
    // would step them a second time.
    if (action == saRaiseListLevel || action == saLowerListLevel)
        pars = StepStyleLinkedLevels(doc, pars, action);
    size_t i = 0;
    while (i < pars.size()) {
        // The format is computed from the document as the previous groups left it. Level steps
        // depend on this, since TakeLevelFormat looks at the indents of other paragraphs.
        const TParFormat format = SteppedFormat(doc, pars[i], action, amount);
        size_t j = i + 1;
        // With left indents 0, 0 and 720 in paragraphs 3, 4 and 5 and an amount of 360, paragraphs
        // 3 and 4 form one group set to 360, and 5 gets 1080 by itself.
        while (j < pars.size() && pars[j] == pars[j - 1] + 1
            && SameFormat(SteppedFormat(doc, pars[j], action, amount), format))
            ++j;
        if (!IsParFormatEmpty(format)) {
            const TTextRange group = ParRange(doc, pars[i], pars[j - 1]);
            FormatParagraphs(doc, nullptr, &group, format);
        }
        i = j;
    }
    KeepSelectionAfterEdit(doc);
}

void ResetToStyle(TDoc& doc, const TCompoundFragment* ranges, const TTextRange* range, bool characters)
{
    TFragmentPtr targets = Targets(doc, ranges, range);
    if (OnlyCaret(targets.get())) {
        if (characters) {
            // At a caret the style's character format is passed without a range, as in
            // AdjustCharAttr, and no existing text changes.
            TCharFormat format;
            EffectiveStyleFormats(doc, doc.ParAt(doc.Caret.Par)->StyleIndex(), &format, nullptr);
            FormatCharacters(doc, nullptr, nullptr, format);
            return;
        }
        // Paragraph formats need a paragraph, so this replaces the null or empty targets before
        // the loop dereferences them.
        targets = GetSelectionOrParFragment(doc);
    }
    for (int32_t i = 0; i < targets->Count(); ++i) {
        const TTextRange r = (*targets)[i];
        // The range is cut into runs of paragraphs with one style.
        int32_t p = r.Start.Par;
        while (p <= r.End.Par && p < doc.ParCount()) {
            const int32_t style = doc.ParAt(p)->StyleIndex();
            int32_t last = p;
            while (last + 1 <= r.End.Par && last + 1 < doc.ParCount()
                && doc.ParAt(last + 1)->StyleIndex() == style)
                ++last;
            // The run starts as whole paragraphs and is then trimmed at the ends of the range.
            // From paragraph 2, offset 4, to paragraph 6, offset 3, with one style in 2 and 3 and
            // another in 4 to 6, the runs are 2 to 3 starting at offset 4 and 4 to 6 ending at
            // offset 3.
            TTextRange run = ParRange(doc, p, last);
            if (p == r.Start.Par)
                run.Start.Offset = r.Start.Offset;
            if (last == r.End.Par)
                run.End.Offset = r.End.Offset;
            TCharFormat charFormat;
            TParFormat parFormat;
            EffectiveStyleFormats(doc, style, &charFormat, &parFormat);
            if (characters) {
                // An empty paragraph standing alone in its run has no characters to format.
                if (!IsRangeEmpty(run))
                    FormatCharacters(doc, nullptr, &run, charFormat);
            } else {
                // What places a paragraph in a table or a collapsed outline is not a format the style
                // gives.
                parFormat.Set(ppInTable, kUnset32);
                parFormat.Set(ppCollapsed, kUnset32);
                FormatParagraphs(doc, nullptr, &run, parFormat);
            }
            p = last + 1;
        }
    }
}

void ApplyStyle(TDoc& doc, const TCompoundFragment* ranges, const TTextRange* range, int32_t style,
    bool withFormats, const TCharFormat* charFormat, const TParFormat* parFormat)
{
    if (!doc.Styles || !doc.Styles->IsValidIndex(style))
        return;
    TFragmentPtr targets = Targets(doc, ranges, range);
    // A style belongs to whole paragraphs, so a caret stands for its paragraph.
    if (OnlyCaret(targets.get()))
        targets = GetSelectionOrParFragment(doc);
    TCharFormat styleChars;
    TParFormat stylePar;
    // Marks the slots the style sets itself. Starting from unset leaves kUnset32 in the others,
    // whereas `styleChars` starts from the defaults and cannot show the difference.
    TCharFormat setByStyle;
    ClearCharFormat(setByStyle);
    if (withFormats) {
        EffectiveStyleFormats(doc, style, &styleChars, &stylePar);
        TParFormat unusedPar = UnsetParFormat();
        doc.Styles->At(style)->GetEffectiveFormat(&setByStyle, &unusedPar, efStartUnset);
        if (charFormat)
            styleChars = *charFormat;
        if (parFormat)
            stylePar = *parFormat;
        // These come after the caller's formats have been taken over, so a `parFormat` passed in
        // can neither replace the style index nor change table membership or collapsing.
        stylePar.Set(ppStyle, style);
        stylePar.Set(ppInTable, kUnset32);
        stylePar.Set(ppCollapsed, kUnset32);
        doc.SetFlag(TModeFlag::TypingFormatFromSelection, false);
    } else {
        // Without formats the paragraphs merely get the new style index; their present formatting
        // stays.
        stylePar = UnsetParFormat();
        stylePar.Set(ppStyle, style);
    }
    for (int32_t i = 0; i < targets->Count(); ++i) {
        const TTextRange r = (*targets)[i];
        FormatParagraphs(doc, nullptr, &r, stylePar);
        if (!withFormats)
            continue;
        // Characters are formatted over whole paragraphs, even where the range starts or ends in
        // the middle of one.
        for (int32_t p = r.Start.Par; p <= r.End.Par && p < doc.ParCount(); ++p) {
            if (doc.IsRowEndPar(p))
                continue;
            const TPar& par = *doc.ParAt(p);
            // A fresh copy for each paragraph, so slots unset for one do not stay unset for the
            // next.
            TCharFormat format = styleChars;
            // Direct formatting that differs within the paragraph stays, unless the style sets it.
            const std::vector<bool> varying = VaryingSlots(par);
            // One italic word stays italic under a style that does not set italics. In a paragraph
            // that is italic throughout the slot does not vary, so the style's value replaces it.
            for (int slot = 0; slot < kCharSlotCount; ++slot)
                if (varying[size_t(slot)] && setByStyle[slot] == kUnset32)
                    format[slot] = kUnset32;
            // `varying` was read before these calls, which change the very characters it
            // describes.
            for (const TLookSpan& span : LookSpans(doc, p)) {
                TCharFormat spanFormat = format;
                // Links keep their colour and underline, note references their raised position.
                if (span.InLink) {
                    spanFormat[csColor] = kUnset32;
                    spanFormat[csUnderline] = kUnset32;
                }
                if (span.InNote)
                    spanFormat[csVertPos] = kUnset32;
                TTextRange r;
                MakeRange(p, span.Start, p, span.End, r);
                FormatCharacters(doc, nullptr, &r, spanFormat);
            }
        }
    }
    KeepSelectionAfterEdit(doc);
}

namespace {

// The pages already built show the old sizes: the whole document is laid out again.
void RepaginateAll(TDoc& doc)
{
    Paginate(doc, 0, std::numeric_limits<int32_t>::max());
}

} // namespace

bool ShrinkPageCount(TDoc& doc)
{
    // The layout has to reach the end first, or the page count to beat would cover only the pages
    // built so far.
    PaginateToEnd(doc);
    const size_t pages = doc.Pages.size();
    TTextRange main {};
    GetMainTextRange(doc, main);
    // Remembers how many steps the command already holds, so that a rollback stops at those made
    // before this function.
    TOperation* operation = CurrentOperation(doc);
    const size_t stepsBefore = operation ? size_t(operation->StepCount()) : 0;
    bool done = false;
    while (!done) {
        TCharFormat common;
        GetCommonCharFormat(doc, main, common);
        // This is a common value for the whole main text. While sizes still differ the loop goes
        // on, and runs already at 2 simply stay there.
        if (common[csSize] == 2) {
            // The text is already at the smallest size: every change made here goes back.
            while (operation && size_t(operation->StepCount()) > stepsBefore) {
                // Steps are undone from the last to the first, because each was made on the text
                // the one before it had left.
                operation->Steps.back()->Undo();
                operation->Steps.pop_back();
            }
            RepaginateAll(doc);
            break;
        }
        // Each pass lowers every run by one, so differences remain until a run reaches the limit:
        // 24 and 20 become 23 and 19, then 22 and 18.
        AdjustCharAttr(doc, nullptr, &main, csSize, -1);
        RepaginateAll(doc);
        // The count is compared with the one taken at the start, so the loop ends at the first
        // size that saves a page.
        done = doc.Pages.size() < pages;
    }
    return done;
}

namespace {

// A list whose level the selection indents differently takes the selection's indents, unless
// paragraphs of another style that links no list use it too (they keep the list as it is).
void UpdateListIndents(TDoc& doc, int32_t style, const TParFormat& selection, const TParFormat& base)
{
    const int32_t list = selection.Get(ppList);
    TAutoList* definition = list == 0 || list == kUnset32 ? nullptr : ListOfHandle(TListHandle(list));
    if (!definition)
        return;
    // A single-level list has its formats at level 0, whatever level the paragraph names.
    const int32_t level
        = definition->IsSingleLevel() ? 0 : std::clamp(std::max(0, selection.Get(ppListLevel)), 0, 8);
    // An indent that is unset in the selection's common format is taken from the base style.
    auto indent = [&](int prop) { return selection.IsUnset(prop) ? base.Get(prop) : selection.Get(prop); };
    const TParFormat& own = definition->Levels[size_t(level)].ParFormat;
    if (own.Get(ppLeftIndent) == indent(ppLeftIndent) && own.Get(ppFirstIndent) == indent(ppFirstIndent))
        return;
    // The definition is shared by the paragraphs of the list, so changing it would also move text
    // of other styles. One such paragraph whose style links no list is enough to give up.
    for (int32_t q = 0; q < doc.ParCount(); ++q) {
        const TParFormat& f = doc.ParAt(q)->Format;
        if (f.Get(ppList) != list || f.Get(ppStyle) == style)
            continue;
        const TStyle* other = doc.Styles->At(f.Get(ppStyle));
        if (!other || !other->HasList())
            return;
    }
    // The change is made on a copy and handed over with the current definition, so the list in use
    // changes through a step and not here.
    auto edited = std::make_unique<TAutoList>();
    edited->Assign(*definition);
    edited->Levels[size_t(level)].ParFormat.Set(ppLeftIndent, indent(ppLeftIndent));
    edited->Levels[size_t(level)].ParFormat.Set(ppFirstIndent, indent(ppFirstIndent));
    ExecuteStep(std::make_unique<TFormatAutoListOperation>(doc, definition, std::move(edited)));
}

} // namespace

void UpdateStyleFromSelection(TDoc& doc, int32_t style, bool dropDirectFormatting)
{
    if (!doc.Styles)
        return;
    const TFragmentPtr selection = GetSelectionOrParFragment(doc);
    TParFormat par;
    GetCommonParFormat(doc, *selection, par);
    TCharFormat chars;
    // With just a caret the character format is read at that position and not from the whole
    // paragraph, whose characters may differ.
    if (HasSelection(doc))
        GetCommonCharFormat(doc, *selection, chars);
    else
        GetCharFormatAt(doc, doc.Caret, chars);
    if (style < 0)
        style = par.Get(ppStyle);
    // Nothing has been changed up to this point, so an index without a style ends the command
    // without effect.
    if (!doc.Styles->IsValidIndex(style))
        return;
    // The style keeps only what differs from the style it is based on.
    const TStyle& target = *doc.Styles->At(style);
    TCharFormat baseChars = DefaultCharFormat();
    TParFormat basePar = DefaultParFormat();
    if (doc.Styles->IsValidIndex(target.BasedOn))
        doc.Styles->At(target.BasedOn)->GetEffectiveFormat(&baseChars, &basePar);
    // Has to run before values equal to the base are unset below: a list the style inherits would
    // then read as unset and be passed over.
    UpdateListIndents(doc, style, par, basePar);
    // If the base has size 24 and the selection has size 24 in bold, only the bold is kept, and
    // later changes to the base's size still reach this style.
    for (int slot = 0; slot < kCharSlotCount; ++slot)
        if (chars[slot] == baseChars[slot])
            chars[slot] = kUnset32;
    for (int prop = 0; prop < kParPropCount; ++prop)
        if (!par.IsUnset(prop) && !basePar.IsUnset(prop) && par.Get(prop) == basePar.Get(prop))
            par.Set(prop, kUnset32);
    // Set after the comparison with the base, so it stays in the style even when both agree.
    // Built-in id 1 gives outline level 0.
    if (target.IsHeading())
        par.Set(ppOutlineLevel, target.BuiltInId - 1);
    par.Set(ppStyle, style);
    // Language, table membership and collapsing belong to the text, not to its style.
    chars[csLanguage] = kUnset32;
    par.Set(ppInTable, kUnset32);
    par.Set(ppCollapsed, kUnset32);
    // The edit is made in the style list held by `info`; the document takes it over through
    // ApplyStyleList.
    auto info = std::make_unique<TFormatStyleListInfo>(&doc);
    TStyle* edited = info->Styles->At(style);
    if (!edited)
        return;
    edited->CharFormat = chars;
    edited->ParFormat = par;
    info->MarkStyleChanged(style);
    // The option decides whether the paragraphs of the style lose their direct formatting or
    // merely the changed style is reported.
    info->Options = dropDirectFormatting ? sloDropDirectFormatting : sloChangedIndexesOnly;
    ApplyStyleList(doc, std::move(info));
}

// Has to run before the commands are dispatched. Most workers answer true even when the command
// found nothing to change.
void RegisterFormatCommands()
{
    RegisterCommandWorker<dcUpdateStyleFromSelection>(
        [](TDoc& doc, const TUpdateStyleFromSelectionArgs& args) {
            UpdateStyleFromSelection(doc, args.Style, args.DropDirectFormatting);
            return true;
        });
    RegisterCommandWorker<dcAdjustCharAttr>([](TDoc& doc, const TAdjustCharAttrArgs& args) {
        AdjustCharAttr(doc, args.Ranges, args.Range, args.Slot, args.Change);
        return true;
    });
    RegisterCommandWorker<dcStepParFormat>([](TDoc& doc, const TStepParFormatArgs& args) {
        StepParFormat(doc, args.Ranges, args.Range, args.Action, args.Amount);
        return true;
    });
    RegisterCommandWorker<dcResetToStyle>([](TDoc& doc, const TResetToStyleArgs& args) {
        ResetToStyle(doc, args.Ranges, args.Range, args.Characters);
        return true;
    });
    // The two null arguments mean that a style applied by command uses its own formats, without
    // replacements from the caller.
    RegisterCommandWorker<dcApplyStyle>([](TDoc& doc, const TApplyStyleArgs& args) {
        ApplyStyle(doc, args.Ranges, args.Range, args.Style, args.WithFormats, nullptr, nullptr);
        return true;
    });
    // This worker passes on the real outcome: false means that no page could be saved.
    RegisterCommandWorker<dcShrinkPageCount>([](TDoc& doc) { return ShrinkPageCount(doc); });
}

} // namespace vel
