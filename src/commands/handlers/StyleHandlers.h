// The handlers of the style and list commands that need no window: the Style box's apply-style-by-name
// command (its typed name, a style hot key, the styles panel's apply button), promoting and demoting
// list items, and selecting the paragraphs of the caret's list or list level.
#pragma once

namespace vel {

class TCommandManager;

void RegisterStyleHandlers(TCommandManager& commands);

} // namespace vel
