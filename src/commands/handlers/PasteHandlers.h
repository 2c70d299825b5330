// The paste commands of the Edit menu and of the paste options: Paste, Paste as environment and the
// table paste modes, each one paste through the target document's executor (one undo step); and the
// clipboard history offered in the Paste button's drop-down.
#pragma once

#include <cstdint>

namespace vel {

class TCommandManager;
struct TMenu;

void RegisterPasteHandlers(TCommandManager& commands);

// The clipboard history at the end of the Paste button's drop-down: after a separator, one item per
// entry, newest first, captioned with its text (tagged -(index + 1)), then "Clear Clipboard History".
// Nothing when the history is empty.
void AddClipHistoryItems(TMenu& menu);
// The click on history entry `index`: the Paste command pastes that entry in place of the clipboard,
// through its enabling check, as one undo step; the entry moves to the front of the history. False
// when the entry is gone.
bool ClipHistoryClick(TCommandManager& commands, int32_t index);

} // namespace vel
