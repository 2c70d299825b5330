// Reducing the colours of the selected pictures as a command: each picture with more colours than
// asked becomes a palette PNG, exchanged with the old picture by an undoable step.
#pragma once

#include "editing/executor/TypedCommands.h"

#include <cstdint>

namespace vel {

class TDoc;

// Level N gives 2^(N+1) colours (0 black and white .. 7 256 colours). Pictures that already have
// few enough colours are left alone. False when no picture changed.
bool ReducePictureColors(TDoc& doc, uint8_t level);

// The record of dcReducePictureColors: the level as ReducePictureColors takes it.
struct TReducePictureColorsArgs {
    uint8_t Level = 0;
};
template <> struct TCommandArgsOf<dcReducePictureColors> {
    using Type = TReducePictureColorsArgs;
};

void RegisterPictureColorCommands();

} // namespace vel
