#include "commands/handlers/FindHandlers.h"

#include "commands/handlers/NavigationHandlers.h"
#include "commands/manager/CommandManager.h"
#include "find/FindReplace.h"
#include "find/SearchPattern.h"
#include "services/CommandIds.h"
#include "services/settings/ConfigMan.h"

#include <cstdint>

namespace vel {

void RegisterFindHandlers(TCommandManager& commands, IFindWindow& window)
{
    const TRegistrarScope scope(commands, TRegistrar::Find);
    IFindWindow* find = &window;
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
}

} // namespace vel
