// The find and replace commands: Find and Replace show the Find & Replace window on their page, Find
// next to Replace all run the window's own buttons, the browse object "find" goes to the next or
// previous occurrence, Clear search history empties the kept searches, the three switches of the find
// panel change the session's options, and the panel's menu opens the window and the saved-search
// dialogs and applies saved searches or runs their batches. The window is reached through IFindWindow, which
// the program's windows install; the settings and the session are changed here.
#pragma once

#include <cstddef>

namespace vel {

class TCommandManager;
class TDoc;
struct TMenuItem;

enum class TSavedSearchDialog { SaveCurrent, EditSaved, EditBatches };

class IFindWindow {
public:
    virtual ~IFindWindow() = default;
    // Whether the window is still there to be had (it may be made on first use).
    virtual bool Available() = 0;
    // Shows the window (made when it is not yet) on the Find (0) or Replace (1) page.
    virtual void ShowPage(int page) = 0;
    // Runs the window's command: Find next, Replace next, Repeat find and Replace all (0 to 3).
    virtual void RunWindowCommand(int index) = 0;
    // Goes to the next or previous occurrence of the window's search in the document.
    virtual void BrowseFind(TDoc& doc, bool next) = 0;
    // The kept searches were cleared: a window already made empties its boxes.
    virtual void HistoryCleared() = 0;
    // The session's options changed: a window already made shows them.
    virtual void OptionsChanged() = 0;
    // Shows the window on the page it showed last.
    virtual void ShowLastPage() = 0;
    // The find panel of the control board stands in for the window: the window goes, the panel comes up
    // with its search box taking the keys and the search text, and for the Replace page (1) it shows
    // its replacement box.
    virtual void ShowPanel(int page) = 0;
    // The dialogs of the saved searches, for the session's search: Save Search As, the saved-search
    // editor and the batch editor.
    virtual void SavedSearchDialog(TSavedSearchDialog which) = 0;
    // Runs batch find and replace `index` of the settings over the open documents.
    virtual void RunBatch(size_t index) = 0;
};

// Whether Find and Replace go to the control board's find panel rather than to the window: the find
// panel's option "Use Instead Of Find/Replace Dialog" is on, the control board can come up and the
// panel is not switched off.
bool FindPanelStandsIn(TCommandManager& commands);

// Registers Find, Replace, Find next to Replace all, Clear search history, the find panel's switches,
// Open "Find/Replace" Dialog and its saved-search commands, and the "find" browse object. The window
// must outlive the manager's handlers.
void RegisterFindHandlers(TCommandManager& commands, IFindWindow& window);
// A click on a saved search or a batch that the find panel's menu lists (DynamicMenus.h): the search
// becomes the session's (the panels show it at their next refresh) or the batch runs.
void FindListClick(const TMenuItem& item);

} // namespace vel
