/*
 * Runs the footnote and endnote dialogs and converts notes from one kind to the other. A dialog
 * run fills a request from a section's options and the document's reference formats, lets the
 * dialog edit it, and on anything but cancel hands the result to ApplySectionFormat. The command
 * route may then insert a note as well, while the section route only changes settings. The note
 * kind chosen last is shared between runs of the command route.
 */
#include "commands/handlers/NoteHandlers.h"

#include "commands/manager/CommandManager.h"
#include "document/doc/Doc.h"
#include "document/fields/Field.h"
#include "document/layout/pages/SectionLookup.h"
#include "editing/executor/CommandTable.h"
#include "editing/executor/DocCommands.h"
#include "editing/insert/InsertCommands.h"
#include "editing/notes/ConvertNotesStep.h"
#include "editing/sections/ApplySectionFormat.h"
#include "editing/selection/SelectionQueries.h"
#include "editing/undo/Operation.h"
#include "editing/undo/UndoStack.h"
#include "services/CommandIds.h"

#include <algorithm>

namespace vel {

namespace {

// The kind chosen last, offered first next time while the program runs.
uint8_t gLastNoteKind = 1;

// The note texts of a story, in the order they stand.
void NotesOfStory(TDoc& doc, int story, std::vector<TField*>& out)
{
    // A story without paragraphs adds nothing to the list.
    const int32_t first = doc.FirstParOfStory(story);
    const int32_t last = doc.LastParOfStory(story);
    if (first < 0 || last < first)
        return;
    std::vector<TField*> found;
    for (const std::unique_ptr<TField>& mark : doc.Marks)
        if (mark->Kind == mkNoteText && mark->Range.Start.Par >= first && mark->Range.Start.Par <= last)
            found.push_back(mark.get());
    // The marks are not taken to be in text order, so they are sorted by paragraph, then offset:
    // (7,0), (5,3), (5,1) become (5,1), (5,3), (7,0). Sorting a separate list leaves the notes of
    // an earlier story in front.
    std::sort(found.begin(), found.end(), [](const TField* a, const TField* b) {
        return a->Range.Start.Par != b->Range.Start.Par ? a->Range.Start.Par < b->Range.Start.Par
                                                        : a->Range.Start.Offset < b->Range.Start.Offset;
    });
    out.insert(out.end(), found.begin(), found.end());
}

} // namespace

// Each one-way mode leaves out the story that is already the target kind; any other mode collects
// both, footnotes first. Returns the number of notes collected, and with 0 no command runs.
int ConvertAllNotes(TDoc& doc, int mode)
{
    std::vector<TField*> notes;
    if (mode != cnEndnotesToFootnotes)
        NotesOfStory(doc, stFootnotes, notes);
    if (mode != cnFootnotesToEndnotes)
        NotesOfStory(doc, stEndnotes, notes);
    if (!notes.empty())
        ExecuteCommand<dcConvertNotes>(doc, { .Notes = &notes });
    return int(notes.size());
}

void RunNoteDialog(TDoc& doc, INoteDialogs& dialogs, bool optionsMode)
{
    // With a selection, the start of its first range picks the section, not the caret.
    const int32_t par = HasSelection(doc) ? (*doc.Selection)[0].Start.Par : doc.Caret.Par;
    UpdateSectionRanges(doc);
    const TSection* section = SectionOfPar(doc, par);
    if (!section)
        return;
    TNoteDialogRequest request;
    request.Footnotes = section->FootnoteOptions;
    request.Endnotes = section->EndnoteOptions;
    request.Note.Story = gLastNoteKind;
    request.Note.FootnoteRefFormat = doc.FootnoteRefFormat;
    request.Note.EndnoteRefFormat = doc.EndnoteRefFormat;
    request.OptionsMode = optionsMode;
    // A caret inside a note can still change the settings but cannot insert another note.
    request.CanInsert = doc.StoryOfPar(par) == stMain;
    request.ApplyTo.Chosen = FillApplyToChoices(doc, &request.ApplyTo.Items,
        (1u << atWholeDocument) | (1u << atThisSection) | (1u << atSelectedSections));
    if (request.ApplyTo.Chosen < 0)
        request.ApplyTo.Chosen = atWholeDocument;
    const int result = dialogs.NoteDialog(doc, request);
    if (result == ndrCancel)
        return;
    // Stored only after the cancel check, so a cancelled dialog leaves the remembered kind alone.
    gLastNoteKind = request.Note.Story;
    // Taken before both edits, so the count below covers just this command's operations. Changed
    // settings plus a note give 2, and the note is chained; a note alone gives 1 and stays
    // unchained, or it would be tied to an earlier, unrelated operation.
    const int32_t firstId = LastOperationId(doc);
    TNoteFormatChange change;
    change.Footnotes = request.Footnotes;
    change.Endnotes = request.Endnotes;
    change.FootnoteRef = request.Note.FootnoteRefFormat;
    change.EndnoteRef = request.Note.EndnoteRefFormat;
    // Settings that change nothing record no step.
    ApplySectionFormat(doc, request.ApplyTo.Chosen, nullptr, sfkNotes, &change);
    if (result == ndrInsert && request.CanInsert && !optionsMode) {
        ExecuteCommand<dcInsertNote>(doc, { .Options = &request.Note });
        // The settings and the note are undone together.
        if (OperationsSince(doc, firstId) > 1)
            if (TOperation* newest = OperationAt(doc, doc.UndoPos))
                newest->Flags |= ofChained;
    }
}

// Returns false only on cancel; true does not mean that a setting changed. The remembered note
// kind is neither read nor updated.
bool RunSectionNoteDialog(TDoc& doc, INoteDialogs& dialogs, TSection& section, bool endnotes)
{
    UpdateSectionRanges(doc);
    TNoteDialogRequest request;
    request.Footnotes = section.FootnoteOptions;
    request.Endnotes = section.EndnoteOptions;
    request.Note.Story = endnotes ? 2 : 1;
    request.Note.FootnoteRefFormat = doc.FootnoteRefFormat;
    request.Note.EndnoteRefFormat = doc.EndnoteRefFormat;
    request.OptionsMode = true;
    request.ReducedMode = true;
    request.CanInsert = false;
    request.ApplyTo.Items = { { "This section", atThisSection } };
    request.ApplyTo.Chosen = atThisSection;
    if (dialogs.NoteDialog(doc, request) == ndrCancel)
        return false;
    TNoteFormatChange change;
    change.Footnotes = request.Footnotes;
    change.Endnotes = request.Endnotes;
    change.FootnoteRef = request.Note.FootnoteRefFormat;
    change.EndnoteRef = request.Note.EndnoteRefFormat;
    // The range comes from the given section, so the caret and selection do not decide what is
    // changed.
    const TTextRange range { { section.FirstPar, 0 }, { section.LastPar, 0 } };
    ApplySectionFormat(doc, atThisSection, &range, sfkNotes, &change);
    return true;
}

void RegisterNoteDialogHandlers(TCommandManager& commands, INoteDialogs& dialogs)
{
    const TRegistrarScope scope(commands, TRegistrar::NoteDialogs);
    // The handlers keep plain pointers, so the manager and the dialogs must outlive them. The
    // target document is looked up at each call, and without one the command does nothing.
    TCommandManager* manager = &commands;
    INoteDialogs* shown = &dialogs;
    commands.RegisterHandler(cmFootnoteEndnote, [manager, shown](int) {
        if (TDoc* doc = manager->GetTargetDoc())
            RunNoteDialog(*doc, *shown, false);
    });
    commands.RegisterHandler(cmNoteOptions, [manager, shown](int) {
        if (TDoc* doc = manager->GetTargetDoc())
            RunNoteDialog(*doc, *shown, true);
    });
}

} // namespace vel
