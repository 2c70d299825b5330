/*
 * Carries dragged text to its drop point by saving the source range as RTF into memory and pasting
 * that block at the target. DropSelectionAt builds the request from the one selected range and
 * runs it as a command, whose worker calls DropText. The block is written before anything is
 * deleted, so a failed or empty save leaves the text in place.
 */
#include "editing/paste/DropText.h"

#include "document/doc/Doc.h"
#include "document/fields/Field.h"
#include "document/interfaces/ExportServices.h"
#include "document/interfaces/ImportServices.h"
#include "document/model/CompoundFragment.h"
#include "document/paint/caret/Caret.h"
#include "editing/executor/DocCommands.h"
#include "editing/marks/MarkSteps.h"
#include "editing/marks/MarkUpkeep.h"
#include "editing/paste/Paste.h"
#include "editing/selection/Selection.h"
#include "editing/typing/DeleteText.h"
#include "platform/Memory.h"
#include "services/EngineServices.h"

namespace vel {

void DropText(TDoc& doc, const TDropTextRequest& request)
{
    const TTextRange& source = request.Source;
    if (ComparePositions(source.Start, source.End) >= 0)
        return;
    // Both ends of the source count as part of it here, since moving text to its own start or end
    // changes nothing. A copy may still land inside the source.
    if (request.Move && ComparePositions(request.Target, source.Start) >= 0
        && ComparePositions(request.Target, source.End) <= 0)
        return;
    TMemory block;
    TDocSavingOptions saving;
    saving.Destination = 1;
    saving.Format = dfRtf;
    saving.Range = source;
    saving.Output = &block;
    if (EngineService<IDocSaver>().Save(doc, saving) != 0 || block.Empty())
        return;
    // The dragged selection goes: what is pasted lands at the target, not over it.
    if (doc.Selection)
        doc.Selection->SetRange(source.Start.Par, source.Start.Offset, source.Start.Par, source.Start.Offset);
    TTextPos target = request.Target;
    if (request.Move) {
        // A placeholder keeps the target's place while the source goes.
        auto holder = NewBookmark(u"\x01");
        holder->MarkFlags = mfHiddenBookmark;
        TField* mark = InsertMark(doc, std::move(holder), { target, target });
        DeleteText(doc, nullptr, source.Start, source.End, 0);
        BringMarksUpToDate(doc);
        // The mark is looked up by its handle again, because the deletion may have taken it along;
        // the caret then serves as the target.
        if (MarkOfHandle(mark->Handle())) {
            target = mark->Range.Start;
            DeleteMark(doc, *mark);
        } else
            target = doc.Caret;
    }
    target.Line = 0;
    doc.Caret = target;
    TPasteData data;
    data.Source = psRtf;
    data.Flags = pfAtCaret;
    data.Data = &block;
    Paste(doc, data);
}

void RegisterDropTextCommand()
{
    // Data: the TDropTextRequest.
    RegisterCommandWorker<dcDropText>([](TDoc& doc, const TDropTextArgs& args) {
        if (args.Request)
            DropText(doc, *args.Request);
        return true;
    });
}

bool DropSelectionAt(TDoc& doc, TTextPos target, bool move)
{
    // A selection of several ranges is refused, as a request holds just one source range.
    if (!doc.Selection || doc.Selection->Count() != 1)
        return false;
    TDropTextRequest request;
    request.Source = doc.Selection->GetRange(0);
    request.Target = target;
    request.Move = move;
    ExecuteCommand<dcDropText>(doc, { .Request = &request });
    CaretFormatsChanged(doc);
    return true;
}

} // namespace vel
