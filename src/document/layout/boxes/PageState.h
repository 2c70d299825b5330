// Saved layout states of a page: pagination tries a placement, and takes it back by restoring the
// line counts, bottoms and fill positions of every box of the page and releasing the boxes added since.
#pragma once

#include "platform/Memory.h"

namespace vel {

class TPage;

// Records the page's tree, note numbers, pending notes and shape list and pushes the record.
TMemory* SavePageState(TPage& page);
// Returns the page to the top record; the record stays on the stack. The stack must not be empty.
void RestorePageState(TPage& page);
// Removes a record (the top one when `state` is null) without restoring.
void DropPageState(TPage& page, TMemory* state);
void DropTopPageState(TPage& page);

} // namespace vel
