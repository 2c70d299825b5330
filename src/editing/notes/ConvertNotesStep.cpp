/*
 * Switches notes between footnote and endnote by toggling one bit, so running Undo twice restores
 * the first state, and registers the workers that carry out the note commands.
 */
#include "editing/notes/ConvertNotesStep.h"

#include "document/doc/Doc.h"
#include "document/fields/Field.h"
#include "document/layout/lines/ParLayout.h"
#include "editing/notes/InsertNote.h"
#include "editing/undo/PostEdit.h"
#include "editing/undo/UndoStack.h"

namespace vel {

void TConvertNotesOperation::Undo()
{
    for (TField* note : Notes) {
        if (!note)
            continue;
        // The reference then gets a copy of these flags rather than a toggle of its own, so the
        // pair ends up agreeing even if it differed before.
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
    RegisterCommandWorker<dcConvertNotes>([](TDoc& doc, const TConvertNotesArgs& args) {
        if (args.Notes && !args.Notes->empty())
            ConvertNotes(doc, *args.Notes);
        return true;
    });
    RegisterCommandWorker<dcInsertNote>([](TDoc& doc, const TInsertNoteArgs& args) {
        if (args.Options)
            InsertNote(doc, *args.Options);
        return true;
    });
}

} // namespace vel
