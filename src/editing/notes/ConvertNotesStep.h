// Converting notes between footnotes and endnotes as a step (command dcConvertNotes): each note text
// mark toggles its kind; applying the step again toggles it back.
#pragma once

#include "editing/executor/TypedCommands.h"
#include "editing/undo/SubOperation.h"

#include <vector>

namespace vel {

class TDoc;
class TField;
struct TInsertNote_Options;

class TConvertNotesOperation final : public TSubOperation {
public:
    TConvertNotesOperation(TDoc& doc, std::vector<TField*> notes)
        : TSubOperation(doc)
        , Notes(std::move(notes))
    {
    }
    void Undo() override;

    std::vector<TField*> Notes;
};

// The record of dcInsertNote.
struct TInsertNoteArgs {
    const TInsertNote_Options* Options = nullptr;
};
template <> struct TCommandArgsOf<dcInsertNote> {
    using Type = TInsertNoteArgs;
};
// The record of dcConvertNotes: the notes to convert (footnotes to endnotes and back).
struct TConvertNotesArgs {
    const std::vector<TField*>* Notes = nullptr;
};
template <> struct TCommandArgsOf<dcConvertNotes> {
    using Type = TConvertNotesArgs;
};

void RegisterNoteCommands();

} // namespace vel
