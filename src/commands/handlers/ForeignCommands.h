// The Edit-family commands whose window, dialog or panel belongs to another feature of the program:
// they run once that feature installs its handler. Until then the enabling check refuses them as not
// available, as it does any command without a handler; this table says which feature each one
// waits for, so that a test walking the menus and keys can tell those from commands left out.
#pragma once

#include "services/CommandIds.h"

#include <array>
#include <string_view>

namespace vel {

struct TForeignCommandRange {
    int First;
    int Last;
    std::string_view Owner;
};

inline constexpr std::array<TForeignCommandRange, 10> kForeignEditCommands { {
    { cmPasteOptions, cmPasteOptions, "paste options menu of the clipboard" },
    { cmInsertPicture, cmInsertFile, "picture and file insertion (main window)" },
    { cmFindDialog, cmFindPanelEditBatchFindAndReplace, "find and replace window" },
    { cmSaveSelectionAs, cmSaveSelectionAs, "selection saving" },
    { cmChangeCase, cmChangeCase, "case drop-down of the toolbars" },
    { cmSelectBrowseObject, cmSelectBrowseObject, "floating browse toolbar" },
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
