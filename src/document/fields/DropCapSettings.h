// The data a drop-cap mark owns: how the paragraph's first letter is dropped.
#pragma once

#include "document/fields/Field.h"

#include <cstdint>

namespace vel {

// The settings a drop-cap mark owns. Value 0 packs the type (low byte: 1 in the text, 2 in the
// margin), the number of lines (next byte) and the distance from the text (high 16 bits, signed
// twips); value 1 is the drop-cap line's height, negated (twips).
class TDropCapSettings final : public TMarkData {
public:
    int32_t Values[4] {};
    int32_t Type() const { return Values[0] & 0xFF; }
    int32_t LineCount() const { return (Values[0] >> 8) & 0xFF; }
    int32_t Distance() const { return int16_t(uint32_t(Values[0]) >> 16); }
};

} // namespace vel
