/*
 * Puts page number fields into the headers or footers of a document, built from the same undoable
 * commands that other edits use. A check first collects the distinct marks the sections hold and
 * refuses if their paragraphs contain anything but a lone PAGE field. The insertion then sets the
 * first-page option, gives the first section any slot it lacks, and empties, fills and aligns each
 * mark. It works through the document's own caret and selection, which it saves at the start and
 * puts back at the end.
 */
#include "editing/sections/PageNumbers.h"

#include "document/doc/Doc.h"
#include "document/fields/Field.h"
#include "document/layout/pages/SectionLookup.h"
#include "document/model/Par.h"
#include "document/model/ParFormat.h"
#include "document/pages/Section.h"
#include "editing/executor/CommandTable.h"
#include "editing/executor/DocCommands.h"
#include "editing/formatting/FormatParsStep.h"
#include "editing/formatting/PageParamsStep.h"
#include "editing/marks/MarkList.h"
#include "editing/sections/HeaderFooterEditing.h"
#include "editing/sections/SectionState.h"
#include "editing/selection/SelectionQueries.h"
#include "editing/typing/TypingCommands.h"
#include "editing/undo/Operation.h"
#include "editing/undo/UndoStack.h"

#include <algorithm>
#include <vector>

namespace vel {

namespace {

// Header and footer slots: even, odd, first.
constexpr int kHeaderSlots[] = { 0, 1, 4 };
constexpr int kFooterSlots[] = { 2, 3, 5 };

// Whether a paragraph's text is one PAGE field and nothing else.
bool IsOnlyPageField(TDoc& doc, int32_t par, int32_t length)
{
    // Offsets count from the paragraph's start, and `length` leaves out the end mark. A paragraph
    // holding just "1" has length 1, so a field over 0 to 1 qualifies; in "Page 1" the field
    // starts at 5 and does not.
    for (TField* mark : MarkList(doc))
        if (mark->Kind == mkField && mark->FieldType == ftPage && mark->Range.Start.Par == par
            && mark->Range.End.Par == par && mark->Range.Start.Offset == 0
            && mark->Range.End.Offset >= length)
            return true;
    return false;
}

// Gathers the marks in section order, skipping empty slots. A mark held by several sections is
// listed once, so the insertion does not empty and refill it again.
std::vector<TField*> MarksOfSlots(TDoc& doc, const int* slots, size_t count)
{
    std::vector<TField*> marks;
    for (const auto& section : doc.Sections) {
        const auto fields = HeaderFooterSlots(*section);
        for (size_t i = 0; i < count; ++i)
            if (TField* mark = *fields[size_t(slots[i])];
                mark && std::find(marks.begin(), marks.end(), mark) == marks.end())
                marks.push_back(mark);
    }
    return marks;
}

// CharCount includes the paragraph's end mark, so an empty paragraph gives 0, as does an index
// without a paragraph.
int32_t ParLength(const TDoc& doc, int32_t par)
{
    const TPar* p = doc.ParAt(par);
    return p ? p->CharCount - 1 : 0;
}

} // namespace

// All three slots are checked, the first-page one included, although the insertion fills just the
// odd and even ones. Empty paragraphs pass, and so does a document with no marks at all.
bool CanInsertPageNumbers(TDoc& doc, bool bottom)
{
    for (TField* mark : MarksOfSlots(doc, bottom ? kFooterSlots : kHeaderSlots, 3))
        for (int32_t p = mark->Range.Start.Par; p <= mark->Range.End.Par && p < doc.ParCount(); ++p) {
            const int32_t length = ParLength(doc, p);
            if (length > 0 && !IsOnlyPageField(doc, p, length))
                return false;
        }
    return true;
}

bool InsertPageNumbers(TDoc& doc, const TPageNumberPlacement& placement)
{
    if (doc.Sections.empty() || !CanInsertPageNumbers(doc, placement.Bottom))
        return false;
    const int* slots = placement.Bottom ? kFooterSlots : kHeaderSlots;
    const TTextPos caret = doc.Caret;
    // A copy is needed because the loop below clears doc.Selection before each field goes in.
    const TFragmentPtr selection = HasSelection(doc) ? CloneFragment(*doc.Selection) : nullptr;
    // Marks where this run begins in the undo list, so that chain() leaves the first operation
    // unflagged and undo stops there.
    const int32_t before = LastOperationId(doc);
    // Each command after the first undoes together with the one before it.
    auto chain = [&doc, before] {
        if (OperationsSince(doc, before) > 1)
            if (TOperation* op = OperationAtUndoIndex(doc))
                op->Flags |= ofChained;
    };

    // The first page goes without a number through a different first page.
    UpdateSectionRanges(doc);
    const uint8_t titlePage = placement.FirstPage ? 0 : 1;
    if (doc.Sections.front()->PageSetup.PageFlag2 != titlePage) {
        TPageParams request = UnsetPageParams();
        request.PageFlag2 = titlePage;
        TTextRange whole;
        MakeRange(0, 0, doc.LastParOfStory(stMain), 0, whole);
        ExecuteCommand<dcChangePageSettings>(doc, { .Settings = &request, .Range = &whole });
        chain();
    }
    // The odd-page slot always, the even-page slot with different odd and even pages.
    const bool facing = std::any_of(doc.Sections.begin(), doc.Sections.end(),
        [](const auto& s) { return s->PageSetup.FacingPages != 0; });
    std::vector<int> chosen { slots[1] };
    if (facing)
        chosen.push_back(slots[0]);
    for (const int slot : chosen)
        if (!*HeaderFooterSlots(*doc.Sections.front())[size_t(slot)]) {
            ExecuteCommand<dcMakeHeaderFooter>(doc, { .Slot = slot });
            chain();
        }

    for (const int slot : chosen) {
        // Inside (3) becomes left on odd pages and right on even ones, outside (4) the reverse; 0
        // to 2 pass through unchanged.
        const uint8_t odd = placement.Alignment == 3 ? 0 : placement.Alignment == 4 ? 2 : placement.Alignment;
        const uint8_t even = placement.Alignment == 3 ? 2
            : placement.Alignment == 4                ? 0
                                                      : placement.Alignment;
        const uint8_t alignment = slot == slots[1] ? odd : even;
        for (TField* mark : MarksOfSlots(doc, &slot, 1)) {
            // Each paragraph is emptied, the last first so that the earlier ones keep their places.
            for (int32_t p = mark->Range.End.Par; p >= mark->Range.Start.Par; --p) {
                const int32_t length = ParLength(doc, p);
                if (length <= 0)
                    continue;
                const TTextPos start { p, 0, 0, 0 };
                const TTextPos end { p, length, 0, 0 };
                ExecuteCommand<dcDeleteText>(doc, { .Start = &start, .End = &end });
                chain();
            }
            // dcInsertFieldOfCode writes at doc.Caret, so the caret has to stand at the mark's
            // start first.
            doc.Caret = mark->Range.Start;
            if (doc.Selection)
                ResetFragment(*doc.Selection);
            ExecuteCommand<dcInsertFieldOfCode>(doc, { .Type = ftPage });
            chain();
            TParFormat format = UnsetParFormat();
            format.Set(ppAlignment, alignment);
            const TTextRange range = mark->Range;
            ExecuteCommand<dcFormatParagraphs>(doc, { .Range = &range, .Format = &format });
            chain();
        }
    }
    if (selection)
        doc.Selection->Assign(*selection);
    else if (doc.Selection)
        ResetFragment(*doc.Selection);
    doc.Caret = caret;
    return true;
}

} // namespace vel
