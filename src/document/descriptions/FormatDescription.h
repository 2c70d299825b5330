// A readable description of what a character format and a paragraph format set, item by item, as the
// reveal-formatting panel, the style lists and the find-format summary show it.
#pragma once

#include "document/model/CharFormat.h"
#include "document/model/ParFormat.h"

#include <string>
#include <string_view>

namespace vel {

enum TDescribeFlags : unsigned {
    dfDefaultFontAndSize = 1, // an unset font or size counts as the program's default
    dfNameOffStates = 2, // also name strike-through switched off and an empty tab list
    dfColorBoxes = 4, // colour items carry the reveal panel's colour-box marker
    dfKeepTogether = 8, // blanks inside values (and before ! : ?) become no-break spaces
};

// The items set in either record (either may be null), joined with the separator. UTF-8.
std::string DescribeFormat(
    const TCharFormat* charFormat, const TParFormat* parFormat, std::string_view separator, unsigned flags);

// Every blank right before "!", ":" or "?" becomes a no-break space (U+00A0). UTF-8 in and out.
std::string NoBreakSpacesBeforePunctuation(std::string_view text);

// Fills a template of the interface texts: each "%s", "%d" or "%g" takes the next argument in turn,
// "%%" gives "%".
std::string FillTemplate(std::string_view templ, std::initializer_list<std::string_view> args);

} // namespace vel
