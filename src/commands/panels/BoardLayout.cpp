/*
 * Keeps the control board's layout as bits and numbers in TViewOptions and turns the board's
 * commands into changes of them. One mask holds the panels that are off, another those on the
 * second board, and the second counts only while the mode in controlBoard[1] is 2. The layout
 * functions touch the settings alone; the handlers registered at the end call them and then have
 * the board's Place put the result on screen. NormalizeBoardLayout repairs settings whose current
 * panels no longer fit the masks.
 */
#include "commands/panels/BoardLayout.h"

#include "commands/manager/CommandManager.h"
#include "document/doc/Doc.h"
#include "editing/selection/SelectionPreview.h"
#include "services/CommandIds.h"
#include "services/settings/ConfigMan.h"

#include <algorithm>

namespace vel {

namespace {

constexpr int32_t kHoverPreviewFlag = 0x200;

} // namespace

bool IsBoardPanelBuilt(int panel)
{
    // Doubles as the range check for panel numbers read from the settings, so it has to come
    // before any `1 << panel` on such a number.
    return panel >= 0 && panel < kBoardPanelCount;
}

int BoardMode(const TViewOptions& view)
{
    return view.controlBoard[1];
}

bool IsBoardPanelOff(const TViewOptions& view, int panel)
{
    return (view.disabledPanels & (1 << panel)) != 0;
}

// Second-board bits left in the settings have no effect with a single board: outside mode 2 each
// panel belongs to board 0.
bool IsBoardPanelOnSecond(const TViewOptions& view, int panel)
{
    return BoardMode(view) == 2 && (view.secondPanePanels & (1 << panel)) != 0;
}

int BoardOfPanel(const TViewOptions& view, int panel)
{
    return IsBoardPanelOnSecond(view, panel) ? 1 : 0;
}

// Returns a reference into the settings, so assigning to the result changes the board's current
// panel.
int32_t& CurrentBoardPanel(TViewOptions& view, int board)
{
    return board == 0 ? view.cbShownPanel : view.cbSecondPanel;
}

int BoardExtraWidth(const TViewOptions& view, int board)
{
    // The low half belongs to board 0 and the high half to board 1: 0x00500064 means 100 extra for
    // board 0 and 80 for board 1. The unsigned copy keeps the right shift from dragging in a sign
    // bit.
    const uint32_t cx = uint32_t(view.cbCx);
    return int(board == 0 ? (cx & 0xFFFF) : (cx >> 16));
}

void SetBoardExtraWidth(TViewOptions& view, int board, int extra)
{
    uint32_t cx = uint32_t(view.cbCx);
    // Without the clamp a negative or too large width would spill into the other board's 16 bits.
    extra = std::clamp(extra, 0, 0xFFFF);
    cx = board == 0 ? ((cx & 0xFFFF0000u) | uint32_t(extra)) : ((cx & 0xFFFFu) | (uint32_t(extra) << 16));
    view.cbCx = int32_t(cx);
}

void NormalizeBoardLayout(TViewOptions& v)
{
    NormalizeControlBoard(v);
    for (int board = 0; board < 2; ++board) {
        if (board == 1 && BoardMode(v) != 2)
            break;
        // A current panel stays if it exists, is on and belongs to this board. Otherwise the
        // highest-numbered panel that qualifies replaces it; when none does, the old number is
        // left in place.
        int32_t& current = CurrentBoardPanel(v, board);
        if (IsBoardPanelBuilt(current) && !IsBoardPanelOff(v, current) && BoardOfPanel(v, current) == board)
            continue;
        for (int n = kBoardPanelCount - 1; n >= 0; --n)
            if (IsBoardPanelBuilt(n) && !IsBoardPanelOff(v, n) && BoardOfPanel(v, n) == board) {
                current = n;
                break;
            }
    }
    // With every panel off there would be nothing to show, so Headings is switched back on and
    // made current.
    bool anyShown = false;
    for (int n = 0; n < kBoardPanelCount; ++n)
        anyShown = anyShown || (IsBoardPanelBuilt(n) && !IsBoardPanelOff(v, n));
    if (!anyShown) {
        v.disabledPanels &= ~(1 << bpHeadings);
        v.cbShownPanel = bpHeadings;
    }
}

// Expects n within 0 to kBoardPanelCount - 1, since it is shifted unchecked. A panel that comes on
// or moves also becomes the current one of its new board; switching one off leaves the current
// number alone.
void ToggleBoardPanelItem(TViewOptions& v, int board, int n)
{
    const int bit = 1 << n;
    if (board == 0) {
        if (IsBoardPanelOff(v, n)) {
            v.disabledPanels &= ~bit;
            if (IsBoardPanelOnSecond(v, n))
                v.secondPanePanels &= ~bit;
            v.cbShownPanel = n;
        } else if (IsBoardPanelOnSecond(v, n)) {
            v.secondPanePanels &= ~bit;
            v.cbShownPanel = n;
        } else {
            v.disabledPanels |= bit;
        }
        return;
    }
    if (IsBoardPanelOff(v, n)) {
        v.disabledPanels &= ~bit;
        v.secondPanePanels |= bit;
        if (BoardMode(v) != 2)
            v.controlBoard[1] = 2;
        v.cbSecondPanel = n;
    } else if (IsBoardPanelOnSecond(v, n)) {
        v.disabledPanels |= bit;
        v.secondPanePanels &= ~bit;
    } else {
        v.secondPanePanels |= bit;
        if (BoardMode(v) != 2)
            v.controlBoard[1] = 2;
        // The panel's own bit is already set here, so it counts as gone from the left board.
        bool boardZeroEmpty = true;
        for (int i = 0; i < kBoardPanelCount; ++i)
            boardZeroEmpty = boardZeroEmpty
                && (!IsBoardPanelBuilt(i) || IsBoardPanelOff(v, i) || (v.secondPanePanels & (1 << i)));
        if (boardZeroEmpty) {
            // The last panel of the left board moved: one board on the right shows it.
            v.secondPanePanels = 0;
            v.controlBoard[1] = 1;
            v.cbShownPanel = n;
        } else {
            v.cbSecondPanel = n;
            // The left board was showing the panel that just moved, so it falls back to its
            // highest remaining one.
            if (v.cbShownPanel == n)
                for (int i = kBoardPanelCount - 1; i >= 0; --i)
                    if (IsBoardPanelBuilt(i) && !IsBoardPanelOff(v, i) && !(v.secondPanePanels & (1 << i))) {
                        v.cbShownPanel = i;
                        break;
                    }
        }
    }
}

// Modes 0 and 1 clear the second-board mask, which puts all panels on the single board. Mode 2 has
// to find panels for the right side: those that were off come on there, and only if none was off
// are some taken from the left.
void SetBoardLayoutMode(TViewOptions& v, int mode)
{
    v.controlBoard[1] = uint8_t(mode);
    v.secondPanePanels = 0;
    if (mode != 2)
        return;
    int hidden = 0;
    for (int n = 0; n < kBoardPanelCount; ++n)
        if (IsBoardPanelBuilt(n) && IsBoardPanelOff(v, n))
            hidden |= 1 << n;
    if (hidden) {
        v.secondPanePanels = hidden;
        v.disabledPanels &= ~hidden;
    } else {
        // The five highest panels other than the left board's current one go right.
        int moved = 0;
        // With panel 0 current and nothing off, panels 10, 9, 8, 7 and 6 move, giving the mask
        // 0x7C0; with panel 9 current it is 10, 8, 7, 6 and 5.
        for (int n = kBoardPanelCount - 1; n >= 0 && moved < 5; --n)
            if (n != v.cbShownPanel && IsBoardPanelBuilt(n)) {
                v.secondPanePanels |= 1 << n;
                ++moved;
            }
    }
}

// The panels of the closed side are switched off, not moved to the side that stays.
bool CloseBoardSide(TViewOptions& v, int board)
{
    if (BoardMode(v) != 2)
        return false;
    if (board == 0) {
        v.controlBoard[1] = 1;
        // The mask still tells the two sides apart here, so it is cleared only after this loop.
        // The surviving right board then becomes the single board 0 and takes over the second
        // board's current panel and width.
        for (int n = 0; n < kBoardPanelCount; ++n)
            if (!(v.secondPanePanels & (1 << n)))
                v.disabledPanels |= 1 << n;
        v.secondPanePanels = 0;
        v.cbShownPanel = v.cbSecondPanel;
        SetBoardExtraWidth(v, 0, BoardExtraWidth(v, 1));
    } else {
        v.controlBoard[1] = 0;
        v.disabledPanels |= v.secondPanePanels;
        v.secondPanePanels = 0;
    }
    return true;
}

void SwapBoardSides(TViewOptions& v)
{
    if (BoardMode(v) != 2)
        return;
    // The left board's visible panels become the new second-board mask, and the former
    // second-board panels fall to the left by dropping out of it. With panels 0 to 2 on and mask
    // 0b100, the new mask is 0b011. The extra widths stay with their sides.
    int others = 0;
    for (int n = 0; n < kBoardPanelCount; ++n)
        if (!IsBoardPanelOff(v, n) && !(v.secondPanePanels & (1 << n)))
            others |= 1 << n;
    v.secondPanePanels = others;
    std::swap(v.cbShownPanel, v.cbSecondPanel);
}

namespace {

TViewOptions& View()
{
    return GetConfigMan().View();
}

void ToggleBoard(IControlBoard& board)
{
    // What the user sees decides: a board the settings switch on but not yet placed counts as off.
    View().controlBoard[0] = board.IsOn() ? 0 : 1;
    board.Place();
    if (!View().controlBoard[0])
        board.FocusMainWindow();
}

} // namespace

void RegisterControlBoardHandlers(TCommandManager& commands, IControlBoard& board)
{
    const TRegistrarScope scope(commands, TRegistrar::ControlBoard);
    IControlBoard* on = &board;
    commands.RegisterHandler(cmControlBoard, [on](int) { ToggleBoard(*on); });
    // The offset from cmCloseLeftBoard is the board number, 0 or 1. With a single board there is
    // no side to close, so the whole board is toggled.
    commands.RegisterHandler(cmCloseLeftBoard, cmCloseRightBoard, [on](int id) {
        if (!CloseBoardSide(View(), id - cmCloseLeftBoard)) {
            ToggleBoard(*on);
            return;
        }
        on->Place();
    });
    // The offset from cmPanelsLeft is stored as the mode itself, so the order of these command ids
    // must match modes 0, 1 and 2.
    commands.RegisterHandler(cmPanelsLeft, cmPanelsLeftAndRight, [on](int id) {
        SetBoardLayoutMode(View(), id - cmPanelsLeft);
        on->Place();
    });
    commands.RegisterHandler(cmPanelsSwapSides, [on](int) {
        if (BoardMode(View()) != 2)
            return;
        SwapBoardSides(View());
        on->Place();
    });
    // A preview already running is ended too, so that it does not outlast the change of the
    // setting.
    commands.RegisterHandler(cmPanelsMouseHoverPreviews, [manager = &commands](int) {
        View().flags ^= kHoverPreviewFlag;
        if (TDoc* doc = manager->GetTargetDoc(); doc && SelectionPreviewRuns(*doc))
            EndSelectionPreview(*doc);
    });
    for (int n = 0; n < kBoardPanelCount; ++n) {
        if (!IsBoardPanelBuilt(n))
            continue;
        // The second board's panel items run 6450 + N.
        commands.RegisterHandler(cmPanelsHeadings + n, [on, n](int) {
            ToggleBoardPanelItem(View(), 0, n);
            on->Place();
        });
        commands.RegisterHandler(kSecondBoardPanelCommands.first + n, [on, n](int) {
            ToggleBoardPanelItem(View(), 1, n);
            on->Place();
        });
    }
    // The panels' own buttons, run as commands (a toolbar button or a key may carry them too).
    for (int n = 0; n < kBoardPanelCount; ++n)
        if (IsBoardPanelBuilt(n))
            commands.RegisterHandler(cmHeadings + n, [on, n](int) { on->Show(n); });
}

} // namespace vel
