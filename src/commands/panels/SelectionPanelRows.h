// The rows of the control board's Selection panel: the locked fragments when there are any, else the
// fragments of the selection (the user's own while a hover preview shows something else), each shown
// as the start of its text; and going to a row's fragment.
#pragma once

#include "document/model/TextPos.h"

#include <string>
#include <vector>

namespace vel {

class TCommandManager;
class TDoc;

// An item's text: the range's text within its first paragraph, at most this many characters.
inline constexpr int kSelItemChars = 100;

struct TSelectionPanelRows {
    std::vector<TTextRange> Ranges;
    std::vector<std::u16string> Texts; // one a range, control characters as spaces
    bool Locked = false; // the rows are the locked fragments
};
TSelectionPanelRows SelectionPanelRows(TDoc& doc);

// Moves the caret to the start of row `index`'s fragment, the selection left as it is (the user's
// own selection comes back first when a preview shows another); a header or footer being edited is
// left for a locked fragment of the main text.
void GoToSelectionPanelRow(TDoc& doc, int index);

// The panel as the locked-fragment commands see it: which rows the user highlighted.
class ISelectionPanel {
public:
    virtual ~ISelectionPanel() = default;
    // The highlighted rows of the active document's list, in list order (empty when the panel is
    // not shown).
    virtual std::vector<int> ChosenRows() const = 0;
};

// The commands of the panel's highlighted locked fragments: exclude them from the locked selection,
// delete them, copy them, select them again. The panel must outlive the manager's handlers.
void RegisterSelectionPanelHandlers(TCommandManager& commands, ISelectionPanel& panel);

} // namespace vel
