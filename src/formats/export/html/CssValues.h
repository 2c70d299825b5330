// CSS colour values and text-decoration styles: document colours written as CSS, and the CSS the HTML
// import reads turned back into document values. Colours are 0x00BBGGRR values.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vel {

// "#rrggbb" in lower case.
std::string ColorToCssHex(int32_t colour);
// The name of one of the 16 basic colours when the value is one of them, else ColorToCssHex.
std::string ColorToCss(int32_t colour);
// Sets `colour` when the text is a colour the program understands ("#rrggbb" or longer, "rgb(r,g,b)"
// with numbers or percentages, one of the 139 colour names, compared exactly); otherwise leaves it.
bool ParseCssColor(std::string_view text, int32_t& colour);
// Sets the underline style code for "wavy", "solid", "dotted", "double" and "dashed"; otherwise
// leaves it.
bool ParseTextDecorationStyle(std::string_view text, int32_t& style);

} // namespace vel
