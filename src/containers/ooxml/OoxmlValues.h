// Value tables that map Office Open XML enumerations to the document model's codes, shared by the
// DOCX reader and writer. Colours are Windows RGB values (0x00BBGGRR).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace vel {

struct TOoxmlValue {
    std::string_view name;
    uint32_t code;
};

inline constexpr uint32_t kOoxmlAutoColor = 0xFF000000;
inline constexpr uint32_t kOoxmlNoBorder = 255;

// w:highlight values, sorted by name.
extern const std::array<TOoxmlValue, 17> OoxmlHighlightColors;
// w:u values to underline codes, in lookup order.
extern const std::array<TOoxmlValue, 18> OoxmlUnderlineStyles;
// w:val of border elements to border style codes, in lookup order ("none" before "nil", so the
// writer writes 255 as "none").
extern const std::array<TOoxmlValue, 27> OoxmlBorderStyles;
// w:tblStylePr type values, positions 0-12.
extern const std::array<std::string_view, 13> OoxmlTableStyleConditions;
// The condition selected by each of the characters 1-12 of a w:cnfStyle value.
extern const std::array<uint8_t, 12> OoxmlCnfStyleConditions;
// DrawingML wrap elements to wrap kinds (0 is inline), wrapText values to wrap sides.
extern const std::array<TOoxmlValue, 5> OoxmlWrapElements;
extern const std::array<TOoxmlValue, 4> OoxmlWrapTextSides;
// Distance attributes of a drawing to shape property names.
struct TOoxmlNamePair {
    std::string_view attribute;
    std::string_view property;
};
extern const std::array<TOoxmlNamePair, 4> OoxmlWrapDistances;
// Position alignments and relativeFrom values.
extern const std::array<TOoxmlValue, 5> OoxmlHorizontalAligns;
extern const std::array<TOoxmlValue, 5> OoxmlVerticalAligns;
extern const std::array<TOoxmlValue, 8> OoxmlHorizontalRelations;
extern const std::array<TOoxmlValue, 8> OoxmlVerticalRelations;
// w:framePr dropCap values.
extern const std::array<TOoxmlValue, 3> OoxmlDropCaps;
// Named colours of VML attributes (compared after lower-casing).
extern const std::array<TOoxmlValue, 16> OoxmlVmlNamedColors;

// The code of a name in a table searched in order, or nothing.
std::optional<uint32_t> OoxmlValueCode(std::span<const TOoxmlValue> table, std::string_view name);
// The first name in the table that carries the code, or an empty view.
std::string_view OoxmlValueName(std::span<const TOoxmlValue> table, uint32_t code);
// A highlight colour by name (searched by halving); any other name gives the automatic colour.
uint32_t LookupHighlightColor(std::string_view name);
// A VML colour name, compared without regard to case; nothing for an unknown name.
std::optional<uint32_t> LookupVmlNamedColor(std::string_view name);

} // namespace vel
