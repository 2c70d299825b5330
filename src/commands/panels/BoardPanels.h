// The side panels of the control board, as the commands see them: their numbers (the order of the
// board's panel buttons and of the settings' panel bits) and what a panel command may ask of the
// board that hosts them.
#pragma once

namespace vel {

enum TBoardPanel : int {
    bpHeadings = 0,
    bpBookmarks = 1,
    bpIndex = 2,
    bpSections = 3,
    bpStyles = 4,
    bpLists = 5,
    bpReveal = 6,
    bpSelection = 7,
    bpFind = 8,
    bpFormatPalette = 9,
    bpClipLibrary = 10,
    kBoardPanelCount = 11,
};

// The board as a panel's commands reach it: a command run from a menu or a key may have to bring
// its panel up first, and a change a command makes shows at once in the panel on show.
class IBoardPanels {
public:
    virtual ~IBoardPanels() = default;
    // True when the panel is the current one of a board on show.
    virtual bool IsShown(int panel) const = 0;
    // Shows the panel on its board, switching the board on when needed.
    virtual void Show(int panel) = 0;
    // Brings the panel up to date with the active document, when it has been made.
    virtual void Refresh(int panel) = 0;
};

} // namespace vel
