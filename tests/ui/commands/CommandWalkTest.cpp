// Every Edit-family command a user can reach, walked as the running program has it: the main window
// made by the program shell (so every handler the program installs is there) with a document read
// from a file, every item of the main menu and of the context menus of the text, with their
// sub-menus, and every line of the built-in hot-key table. A command of 3000-5999 refused because
// the program has no handler for it is a command left out, unless the table of commands awaited from
// other features names it.
#include "app/DocWindowFixture.h"
#include "commands/handlers/ForeignCommands.h"
#include "commands/hotkeys/HotKeyManager.h"
#include "commands/menus/Menu.h"
#include "services/CommandIds.h"

#include <velres/CommandResources.h>

#include <algorithm>
#include <functional>
#include <set>

namespace vel::test {
namespace {

constexpr int kFirstEditCommand = cmInsertParagraphEndMark;
constexpr int kLastEditCommand = 5999;
constexpr const char* kMenusWalked[] = { "MAIN", "FIELD", "HEADING", "SELINSTANCES", "INDEX", "TOC", "HLINK",
    "FOOTNOTE", "ENDNOTE", "SELECT" };

class CommandWalkTest : public DocWindowTest { };

TEST_F(CommandWalkTest, EveryEditCommandOfTheMenusAndKeysHasAHandler)
{
    OpenText("walk.rtf", "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard\\f0 Some text to walk over.\\par}");
    std::set<int> ids;
    std::function<void(const TMenuItem&)> walk = [&](const TMenuItem& item) {
        if (item.tag >= kFirstEditCommand && item.tag <= kLastEditCommand)
            ids.insert(item.tag);
        for (const auto& child : item.items)
            walk(*child);
    };
    for (const char* name : kMenusWalked) {
        TMenu menu;
        ASSERT_TRUE(LoadMenu(menu, name)) << name;
        walk(menu.root);
    }
    const TDefaultHotKeys keys = ReadHotKeyTable(res::kHotKeyTable, res::kHotKeyTableSize);
    for (const int id : keys.commands)
        if (id >= kFirstEditCommand && id <= kLastEditCommand)
            ids.insert(id);
    ASSERT_GT(ids.size(), 100u);

    TCommandManager* commands = GetCommandManager();
    ASSERT_NE(commands, nullptr);
    std::vector<std::string> leftOut;
    for (const int id : ids) {
        if (!ForeignCommandOwner(id).empty() || commands->IsCommandEnabled(id))
            continue;
        // A command refused for another reason first (nothing selected) must still have its handler.
        if (commands->LastReason() == kReasonNotAvailable || !commands->HasHandler(id))
            leftOut.push_back(std::to_string(id) + " " + commands->GetCommandName(id));
    }
    std::string list;
    for (const std::string& line : leftOut)
        list += line + "\n";
    EXPECT_TRUE(leftOut.empty()) << leftOut.size() << " commands without a handler:\n" << list;
}

} // namespace
} // namespace vel::test
