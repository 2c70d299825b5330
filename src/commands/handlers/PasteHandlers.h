// The paste commands of the Edit menu and of the paste options: Paste, Paste as environment and the
// table paste modes, each one paste through the target document's executor (one undo step).
#pragma once

namespace vel {

class TCommandManager;

void RegisterPasteHandlers(TCommandManager& commands);

} // namespace vel
