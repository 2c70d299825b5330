// Converting notes between footnotes and endnotes as a step (command dcConvertNotes): each note text
// mark toggles its kind; applying the step again toggles it back.
#pragma once

#include "editing/undo/SubOperation.h"

#include <vector>

namespace vel {

class TDoc;
class TField;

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

void RegisterNoteCommands();

} // namespace vel
