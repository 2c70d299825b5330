#include "editing/typing/DeleteText.h"

#include "document/doc/Doc.h"
#include "document/doc/ModeFlags.h"
#include "document/fields/Field.h"
#include "document/layout/pages/SectionLookup.h"
#include "document/pages/Section.h"
#include "document/pictures/Shape.h"
#include "editing/content/InsDelOperation.h"
#include "editing/content/SmartSpacing.h"
#include "editing/formatting/FormatFontStep.h"
#include "editing/formatting/FormatParsStep.h"
#include "editing/formatting/PageParamsStep.h"
#include "editing/marks/DropCaps.h"
#include "editing/marks/LinkText.h"
#include "editing/marks/MarkCodes.h"
#include "editing/marks/MarkList.h"
#include "editing/marks/MarkSteps.h"
#include "editing/sections/SectionState.h"
#include "editing/sections/SectionSteps.h"
#include "editing/selection/DocRanges.h"
#include "editing/selection/SelectionFormats.h"
#include "editing/selection/SelectionQueries.h"
#include "editing/shapes/ShapeSteps.h"
#include "editing/tables/TableEditing.h"
#include "editing/typing/ParagraphStyle.h"
#include "editing/typing/TypingState.h"
#include "editing/undo/PostEdit.h"
#include "editing/undo/SubOperation.h"
#include "services/settings/ConfigMan.h"

#include <algorithm>
#include <array>
#include <memory>
#include <unordered_set>
#include <vector>

