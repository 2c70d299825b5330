// DOCX output of a document or a range of it: an Office Open XML WordprocessingML package (ECMA-376,
// transitional) with its styles, numbering, notes, headers, footers and pictures.
#pragma once

namespace vel {

class TDocSaveState;

// Writes the package of the save state's range; 0 when done, 2 when the package could not be
// zipped. A write error or a cancel passes on as the save method's exceptions.
int WriteDocx(TDocSaveState& state);

} // namespace vel
