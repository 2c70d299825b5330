// The lenient XML reader behind ParseXML (declared in Xml.h): it reads what office formats write,
// skips what they never need and never reports a syntax error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace vel {

// Decodes character data as the reader does (UTF-8, the five entities, numeric references, control
// characters other than TAB dropped) and appends it to `out`.
void AppendDecodedXmlText(std::span<const uint8_t> bytes, std::u16string& out);

// The entity references this thread's parses left out since the last reset: names the document's
// DOCTYPE does not declare with their text (or declares outside the document), entities whose text
// holds markup, and references past the bound of what one document's entities may expand to. Their
// text is missing from what was read; readers reset the count before a document and tell the user
// when it grew.
size_t XmlEntitiesLeftOut();
void ResetXmlEntitiesLeftOut();

} // namespace vel
