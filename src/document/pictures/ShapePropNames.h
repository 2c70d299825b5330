// The shape properties that have a name in RTF ("shapeType", "posrelh", "fBehindDocument" ...) and
// the value each has when a shape does not set it.
#pragma once

#include <cstdint>
#include <string_view>

namespace vel {

// The value a shape property has when the shape does not set it; 0x80000000 when it has no default.
int32_t DefaultShapePropValue(int32_t id);
// The id of a shape property's RTF name (ASCII case ignored), or -1.
int32_t ShapePropIdByName(std::string_view name);
// The RTF name of a property id; empty for ids without one.
std::string_view ShapePropNameById(int32_t id);
inline constexpr int kShapePropNameCount = 25;

} // namespace vel
