// The Edit-family commands whose window, dialog or panel belongs to another feature of the program:
// they run once that feature installs its handler. Until then the enabling check refuses them as not
// available, as it does any command without a handler; this table says which feature each one
// waits for, so that a test walking the menus and keys can tell those from commands left out.
#pragma once

#include <array>
#include <string_view>

namespace vel {

struct TForeignCommandRange {
    int First;
    int Last;
    std::string_view Owner;
};

inline constexpr std::array<TForeignCommandRange, 16> kForeignEditCommands { {
    { 3370, 3370, "paste options menu of the clipboard" },
    { 3400, 3400, "Paste Special dialog" },
    { 3580, 3580, "symbols window" },
    { 3590, 3590, "horizontal line dialog" },
    { 3595, 3595, "drop cap dialog" },
    { 3600, 3620, "picture and file insertion (main window)" },
    { 3640, 3682, "find and replace window" },
    { 3700, 3700, "picture saving" },
    { 3680, 3680, "selection saving" },
    { 4040, 4040, "case drop-down of the toolbars" },
    { 4227, 4227, "floating browse toolbar" },
    { 4540, 4541, "hyperlink dialog" },
    { 5050, 5050, "footnote and endnote dialog" },
    { 5074, 5074, "footnote and endnote dialog" },
    { 5100, 5105, "address books" },
    { 5200, 5260, "Clip Library" },
} };

// The feature a command waits for, or empty when the command is this family's own.
inline std::string_view ForeignCommandOwner(int id)
{
    for (const TForeignCommandRange& range : kForeignEditCommands)
        if (id >= range.First && id <= range.Last)
            return range.Owner;
    return {};
}

} // namespace vel
