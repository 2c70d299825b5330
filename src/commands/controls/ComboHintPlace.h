// Where the item tool-tip of an open combo-box list goes: beside the list, at the combo box's bottom;
// left of the combo box instead when it would cross the right edge of the work area and the combo box
// stands in the right half of the screen.
#pragma once

#include <cstdint>

namespace vel {

struct TComboHintInput {
    int32_t comboLeft = 0, comboTop = 0, comboWidth = 0, comboHeight = 0; // screen pixels
    int32_t listWidth = 0;
    int32_t hintWidth = 0;
    int32_t workLeft = 0, workRight = 0; // the work area of the combo box's screen
    int32_t monitorWidth = 0;
};

struct TComboHintPlace {
    int32_t x = 0;
    int32_t y = 0;
};

inline TComboHintPlace PlaceComboHint(const TComboHintInput& in)
{
    TComboHintPlace place { in.comboLeft + in.listWidth, in.comboTop + in.comboHeight };
    const int32_t centre = in.comboLeft + in.comboWidth / 2;
    if (place.x + in.hintWidth > in.workRight && centre > in.workLeft + in.monitorWidth / 2)
        place.x = in.comboLeft - in.hintWidth;
    return place;
}

} // namespace vel
