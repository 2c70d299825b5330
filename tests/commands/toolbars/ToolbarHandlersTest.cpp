// The View menu's toolbar and Document Bar commands through the command manager: each changes the
// view settings and asks the bars to follow; the drop and box commands reach the toolbars; and the
// handlers go when the toolbars do.
#include "commands/toolbars/ToolbarHandlers.h"
#include "commands/CommandTestSupport.h"
#include "services/CommandIds.h"
#include "services/settings/ConfigMan.h"

#include <gtest/gtest.h>

namespace vel::test {
namespace {

// Commands are run through the command manager against a fake that records each call it gets, so
// the tests can compare what reached the toolbars with what changed in the view settings. The
// fixture registers the handlers with the fake and keeps their ids, which are needed to remove
// them again. The view settings are shared with other tests, so they are saved before any command
// runs and put back afterwards.
class TFakeToolbars final : public IToolbarWindows {
public:
    void BarsChanged() override { ++barsChanged; }
    void ApplyToolbarSettings() override { ++applied; }
    void ChangeToolbarOption(int id) override { options.push_back(id); }
    void CustomizeToolbars() override { ++customized; }
    void DropButtonContent(int id) override { dropped.push_back(id); }
    void FocusToolbarBox(int boxId) override { boxes.push_back(boxId); }

    int barsChanged = 0;
    int applied = 0;
    std::vector<int> options;
    int customized = 0;
    std::vector<int> dropped;
    std::vector<int> boxes;
};

class ToolbarHandlersTest : public CommandTest {
protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        saved = GetConfigMan().View();
        ids = RegisterToolbarHandlers(*commands, bars);
    }
    void TearDown() override
    {
        // The handlers refer to the fake, so they are removed while it and the command manager
        // still exist.
        UnregisterToolbarHandlers(*commands, ids);
        GetConfigMan().View() = saved;
        CommandTest::TearDown();
    }

    TFakeToolbars bars;
    std::vector<int> ids;
    TViewOptions saved;
};

TEST_F(ToolbarHandlersTest, ViewCommandsChangeTheSettingsAndTheBarsFollow)
{
    TViewOptions& view = GetConfigMan().View();
    RunCommand(cmAutohideToolbars);
    // The stored mode is the command's distance from cmHideToolbars, so the order of these command
    // ids matters.
    EXPECT_EQ(view.toolbars[0], cmAutohideToolbars - cmHideToolbars);
    const uint8_t shown = view.docBar[0];
    RunCommand(cmDocumentBar);
    EXPECT_NE(view.docBar[0], shown);
    RunCommand(cmDocumentBar);
    EXPECT_EQ(view.docBar[0], shown);
    // One call for the autohide command and one for each of the two Document Bar switches.
    EXPECT_EQ(bars.barsChanged, 3);
}

TEST_F(ToolbarHandlersTest, DropAndBoxCommandsReachTheToolbars)
{
    RunCommand(cmUnderlineColor);
    EXPECT_EQ(bars.dropped, (std::vector<int> { cmUnderlineColor }));
    RunCommand(cmOpenFontListBox);
    // A box command passes on the id of the box it opens, not its own as a drop command does.
    EXPECT_EQ(bars.boxes, (std::vector<int> { cmFont }));
}

TEST_F(ToolbarHandlersTest, TheHandlersGoWithTheToolbars)
{
    UnregisterToolbarHandlers(*commands, ids);
    EXPECT_FALSE(commands->HasHandler(cmDocumentBar));
    EXPECT_FALSE(commands->HasHandler(cmOpenZoomListBox));
    // TearDown unregisters whatever ids holds, so the list is emptied to leave it nothing to
    // remove twice.
    ids.clear();
}

} // namespace
} // namespace vel::test
