// Writing a part of a document to a file of its own: Save Selection As writes the selection as a
// document in any writable format. It goes through the save method, which writes a temporary file beside the
// target and puts it in place only when it is complete: a failed save leaves no half-written file and an old
// file intact.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace vel {

class TDoc;

// Save Selection As: the dialog titled "Save Selection As", the checks of the file commands (another
// open document's name, formats that lose formatting, the password of the protected format), the
// title property from the selection's first sentence for the time of the save.
bool SaveSelectionAs(TDoc& doc);
// Writes the selection to the file in the format; several ranges (or a selection in a table saved as
// DOCX) go through a working copy of the selection. False when nothing was written.
bool SaveSelectionToFile(TDoc& doc, const std::filesystem::path& file, int32_t format);

// The name a selection proposes for a clip or a saved selection: the first sentence of its first
// range (within that range's paragraph), without trailing delimiters, at most 50 characters, made a
// valid file name; empty when there is none.
std::u16string ClipNameFromSelection(const TDoc& doc);

} // namespace vel
