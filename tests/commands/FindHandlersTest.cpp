// The find and replace commands through the command manager with a find window that records what it
// is asked: the pages and the window's own commands, the history cleared from the settings, and the
// find panel's switches changing the session's options (and the stored ones) each time.
#include "commands/handlers/FindHandlers.h"
#include "commands/CommandTestSupport.h"
#include "find/FindReplace.h"
#include "find/SearchPattern.h"
#include "services/CommandIds.h"
#include "services/settings/ConfigMan.h"

#include <gtest/gtest.h>

namespace vel::test {
namespace {

class TFakeFindWindow final : public IFindWindow {
public:
    bool Available() override { return true; }
    void ShowPage(int page) override { pages.push_back(page); }
    void RunWindowCommand(int index) override { windowCommands.push_back(index); }
    void BrowseFind(TDoc&, bool) override { }
    void HistoryCleared() override { ++cleared; }
    void OptionsChanged() override { ++optionsShown; }

    std::vector<int> pages;
    std::vector<int> windowCommands;
    int cleared = 0;
    int optionsShown = 0;
};

class FindHandlersTest : public CommandTest {
protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        savedOptions = GetConfigMan().findReplace;
        savedSession = FindSession().Options;
        RegisterFindHandlers(*commands, window);
    }
    void TearDown() override
    {
        GetConfigMan().findReplace = savedOptions;
        FindSession().Options = savedSession;
        CommandTest::TearDown();
    }

    TFakeFindWindow window;
    TFindReplaceOptions savedOptions;
    decltype(FindSession().Options) savedSession {};
};

TEST_F(FindHandlersTest, PagesAndTheWindowsCommands)
{
    RunCommand(cmFindDialog);
    RunCommand(cmReplace);
    EXPECT_EQ(window.pages, (std::vector<int> { 0, 1 }));
    RunCommand(cmFindNext);
    RunCommand(cmReplaceAllNextOccurrences);
    EXPECT_EQ(window.windowCommands, (std::vector<int> { 0, cmReplaceAllNextOccurrences - cmFindNext }));
}

TEST_F(FindHandlersTest, ClearSearchHistoryEmptiesTheKeptSearches)
{
    GetConfigMan().findReplace.findHistory = { u"one", u"two" };
    GetConfigMan().findReplace.replaceHistory = { u"three" };
    host.facts[{ THostFact::FindHistoryNotEmpty, 0 }] = 1;
    RunCommand(cmClearSearchHistory);
    EXPECT_TRUE(GetConfigMan().findReplace.findHistory.empty());
    EXPECT_TRUE(GetConfigMan().findReplace.replaceHistory.empty());
    EXPECT_EQ(window.cleared, 1);
}

TEST_F(FindHandlersTest, ThePanelsSwitchesToggleTheSessionsOptions)
{
    FindSession().Options = 0;
    RunCommand(cmFindPanelWholeWords);
    RunCommand(cmFindPanelUseWildcards);
    EXPECT_EQ(FindSession().Options, foWholeWords | foWildcards);
    RunCommand(cmFindPanelWholeWords);
    EXPECT_EQ(FindSession().Options, foWildcards);
    EXPECT_EQ(GetConfigMan().findReplace.findTextFlags, foWildcards);
    EXPECT_EQ(window.optionsShown, 3);
}

} // namespace
} // namespace vel::test
