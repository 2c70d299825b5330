// The handlers of the list commands (bullets, numbering, outline lists, removing, restarting and
// converting lists, label sizes) and of the table of contents and index commands. Each acts on the
// command manager's target document through its command executor, so one command is one undo step.
#pragma once

#include <memory>

namespace vel {

class TAutoList;
class TCommandManager;

// The list definitions the Bullets, Numbering and Outline list commands apply when the text around
// has no list to continue: 0 bulleted, 1 numbered, 2 multilevel.
std::unique_ptr<TAutoList> DefaultListDefinition(int kind);

void RegisterReferenceHandlers(TCommandManager& commands);

} // namespace vel
