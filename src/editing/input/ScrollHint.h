// The hint beside the vertical scroll bar while its thumb is dragged: the page that would show in the
// middle of the window and the outline of the heading that governs it.
#pragma once

#include <cstdint>
#include <string>

namespace vel {

class TDoc;

struct TScrollHint {
    int32_t Page = -1; // index of the page, -1 when none
    std::string Text; // "Page n" (Print Layout) and the heading outline, one line each
};

// The hint for a scroll position and a window height.
TScrollHint ScrollHintAt(TDoc& doc, int32_t scrollY, int32_t windowHeight);

} // namespace vel
