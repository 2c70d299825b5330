// The pictures of a document as doctool's dump counts them: those standing in the text (inline) and
// those floating at a shape anchor.
#pragma once

namespace vel {

class TDoc;

struct TPictureCount {
    int Inline = 0;
    int Floating = 0;
};

// Pictures of every story; a shape deleted from the text (kept only for undo) is not counted.
TPictureCount CountPictures(const TDoc& doc);

} // namespace vel
