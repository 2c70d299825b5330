// What an edit leaves for the post-edit update: the first page to paginate again and the selection
// to restore afterwards.
#pragma once

#include <cstdint>

namespace vel {

class TDoc;

// Records in the document's post-edit actions that pagination must restart at the page of paragraph
// `par` (one page earlier, so that a paragraph pulled back onto the previous page is caught). Nothing
// happens while headers and footers are being laid out, or when the paragraph is not laid out yet.
void MarkRelayoutFrom(TDoc& doc, int32_t par);

// Copies the current selection and caret into the post-edit actions, so that the post-edit update
// restores them instead of what the steps left there.
void KeepSelectionAfterEdit(TDoc& doc);

} // namespace vel
