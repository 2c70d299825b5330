// The default table: the document whose first table gives Insert Table its look. Insert Table's
// "Edit" opens it for editing; Table Properties' "Default" writes the properties it shows into it.
#pragma once

#include "document/tables/TableRow.h"

#include <vector>

namespace vel {

// Opens the default table document in a window with its table selected (made first, 10 x 10 in the
// built-in look, when there is none) and tells the user how to change it.
void EditDefaultTable();

// Writes a table of `rows` as the new default table. The file is written beside the old one and put
// in its place only once complete, so a failed write leaves the previous default as it was; false
// after a message when it could not be written.
bool SaveDefaultTable(const std::vector<TRowFormat>& rows);

} // namespace vel