namespace vel {

namespace {

// What one DeleteText call carries through its DeleteRange calls.
struct TDeleteState {
    uint32_t Flags = 0;
    int32_t Count = 0;
    TFragmentPtr TableRepair = AcquireFragment();
    bool AnyRepair = false;
};

int32_t ParLength(const TDoc& doc, int32_t par)
{
    const TPar* p = doc.ParAt(par);
    return p ? p->CharCount : 0;
}

bool InTable(const TDoc& doc, int32_t par)
{
    return par >= 0 && par < doc.ParCount() && doc.IsParInTable(par);
}

bool IsListItem(const TDoc& doc, int32_t par)
{
    const TPar* p = doc.ParAt(par);
    return p && p->Format.List() != kNilHandle;
}

TTextPos Pos(int32_t par, int32_t offset)
{
    return TTextPos { par, offset, 0, 0 };
}

// Both ends inside the document and in order; a start after a paragraph's mark is the next
// paragraph's start.
void ClampDeletionRange(const TDoc& doc, TTextPos& s, TTextPos& e)
{
    const int32_t count = doc.ParCount();
    auto clamp = [&](TTextPos& pos) {
        if (pos.Par >= count) {
            pos = Pos(count - 1, ParLength(doc, count - 1));
            return;
        }
        pos.Par = std::max(pos.Par, 0);
        pos.Offset = std::clamp(pos.Offset, 0, ParLength(doc, pos.Par));
    };
    clamp(s);
    clamp(e);
    if (ComparePositions(e, s) < 0)
        std::swap(s, e);
    if (s.Offset >= ParLength(doc, s.Par) && s.Par + 1 < count && ComparePositions(s, e) < 0)
        s = Pos(s.Par + 1, 0);
}

// Whole rows of a table at a range end that would otherwise cut the table: an end inside a row widens
// over the row, so that a table is never left with half a row.
void KeepRowsWhole(TDoc& doc, TTextPos& s, TTextPos& e)
{
    const bool startInTable = InTable(doc, s.Par);
    const bool endInTable = InTable(doc, e.Par);
    const bool sameTable = startInTable && endInTable && doc.InSameTable(s.Par, e.Par);
    if (sameTable)
        return;
    if (endInTable && !(e.Offset == 0 && doc.FirstParOfRow(e.Par) == e.Par))
        e = Pos(doc.LastParOfRow(e.Par) + 1, 0);
    if (startInTable && !(s.Offset == 0 && doc.FirstParOfRow(s.Par) == s.Par))
        s = Pos(doc.FirstParOfRow(s.Par), 0);
}

// The cells of one table from the one holding `first` to the one holding `last`: each cell's content
// without its cell end mark (row ends are left out).
std::vector<TTextRange> CellContents(TDoc& doc, int32_t first, int32_t last)
{
    std::vector<TTextRange> cells;
    int32_t p = last;
    while (p >= first || (!cells.empty() && cells.back().Start.Par > first)) {
        if (p < 0)
            break;
        if (doc.IsRowEndPar(p)) {
            --p;
            continue;
        }
        TTextRange cell;
        doc.GetCellRange(p, cell);
        cell.End.Offset = std::max(cell.End.Offset - 1, 0);
        cells.push_back(cell);
        if (cell.Start.Par <= first)
            break;
        p = cell.Start.Par - 1;
    }
    return cells;
}

void DeleteRange(TDoc& doc, TTextPos s, TTextPos e, TDeleteState& state);

// Empties each cell of the block; the cells stay.
void EmptyCells(TDoc& doc, int32_t first, int32_t last, TDeleteState& state)
{
    const bool wholeCells = doc.Flag(TModeFlag::DeletingShapes);
    doc.SetFlag(TModeFlag::DeletingShapes, false);
    for (const TTextRange& cell : CellContents(doc, first, last))
        if (ComparePositions(cell.Start, cell.End) < 0)
            DeleteRange(doc, cell.Start, cell.End, state);
    doc.SetFlag(TModeFlag::DeletingShapes, wholeCells);
}

// The paragraph formats of the caret's paragraph and the story's marks after its whole text went.
void ClearWholeStory(TDoc& doc)
{
    const int32_t par = doc.Caret.Par;
    const TPar* p = doc.ParAt(par);
    if (!p)
        return;
    if (doc.StoryOfPar(par) == stMain && p->StyleIndex() != 0)
        ApplyParagraphStyle(doc, par, par, 0);
    else
        ResetParagraphToStyle(doc, par);
    TTextRange story;
    GetCaretStoryRange(doc, story);
    std::vector<TField*> marks = GetMarksInRange(doc, story);
    for (auto it = marks.rbegin(); it != marks.rend(); ++it) {
        TField* mark = *it;
        if (mark->Kind == mkNoteText || mark->Kind == mkHeaderFooter
            || !RangeTouchesPos(mark->Range.Start, story))
            continue;
        DeleteMark(doc, *mark);
    }
}

std::array<TField*, 6> SlotsOf(TSection& section)
{
    std::array<TField*, 6> marks {};
    const auto slots = HeaderFooterSlots(section);
    for (size_t i = 0; i < slots.size(); ++i)
        marks[i] = *slots[i];
    return marks;
}

// The header and footer slots that the section going away has and the surviving one lacks move over.
void MoveHeaderSlots(TDoc& doc, TSection& from, TSection& to)
{
    std::array<TField*, 6> fromMarks = SlotsOf(from);
    std::array<TField*, 6> toMarks = SlotsOf(to);
    bool moved = false;
    for (size_t i = 0; i < fromMarks.size(); ++i)
        if (fromMarks[i] && !toMarks[i]) {
            toMarks[i] = fromMarks[i];
            fromMarks[i] = nullptr;
            moved = true;
        }
    if (!moved)
        return;
    ExecuteStep(std::make_unique<TChangeSectHeadersOperation>(doc, &from, fromMarks));
    ExecuteStep(std::make_unique<TChangeSectHeadersOperation>(doc, &to, toMarks));
}

// The surviving text keeps the first section's layout when a deletion to the end of the main text
// took the first section's break.
void KeepFirstSectionLayout(TDoc& doc, TSection& first)
{
    UpdateSectionRanges(doc);
    TSection* target = doc.Sections.empty() ? nullptr : doc.Sections.front().get();
    if (!target || target == &first)
        return;
    if (std::memcmp(&target->SectionFormat, &first.SectionFormat, sizeof(TSectionFormat)) != 0) {
        auto step = std::make_unique<TFormatSectOperation>(doc, false);
        step->Sections.push_back(target);
        TFormatSectOperation::TRecord record;
        record.Format = first.SectionFormat;
        step->Records.push_back(record);
        ExecuteStep(std::move(step));
    }
    if (std::memcmp(&target->PageSetup, &first.PageSetup, sizeof(TPageParams)) != 0) {
        auto step = std::make_unique<TChangePageParamsOperation>(doc);
        step->Sections.push_back(target);
        step->Records.push_back(first.PageSetup);
        ExecuteStep(std::move(step));
    }
}

// Deletes paragraphs first..last as whole paragraphs (note texts, headers of removed sections).
void DeleteWholeParagraphs(TDoc& doc, int32_t first, int32_t last, uint32_t flags)
{
    const int story = doc.StoryOfPar(first);
    const TTextPos caret = doc.Caret;
    TTextPos s = Pos(first, 0);
    TTextPos e = Pos(last + 1, 0);
    // The story keeps one paragraph when every paragraph of it goes and another story follows.
    if (last >= doc.LastParOfStory(story) && first <= doc.FirstParOfStory(story) && last + 1 < doc.ParCount()
        && story == stMain)
        e = Pos(last, std::max(ParLength(doc, last) - 1, 0));
    DeleteText(doc, nullptr, s, e, flags | dfByUser);
    doc.Caret = caret;
}

// The note texts whose references the deletion took.
void DeleteNoteTexts(TDoc& doc, std::vector<TField*> references)
{
    std::sort(references.begin(), references.end(), [](const TField* a, const TField* b) {
        return ComparePositions(a->Range.Start, b->Range.Start) < 0;
    });
    for (const uint8_t endnotes : { uint8_t(1), uint8_t(0) }) {
        std::vector<std::pair<int32_t, int32_t>> runs;
        for (auto it = references.rbegin(); it != references.rend(); ++it) {
            TField* note = (*it)->Partner;
            if (!note || note->NoteFlags != endnotes || !IsMarkInDocument(doc, note))
                continue;
            const TTextRange range = MarkRange(doc, *note);
            if (!runs.empty() && range.End.Par + 1 == runs.back().first)
                runs.back().first = range.Start.Par;
            else
                runs.emplace_back(range.Start.Par, range.End.Par);
        }
        for (const auto& [first, last] : runs)
            DeleteWholeParagraphs(doc, first, last, dfKeepNoteTexts);
    }
}

// The header and footer marks of sections that are gone.
void DeleteHeadersOfRemovedSections(TDoc& doc, const std::vector<TSection*>& before)
{
    std::vector<std::pair<int32_t, int32_t>> runs;
    for (TSection* section : before) {
        const bool alive = std::any_of(
            doc.Sections.begin(), doc.Sections.end(), [&](const auto& s) { return s.get() == section; });
        if (alive)
            continue;
        for (TField* mark : SlotsOf(*section))
            if (mark && IsMarkInDocument(doc, mark)) {
                const TTextRange range = MarkRange(doc, *mark);
                runs.emplace_back(range.Start.Par, range.End.Par);
            }
    }
    std::sort(runs.begin(), runs.end());
    for (auto it = runs.rbegin(); it != runs.rend(); ++it)
        DeleteWholeParagraphs(doc, it->first, it->second, dfKeepNoteTexts | dfLeaveSections);
}

// Floating shapes anchored in paragraphs that the range removes completely leave the z-order.
void TakeRemovedShapesOutOfZOrder(TDoc& doc, const TTextPos& s, const TTextPos& e)
{
    if (doc.Shapes.empty() || s.Offset != 0)
        return;
    const int32_t lastWhole
        = e.Offset == 0 ? e.Par - 1 : (e.Offset >= ParLength(doc, e.Par) ? e.Par : e.Par - 1);
    if (lastWhole < s.Par)
        return;
    std::unordered_set<const TPar*> removed;
    for (int32_t p = s.Par; p <= lastWhole && p < doc.ParCount(); ++p)
        removed.insert(doc.ParAt(p));
    std::vector<THandle> shapes;
    for (const auto& shape : doc.Shapes)
        if (shape && shape->AnchorPar && removed.count(shape->AnchorPar) && shape->Props.ZOrder != 0)
            shapes.push_back(shape->Handle());
    for (auto it = shapes.rbegin(); it != shapes.rend(); ++it)
        ExecuteStep(std::make_unique<TRemoveShapeFromZOrderOperation>(doc, *it));
}

void AddTableToRepair(TDoc& doc, int32_t par, TDeleteState& state)
{
    int32_t at = -1;
    if (InTable(doc, par))
        at = par;
    else if (InTable(doc, par - 1))
        at = par - 1;
    if (at < 0)
        return;
    TTextRange table;
    doc.GetTableRange(at, table);
    if (!state.AnyRepair)
        state.TableRepair->SetRange(table);
    else
        state.TableRepair->AppendRange(table);
    state.AnyRepair = true;
    state.TableRepair->Normalize();
}

void DeleteRange(TDoc& doc, TTextPos s, TTextPos e, TDeleteState& state)
{
    if (doc.ParCount() == 0)
        return;
    const uint32_t flags = state.Flags;
    // Step 1: an end past the last paragraph is the end of the last paragraph.
    ClampDeletionRange(doc, s, e);
    // Step 2: a paragraph is never joined into a following table.
    if (s.Offset > 0 && !InTable(doc, s.Par) && InTable(doc, e.Par) && s.Par < e.Par)
        return;
    const int storyOfStart = doc.StoryOfPar(s.Par);
    int32_t storyFirst = 0;
    int32_t storyLast = 0;
    StoryRangeOf(doc, s, storyFirst, storyLast);

    // Step 4: a block of whole cells empties them. Cell and row ends stay in place unless table
    // structure is being edited: a range across the cells of one table that is not made of whole rows
    // empties its cells, and one that ends after a cell's end mark leaves that mark.
    const bool sameTable = InTable(doc, s.Par) && InTable(doc, e.Par) && doc.InSameTable(s.Par, e.Par);
    if (sameTable && !doc.Flag(TModeFlag::KeepCellEndMarks)) {
        TTextRange startCell;
        TTextRange endCell;
        doc.GetCellRange(s.Par, startCell);
        const int32_t endCellPar = e.Offset == 0 && e.Par > s.Par ? e.Par - 1 : e.Par;
        doc.GetCellRange(endCellPar, endCell);
        if (doc.Flag(TModeFlag::DeletingShapes) && PositionsEqual(s, startCell.Start)
            && ComparePositions(e, endCell.End) >= 0) {
            EmptyCells(doc, s.Par, endCellPar, state);
            return;
        }
        const bool wholeRows = s.Offset == 0 && doc.FirstParOfRow(s.Par) == s.Par && e.Offset == 0
            && e.Par > s.Par && doc.IsRowEndPar(e.Par - 1);
        if (!wholeRows) {
            if (!PositionsEqual(startCell.Start, endCell.Start)) {
                EmptyCells(doc, s.Par, endCellPar, state);
                return;
            }
            if (ComparePositions(e, endCell.End) >= 0)
                e = Pos(endCell.End.Par, std::max(endCell.End.Offset - 1, 0));
        }
    } else if (!doc.Flag(TModeFlag::KeepCellEndMarks)) {
        KeepRowsWhole(doc, s, e);
    }

    // Step 5: paragraph ends.
    const TTextPos requested = e;
    if (e.Par < doc.ParCount() && e.Offset >= ParLength(doc, e.Par) && !(flags & dfWithinParagraph)) {
        const int32_t len = ParLength(doc, e.Par);
        const bool followedByTable
            = e.Par + 1 < doc.ParCount() && !InTable(doc, e.Par) && InTable(doc, e.Par + 1);
        if (s.Offset > 0 && followedByTable) {
            e.Offset = len - 1;
        } else if (e.Par < storyLast) {
            e = Pos(e.Par + 1, 0);
        } else if ((flags & dfByUser) && storyOfStart == stMain) {
            bool keep = s.Par == storyFirst || s.Offset > 0;
            if (!keep && !InTable(doc, e.Par) && e.Par != 0
                && ((InTable(doc, s.Par) && s.Par > doc.FirstParOfTable(s.Par)) || InTable(doc, s.Par - 1)))
                keep = true;
            if (!keep && doc.Sections.size() > 1) {
                TSection* section = SectionOfPar(doc, s.Par);
                keep = section && section->FirstPar == s.Par;
            }
            if (keep)
                e.Offset = len - 1;
            else
                e = Pos(storyLast + 1, 0);
        } else {
            e.Offset = len - 1;
        }
    }
    // Step 6: floating shapes of paragraphs that go.
    TakeRemovedShapesOutOfZOrder(doc, s, e);
    // Step 8: a range that would take only a cell's end mark deletes nothing.
    if (!doc.Flag(TModeFlag::KeepCellEndMarks) && doc.IsCellEndPar(s.Par)
        && PositionsEqual(e, Pos(s.Par + 1, 0)))
        return;
    // Step 9: whether the range crosses a table boundary.
    const int32_t t = std::min(e.Par, doc.ParCount() - 1);
    const bool crosses = t != s.Par && (InTable(doc, s.Par) || InTable(doc, t)) && !doc.InSameTable(s.Par, t);
    // Step 10: the joined paragraph keeps the first paragraph's formats.
    if (!(flags & dfNoJoinFormats) && s.Par != e.Par && e.Par <= storyLast
        && (s.Offset > 0 || ((flags & dfJoinListItem) && IsListItem(doc, s.Par)))) {
        const TPar& first = *doc.ParAt(s.Par);
        const TTextRange endMark { Pos(e.Par, std::max(ParLength(doc, e.Par) - 1, 0)),
            Pos(e.Par, ParLength(doc, e.Par)) };
        if (!ParFormatsEqual(first.Format, doc.ParAt(e.Par)->Format))
            FormatParagraphs(doc, nullptr, &endMark, first.Format);
        if (IsListItem(doc, s.Par)) {
            TCharFormat endFormat;
            GetCharFormat(doc, s.Par, std::max(ParLength(doc, s.Par) - 1, 0), endFormat);
            FormatCharacters(doc, nullptr, &endMark, endFormat);
        }
    }
    TTypingState& typing = TypingState(doc);
    // Step 11: nothing left to delete.
    if (ComparePositions(s, e) >= 0) {
        GetCharFormatAt(doc, s, typing.DeletedFormats[0]);
        typing.DeletedFormats[1] = typing.DeletedFormats[0];
        return;
    }
    // Steps 12 and 13: hyperlinks that show their address, and notes whose references go.
    const TTextRange range { s, e };
    const std::vector<TField*> links = LinksShowingTarget(doc, range);
    std::vector<TField*> references;
    if (!(flags & dfKeepNoteTexts) && storyOfStart == stMain) {
        std::vector<TField*> found;
        CollectMarks(doc, range, found, kAnyFieldCode, mkNoteReference);
        for (TField* ref : found)
            if (ComparePositions(range.Start, ref->Range.Start) <= 0
                && ComparePositions(ref->Range.End, range.End) <= 0)
                references.push_back(ref);
    }
    // Step 14: header and footer slots move to the section that survives a deleted break.
    if (!(flags & dfLeaveSections) && storyOfStart == stMain && doc.Sections.size() > 1) {
        TSection* first = SectionOfPar(doc, s.Par);
        int32_t endPar = std::min(e.Par, doc.ParCount() - 1);
        if (doc.StoryOfPar(endPar) != stMain && e.Offset == 0 && s.Par < e.Par)
            endPar = std::max(e.Par - 1, 0);
        TSection* second = SectionOfPar(doc, endPar);
        if (first && second && first != second)
            MoveHeaderSlots(doc, *first, *second);
    }
    // Step 15: marks whose codes stand in the range are kept whole.
    const bool detach = !doc.Flag(TModeFlag::MarksSavedByCaller);
    if (detach)
        DetachMarksForDelete(doc, s, e, false);
    // Step 16: the deletion step.
    UpdateSectionRanges(doc);
    TSection* firstSection = doc.Sections.empty() ? nullptr : doc.Sections.front().get();
    const int32_t firstSectionLast = firstSection ? firstSection->LastPar : 0;
    std::vector<TSection*> sectionsBefore;
    for (const auto& section : doc.Sections)
        sectionsBefore.push_back(section.get());
    const int32_t storyLastBefore = doc.LastParOfStory(storyOfStart);
    const bool reachedStoryEnd
        = (requested.Par == storyLastBefore && requested.Offset >= ParLength(doc, requested.Par) - 1)
        || requested.Par > storyLastBefore;
    const bool boundaries = s.Offset == 0 && (e.Offset == 0 || e.Offset >= ParLength(doc, e.Par));
    GetCharFormatAt(doc, Pos(s.Par, s.Offset + 1), typing.DeletedFormats[0]);
    GetCharFormatAt(doc, e.Par < doc.ParCount() ? e : s, typing.DeletedFormats[1]);
    const TCharFormat deletedFormats[2] = { typing.DeletedFormats[0], typing.DeletedFormats[1] };
    auto step = TInsDelOperation::ForDeletion(doc, range);
    step->TrackObjects = (flags & dfNoObjectTracking) ? 0 : 1;
    ExecuteStep(std::move(step));
    // Step 17: the caret.
    TTextPos caret = s;
    if (s.Par > doc.LastParOfStory(storyOfStart) && s.Par > 0)
        SetPosBeforeParMark(doc, caret, s.Par - 1);
    doc.Caret = caret;
    // Step 18: the marks come back, the table-repair list follows the text.
    if (detach)
        ReattachMarks(doc, s, s);
    if (state.AnyRepair)
        AdjustFragmentForReplace(*state.TableRepair, range, TTextRange { s, s });
    // Step 19: the remaining text keeps the first section's layout.
    if (!(flags & dfLeaveSections) && reachedStoryEnd && storyOfStart == stMain && sectionsBefore.size() >= 2
        && firstSection && s.Par <= firstSectionLast)
        KeepFirstSectionLayout(doc, *firstSection);
    // Step 20: the post-edit caret, and smart spacing at the seam.
    CurrentPostActions(doc).NewCaret = doc.Caret;
    CurrentPostActions(doc).NewCaret.Line = 0;
    if ((flags & dfSmartSpace) && s.Par <= doc.LastParOfStory(storyOfStart) && !boundaries)
        SmartSpaceAt(doc, s);
    // Step 21: the texts of deleted notes, the headers and footers of deleted sections.
    if (!(flags & dfKeepNoteTexts) && storyOfStart == stMain) {
        doc.PushFlagClear(TModeFlag::MarksSavedByCaller);
        if (!references.empty())
            DeleteNoteTexts(doc, references);
        if (doc.Sections.size() != sectionsBefore.size())
            DeleteHeadersOfRemovedSections(doc, sectionsBefore);
        doc.PopFlag();
    }
    // Step 22: links follow their text; the deleted-text formats are those of this range.
    RetargetLinksToText(doc, links);
    typing.DeletedFormats[0] = deletedFormats[0];
    typing.DeletedFormats[1] = deletedFormats[1];
    if (!(flags & dfNoObjectTracking))
        RemoveInvalidDropCaps(doc, doc.Caret.Par);
    ++state.Count;
    // Step 23: a table the range cut is repaired afterwards.
    if (crosses)
        AddTableToRepair(doc, s.Par, state);
}

} // namespace

void StoryRangeOf(const TDoc& doc, const TTextPos& pos, int32_t& first, int32_t& last)
{
    if (doc.EditedHeaderFooter && RangeTouchesPos(pos, doc.EditedHeaderFooter->Range)) {
        first = doc.EditedHeaderFooter->Range.Start.Par;
        last = doc.EditedHeaderFooter->Range.End.Par;
        return;
    }
    const int story = std::clamp(doc.StoryOfPar(std::min(pos.Par, doc.ParCount() - 1)), 0, kStoryCount - 1);
    first = doc.FirstParOfStory(story);
    last = doc.LastParOfStory(story);
}

bool DeleteText(TDoc& doc, const TCompoundFragment* ranges, TTextPos start, TTextPos end, uint32_t flags)
{
    // The selected shapes go with their anchors.
    if ((flags & dfWithShapes) && !doc.SelectedShapes.empty() && !(flags & dfNoObjectTracking)) {
        const std::vector<THandle> shapes = doc.SelectedShapes;
        for (auto it = shapes.rbegin(); it != shapes.rend(); ++it)
            for (TField* mark : MarkList(doc))
                if (mark->Kind == mkShapeAnchor && mark->DataValue == *it) {
                    DeleteMark(doc, *mark);
                    break;
                }
        doc.SelectedShapes.clear();
    }
    TDeleteState state;
    state.Flags = flags;
    doc.PushFlagSet(TModeFlag::BulkDeletion);
    if (ranges) {
        TFragmentPtr copy = CloneFragment(*ranges);
        copy->Normalize();
        bool deleted = false;
        for (int32_t i = copy->Count() - 1; i >= 0; --i) {
            TTextRange range = (*copy)[i];
            if (deleted) {
                if (ComparePositions(range.Start, doc.Caret) > 0)
                    range.Start = doc.Caret;
                if (ComparePositions(range.End, doc.Caret) > 0)
                    range.End = doc.Caret;
            }
            if (IsRangeEmpty(range))
                continue;
            state.Flags = flags;
            if (flags & dfSmartSpaceWholeWords)
                state.Flags = IsWholeWordRange(doc, range) ? (flags | dfSmartSpace)
                                                           : (flags & ~uint32_t(dfSmartSpace));
            const int32_t before = state.Count;
            DeleteRange(doc, range.Start, range.End, state);
            deleted = deleted || state.Count > before;
        }
    } else if (!PositionsEqual(start, end)) {
        if (flags & dfSmartSpaceWholeWords)
            state.Flags = IsWholeWordRange(doc, TTextRange { start, end })
                ? (flags | dfSmartSpace)
                : (flags & ~uint32_t(dfSmartSpace));
        DeleteRange(doc, start, end, state);
    }
    doc.PopFlag();
    // Tables the deletion cut into are repaired; the table commands repair their own tables.
    if (state.AnyRepair && !doc.Flag(TModeFlag::KeepCellEndMarks))
        for (int32_t i = state.TableRepair->Count() - 1; i >= 0; --i)
            if (doc.IsParInTable((*state.TableRepair)[i].Start.Par))
                RepairTable(doc, (*state.TableRepair)[i].Start.Par);
    if ((state.Count > 0 || doc.Flag(TModeFlag::WholeStoryDeleted)) && !doc.Flag(TModeFlag::NotInteractive)) {
        if (doc.Flag(TModeFlag::WholeStoryDeleted))
            ClearWholeStory(doc);
        EnsureFragment(CurrentPostActions(doc).NewFragment);
        ResetFragment(*CurrentPostActions(doc).NewFragment);
    }
    return state.Count > 0;
}

void AdjustReplaceEnd(TDoc& doc, const TTextPos& start, TTextPos& end, uint32_t flags)
{
    const TPar* par = doc.ParAt(end.Par);
    if (!par || end.Offset < par->CharCount)
        return;
    int32_t first = 0;
    int32_t last = 0;
    StoryRangeOf(doc, start, first, last);
    if (end.Par != last)
        return;
    if ((flags & dfByUser) && start.Par != first && start.Offset == 0) {
        TSection* section = SectionOfPar(doc, start.Par);
        if (doc.Sections.size() <= 1 || !section || section->FirstPar != start.Par)
            return;
    }
    end.Offset = std::max(par->CharCount - 1, 0);
}

bool SmartCutAndPaste()
{
    constexpr int32_t kSmartCutAndPaste = 0x20;
    return (GetConfigMan().Edit().flags & kSmartCutAndPaste) != 0;
}

uint32_t UserDeletionFlags()
{
    return dfByUser | (SmartCutAndPaste() ? uint32_t(dfSmartSpaceWholeWords) : 0u);
}

} // namespace vel
