// The text of a destination group read as data (a bookmark name, a field instruction, a shape
// property's name or value) rather than as document content.
#pragma once

#include "formats/import/rtf/RtfReaderCore.h"

#include <cstddef>
#include <limits>
#include <string>

namespace vel {

// Reads the rest of the current group, its closing brace included, as text in the document code page.
// Formatting words mean nothing here; starred groups and inner destinations are left out, plain inner
// groups give their text. With `tabAsCharacter` a "tab" word gives a tab character. At most `limit`
// units are kept; the rest of the group is still read. With `nestedFields` (a field instruction) a
// field group inside is kept as a nested field: its instruction and result between the characters
// that frame nested fields (document/fields/FieldInstructions.h).
std::u16string RtfReadDestinationText(IRtfReaderCore& core, bool tabAsCharacter,
    size_t limit = std::numeric_limits<size_t>::max(), bool nestedFields = false);

} // namespace vel
