// Menu descriptions. A menu is described as bytes: each item is a length byte L (0-253), L bytes of
// UTF-8 caption ("&" marks the access key, "-" is a separator) and a signed 32-bit little-endian
// command id; 254 opens the submenu of the item just read and 255 closes it (at the top level it
// ends the menu, as does the end of the bytes).
//
// The same menus are written as text, one item a line: leading blanks give the depth, then the
// caption, a "~" and the id ("&Open...~120"); a line without "~" has id 0; ";" starts a comment.
// The built-in menus are written this way in resources/menus/ and compiled into descriptions; a
// language pack may replace any of them with a "Menus/NAME.txt" of its own.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vel {

inline constexpr uint8_t kMenuOpenLevel = 254;
inline constexpr uint8_t kMenuCloseLevel = 255;
inline constexpr size_t kMaxMenuCaption = 253;

// The result of translating a text menu: the description, or the number of the first line (from 1)
// that is not an item.
struct TMenuTranslation {
    std::optional<std::string> description;
    int badLine = 0;
};

// Translates a text menu. An empty caption, an id that is not a whole number or a caption longer
// than the description can hold makes the whole text invalid. A line deeper than the one before
// opens one level; a line k blanks shallower closes k levels, but never more than are open (so a
// stray shallow line cannot end the menu early and lose the items after it).
TMenuTranslation TranslateTextMenu(std::string_view text);

// One item read from a description.
struct TMenuDescriptionItem {
    std::string caption;
    int32_t id = 0;
    int depth = 0; // 0 for the top level
};
// The items in order with their depths; reading stops at the end of the menu or at bytes that do not
// form an item.
std::vector<TMenuDescriptionItem> ReadMenuDescription(std::string_view bytes);

} // namespace vel
