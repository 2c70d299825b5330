// What a drop on a document window does to the document, once the window has decided to take it
// (DropRules): a clip of the clip library inserted where it was dropped, the dragged data pasted at
// the caret as one undoable edit, or a link to each dropped file. The window hands over what was
// dropped as a record; the sounds, the paste's "from a drop" flag and the edits are made here.
#pragma once

#include "document/model/TextPos.h"

#include <filesystem>
#include <optional>
#include <vector>

namespace vel {

class IClipOffer;
class TDoc;

struct TDocDrop {
    // The dragged data as the paste reads them (may be null when only files or a clip were dropped).
    IClipOffer* Offer = nullptr;
    // Whether the paste can take the data (text, pictures, links).
    bool Pasteable = false;
    // The local files among the data.
    std::vector<std::filesystem::path> Files;
    // Ctrl was held: files are linked rather than inserted.
    bool Ctrl = false;
    // A clip dragged from the clip library (empty: none) and the place it was dropped on, when that
    // is a place in the document's text.
    std::filesystem::path Clip;
    std::optional<TTextPos> ClipPlace;
};

// Carries out a drop the window took.
void DropOnDocument(TDoc& doc, const TDocDrop& drop);

// After the selection was dragged to another program (or document) with a move: the selection goes
// from this document, through the Delete command.
void RemoveMovedSelection(TDoc& doc);

} // namespace vel
