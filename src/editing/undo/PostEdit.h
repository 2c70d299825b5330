// What steps leave for the post-edit update: the page to paginate again from, the part of the view to
// repaint, and the caret and selection to restore (TPostActions, kept by the document).
#pragma once

#include "document/model/TextPos.h"

#include <cstdint>

namespace vel {

class TDoc;
struct TPostActions;

// The record steps write to: the document's main post-edit actions, or, while operations are open
// but recording is suspended, the second record, which the post-edit update never reads.
TPostActions& CurrentPostActions(TDoc& doc);

// Records that pagination must restart at the page of paragraph `par` (one page earlier, so that a
// paragraph pulled back onto the page before is caught, and earlier still past pages whose note area
// is empty). A partial repaint is then no longer enough. Nothing happens while headers and footers
// are being laid out.
void MarkRelayoutFrom(TDoc& doc, int32_t par);

// The whole document is laid out again from its first page.
void RelayoutFromStart(TDoc& doc);

// Copies the current selection and caret into the post-edit actions, so that the post-edit update
// restores them instead of what the steps left there.
void KeepSelectionAfterEdit(TDoc& doc);

// The paragraph was laid out again in place: the post-edit update repaints it (with whatever was
// already to be repainted) instead of the whole view.
void AddParToRepaint(TDoc& doc, int32_t par);

// Lays a changed paragraph out again in place when its lines keep their heights (only that
// paragraph is repainted then); otherwise marks relayout from it.
void RelayoutParInPlace(TDoc& doc, int32_t par);

} // namespace vel
