// The default table format: the rows of the first table of the user's default table format document,
// from which new tables take their look.
#pragma once

#include "document/model/CharFormat.h"
#include "document/model/ParFormat.h"
#include "document/tables/TableRow.h"

#include <cstddef>
#include <vector>

namespace vel {

// The formats of a cell's first paragraph: its paragraph format and the character format at its start.
struct TCellStartFormats {
    TParFormat ParFormat;
    TCharFormat CharFormat;
};
static_assert(sizeof(TCellStartFormats) == 132);
static_assert(offsetof(TCellStartFormats, CharFormat) == 40);

// Copies of the row values of the first table of the default table format document: the open
// document of that file, else the file loaded into a working document. Empty when the file is missing,
// cannot be read or holds no table. With `cells`, the formats of every cell's first paragraph are
// appended to it, row by row and cell by cell, and each copied cell's Aux words hold the byte offsets
// (within `cells`) of its paragraph format and its character format.
std::vector<TRowFormat> LoadDefaultTableFormat(std::vector<TCellStartFormats>* cells);

} // namespace vel
