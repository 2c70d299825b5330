// The lenient XML reader behind ParseXML (declared in Xml.h): it reads what office formats write,
// skips what they never need and never reports a syntax error.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace vel {

// Decodes character data as the reader does (UTF-8, the five entities, numeric references, control
// characters other than TAB dropped) and appends it to `out`.
void AppendDecodedXmlText(std::span<const uint8_t> bytes, std::u16string& out);

} // namespace vel
