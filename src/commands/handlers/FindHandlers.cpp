/*
 * Turns the find commands into calls on the installed find window and into changes of the shared
 * search settings. RegisterFindHandlers binds command ids to lambdas holding plain pointers to the
 * manager and the window. Find and Replace ask FindPanelStandsIn at each run, so flipping the
 * panel's switch counts from the next command on. Option changes go to the find session, then to
 * the settings, and the window is told last. FindListClick gets no window argument and uses the
 * one remembered by the latest registration.
 */
#include "commands/handlers/FindHandlers.h"

#include "commands/handlers/NavigationHandlers.h"
#include "commands/manager/CommandManager.h"
#include "commands/menus/Menu.h"
#include "commands/panels/BoardLayout.h"
#include "find/FindReplace.h"
#include "find/SavedSearches.h"
#include "find/SearchPattern.h"
#include "services/CommandIds.h"
#include "services/settings/ConfigMan.h"
#include "services/settings/OptionBits.h"

#include <cstdint>
#include <vector>

namespace vel {

namespace {

// The window the latest registration serves; the list clicks of the find panel's menu reach it.
IFindWindow* gFindWindow = nullptr;

// Find (0) and Replace (1): the window, or the find panel standing in for it.
void OpenFindTool(TCommandManager& commands, IFindWindow& find, int page)
{
    if (FindPanelStandsIn(commands))
        find.ShowPanel(page);
    else
        find.ShowPage(page);
}

} // namespace

bool FindPanelStandsIn(TCommandManager& commands)
{
    TConfigMan& settings = GetConfigMan();
    return (settings.Edit().flags & kEfSearchWithPanel) != 0 && !IsBoardPanelOff(settings.View(), bpFind)
        && commands.IsCommandEnabled(cmControlBoard);
}

void RegisterFindHandlers(TCommandManager& commands, IFindWindow& window)
{
    const TRegistrarScope scope(commands, TRegistrar::Find);
    IFindWindow* find = &window;
    gFindWindow = find;
    TCommandManager* manager = &commands;
    commands.RegisterHandler(cmFindDialog, [manager, find](int) { OpenFindTool(*manager, *find, 0); });
    commands.RegisterHandler(cmReplace, [manager, find](int) { OpenFindTool(*manager, *find, 1); });
    // Relies on the four ids being consecutive: the distance from cmFindNext is the window's
    // command index, so cmFindNext itself gives 0 and the last id gives 3.
    commands.RegisterHandler(
        cmFindNext, cmReplaceAllNextOccurrences, [find](int id) { find->RunWindowCommand(id - cmFindNext); });
    SetBrowseRoad(0,
        { [find] { return find->Available(); },
            [find](TDoc& doc, bool next) { find->BrowseFind(doc, next); } });
    commands.RegisterHandler(cmClearSearchHistory, [find](int) {
        TFindReplaceOptions& options = GetConfigMan().findReplace;
        options.findHistory.clear();
        options.replaceHistory.clear();
        find->HistoryCleared();
    });
    // The XOR lets one command switch its option both on and off. The whole option byte is then
    // copied to the settings so that session and settings agree before the window is told to show
    // them.
    const auto toggle = [find](uint8_t bit) {
        TFindSession& session = FindSession();
        session.Options ^= bit;
        GetConfigMan().findReplace.findTextFlags = session.Options;
        find->OptionsChanged();
    };
    commands.RegisterHandler(cmFindPanelWholeWords, [toggle](int) { toggle(foWholeWords); });
    commands.RegisterHandler(cmFindPanelExactMatch, [toggle](int) { toggle(foExactMatch); });
    commands.RegisterHandler(cmFindPanelUseWildcards, [toggle](int) { toggle(foWildcards); });
    // The panel's switch that sends Find and Replace to it; the window still opens from the panel's menu.
    commands.RegisterHandler(cmFindPanelUseInsteadOfFindReplaceDialog,
        [](int) { GetConfigMan().Edit().flags ^= kEfSearchWithPanel; });
    commands.RegisterHandler(cmFindPanelOpenFindReplaceDialog, [find](int) { find->ShowLastPage(); });
    commands.RegisterHandler(cmFindPanelSaveCurrentSearch,
        [find](int) { find->SavedSearchDialog(TSavedSearchDialog::SaveCurrent); });
    commands.RegisterHandler(cmFindPanelEditSavedSearches,
        [find](int) { find->SavedSearchDialog(TSavedSearchDialog::EditSaved); });
    commands.RegisterHandler(cmFindPanelEditBatchFindAndReplace,
        [find](int) { find->SavedSearchDialog(TSavedSearchDialog::EditBatches); });
}

void FindListClick(const TMenuItem& item)
{
    // Listed entries carry negative tags counted from -1: tag -1 gives index 0, tag -3 gives 2. A
    // tag of 0 or above gives a negative index and is dropped.
    const int32_t index = -item.tag - 1;
    if (index < 0 || !gFindWindow)
        return;
    if (item.click == TMenuClick::SavedSearch) {
        const std::vector<TSavedSearch>& searches = SavedSearches();
        // Checked against the list as it is at the click, so an entry with no search behind it
        // does nothing.
        if (size_t(index) >= searches.size())
            return;
        ApplySavedSearch(FindSession(), searches[size_t(index)]);
        GetConfigMan().findReplace.findTextFlags = FindSession().Options;
        gFindWindow->OptionsChanged();
    } else if (item.click == TMenuClick::BatchFindReplace) {
        if (size_t(index) < GetConfigMan().General().bfr.size())
            gFindWindow->RunBatch(size_t(index));
    }
}

} // namespace vel
