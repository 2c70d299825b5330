// The find and replace commands through the command manager with a find window that records what it
// is asked: the pages and the window's own commands, the history cleared from the settings, and the
// find panel's switches changing the session's options (and the stored ones) each time.
#include "commands/handlers/FindHandlers.h"
#include "commands/CommandTestSupport.h"
#include "commands/menus/DynamicMenus.h"
#include "commands/menus/Menu.h"
#include "commands/menus/MenuUpdate.h"
#include "commands/panels/BoardPanels.h"
#include "find/FindReplace.h"
#include "find/SavedSearches.h"
#include "find/SearchPattern.h"
#include "services/CommandIds.h"
#include "services/settings/ConfigMan.h"
#include "services/settings/OptionBits.h"
#include "services/settings/SettingsRecords.h"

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
    void ShowLastPage() override { pages.push_back(-1); }
    void ShowPanel(int page) override { panels.push_back(page); }
    void SavedSearchDialog(TSavedSearchDialog which) override { dialogs.push_back(which); }
    void RunBatch(size_t index) override { batchesRun.push_back(index); }

    std::vector<int> pages;
    std::vector<int> panels;
    std::vector<int> windowCommands;
    std::vector<TSavedSearchDialog> dialogs;
    std::vector<size_t> batchesRun;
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
        savedBatches = GetConfigMan().General().bfr;
        savedSearches = SavedSearches();
        RegisterFindHandlers(*commands, window);
    }
    void TearDown() override
    {
        GetConfigMan().findReplace = savedOptions;
        FindSession().Options = savedSession;
        GetConfigMan().General().bfr = savedBatches;
        SavedSearches() = savedSearches;
        CommandTest::TearDown();
    }
    // The find panel's menu as it drops down: the named submenu filled and brought up to date.
    TMenuItem& PreparedSubmenu(TMenu& menu, int32_t placeholder)
    {
        EXPECT_TRUE(LoadMenu(menu, "FINDPANEL"));
        for (const std::unique_ptr<TMenuItem>& item : menu.root.items)
            for (const std::unique_ptr<TMenuItem>& child : item->items)
                if (child->tag == placeholder) {
                    FillDynamicSections(*commands, *item, {});
                    PrepareMenuItems(*commands, menu, *item);
                    return *item;
                }
        ADD_FAILURE() << "no placeholder " << placeholder;
        return menu.root;
    }

    TFakeFindWindow window;
    TFindReplaceOptions savedOptions;
    decltype(FindSession().Options) savedSession {};
    std::vector<std::u16string> savedBatches;
    std::vector<TSavedSearch> savedSearches;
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

