// The control board's layout as the settings keep it, and the board's commands: which panels are
// switched off or sit on the second board, each board's current panel, the boards' extra widths, and
// the commands that switch the board on and off, close one side, choose one or two boards, swap their
// sides, and move a panel between them. The boards' windows only dock and draw what this decides.
#pragma once

#include "commands/panels/BoardPanels.h"

#include <cstdint>

namespace vel {

class TCommandManager;
struct TViewOptions;

// Whether this program has the panel (the others get their buttons once they are built).
bool IsBoardPanelBuilt(int panel);

// 0: one board on the left, 1: one board on the right, 2: a board on each side.
int BoardMode(const TViewOptions& view);
bool IsBoardPanelOff(const TViewOptions& view, int panel);
bool IsBoardPanelOnSecond(const TViewOptions& view, int panel);
// The board (0 or 1) the panel belongs to.
int BoardOfPanel(const TViewOptions& view, int panel);
int32_t& CurrentBoardPanel(TViewOptions& view, int board);
// The width a board has above the least width, and setting it (kept in the settings, 16 bits each).
int BoardExtraWidth(const TViewOptions& view, int board);
void SetBoardExtraWidth(TViewOptions& view, int board, int extra);

// The settings rules, then the same for the panels this program has: a board's current panel is one
// of them, and some panel is on.
void NormalizeBoardLayout(TViewOptions& view);
// The panel items of a board's settings menu: a panel that is off comes on (on that board), one on
// the other board moves, one on this board goes off.
void ToggleBoardPanelItem(TViewOptions& view, int board, int panel);
void SetBoardLayoutMode(TViewOptions& view, int mode);
// Closes one side of two boards (false with one board: the whole board goes off instead).
bool CloseBoardSide(TViewOptions& view, int board);
void SwapBoardSides(TViewOptions& view);

// The boards' windows as the commands reach them.
class IControlBoard : public IBoardPanels {
public:
    // True when the (first) board is on show.
    virtual bool IsOn() const = 0;
    // Docks and shows the boards as the settings say.
    virtual void Place() = 0;
    // Hands the keyboard focus to the main window (the board went off).
    virtual void FocusMainWindow() = 0;
};

// The board commands (on/off, close a side, layout, swap, hover previews, the panel items of the
// settings menus, and the panel buttons). The board must outlive the manager's handlers.
void RegisterControlBoardHandlers(TCommandManager& commands, IControlBoard& board);

} // namespace vel
