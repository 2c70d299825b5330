// The edits that the style dialogs and the styles panel make on a snapshot of a document's style
// sheet before one dcApplyStyleList step commits it: a new numbered style, deleting a style with or
// without the styles based on it, and applying a style by its name (the Style box and style hot keys).
#pragma once

#include "editing/formatting/StyleListStep.h"

#include <cstdint>
#include <string>

namespace vel {

class TDoc;

// Appends a user style based on Normal with the first free numbered name; its index.
int32_t AddNewStyleToSnapshot(TFormatStyleListInfo& info);

// Deletes the style and, when the user says so (or `silent`), the styles based on it. Normal cannot
// be deleted. `index` becomes the deleted style's based-on style, renumbered for the deletions; the
// snapshot's style to apply follows the deletions too. False when nothing was deleted.
bool DeleteStyleFromSnapshot(TFormatStyleListInfo& info, int32_t& index, bool silent);

// Applies the style of the name (canonical or display name) to the selection in one undo step. An
// unknown typed name is offered as a new style made from the selection's formats; an empty name is
// refused with the blank-value message. False when nothing was applied.
bool ApplyStyleByName(TDoc& doc, const std::u16string& name);

// Whether a new style name is acceptable for style `index` of the list: not empty, at most 255
// characters and not the name of another style. The message that says why not, or empty.
std::string CheckStyleName(const TStyleList& list, int32_t index, const std::u16string& name);

inline constexpr size_t kMaxStyleNameLength = 255;

} // namespace vel
