// Footnote & endnote (insert a note and set the notes' placement and numbering) and Note options (the
// settings alone). The dialog comes through INoteDialogs, which the program's windows install; the
// settings go to the part of the document the user chose as one step, and the note is inserted after.
#pragma once

#include "commands/handlers/SectionHandlers.h"
#include "document/pages/Section.h"
#include "editing/notes/InsertNote.h"

namespace vel {

class TCommandManager;
class TDoc;

// What the note dialog edits: the note settings of the caret's section, the part they go to, the
// note to insert and what the place allows.
struct TNoteDialogRequest {
    TNoteOptions Footnotes {};
    TNoteOptions Endnotes {};
    TApplyToChoices ApplyTo;
    TInsertNote_Options Note;
    bool OptionsMode = false; // Note options: no Insert, no custom mark
    bool CanInsert = true; // the caret is in the main text
    // One section's settings (the sections panel): no Insert, Convert, custom mark or "Apply to";
    // only Apply, labelled OK, changes anything.
    bool ReducedMode = false;
};

// The answers of the note dialog.
enum TNoteDialogResult : int { ndrInsert = 0, ndrCancel = 1, ndrApply = 2 };

class INoteDialogs {
public:
    virtual ~INoteDialogs() = default;
    virtual int NoteDialog(TDoc& doc, TNoteDialogRequest& request) = 0;
};

// What Convert does with the notes of a document.
enum TConvertNotesMode : int { cnFootnotesToEndnotes = 0, cnEndnotesToFootnotes = 1, cnSwap = 2 };
// Converts every note the mode names as one step; the number of notes converted.
int ConvertAllNotes(TDoc& doc, int mode);

// Runs the note dialog for the document: Insert or Apply set the notes of the chosen part, Insert
// then inserts the note. `optionsMode` opens it as Note options.
void RunNoteDialog(TDoc& doc, INoteDialogs& dialogs, bool optionsMode);

// The note dialog in its reduced mode on one section's settings, opened on its footnote or endnote
// side; Apply sets them for that section alone, one step. True when the dialog was not cancelled.
bool RunSectionNoteDialog(TDoc& doc, INoteDialogs& dialogs, TSection& section, bool endnotes);
// The dialogs must outlive the manager's handlers.
void RegisterNoteDialogHandlers(TCommandManager& commands, INoteDialogs& dialogs);

} // namespace vel
