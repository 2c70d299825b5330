#include "editing/marks/MarkSteps.h"

#include "document/doc/Doc.h"
#include "document/doc/ModeFlags.h"
#include "document/fields/Field.h"
#include "document/fields/MarkRanges.h"
#include "document/layout/lines/ParLayout.h"
#include "document/model/ParContent.h"
#include "document/pictures/Shape.h"
#include "editing/EditServices.h"
#include "editing/marks/MarkList.h"
#include "editing/marks/MarkUpkeep.h"
#include "editing/selection/SelectionQueries.h"
#include "editing/undo/PostEdit.h"
#include "editing/undo/UndoStack.h"

#include <algorithm>
#include <vector>

namespace vel {

namespace {

constexpr uint8_t kShapeDeleted = 4;

// The byte offset where a mark code goes: after the character before `offset` and after `index` of
// the mark codes standing there.
size_t MarkCodePlace(const TPar& par, int32_t offset, int32_t index)
{
    size_t at = offset <= 0 ? 0 : par.CharEndByteOffset(offset - 1);
    for (int32_t k = 0; k < index && IsCodeEntryAt(par.Content.Data(), par.Content.Size(), at)
         && IsMarkerCode(par.Content.Data()[at + 2]);
         ++k)
        at += kCodeEntrySize;
    return at;
}

// Takes the mark's code of the kind out of the paragraph; answers how many mark codes stood before it
// at its place (-1 when it was not found).
int32_t TakeOutCode(TPar& par, uint8_t code, THandle mark)
{
    TContentReader reader(par.Content);
    TContentItem item;
    int32_t before = 0;
    while (reader.Next(item)) {
        if (!item.IsCode || IsCharacterCode(item.Entry.Code)) {
            before = 0;
            continue;
        }
        if (!IsMarkerCode(item.Entry.Code))
            continue;
        if (item.Entry.Code == code && item.Entry.Value == mark) {
            par.Content.Erase(item.Offset, kCodeEntrySize);
            par.ContentChanged();
            return before;
        }
        ++before;
    }
    return -1;
}

void SetAnchoredShapeDeleted(const TField& mark, bool deleted)
{
    if (mark.Kind != mkShapeAnchor)
        return;
    if (TShape* shape = ShapeOfHandle(mark.DataValue)) {
        if (deleted)
            shape->WorkFlags |= kShapeDeleted;
        else
            shape->WorkFlags &= uint8_t(~kShapeDeleted);
    }
}

} // namespace

std::unique_ptr<TInsDelFieldOperation> TInsDelFieldOperation::CreateFor(
    TDoc& doc, TField* mark, uint8_t inDocument)
{
    auto step = std::unique_ptr<TInsDelFieldOperation>(new TInsDelFieldOperation(doc));
    step->Mark = mark;
    step->InDocument = inDocument;
    if (mark && mark->Kind == mkShapeAnchor)
        step->Options |= 2;
    return step;
}

TInsDelFieldOperation::~TInsDelFieldOperation() = default;

void TInsDelFieldOperation::TakeMark(std::unique_ptr<TField> mark)
{
    Mark = mark.get();
    owned_ = std::move(mark);
}

void TInsDelFieldOperation::Insert()
{
    if (Parts & 1)
        if (TPar* par = Doc.ParAt(StartPar))
            InsertContentCode(
                par->Content, MarkCodePlace(*par, StartOffset, StartCodeIndex), pcMarkStart, Mark->Handle());
    if (Parts & 2)
        if (TPar* par = Doc.ParAt(EndPar)) {
            // On one place the end follows the start.
            const int32_t index = (Parts & 1) && EndPar == StartPar && EndOffset == StartOffset
                ? std::max(EndCodeIndex, StartCodeIndex + 1)
                : EndCodeIndex;
            InsertContentCode(par->Content, MarkCodePlace(*par, EndOffset, index), pcMarkEnd, Mark->Handle());
        }
    if (Parts == 3 && owned_) {
        const size_t at = listIndex_ < 0 ? Doc.Marks.size() : std::min(size_t(listIndex_), Doc.Marks.size());
        Doc.Marks.insert(Doc.Marks.begin() + ptrdiff_t(at), std::move(owned_));
    }
    if (Options & 2)
        SetAnchoredShapeDeleted(*Mark, false);
    Mark->Range = TTextRange { { StartPar, StartOffset, 0, 0 }, { EndPar, EndOffset, 0, 0 } };
    NoteMarkRangesChanged();
    InDocument = 1;
}

void TInsDelFieldOperation::Remove()
{
    // A code that is not in the text (it left with deleted text) is not put back either: the parts
    // become those that were found.
    uint8_t found = 0;
    if (Parts & 2)
        if (TPar* par = Doc.ParAt(EndPar)) {
            EndCodeIndex = TakeOutCode(*par, pcMarkEnd, Mark->Handle());
            found |= EndCodeIndex >= 0 ? 2 : 0;
            EndCodeIndex = std::max(EndCodeIndex, 0);
        }
    if (Parts & 1)
        if (TPar* par = Doc.ParAt(StartPar)) {
            StartCodeIndex = TakeOutCode(*par, pcMarkStart, Mark->Handle());
            found |= StartCodeIndex >= 0 ? 1 : 0;
            StartCodeIndex = std::max(StartCodeIndex, 0);
        }
    Parts = found;
    if (Parts == 3) {
        for (size_t i = Doc.Marks.size(); i-- > 0;)
            if (Doc.Marks[i].get() == Mark) {
                ForgetMark(Doc, *Mark);
                listIndex_ = int32_t(i);
                std::unique_ptr<TField> owned = std::move(Doc.Marks[i]);
                Doc.Marks.erase(Doc.Marks.begin() + ptrdiff_t(i));
                if (!(Options & 1))
                    owned_ = std::move(owned);
                else
                    (void)owned.release(); // someone else owns it
                break;
            }
    }
    if (Options & 2)
        SetAnchoredShapeDeleted(*Mark, true);
    InDocument = 0;
}

void TInsDelFieldOperation::Undo()
{
    if (!Mark)
        return;
    MarkRelayoutFrom(Doc, (Parts & 1) ? StartPar : EndPar);
    // Mark codes are counted at their places in the normalised content.
    for (const int32_t p : { StartPar, EndPar })
        if (TPar* par = Doc.ParAt(p))
            par->Analyze();
    if (InDocument)
        Remove();
    else
        Insert();
    // The codes moved the paragraphs' content under their laid-out lines: each line's stretch of
    // content would end short of its text by the codes' bytes, and the painter walks that stretch.
    // The lines are made again from the new content.
    for (const int32_t p : { StartPar, EndPar })
        if (TPar* par = Doc.ParAt(p)) {
            par->ContentChanged();
            ResetLayout(*par, false, 0);
        }
    RestartSpellcheck(Doc);
    Doc.SetFlag(TModeFlag::MarksStale, true);
}

void TEditFieldOperation::Undo()
{
    std::swap(Field->Text, Text);
    Doc.SetFlag(TModeFlag::MarksStale, true);
}

TField* InsertMark(TDoc& doc, std::unique_ptr<TField> mark, const TTextRange& range)
{
    TField* raw = mark.get();
    auto step = TInsDelFieldOperation::CreateFor(doc, raw, 0);
    step->TakeMark(std::move(mark));
    step->StartPar = range.Start.Par;
    step->StartOffset = range.Start.Offset;
    step->EndPar = range.End.Par;
    step->EndOffset = range.End.Offset;
    // A new mark's start follows the marks already standing at its place; its end comes first at
    // its place.
    if (const TPar* par = doc.ParAt(range.Start.Par)) {
        size_t at = range.Start.Offset <= 0 ? 0 : par->CharEndByteOffset(range.Start.Offset - 1);
        while (IsCodeEntryAt(par->Content.Data(), par->Content.Size(), at)
            && IsMarkerCode(par->Content.Data()[at + 2])) {
            ++step->StartCodeIndex;
            at += kCodeEntrySize;
        }
    }
    ExecuteStep(std::move(step));
    return raw;
}

void DeleteMark(TDoc& doc, TField& mark)
{
    BringMarksUpToDate(doc);
    auto step = TInsDelFieldOperation::CreateFor(doc, &mark, 1);
    step->StartPar = mark.Range.Start.Par;
    step->StartOffset = mark.Range.Start.Offset;
    step->EndPar = mark.Range.End.Par;
    step->EndOffset = mark.Range.End.Offset;
    ExecuteStep(std::move(step));
}

TField* FindBookmark(TDoc& doc, const std::u16string& name)
{
    for (auto it = doc.Marks.rbegin(); it != doc.Marks.rend(); ++it)
        if (*it && (*it)->Kind == mkBookmark && (*it)->Text == name)
            return it->get();
    return nullptr;
}

void RegisterMarkCommands()
{
    RegisterCommandWorker<dcDeleteBookmark>([](TDoc& doc, const TDeleteBookmarkArgs& args) {
        BringMarksUpToDate(doc);
        if (TField* mark = args.Name ? FindBookmark(doc, *args.Name) : nullptr) {
            DeleteMark(doc, *mark);
            KeepSelectionAfterEdit(doc);
        }
        return true;
    });
    RegisterCommandWorker<dcDeleteMarks>([](TDoc& doc, const TMarkListArgs& args) {
        const std::vector<TField*>* marks = args.Marks;
        if (!marks)
            return true;
        for (auto it = marks->rbegin(); it != marks->rend(); ++it)
            if (*it)
                DeleteMark(doc, **it);
        KeepSelectionAfterEdit(doc);
        return true;
    });
    // Each field, and every field nested in its result (the page references and links of a table of
    // contents), becomes plain text: the result stays, the field codes go.
    RegisterCommandWorker<dcRemoveField>([](TDoc& doc, const TMarkListArgs& args) {
        const std::vector<TField*>* fields = args.Marks;
        if (!fields)
            return true;
        BringMarksUpToDate(doc);
        std::vector<TField*> all;
        for (TField* field : *fields) {
            if (!field || field->Kind != mkField || !IsMarkInDocument(doc, field))
                continue;
            CollectMarks(doc, MarkRange(doc, *field), all, kAnyFieldCode, mkField);
            if (std::ranges::find(all, field) == all.end())
                all.push_back(field);
        }
        for (auto it = all.rbegin(); it != all.rend(); ++it)
            if (IsMarkInDocument(doc, *it))
                DeleteMark(doc, **it);
        KeepSelectionAfterEdit(doc);
        return true;
    });
    RegisterCommandWorker<dcEditFieldInstruction>([](TDoc& doc, const TEditFieldInstructionArgs& args) {
        TField* field = args.Field;
        const std::u16string* text = args.Text;
        if (!field || !text || field->Text == *text)
            return true;
        // A bookmark that takes the name of another one replaces it.
        if (field->Kind == mkBookmark)
            if (TField* other = FindBookmark(doc, *text); other && other != field)
                DeleteMark(doc, *other);
        ExecuteStep(std::make_unique<TEditFieldOperation>(doc, field, *text));
        KeepSelectionAfterEdit(doc);
        return true;
    });
}

} // namespace vel
