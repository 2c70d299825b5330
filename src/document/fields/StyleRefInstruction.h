// The STYLEREF field: the style it refers to and its switches.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vel {

class TStyleList;

// Finds the style named by a STYLEREF instruction (its name cut before the first comma, looked up by
// name, display name, then as a French built-in name); `name` becomes the found style's display name.
// Answers whether \l (search from the bottom of the page) is present.
bool ParseStyleRefInstruction(const TStyleList& styles, std::u16string_view instruction, int32_t& styleIndex,
    bool& numberSwitch, std::u16string& name);

} // namespace vel
