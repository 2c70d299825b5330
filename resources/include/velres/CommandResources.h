// The command resources compiled into the program (generated at build time from resources/tables/
// HotKeys.txt and resources/menus/*.txt): the built-in hot-key table and the built-in menus.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vel::res {

// 169 hot keys followed by 169 command ids, 32-bit little-endian.
extern const uint8_t kHotKeyTable[];
extern const size_t kHotKeyTableSize;

// A built-in menu: its name ("MAIN", "CLIPBRD", ...) and its byte description.
struct TMenuResource {
    const char* name;
    const uint8_t* bytes;
    size_t size;
};
extern const TMenuResource kMenus[];
extern const size_t kMenuCount;

} // namespace vel::res
