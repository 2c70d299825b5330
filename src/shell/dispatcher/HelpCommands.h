// The Help menu: the help pages are written by the program itself, as local HTML files in its
// private temp folder, from its own command names and hot-key table (so they always say what this
// copy does and which keys the user has set), and opened in the desktop's browser. The About box
// is the window's.
#pragma once

#include <filesystem>
#include <string>

namespace vel {

class TCommandManager;
class IDocCommandWindow;

// The hot-key page: every command that has keys, with its keys, ordered by command id.
std::string HotKeysPage(TCommandManager& commands);
// The contents page: the menu families with their commands and keys, and a link to the hot keys.
std::string HelpContentsPage(TCommandManager& commands);
// Writes both pages into a fresh private folder; the path of the page asked for (empty on failure).
std::filesystem::path WriteHelpPages(TCommandManager& commands, bool hotKeys);

// The About box's text: the name and version, the maker, the credits and the portable-copy line.
std::string AboutText();

void RegisterHelpCommands(TCommandManager& commands, IDocCommandWindow& window);

} // namespace vel
