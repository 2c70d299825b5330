// How doctool opens the documents it only reads (dump, stats, render, find, spell, and the input of
// convert): read-only, beside any other reader of the file, without keeping it open (and locked)
// once it is read, and, when the program has the file open for editing, from a copy made without a
// question. A tool that only looks at a file must neither be refused it nor keep the program from it.
#pragma once

#include "formats/import/load/DocLoad.h"

namespace vel {

bool LoadForReading(TDoc& doc, TDocOpeningOptions& options, const TLoadFlags& flags);
// With the flags the document's kind asks for (a document with a window ends with a paragraph mark).
bool LoadForReading(TDoc& doc, TDocOpeningOptions& options);

} // namespace vel
