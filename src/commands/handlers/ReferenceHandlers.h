// The handlers of the list commands (bullets, numbering, outline lists, removing, restarting and
// converting lists, label sizes) and of the table of contents and index commands. Each acts on the
// command manager's target document through its command executor, so one command is one undo step.
#pragma once

#include "editing/lists/ListCommands.h"

#include <filesystem>
#include <memory>
#include <vector>

namespace vel {

class TDoc;

class TAutoList;
class TCommandManager;

// DefaultListDefinition lives with the list editing code.

void RegisterReferenceHandlers(TCommandManager& commands);

// A choice in the list gallery that the Bullets, Numbering and Outline list buttons drop (kind 0, 1
// or 2): entry -1 takes the selected paragraphs out of their lists, any other entry gives them that
// gallery list of the kind (continuing an equal list nearby), as one undo step.
void ApplyListGalleryEntry(TDoc& doc, int kind, int32_t entry);
// The gallery entry of the kind that the caret's paragraph shows: -1 when it is in no list, the
// entry equal to its list, or -2 when none is (for bullets, also when its level has no bullet).
int32_t ListGalleryEntryAtCaret(TDoc& doc, int kind);

// Index AutoMark with a concordance file: an open document of that file is read, else the file is
// loaded into a scratch document; its two-column table's words get index entries in the target.
// Answers the number of entries added, or -1 after a message when the file cannot be read or holds
// no two-column table.
int AutoMarkIndexEntries(TDoc& target, const std::filesystem::path& file, const std::vector<TDoc*>& openDocs);

} // namespace vel
