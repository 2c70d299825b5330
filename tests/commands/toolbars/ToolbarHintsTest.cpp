// Every command of the default toolbars has a long hint for its advanced tooltip.
#include "commands/toolbars/ToolbarTables.h"
#include "services/CommandIds.h"
#include "services/texts/ResourceTables.h"

#include <gtest/gtest.h>
#include <set>

namespace vel {
namespace {

// Gathers the commands of the default and classic toolbars into one set and looks each up in the
// hints table, listing all failures in one message.
TEST(ToolbarHints, EveryDefaultToolbarCommandHasAHint)
{
    std::set<int> ids;
    for (int bar = 0; bar < kToolbarCount; ++bar)
        for (int id : DefaultToolbarCommands(bar))
            ids.insert(id);
    for (int id : ClassicToolbarCommands())
        ids.insert(id);
    // Separators and row breaks only arrange the buttons, so they need no hint.
    ids.erase(cmToolbarSeparator);
    ids.erase(cmToolbarRowBreak);
    const TResourceTable& hints = CommandHintsTable();
    std::string missing;
    for (int id : ids)
        if (const long at = hints.Find(uint32_t(id)); at < 0 || hints.RawTextAt(size_t(at)).empty())
            missing += " " + std::to_string(id);
    EXPECT_TRUE(missing.empty()) << "without a hint:" << missing;
    // Guards against passing on nearly empty command lists.
    EXPECT_GT(ids.size(), 100u);
}

} // namespace
} // namespace vel
