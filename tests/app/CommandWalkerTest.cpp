// Every named command of the File, View, Window and Help families in the program's own main
// window, with a document open from a file: none is refused as "not available in this version"
// unless the table below names it and the part of the program that will bring it. And every item of
// every menu the program builds (the main menu, the context menus, the toolbar buttons' drop-downs,
// each filled as it drops down), every toolbar button and every key reaches a command with a handler,
// enabled or not, so that the refusal can never show.
#include "app/DocWindowFixture.h"
#include "commands/hotkeys/HotKeyManager.h"
#include "commands/manager/CommandManager.h"
#include "commands/manager/CommandRows.h"
#include "commands/menus/Menu.h"
#include "commands/names/CommandGroups.h"
#include "commands/toolbars/ToolbarTables.h"
#include "services/CommandIds.h"
#include "ui/commands/menus/QtMenus.h"

#include <map>
#include <set>

namespace vel {
namespace {

// The commands these families leave to other parts of the program, with the part.
const std::map<int, const char*>& LeftToOthers()
{
    static const std::map<int, const char*> table {
        { cmToolbarSeparator, "toolbar layout item" },
        { cmToolbarRowBreak, "toolbar layout item" },
    };
    return table;
}

class CommandWalkerTest : public test::DocWindowTest { };

TEST_F(CommandWalkerTest, NoCommandOutsideTheTableIsRefusedAsNotBuilt)
{
    // The toolbars as the program makes them: their manager handles the View menu's toolbar and
    // Document Bar commands.
    const std::unique_ptr<IToolbarManager> toolbars = shell->CreateToolbarManager();
    toolbars->ApplyLayout();
    OpenText("Walk.rtf", "{\\rtf1\\ansi Walked text\\par}");
    TCommandManager& commands = *GetCommandManager();
    std::string refused;
    std::string built;
    int walked = 0;
    for (auto [first, last] :
        { std::pair { 100, 2999 }, std::pair { 6000, 8999 }, std::pair { 90000, 199999 } }) {
        for (int id = first; id <= last; ++id) {
            if (commands.GetCommandName(id, TCommandManager::cnEmptyWhenUnknown).empty())
                continue;
            ++walked;
            const bool left = LeftToOthers().contains(id);
            if (!commands.IsCommandEnabled(id) && commands.LastReason() == kReasonNotAvailable && !left)
                refused += std::to_string(id) + " " + commands.GetCommandName(id) + "\n";
            // The table stays true: an id that gets its handler leaves it.
            if (left && commands.HasHandler(id))
                built += std::to_string(id) + "\n";
        }
    }
    EXPECT_GT(walked, 150);
    EXPECT_EQ(refused, "") << "refused as not built";
    EXPECT_EQ(built, "") << "built, still in the table";
}

TEST_F(CommandWalkerTest, EveryMenuToolbarAndKeyReachesABuiltCommand)
{
    // The windows the program makes at its start, with the commands they serve.
    const std::unique_ptr<IToolbarManager> toolbars = shell->CreateToolbarManager();
    toolbars->ApplyLayout();
    const std::unique_ptr<IFindReplaceWindow> find = shell->CreateFindReplaceWindow(*window);
    OpenText("Walk.rtf", "{\\rtf1\\ansi Walked text\\par}");
    TCommandManager& commands = *GetCommandManager();
    // Where each command is reached from (the first place found).
    std::map<int, std::string> reached;
    // Items that only label a menu never run.
    const auto reach = [&](int id, const std::string& where) {
        if (id > 0 && !LeftToOthers().contains(id) && EnableRuleOf(id) != TEnableRule::Never)
            reached.emplace(id, where);
    };
    // The menus as they drop down: their dynamic lists filled, their items brought up to date.
    const std::function<void(TQtMenu&, TMenuItem&, const std::string&)> walkMenu
        = [&](TQtMenu& menu, TMenuItem& item, const std::string& where) {
              menu.Prepare(item);
              for (const auto& child : item.items) {
                  if (child->IsSeparator() || !child->visible)
                      continue;
                  if (!child->items.empty())
                      walkMenu(menu, *child, where + " > " + child->caption);
                  else if (child->click == TMenuClick::Command)
                      reach(child->tag, where + " > " + child->caption);
              }
          };
    const std::vector<std::string> names = BuiltInMenuNames();
    ASSERT_TRUE(std::find(names.begin(), names.end(), "STATBAR") != names.end());
    for (const std::string& name : names) {
        TQtMenu menu(name, main);
        walkMenu(menu, menu.Model().root, "menu " + name);
    }
    // The toolbars: their default buttons, the classic bar's, and every command a bar can be given.
    for (int bar = 0; bar < kToolbarCount; ++bar)
        for (const int id : DefaultToolbarCommands(bar))
            reach(id, "toolbar " + std::to_string(bar));
    for (const int id : ClassicToolbarCommands())
        reach(id, "classic toolbar");
    for (int group = 0; group < kCommandGroupCount; ++group)
        for (const int id : CommandGroup(group))
            reach(id, "toolbar group " + std::to_string(group));
    // The keys as they are out of the box.
    const THotKeyManager* keys = GetHotKeyManager();
    ASSERT_NE(keys, nullptr);
    for (int id = 1; id < 300000; ++id)
        if (!keys->GetDefaultHotKeys(id).empty())
            reach(id, "key");

    std::string unbuilt;
    for (const auto& [id, where] : reached) {
        const bool refused = !commands.IsCommandEnabled(id) && commands.LastReason() == kReasonNotAvailable;
        if (!commands.HasHandler(id) || refused)
            unbuilt += std::to_string(id) + " " + commands.GetCommandName(id) + " (" + where + ")\n";
    }
    EXPECT_EQ(unbuilt, "") << "reached, but not built";
}

} // namespace
} // namespace vel
