// Language tags ("en-US") and the language ids documents store with their text: a table of the
// tags the program reads and writes, with a fallback from the two-letter language code alone.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vel {

// The id of a tag: a text starting with a digit is a decimal id; a tag of the table gives its id; a
// tag with an unknown region gives the primary language of its two-letter code with the default
// sublanguage; anything else 0.
int32_t LanguageIdFromTag(std::string_view text);

// The tag of the first table entry with the id, else the id in decimal.
std::string LanguageTagFromId(int32_t id);

// Whether the table holds the id.
bool HasLanguageTag(int32_t id);

} // namespace vel
