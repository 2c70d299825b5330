// Every named command of the File, View, Window and Help families in the program's own main
// window, with a document open from a file: none is refused as "not available in this version"
// unless the table below names it and the part of the program that will bring it.
#include "app/DocWindowFixture.h"
#include "commands/manager/CommandManager.h"
#include "services/CommandIds.h"

#include <map>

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

} // namespace
} // namespace vel
