// The Office Open XML vocabulary shared by the DOCX reader and writer: URI, content-type and
// relationship-type builders, and the two sorted name tables through which the reader dispatches
// on WordprocessingML element names and enumeration values.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace vel {

inline constexpr std::string_view kOpenXmlSchemaRoot = "http://schemas.openxmlformats.org";

// The schema root followed by the path ("/wordprocessingml/2006/main").
std::string FormatOpenXmlSchemaUri(std::string_view path);
// "application/vnd.openxmlformats-officedocument.wordprocessingml.<name>+xml".
std::string FormatWmlContentType(std::string_view name);
// The officeDocument relationship type of that name ("styles", "image", "footnotes" ...).
std::string FormatOfficeRelationshipType(std::string_view name);

inline constexpr int kWmlElementCount = 106;
inline constexpr int kWmlValueCount = 51;
// Sorted by byte value; an entry is known by its 1-based position, 0 meaning "not in the table".
extern const std::array<std::string_view, kWmlElementCount> WmlElementNames;
extern const std::array<std::string_view, kWmlValueCount> WmlValueNames;

// Positions of a few elements the readers and writers name in code.
enum TWmlElement : int {
    wmlB = 2,
    wmlI = 33,
    wmlP = 62,
    wmlPPr = 64,
    wmlR = 75,
    wmlRPr = 77,
    wmlSectPr = 79,
    wmlT = 93,
    wmlTbl = 96,
    wmlTc = 97,
    wmlTr = 99,
};

// First and last position of the names beginning with each letter a-z; 255 where there is none.
struct TOoxmlNameIndex {
    std::array<uint8_t, 26> first {};
    std::array<uint8_t, 26> last {};
};

// Builds the first-letter indexes of both tables (the program's set-up step; lookups build them on
// first use if it has not run).
void BuildOoxmlNameIndexes();
const TOoxmlNameIndex& WmlElementIndex();
const TOoxmlNameIndex& WmlValueIndex();

// The position of a "w:" element name, or 0 (other prefixes always give 0).
int LookupWmlElement(std::string_view qualifiedName);
// The position of an enumeration value, or 0; the value must begin with a lower-case letter.
int LookupWmlValue(std::string_view value);

} // namespace vel
