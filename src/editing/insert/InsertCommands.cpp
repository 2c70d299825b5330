/*
 * Sets page numbering for whole sections and pastes files, both through the command executor.
 * Registration pairs the numbering worker with an after-commit hook: the worker records a new
 * format for each section as a single undo step, and the hook then refreshes the fields that
 * display page numbers. Inserting a file only fills in a paste request and leaves the rest to the
 * paste command.
 */
#include "editing/insert/InsertCommands.h"

#include "document/doc/Doc.h"
#include "document/fields/Field.h"
#include "document/layout/pages/SectionLookup.h"
#include "document/pages/Section.h"
#include "editing/executor/Executor.h"
#include "editing/fields/FieldUpdate.h"
#include "editing/paste/Paste.h"
#include "editing/sections/SectionSteps.h"
#include "editing/selection/DocRanges.h"
#include "editing/selection/SelectionQueries.h"
#include "editing/undo/PostEdit.h"
#include "editing/undo/UndoStack.h"

#include <algorithm>

namespace vel {

void SetPageNumbers(TDoc& doc, const TPageNumbers& numbers)
{
    std::vector<TSection*> sections;
    if (HasSelection(doc))
        sections = SectionsInRange(doc, *doc.Selection);
    else if (TSection* section = SectionOfPar(doc, std::clamp(doc.Caret.Par, 0, doc.ParCount() - 1)))
        sections.push_back(section);
    if (sections.empty())
        return;
    auto step = std::make_unique<TFormatSectOperation>(doc, true);
    for (TSection* section : sections) {
        TFormatSectOperation::TRecord record;
        // Starting from the section's current format keeps its other settings; only the number
        // format and start are replaced.
        record.Format = section->SectionFormat;
        record.PageNumberFormat = numbers.Format;
        // A start below -1 becomes -1, so -5 also continues the previous section's numbering.
        record.PageNumberStart = std::clamp(numbers.Start, -1, kMaxPageNumberStart);
        // Sections and Records run in parallel: entry i of one belongs to entry i of the other.
        step->Sections.push_back(section);
        step->Records.push_back(record);
    }
    // Redo makes the change for the first time too, before the step is handed to the undo stack.
    step->Redo();
    AddStep(doc, std::move(step));
    MarkRelayoutFrom(doc, 0);
    KeepSelectionAfterEdit(doc);
    CurrentPostActions(doc).NewCaret.Line = 0;
}

void InsertFile(TDoc& doc, const std::filesystem::path& file, int32_t format)
{
    TPasteData data;
    data.Source = psFile;
    data.FileFormat = format;
    data.Name = file.u16string();
    ExecuteCommand<dcPaste>(doc, { .Data = &data });
}

namespace {

// After new page numbering the PAGE and PAGEREF fields of the sections concerned show the new
// numbers: they are updated as a follow-up that one Undo takes back together with the numbering.
void UpdatePageFieldsAfterNumbering(TDoc& doc)
{
    // With no paragraphs, last would be -1 and the clamps below would have no valid range.
    if (!HasCommandWorker(dcUpdateFields) || doc.ParCount() == 0)
        return;
    const int32_t last = doc.ParCount() - 1;
    TSection* first = nullptr;
    TSection* final = nullptr;
    if (HasSelection(doc)) {
        const TTextRange& range = (*doc.Selection)[0];
        first = SectionOfPar(doc, std::clamp(range.Start.Par, 0, last));
        final = SectionOfPar(doc, std::clamp(range.End.Par, 0, last));
    } else {
        first = final = SectionOfPar(doc, std::clamp(doc.Caret.Par, 0, last));
    }
    if (!first || !final)
        return;
    TTextRange range;
    MakeRange(first->FirstPar, 0, first->FirstPar, 0, range);
    // The max keeps the range from ending before its start when the final section's last paragraph
    // precedes the first section's start.
    SetPosBeforeParMark(doc, range.End, std::max(final->LastPar, first->FirstPar));
    TFieldTypeSet types;
    types.Add(ftPage);
    types.Add(ftPageRef);
    RunFollowUp<dcUpdateFields>(doc, { .Range = &range, .Types = &types }, okPageNumbers);
}

} // namespace

void RegisterInsertCommands()
{
    RegisterCommandWorker<dcSetPageNumbers>([](TDoc& doc, const TSetPageNumbersArgs& args) {
        // A missing record changes nothing, yet the worker still returns true.
        if (args.Numbers)
            SetPageNumbers(doc, *args.Numbers);
        return true;
    });
    SetAfterCommit<dcSetPageNumbers>(UpdatePageFieldsAfterNumbering);
}

} // namespace vel
