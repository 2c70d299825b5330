// What readers do with an imported style sheet once it is read: next-style numbers of the file become
// list indexes, and toggle values (on/off properties that say "the opposite of the based-on style")
// become plain values.
#pragma once

#include <cstdint>

namespace vel {

struct TDocLoadState;
class TStyleList;

// The index of the last style whose number in the source file is `id`; 0 (Normal) when none has it.
int32_t FindStyleById(const TStyleList& styles, int32_t id);
// Every style's next-style value, read as a number of the source file, becomes a list index.
void ResolveNextStyles(TDocLoadState& state);
// Breaks based-on cycles, then resolves the toggle values of every style of the document's style
// sheet: in the character slots 2-5 and 9-14 the value 129, and in the paragraph properties 6, 7,
// 8, 10, 13 and 14 the value 127, become the opposite of the value inherited along the based-on
// chain (the load's defaults at its end); other values above 1 become unset (same as the base).
void ResolveStyleToggles(TDocLoadState& state);

} // namespace vel
