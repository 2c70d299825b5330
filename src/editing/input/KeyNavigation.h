// The caret keys of the document window that no hot key takes: arrows, Home, End, PgUp and PgDn,
// alone, with Ctrl (by words, paragraphs, to the ends of the story) and with Shift (extending the
// selection from its anchor). Up and Down keep the column of the first vertical move.
#pragma once

#include <cstdint>

namespace vel {

class TDoc;

// Virtual-key codes of the navigation keys.
enum TNavKey : uint8_t {
    nkPageUp = 33,
    nkPageDown = 34,
    nkEnd = 35,
    nkHome = 36,
    nkLeft = 37,
    nkUp = 38,
    nkRight = 39,
    nkDown = 40,
};

// Shift state of a key: bit 0 Shift, bit 1 Alt, bit 2 Ctrl.
enum TKeyShift : uint8_t { ksShift = 1, ksAlt = 2, ksCtrl = 4 };

inline constexpr int32_t kNoPreferredColumn = int32_t(0x80000000u);

// What the window keeps between key presses.
struct TKeyNavState {
    // The document-pixel x that vertical moves aim at; kept through a run of Up, Down, PgUp and
    // PgDn and dropped by every other key.
    int32_t PreferredX = kNoPreferredColumn;
};

inline bool IsNavigationKey(int key)
{
    return key >= nkPageUp && key <= nkDown;
}

// Moves the caret for a navigation key; `pageHeight` is the height of the window's document area
// (PgUp and PgDn scroll by 90 % of it). False when the key is not one of these or Alt is held.
bool NavigateByKey(TDoc& doc, int key, uint8_t shift, TKeyNavState& state, int32_t pageHeight);

} // namespace vel