// "Use Instead Of Find/Replace Dialog" sends Find and Replace to the find panel while the control
// board can come up with it; the window still opens from the panel's menu, and a panel switched off
// gives the commands back to the window.
TEST_F(FindHandlersTest, TheFindPanelStandsInForTheWindowWhileItsSwitchIsOn)
{
    int32_t& editFlags = GetConfigMan().Edit().flags;
    TViewOptions& view = GetConfigMan().View();
    const int32_t keptFlags = editFlags;
    const int32_t keptPanels = view.disabledPanels;
    editFlags &= ~kEfSearchWithPanel;
    view.disabledPanels &= ~(1 << bpFind);
    // The control board's command, as the board's windows register it.
    RecordRuns(cmControlBoard);

    RunCommand(cmFindPanelUseInsteadOfFindReplaceDialog);
    EXPECT_NE(editFlags & kEfSearchWithPanel, 0) << "the switch is kept in the edit options";
    EXPECT_TRUE(FindPanelStandsIn(*commands));
    RunCommand(cmFindDialog);
    RunCommand(cmReplace);
    EXPECT_EQ(window.panels, (std::vector<int> { 0, 1 }));
    EXPECT_TRUE(window.pages.empty());
    RunCommand(cmFindPanelOpenFindReplaceDialog);
    EXPECT_EQ(window.pages, (std::vector<int> { -1 })) << "the panel's menu opens the window anyway";

    view.disabledPanels |= 1 << bpFind;
    EXPECT_FALSE(FindPanelStandsIn(*commands));
    RunCommand(cmFindDialog);
    EXPECT_EQ(window.pages, (std::vector<int> { -1, 0 })) << "a panel switched off cannot stand in";
    view.disabledPanels &= ~(1 << bpFind);

    RunCommand(cmFindPanelUseInsteadOfFindReplaceDialog);
    EXPECT_EQ(editFlags & kEfSearchWithPanel, 0);
    RunCommand(cmReplace);
    EXPECT_EQ(window.pages, (std::vector<int> { -1, 0, 1 }));
    EXPECT_EQ(window.panels.size(), 2u);

    // In print preview the board cannot come up, so the window opens.
    RunCommand(cmFindPanelUseInsteadOfFindReplaceDialog);
    doc->PrintPreview = 1;
    EXPECT_FALSE(FindPanelStandsIn(*commands));
    doc->PrintPreview = 0;
    EXPECT_TRUE(FindPanelStandsIn(*commands));
    editFlags = keptFlags;
    view.disabledPanels = keptPanels;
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

// The panel's menu without saved searches: its separators stay hidden, Edit Saved Searches is off and
// Save Current Search waits for a search; the history's Clear shows once something was searched.
TEST_F(FindHandlersTest, ThePanelsMenuFollowsTheKeptSearches)
{
    SavedSearches().clear();
    GetConfigMan().General().bfr.clear();
    GetConfigMan().findReplace.findHistory.clear();
    GetConfigMan().findReplace.replaceHistory.clear();
    TMenu menu;
    TMenuItem& saved = PreparedSubmenu(menu, cmSavedSearchesStart);
    ASSERT_EQ(saved.items.size(), 3u);
    EXPECT_FALSE(saved.items[0]->visible) << "the separator before no saved search";
    EXPECT_FALSE(commands->IsCommandEnabled(cmFindPanelEditSavedSearches));
    EXPECT_FALSE(commands->IsCommandEnabled(cmFindPanelSaveCurrentSearch));
    EXPECT_FALSE(commands->IsCommandEnabled(cmClearSearchHistory));
    GetConfigMan().findReplace.findHistory = { u"fox" };
    EXPECT_TRUE(commands->IsCommandEnabled(cmClearSearchHistory));
    host.facts[{ THostFact::FindPanelSearchActive, 0 }] = 1;
    EXPECT_TRUE(commands->IsCommandEnabled(cmFindPanelSaveCurrentSearch));
}

// Open "Find/Replace" Dialog and the three dialogs reach the window; the saved searches and batches
// are listed before their placeholders, and choosing one applies the search or runs the batch.
TEST_F(FindHandlersTest, ThePanelsSavedSearchesAndBatchesAreListedAndRun)
{
    TSavedSearch fox;
    fox.Name = u"Fox & hound";
    fox.FindText = u"fox";
    fox.Options = foWholeWords;
    TSavedSearch wolf;
    wolf.Name = u"Wolf";
    wolf.FindText = u"wolf";
    wolf.ReplaceText = u"dog";
    wolf.ShowMore = 1;
    SavedSearches() = { fox, wolf };
    GetConfigMan().General().bfr = { BatchEntry({ u"Animals", { u"Fox & hound", u"Wolf" } }) };

    RunCommand(cmFindPanelOpenFindReplaceDialog);
    EXPECT_EQ(window.pages, (std::vector<int> { -1 }));
    host.facts[{ THostFact::FindPanelSearchActive, 0 }] = 1;
    RunCommand(cmFindPanelSaveCurrentSearch);
    RunCommand(cmFindPanelEditSavedSearches);
    RunCommand(cmFindPanelEditBatchFindAndReplace);
    EXPECT_EQ(window.dialogs,
        (std::vector<TSavedSearchDialog> { TSavedSearchDialog::SaveCurrent, TSavedSearchDialog::EditSaved,
            TSavedSearchDialog::EditBatches }));

    TMenu menu;
    TMenuItem& saved = PreparedSubmenu(menu, cmSavedSearchesStart);
    ASSERT_EQ(saved.items.size(), 5u);
    EXPECT_EQ(saved.items[0]->caption, "Fox && hound");
    EXPECT_EQ(saved.items[1]->caption, "Wolf");
    EXPECT_TRUE(saved.items[2]->visible) << "the separator after the saved searches";
    EXPECT_EQ(saved.items[2]->tag, cmSavedSearchesStart);
    // A second drop-down lists them once.
    FillDynamicSections(*commands, saved, {});
    EXPECT_EQ(saved.items.size(), 5u);
    FindSession().FindText = u"other";
    FindSession().Options = 0;
    FindListClick(*saved.items[1]);
    EXPECT_EQ(FindSession().FindText, u"wolf");
    EXPECT_EQ(FindSession().ReplaceText, u"dog");
    FindListClick(*saved.items[0]);
    EXPECT_EQ(FindSession().FindText, u"fox");
    EXPECT_EQ(FindSession().Options & foWholeWords, foWholeWords);
    EXPECT_EQ(window.optionsShown, 2);

    TMenu batchMenu;
    TMenuItem& batches = PreparedSubmenu(batchMenu, cmBatchListStart);
    ASSERT_EQ(batches.items.size(), 3u);
    EXPECT_EQ(batches.items[0]->caption, "Animals");
    EXPECT_TRUE(batches.items[1]->visible);
    FindListClick(*batches.items[0]);
    EXPECT_EQ(window.batchesRun, (std::vector<size_t> { 0 }));
}

} // namespace
} // namespace vel::test
