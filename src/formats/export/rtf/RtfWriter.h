// RTF output of a document, a range of it or its selected shapes: the program's native format for
// files, the clipboard and its own internal copies.
#pragma once

namespace vel {

class TDocSaveState;

// Writes the RTF of the save state's range (or shapes); 0 when done. A write error or a cancel
// passes on as the save method's exceptions.
int WriteRtf(TDocSaveState& state);

} // namespace vel
