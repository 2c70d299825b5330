/*
 * Replays one recorded user action backwards or forwards. Undo and Redo first put back the header
 * or footer field results the steps expect, then run the steps, and finally leave the target
 * selection and caret in the document's post-edit actions rather than applying them here. If the
 * action is linked to one in another document, that one follows when it is next in line there. The
 * id counter and the progress flag are shared by all documents.
 */
#include "editing/undo/Operation.h"

#include "document/doc/ModeFlags.h"
#include "document/fields/Field.h"
#include "document/interfaces/ExportServices.h"
#include "document/model/ParContent.h"
#include "editing/content/InsDelOperation.h"
#include "editing/content/TextPrimitives.h"
#include "editing/undo/PostEdit.h"
#include "editing/undo/UndoStack.h"
#include "services/Engine.h"
#include "services/EngineServices.h"
#include "services/MessageBox.h"
#include "services/Progress.h"
#include "services/texts/UiTexts.h"

#include <algorithm>

namespace vel {

namespace {

int32_t gOperationCounter = 0;
// A progress display shown by an undo or redo; a nested one (through a link) shows none of its own.
bool gUndoProgressShown = false;

// Interface texts 1020-1087 name the kinds; 1013 and 1014 caption the progress of undoing and redoing.
constexpr int kFirstKindText = 1020;
constexpr int kUndoingText = 1013;
constexpr int kRedoingText = 1014;
// From this many steps on, undoing or redoing an operation shows its progress.
constexpr int32_t kProgressStepCount = 50;

// Fields that show page-dependent results while a header or footer is edited.
bool IsAutoUpdatedFieldType(uint8_t type)
{
    if (type > 95)
        return false;
    switch (type) {
    case 10:
    case 15:
    case 16:
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
    case 22:
    case 23:
    case 26:
    case 27:
    case 28:
    case 29:
    case 31:
    case 32:
    case 33:
    case 37:
    case 65:
    case 66:
    case 69:
    case 72:
        return true;
    default:
        return false;
    }
}

// Clearing the flag matters as well as the counter: while it is set, no run of steps shows
// progress.
void ResetOperationCounter()
{
    gOperationCounter = 0;
    gUndoProgressShown = false;
}

// The result of a field: the text between its start code and its end code (or the paragraph's end)
// within the paragraph of its start.
std::u16string FieldResultInPar(const TPar& par, THandle mark)
{
    std::u16string text;
    bool inside = false;
    TContentReader reader(par.Content);
    TContentItem item;
    while (reader.Next(item)) {
        if (item.IsCode) {
            // Start and end are matched by handle as well as code, so a nested field's end does
            // not stop the collection and its characters are taken along.
            if (item.Entry.Code == pcMarkStart && item.Entry.Value == mark)
                inside = true;
            else if (item.Entry.Code == pcMarkEnd && item.Entry.Value == mark)
                break;
            else if (inside && IsCharacterCode(item.Entry.Code))
                text += CharOfCode(item.Entry.Code, item.Entry.Value);
        } else if (inside) {
            text += item.Unit;
        }
    }
    return text;
}

} // namespace

VEL_ENGINE_UNIT(
    TEngineUnitOrder::DocumentEngine, "operation ids", ResetOperationCounter, ResetOperationCounter);

// The text number is 1020 plus the kind, so okPaste (13) reads text 1033; a kind outside 0-67
// falls back to the general name, text 1020.
std::string OperationKindName(int kind)
{
    if (kind < 0 || kind >= kOperationKindCount)
        kind = okOperation;
    return UiText(kFirstKindText + kind);
}

TOperation::TOperation(TDoc& doc, uint8_t kind)
    : Id(++gOperationCounter)
    , Kind(kind)
    , Doc(doc)
{
}

TOperation::~TOperation()
{
    // The link runs both ways and neither side owns the other, so the partner's pointer is cleared
    // before it can dangle. A partner that points elsewhere is left alone.
    if (Linked && Linked->Linked == this)
        Linked->Linked = nullptr;
    // Later steps may hold objects that earlier ones refer to; they go in the reverse order of their
    // making.
    while (!Steps.empty())
        Steps.pop_back();
}

size_t TOperation::MemoryUse() const
{
    size_t bytes = sizeof(TOperation);
    for (const auto& step : Steps)
        bytes += step->MemoryUse();
    // Null selections add nothing, and the sum is an estimate: it counts ranges and text units,
    // not allocation overhead.
    for (const TCompoundFragment* f : { SelectionBefore.get(), SelectionAfter.get() })
        if (f)
            bytes += size_t(f->Count()) * sizeof(TTextRange);
    for (const auto* snapshot : { &FieldValuesBefore, &FieldValuesAfter })
        if (*snapshot)
            for (const auto& [text, mark] : **snapshot)
                bytes += text.size() * sizeof(char16_t) + sizeof(mark);
    return bytes;
}

std::optional<TFieldSnapshot> TOperation::SnapshotHeaderFields(TDoc& doc)
{
    const TField* edited = doc.EditedHeaderFooter;
    if (!edited)
        return std::nullopt;
    // From here on the result is a present snapshot, even if no field qualifies.
    // RestoreHeaderFields skips its work only for an absent one, so an empty snapshot still has
    // the header's fields computed again.
    TFieldSnapshot snapshot;
    // The mark's range is cut to the paragraphs that exist: a range of 3 to 9 in a document of 8
    // paragraphs reads 3 to 7.
    const int32_t last = std::min(edited->Range.End.Par, doc.ParCount() - 1);
    for (int32_t p = std::max(0, edited->Range.Start.Par); p <= last; ++p) {
        TPar& par = *doc.ParAt(p);
        par.Analyze();
        TContentReader reader(par.Content);
        TContentItem item;
        while (reader.Next(item)) {
            if (!item.IsCode || item.Entry.Code != pcMarkStart)
                continue;
            const TField* field = MarkOfHandle(item.Entry.Value);
            if (field && field->Kind == mkField && IsAutoUpdatedFieldType(field->FieldType))
                snapshot.emplace_back(FieldResultInPar(par, field->Handle()), field->Handle());
        }
    }
    return snapshot;
}

void TOperation::SaveFieldState()
{
    // When no header or footer is being edited, both members keep their empty defaults, and a
    // later undo then skips the field restoration.
    if (!Doc.EditedHeaderFooter)
        return;
    EditedMarkAfter = Doc.EditedHeaderFooter->Handle();
    FieldValuesAfter = SnapshotHeaderFields(Doc);
}

void TOperation::RestoreHeaderFields(const std::optional<TFieldSnapshot>& snapshot, THandle mark)
{
    if (!snapshot)
        return;
    // The steps recorded the texts these fields showed then; the fields get them back without a
    // record, and then their results for the current page are computed again.
    SetCurrentOperation(Doc, nullptr);
    // The null operation set above and this flag stay in force for both the replacement and the
    // update, and each needs its matching pop below, flag first. Leaving either behind would
    // affect the edits that follow.
    Doc.PushFlagSet(TModeFlag::RestoringHeaderFields);
    for (const auto& [text, handle] : *snapshot)
        ReplaceFieldResultUnrecorded(Doc, handle, text);
    // The handle is looked up again because the mark may no longer exist; the saved texts are then
    // back, but nothing is recomputed.
    if (const TField* edited = MarkOfHandle(mark))
        UpdateHeaderFieldsUnrecorded(Doc, *edited);
    Doc.PopFlag();
    PopOperation(Doc);
}

void TOperation::RunSteps(bool undo)
{
    const int32_t count = StepCount();
    // 50 steps show progress, 49 do not. The local flag remembers whether this run opened the
    // display, so that only the run that opened it closes it.
    const bool progress = count >= kProgressStepCount && !gUndoProgressShown;
    if (progress) {
        gUndoProgressShown = true;
        Progress().Begin(
            FormatText(UiText(undo ? kUndoingText : kRedoingText), OperationKindName(Kind).c_str()), count);
    }
    try {
        TPostActions& actions = CurrentPostActions(Doc);
        if (undo) {
            // Each step expects the document as the later steps left it before they were made, so
            // undo must go from last to first. With 60 steps, i runs from 59 to 0 and the progress
            // from 1 to 60.
            for (int32_t i = count - 1; i >= 0; --i) {
                // Cleared before each step so that a caret column set by one step does not carry
                // over to the next; only the last step run can leave a value.
                actions.CaretX = kUnset32;
                Steps[size_t(i)]->Undo();
                if (progress)
                    Progress().Step(count - i);
            }
        } else {
            for (int32_t i = 0; i < count; ++i) {
                actions.CaretX = kUnset32;
                Steps[size_t(i)]->Redo();
                if (progress)
                    Progress().Step(i + 1);
            }
        }
    } catch (...) {
        // The display and its flag are released before the error goes on; otherwise later runs
        // would show no progress. Steps already run are not reversed here.
        if (progress) {
            Progress().End();
            gUndoProgressShown = false;
        }
        throw;
    }
    if (progress) {
        Progress().Step(count);
        Progress().End();
        gUndoProgressShown = false;
    }
}

void TOperation::Undo()
{
    // Restoring the fields edits text and can move the caret, so it is put back before the steps
    // run.
    const TTextPos caret = Doc.Caret;
    // The steps ended with the field texts seen at commit, so undo starts from the "after"
    // snapshot; Redo starts from the "before" one.
    RestoreHeaderFields(FieldValuesAfter, EditedMarkAfter);
    Doc.Caret = caret;
    RunSteps(true);
    TPostActions& actions = CurrentPostActions(Doc);
    if (SelectionBefore)
        actions.NewFragment->Assign(*SelectionBefore);
    else
        ResetFragment(*actions.NewFragment);
    actions.NewCaret = CaretBefore;
    // The flag is set on the other document while it undoes its half. Its operation links back
    // here, and this test stops it from undoing this one a second time.
    if (Linked && !Doc.Flag(TModeFlag::UndoThroughLink)) {
        TDoc& other = Linked->Doc;
        // The partner is undone only while it is the operation at the other document's undo index.
        // If newer edits there lie on top of it, that document is left unchanged.
        if (OperationAtUndoIndex(other) == Linked) {
            other.PushFlagSet(TModeFlag::UndoThroughLink);
            vel::Undo(other, true);
            other.PopFlag();
            if (DocAfterUndo)
                EngineService<IDocSaver>().ActivateWindow(*DocAfterUndo);
        }
    }
}

void TOperation::Redo()
{
    const TTextPos caret = Doc.Caret;
    RestoreHeaderFields(FieldValuesBefore, EditedMarkBefore);
    Doc.Caret = caret;
    RunSteps(false);
    TPostActions& actions = CurrentPostActions(Doc);
    if (SelectionAfter)
        actions.NewFragment->Assign(*SelectionAfter);
    else
        ResetFragment(*actions.NewFragment);
    actions.NewCaret = CaretAfter;
    if (Linked && !Doc.Flag(TModeFlag::UndoThroughLink)) {
        TDoc& other = Linked->Doc;
        // As in Undo, the other document follows only if the partner is the very operation it
        // would redo next.
        if (OperationToRedo(other) == Linked) {
            other.PushFlagSet(TModeFlag::UndoThroughLink);
            vel::Redo(other);
            other.PopFlag();
            if (DocAfterRedo)
                EngineService<IDocSaver>().ActivateWindow(*DocAfterRedo);
        }
    }
}

} // namespace vel
