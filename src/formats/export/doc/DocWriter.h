// Word 97-2003 binary output (.doc, format 1) of a document or a range of it: the compound file with
// its main, table and data streams, the text, the character and paragraph runs, the style sheet, the
// font table, the document settings and the document's properties.
#pragma once

namespace vel {

class TDocSaveState;

// Writes the save state's range as a Word binary document into the save state's output (the save
// method commits a file only once it is complete). 0 when done, 2 when it could not be written.
// A write error or a cancel passes on as the save method's exceptions.
int WriteDocFile(TDocSaveState& state);

} // namespace vel
