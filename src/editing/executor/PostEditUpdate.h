// The post-edit update: what follows every command (and every Undo and Redo) that changed the
// document: list labels renumbered, pages laid out again from the first changed page, caret and
// selection restored from the post-edit actions, the view scrolled to the caret and the changed part
// repainted.
#pragma once

namespace vel {

class TDoc;

void UpdateAfterEdit(TDoc& doc);
// The pages arranged in the window again (after a temporary change of the view mode).
void ArrangeDocPages(TDoc& doc);

} // namespace vel
