#include "editing/notes/ConvertNotesStep.h"

#include "document/doc/Doc.h"
#include "document/fields/Field.h"
#include "document/layout/lines/ParLayout.h"
#include "editing/executor/CommandTable.h"
#include "editing/notes/InsertNote.h"
#include "editing/undo/PostEdit.h"
#include "editing/undo/UndoStack.h"

namespace vel {

void TConvertNotesOperation::Undo()
{
    for (TField* note : Notes) {
        if (!note)
            continue;
        note->NoteFlags ^= 1;
        if (TField* reference = note->Partner) {
            reference->NoteFlags = note->NoteFlags;
            if (TPar* par = Doc.ParAt(reference->Range.Start.Par))
                ResetLayout(*par, false, 0);
        }
    }
    RelayoutFromStart(Doc);
}

void RegisterNoteCommands()
{
    RegisterCommandWorker(dcConvertNotes, [](TDoc& doc, TCommandCall& call) {
        const auto* notes = ArgPtr<const std::vector<TField*>>(call.Args.Data);
        if (notes && !notes->empty())
            ConvertNotes(doc, *notes);
        return true;
    });
    RegisterCommandWorker(dcInsertNote, [](TDoc& doc, TCommandCall& call) {
        if (const auto* options = ArgPtr<const TInsertNote_Options>(call.Args.Data))
            InsertNote(doc, *options);
        return true;
    });
}

} // namespace vel
