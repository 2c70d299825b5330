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

// Index AutoMark with a concordance file: an open document of that file is read, else the file is
// loaded into a scratch document; its two-column table's words get index entries in the target.
// Answers the number of entries added, or -1 after a message when the file cannot be read or holds
// no two-column table.
int AutoMarkIndexEntries(TDoc& target, const std::filesystem::path& file, const std::vector<TDoc*>& openDocs);

} // namespace vel
