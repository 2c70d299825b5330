// The names the OpenDocument reader dispatches on, turned into small integers once by a binary
// search in one sorted table, and the converters of the values those names carry (lengths with
// their units, colours, page-number formats).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace vel {

// The element, attribute and value names, sorted by byte value. Index 0 is the empty name, which is
// also the index of every name the table does not hold.
inline constexpr std::array<std::string_view, 197> kOdtNames = { "", "always", "center", "chapter", "char",
    "content:vlm", "dash", "dc:creator", "dc:date", "dc:description", "dc:subject", "dc:title", "document",
    "dot-dash", "dot-dot-dash", "dotted", "double", "draw:a", "draw:frame", "draw:g", "embossed", "end",
    "engraved", "fo:background-color", "fo:break-before", "fo:color", "fo:font-size", "fo:font-style",
    "fo:font-variant", "fo:font-weight", "fo:hyphenate", "fo:keep-together", "fo:keep-with-next",
    "fo:language", "fo:letter-spacing", "fo:line-height", "fo:margin-bottom", "fo:margin-left",
    "fo:margin-right", "fo:margin-top", "fo:orphans", "fo:page-height", "fo:page-width", "fo:text-align",
    "fo:text-indent", "fo:text-shadow", "fo:text-transform", "fo:widows", "justify", "long-dash",
    "meta:creation-date", "meta:initial-creator", "meta:keyword", "meta:print-date", "none", "normal",
    "nothing", "number:am-pm", "number:day", "number:day-of-week", "number:hours", "number:minutes",
    "number:month", "number:seconds", "number:text", "number:year", "page", "portrait", "right", "section",
    "small-caps", "solid", "space", "style:column", "style:column-sep", "style:columns",
    "style:default-style", "style:font-name", "style:font-relief", "style:letter-kerning",
    "style:line-height-at-least", "style:line-spacing", "style:num-format", "style:print-orientation",
    "style:style", "style:tab-stop", "style:tab-stop-distance", "style:tab-stops",
    "style:text-line-through-style", "style:text-line-through-type", "style:text-outline",
    "style:text-position", "style:text-scale", "style:text-underline-color", "style:text-underline-style",
    "style:use-window-font-color", "table:covered-table-cell", "table:table", "table:table-cell",
    "table:table-column", "table:table-column-group", "table:table-columns", "table:table-header-columns",
    "table:table-header-rows", "table:table-row", "table:table-row-group", "table:table-rows", "text",
    "text:a", "text:author-initials", "text:author-name", "text:bibliography-mark", "text:bookmark",
    "text:bookmark-end", "text:bookmark-ref", "text:bookmark-start", "text:chapter", "text:character-count",
    "text:conditional-text", "text:creation-date", "text:creation-time", "text:creator", "text:date",
    "text:description", "text:display", "text:drop-down", "text:editing-cycles", "text:editing-duration",
    "text:file-name", "text:footnotes-position", "text:h", "text:image-count", "text:index-body",
    "text:index-title", "text:initial-creator", "text:keywords", "text:line-break", "text:list",
    "text:list-header", "text:list-item", "text:list-level-style-bullet", "text:list-level-style-image",
    "text:list-level-style-number", "text:modification-date", "text:modification-time", "text:note",
    "text:note-ref", "text:numbered-paragraph", "text:object-count", "text:outline-level-style", "text:p",
    "text:page-continuation", "text:page-count", "text:page-number", "text:paragraph-count",
    "text:print-date", "text:print-time", "text:printed-by", "text:reference-ref", "text:s", "text:section",
    "text:sender-city", "text:sender-company", "text:sender-country", "text:sender-email", "text:sender-fax",
    "text:sender-firstname", "text:sender-initials", "text:sender-lastname", "text:sender-phone-private",
    "text:sender-phone-work", "text:sender-position", "text:sender-postal-code",
    "text:sender-state-or-province", "text:sender-street", "text:sender-title", "text:sequence",
    "text:sequence-ref", "text:span", "text:start-numbering-at", "text:start-value", "text:subject",
    "text:tab", "text:table-count", "text:table-index", "text:table-of-content", "text:template-name",
    "text:text-input", "text:time", "text:title", "text:user-defined", "text:user-field-get",
    "text:word-count", "true", "uppercase", "wave", "zxx" };

// The index of a name; 0 when the table does not hold it.
int OdtNameIndex(std::string_view name);

// The index of a name the table holds, for `case` labels: a name missing from the table does not
// compile.
consteval int OdtName(std::string_view name)
{
    for (size_t i = 1; i < kOdtNames.size(); ++i)
        if (kOdtNames[i] == name)
            return int(i);
    throw "not a name of the table";
}

// Whether a value is exactly the ASCII text.
bool OdtTextIs(std::u16string_view value, std::string_view ascii);

// Units of lengths.
enum TOdtUnit : uint8_t { ouNone = 0, ouPt = 1, ouIn = 2, ouCm = 3, ouPercent = 4, ouMm = 5, ouPc = 6 };

// Splits "12.5pt" into the number (0 when the leading run of "-", ".", digits does not convert) and
// the unit; a unit not known gives ouNone.
TOdtUnit OdtSplitLength(std::u16string_view text, double& number);
// A length in twips: points, inches, centimetres, millimetres and picas converted; a percentage
// or a bare number is the rounded number itself. The result is kept within +-2^30.
int32_t OdtLength(std::u16string_view text);
// "#RRGGBB" as a colour reference (red in the low byte); anything else is the automatic colour.
int32_t OdtColour(std::u16string_view text);
// A page-number format by the first character: "a" 1, "A" 2, "i" 3, "I" 4, anything else 0.
uint8_t OdtPageNumberFormat(std::u16string_view text);

} // namespace vel
