// The named character references of HTML 4 (the Latin-1 letters and signs, the Greek letters, and the
// punctuation, arrows and mathematical signs that pages write as names), which pasted pages and the
// pages other programs write use freely.
#pragma once

#include <cstdint>
#include <string_view>

namespace vel {

// The character a reference's name stands for (names are case-sensitive: "Eacute" is not "eacute"),
// or -1 for a name that is not one of them.
int32_t HtmlNamedReference(std::u16string_view name);

} // namespace vel
