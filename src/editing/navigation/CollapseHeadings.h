// Collapsing and expanding headings from the commands: a view change, not an edit.
#pragma once

#include <cstdint>
#include <vector>

namespace vel {

class TDoc;

// Collapses or expands the headings. The pages are laid out again from the first of them; when the
// caret's paragraph is now hidden, the caret goes to the start of the topmost heading; the selection
// is kept where it is still shown. No undo step.
void SetHeadingsCollapsed(TDoc& doc, const std::vector<int32_t>& headings, bool collapse);

} // namespace vel
