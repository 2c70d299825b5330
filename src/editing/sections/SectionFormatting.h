// Section-level settings changed as undoable steps: the section format (break kind and columns) of
// the sections a range touches, a section's six header and footer slots, and the footnote and endnote
// options with the document's two note reference formats.
#pragma once

#include "document/model/CharFormat.h"
#include "document/model/TextPos.h"
#include "document/pages/Section.h"
#include "document/pages/SectionFormat.h"
#include "editing/executor/TypedCommands.h"

#include <array>
#include <cstdint>

namespace vel {

class TDoc;
class TField;

// A section format record used as a change: break kind kUnsetBreakKind keeps each section's kind;
// column count kUnset32 keeps each section's whole column block; EvenlySpaced kUnset32 keeps it and
// kDecideEvenly turns sections with fewer than two columns or unequal widths into individually
// sized columns; LineBetween kUnset32 keeps it.
inline constexpr int32_t kDecideEvenly = -1;
TSectionFormat UnsetSectionFormatChange();

// The new format of one section for a change record. Columns that were evenly spaced and become
// individually sized are written out first with the widths they showed, so the layout does not jump.
TSectionFormat ChangedSectionFormat(const TSection& section, const TSectionFormat& change);

// One section-format step for every section the range touches (the selection, or the caret's
// section, when the range is null).
void FormatSections(TDoc& doc, const TTextRange* range, const TSectionFormat& change);

// The six header and footer marks in slot order: even header, header, even footer, footer,
// first-page header, first-page footer.
void ChangeSectionHeaders(TDoc& doc, TSection& section, const std::array<TField*, 6>& marks);

// The note options of the sections from the range's first paragraph to its last, and the two note
// reference formats. References and note numbers whose format changes are reformatted; options equal
// to the current ones record nothing. True when anything changed.
bool FormatNotes(TDoc& doc, const TTextRange& range, const TNoteOptions& footnotes,
    const TCharFormat& footnoteRef, const TCharFormat& endnoteRef, const TNoteOptions& endnotes);

// The record of dcFormatSections, as FormatSections takes it.
struct TFormatSectionsArgs {
    const TTextRange* Range = nullptr;
    const TSectionFormat* Change = nullptr;
};
template <> struct TCommandArgsOf<dcFormatSections> {
    using Type = TFormatSectionsArgs;
};

// dcFormatSections.
void RegisterSectionFormatCommands();

} // namespace vel
