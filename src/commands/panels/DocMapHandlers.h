// The commands of the control board's Headings panel (the document map) and of its menu: expand or
// collapse every heading, copy the map as text, choose how many levels it shows and its fonts, and
// delete, convert, select, promote or demote the headings the panel targets. The panel says which
// headings those are; the commands change the document through the map's engine
// (editing/navigation/DocMap.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vel {

class TCommandManager;
class TDoc;

// Options of the map that change its fonts (not stored).
struct TDocMapLook {
    bool LargeFonts = false;
    bool BoldTopLevel = false;
};
TDocMapLook& DocMapLook();

// The levels the map shows (the settings' choice, 0-8).
int32_t DocMapDepth();

class IDocMapPanel {
public:
    virtual ~IDocMapPanel() = default;
    // The document the map shows; null before the panel was made or once its document closed.
    virtual TDoc* Doc() = 0;
    // The headings the panel's commands act on (paragraph indices).
    virtual std::vector<int32_t> TargetHeadings() = 0;
    // Opens or folds every heading of the map.
    virtual void ExpandAll(bool expand) = 0;
    // Brings the map up to date and paints it again (its fonts may have changed).
    virtual void Refresh() = 0;
    // Puts the map, as the text it shows, on the clipboard.
    virtual void CopyMapText() = 0;
};

// The panel must outlive the manager's handlers.
void RegisterDocMapHandlers(TCommandManager& commands, IDocMapPanel& panel);

} // namespace vel
