// How a document is shown: pages as they print, or the draft views that run the text on without page
// breaks. The numbers are the ones settings and saved views store, so they never change; code that
// reads or writes a stored number converts it with ViewModeFromStored / StoredViewMode.
#pragma once

#include <cstdint>

namespace vel {

enum class TViewMode : uint8_t {
    PrintLayout = 0, // pages with their margins, headers and footers, as they print
    Draft = 1, // the text runs on without pages; lines break at the page's text width
    DraftWrap = 2, // the draft view with lines broken at the window's width
};

// The view mode a stored number stands for; a number out of range reads as Print Layout.
constexpr TViewMode ViewModeFromStored(int32_t stored)
{
    return stored >= 0 && stored <= int32_t(TViewMode::DraftWrap) ? TViewMode(stored)
                                                                  : TViewMode::PrintLayout;
}

constexpr uint8_t StoredViewMode(TViewMode mode)
{
    return uint8_t(mode);
}

} // namespace vel
