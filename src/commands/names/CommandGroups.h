// The command groups: for each of the 32 toolbars, the commands it can carry, in display order. The
// Hot Keys dialog lists one group per category and toolbar customisation offers a toolbar's group.
#pragma once

#include <span>

namespace vel {

inline constexpr int kCommandGroupCount = 32;
// The ids of group i (empty for the custom toolbars 7-9 and the Document Bar, 31).
std::span<const int> CommandGroup(int group);

} // namespace vel
