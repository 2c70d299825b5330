// Page setup and section formats applied to the part of the document the user chose in a dialog's
// "Apply to" box: the whole document, this point forward, the selected text, this section or the
// selected sections. Choices that need a section of their own get their section breaks first, and
// everything the choice does is undone as one step.
#pragma once

#include "document/layout/pages/SectionLookup.h"
#include "document/model/CharFormat.h"
#include "document/model/TextPos.h"
#include "document/pages/Section.h"

#include <cstdint>

namespace vel {

class TDoc;
struct TPageParams;
struct TSectionFormat;

// What a record is: a page setup change (fields left unset keep each section's value), a section
// format change (UnsetSectionFormatChange's fields keep theirs), or the note settings of the sections
// with the document's two note reference formats (TNoteFormatChange).
enum TSectionFormatKind : int { sfkPageSetup = 0, sfkSectionFormat = 1, sfkNotes = 2 };

struct TNoteFormatChange {
    TNoteOptions Footnotes {};
    TNoteOptions Endnotes {};
    TCharFormat FootnoteRef {};
    TCharFormat EndnoteRef {};
};

// Applies the record; `range` (or null) overrides the choice's range. True when anything changed.
bool ApplySectionFormat(TDoc& doc, int applyTo, const TTextRange* range, int kind, const void* record);

} // namespace vel
