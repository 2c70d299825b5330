// Insert Page Numbers: a PAGE field in the headers or footers of every section, aligned as asked.
#pragma once

#include <cstdint>

namespace vel {

class TDoc;

struct TPageNumberPlacement {
    bool Bottom = true; // footers; else headers
    uint8_t Alignment = 2; // 0 left, 1 centred, 2 right, 3 inside, 4 outside
    bool FirstPage = true; // the first page shows a number too
};

// Whether the headers (or footers) hold nothing but page numbers: only then are numbers put in
// automatically, so that no text of the user's is lost.
bool CanInsertPageNumbers(TDoc& doc, bool bottom);

// Empties the chosen headers or footers of every section and puts a PAGE field at the start of each,
// its paragraph aligned as asked (inside and outside mirror on even pages); the first page of the
// document shows a number or not through the different-first-page setting. The steps undo as one.
// False, with nothing changed, when CanInsertPageNumbers says no.
bool InsertPageNumbers(TDoc& doc, const TPageNumberPlacement& placement);

} // namespace vel
