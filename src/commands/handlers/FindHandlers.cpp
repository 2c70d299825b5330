#include "commands/handlers/FindHandlers.h"

#include "commands/handlers/NavigationHandlers.h"
#include "commands/manager/CommandManager.h"
#include "commands/menus/Menu.h"
#include "find/FindReplace.h"
#include "find/SavedSearches.h"
#include "find/SearchPattern.h"
#include "services/CommandIds.h"
#include "services/settings/ConfigMan.h"

#include <cstdint>
#include <vector>

namespace vel {

namespace {

// The window the latest registration serves; the list clicks of the find panel's menu reach it.
IFindWindow* gFindWindow = nullptr;

} // namespace

void RegisterFindHandlers(TCommandManager& commands, IFindWindow& window)
{
    const TRegistrarScope scope(commands, TRegistrar::Find);
    IFindWindow* find = &window;
    gFindWindow = find;
    commands.RegisterHandler(cmFindDialog, [find](int) { find->ShowPage(0); });
    commands.RegisterHandler(cmReplace, [find](int) { find->ShowPage(1); });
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
    const auto toggle = [find](uint8_t bit) {
        TFindSession& session = FindSession();
        session.Options ^= bit;
        GetConfigMan().findReplace.findTextFlags = session.Options;
        find->OptionsChanged();
    };
    commands.RegisterHandler(cmFindPanelWholeWords, [toggle](int) { toggle(foWholeWords); });
    commands.RegisterHandler(cmFindPanelExactMatch, [toggle](int) { toggle(foExactMatch); });
    commands.RegisterHandler(cmFindPanelUseWildcards, [toggle](int) { toggle(foWildcards); });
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
    const int32_t index = -item.tag - 1;
    if (index < 0 || !gFindWindow)
        return;
    if (item.click == TMenuClick::SavedSearch) {
        const std::vector<TSavedSearch>& searches = SavedSearches();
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
