// The pictures a book can take as its cover, and the user's choice of one. The choice is kept in the
// document as the bookmark "_ebook_cover": over the picture that is the cover, or empty at the
// document's start when the book has none. Choosing is one undoable step.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vel {

class TDoc;
class TShape;

struct TAvailableCover {
    TShape* Shape = nullptr; // null for "(None)"
    int32_t Par = -1;
    int32_t Offset = 0;
    bool Current = false; // the document's cover now
};

// "(None)" first, then the inline pictures of the main text (outside tables) that are marked
// fit-to-page or at least 3 inches each way, at most 16. The entry the cover bookmark names is current;
// without the bookmark the first picture is; an empty bookmark makes "(None)" current.
std::vector<TAvailableCover> FindCoverCandidates(TDoc& doc);

// Records the choice in the document (nothing when it is the current entry already). True when the
// document changed.
bool ApplyCoverChoice(TDoc& doc, const std::vector<TAvailableCover>& covers, size_t chosen);

} // namespace vel
