/*
 * Maps the words of Office Open XML attributes to the model's numeric codes and back.
 * OoxmlValueCode goes from word to code and gives nothing for an unknown word; OoxmlValueName goes
 * back and gives the first name with the code. Both scan from the top, so where two names share a
 * code their order decides which name comes back. Highlight colours have a halving search of their
 * own, and VML colour names are lower-cased first.
 */
#include "containers/ooxml/OoxmlValues.h"

#include <algorithm>
#include <string>

namespace vel {

// Must stay sorted by name for LookupHighlightColor. The bytes run blue, green, red: "blue" is
// 0xFF0000 and "red" 0x0000FF. "none" has the automatic code, whose top byte keeps it apart from
// black.
const std::array<TOoxmlValue, 17> OoxmlHighlightColors = { {
    { "black", 0x000000 },
    { "blue", 0xFF0000 },
    { "cyan", 0xFFFF00 },
    { "darkBlue", 0x800000 },
    { "darkCyan", 0x808000 },
    { "darkGray", 0x808080 },
    { "darkGreen", 0x008000 },
    { "darkMagenta", 0x800080 },
    { "darkRed", 0x000080 },
    { "darkYellow", 0x008080 },
    { "green", 0x00FF00 },
    { "lightGray", 0xC0C0C0 },
    { "magenta", 0xFF00FF },
    { "none", kOoxmlAutoColor },
    { "red", 0x0000FF },
    { "white", 0xFFFFFF },
    { "yellow", 0x00FFFF },
} };

const std::array<TOoxmlValue, 18> OoxmlUnderlineStyles = { {
    { "single", 1 },
    { "none", 0 },
    { "double", 3 },
    { "dotted", 4 },
    { "dash", 7 },
    { "wave", 11 },
    { "thick", 6 },
    { "words", 2 },
    { "wavyHeavy", 27 },
    { "wavyDouble", 43 },
    { "dottedHeavy", 20 },
    { "dotDotDash", 10 },
    { "dotDash", 9 },
    { "dashLongHeavy", 55 },
    { "dashLong", 39 },
    { "dashedHeavy", 23 },
    { "dashDotHeavy", 25 },
    { "dashDotDotHeavy", 26 },
} };

const std::array<TOoxmlValue, 27> OoxmlBorderStyles = { {
    { "wave", 20 },
    { "triple", 10 },
    { "threeDEngrave", 25 },
    { "threeDEmboss", 24 },
    { "thinThickThinSmallGap", 13 },
    { "thinThickThinMediumGap", 16 },
    { "thinThickThinLargeGap", 19 },
    { "thinThickSmallGap", 11 },
    { "thinThickMediumGap", 14 },
    { "thinThickLargeGap", 17 },
    { "thickThinSmallGap", 12 },
    { "thickThinMediumGap", 15 },
    { "thickThinLargeGap", 18 },
    { "thick", 2 },
    { "single", 1 },
    { "outset", 26 },
    { "none", kOoxmlNoBorder },
    { "nil", kOoxmlNoBorder },
    { "inset", 27 },
    { "doubleWave", 21 },
    { "double", 3 },
    { "dotted", 6 },
    { "dotDotDash", 9 },
    { "dotDash", 8 },
    { "dashSmallGap", 22 },
    { "dashed", 7 },
    { "dashDotStroked", 23 },
} };

const std::array<std::string_view, 13> OoxmlTableStyleConditions = {
    "band1Horz",
    "band1Vert",
    "band2Horz",
    "band2Vert",
    "firstCol",
    "firstRow",
    "lastCol",
    "lastRow",
    "neCell",
    "nwCell",
    "seCell",
    "swCell",
    "wholeTable",
};

// Each number is a position in OoxmlTableStyleConditions, so the two must change together. The
// first character gives 5, "firstRow", the second 7, "lastRow", the seventh 0, "band1Horz".
// Position 12, "wholeTable", is not selected by any character.
const std::array<uint8_t, 12> OoxmlCnfStyleConditions = { 5, 7, 4, 6, 1, 3, 0, 2, 8, 9, 10, 11 };

const std::array<TOoxmlValue, 5> OoxmlWrapElements = { {
    { "wp:wrapTopAndBottom", 1 },
    { "wp:wrapSquare", 2 },
    { "wp:wrapNone", 3 },
    { "wp:wrapTight", 4 },
    { "wp:wrapThrough", 5 },
} };

const std::array<TOoxmlValue, 4> OoxmlWrapTextSides = { {
    { "bothSides", 0 },
    { "left", 1 },
    { "right", 2 },
    { "largest", 3 },
} };

const std::array<TOoxmlNamePair, 4> OoxmlWrapDistances = { {
    { "distL", "dxWrapDistLeft" },
    { "distT", "dyWrapDistTop" },
    { "distR", "dxWrapDistRight" },
    { "distB", "dyWrapDistBottom" },
} };

const std::array<TOoxmlValue, 5> OoxmlHorizontalAligns = { {
    { "left", 1 },
    { "center", 2 },
    { "right", 3 },
    { "inside", 4 },
    { "outside", 5 },
} };

const std::array<TOoxmlValue, 5> OoxmlVerticalAligns = { {
    { "top", 1 },
    { "center", 2 },
    { "bottom", 3 },
    { "inside", 4 },
    { "outside", 5 },
} };

const std::array<TOoxmlValue, 8> OoxmlHorizontalRelations = { {
    { "margin", 0 },
    { "page", 1 },
    { "column", 2 },
    { "character", 3 },
    { "leftMargin", 4 },
    { "rightMargin", 5 },
    { "insideMargin", 6 },
    { "outsideMargin", 7 },
} };

// Codes 2 and 3 mean paragraph and line here but column and character in the horizontal table, so
// a code can be read only together with its axis.
const std::array<TOoxmlValue, 8> OoxmlVerticalRelations = { {
    { "margin", 0 },
    { "page", 1 },
    { "paragraph", 2 },
    { "line", 3 },
    { "topMargin", 4 },
    { "bottomMargin", 5 },
    { "insideMargin", 6 },
    { "outsideMargin", 7 },
} };

const std::array<TOoxmlValue, 3> OoxmlDropCaps = { {
    { "none", 0 },
    { "drop", 1 },
    { "margin", 2 },
} };

// The names are in lower case because LookupVmlNamedColor searches with a lower-cased name.
// "green" is 0x008000 here but 0x00FF00 among the highlights, where this shade is "darkGreen", so
// one table cannot stand in for the other.
const std::array<TOoxmlValue, 16> OoxmlVmlNamedColors = { {
    { "black", 0x000000 },
    { "silver", 0xC0C0C0 },
    { "gray", 0x808080 },
    { "white", 0xFFFFFF },
    { "maroon", 0x000080 },
    { "red", 0x0000FF },
    { "purple", 0x800080 },
    { "fuchsia", 0xFF00FF },
    { "green", 0x008000 },
    { "lime", 0x00FF00 },
    { "olive", 0x008080 },
    { "yellow", 0x00FFFF },
    { "navy", 0x800000 },
    { "blue", 0xFF0000 },
    { "teal", 0x808000 },
    { "aqua", 0xFFFF00 },
} };

// The result is optional because 0 is a real code: "none" in the underline table gives 0, an
// unknown word gives nothing.
std::optional<uint32_t> OoxmlValueCode(std::span<const TOoxmlValue> table, std::string_view name)
{
    for (const TOoxmlValue& value : table)
        if (value.name == name)
            return value.code;
    return std::nullopt;
}

std::string_view OoxmlValueName(std::span<const TOoxmlValue> table, uint32_t code)
{
    for (const TOoxmlValue& value : table)
        if (value.code == code)
            return value.name;
    return {};
}

uint32_t LookupHighlightColor(std::string_view name)
{
    // lower_bound gives the first name not below the one asked for, so equality must still be
    // tested: "dark" lands on "darkBlue" and gives the automatic colour.
    const auto it = std::lower_bound(OoxmlHighlightColors.begin(), OoxmlHighlightColors.end(), name,
        [](const TOoxmlValue& v, std::string_view n) { return v.name < n; });
    if (it != OoxmlHighlightColors.end() && it->name == name)
        return it->code;
    return kOoxmlAutoColor;
}

std::optional<uint32_t> LookupVmlNamedColor(std::string_view name)
{
    std::string lower(name);
    // Only A to Z change, whatever the locale: "Navy" becomes "navy" and gives 0x800000.
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return OoxmlValueCode(OoxmlVmlNamedColors, lower);
}

} // namespace vel
