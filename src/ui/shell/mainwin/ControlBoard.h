// The control board: a docked side area of the main window that shows one side panel at a time,
// chosen with the bar of panel buttons under its header; the current panel's commands sit in a bar
// at the bottom. One board docks at the left or right edge, or two boards at both edges, each with
// its own panels. The choice of panels, the layout and the widths are kept in the settings.
#pragma once

#include "commands/panels/BoardLayout.h"

#include <QWidget>
#include <vector>

class QDockWidget;
class QGridLayout;
class QHBoxLayout;
class QLayout;
class QLabel;
class QMainWindow;
class QStackedWidget;
class QToolButton;

namespace vel {

class TControlBoard final : public QWidget {
    Q_OBJECT
public:
    TControlBoard(int number, QWidget* parent);
    int Number() const { return number_; }
    // Lays the board out for the board state, then shows its current panel.
    void Relayout();
    void ShowPanel(int panel);
    int CurrentPanel() const;
    void RefreshCurrentPanel();
    void UpdateBottomBar();
    std::vector<int> PanelButtons() const;
    std::vector<int> BottomBarCommands() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    int number_;
    bool sizeLayout_ = false;
    QLabel* caption_ = nullptr;
    QToolButton* settingsButton_ = nullptr;
    QToolButton* closeButton_ = nullptr;
    QWidget* panelBar_ = nullptr;
    QGridLayout* panelBarLayout_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    QWidget* bottomBar_ = nullptr;
    QLayout* bottomLayout_ = nullptr;
    std::vector<QWidget*> containers_;
    int shown_ = -1;
};

// Creates the boards' docks in the main window and registers the board commands.
void InstallControlBoard(QMainWindow& window);
// Shows or hides the boards as the state and the active document say; the main window calls it when
// the active document changes, so that the board is in place before the document is first laid out.
void SyncControlBoard();
// The width the boards will take from the document area once a document is active, beyond what
// they take now (they show only with a document): a document window placed before its document
// becomes the active one is sized for the area that is left then.
int ControlBoardWidthToCome();
TControlBoard* GetControlBoard();
TControlBoard* GetSecondControlBoard();
QDockWidget* ControlBoardDock(int board);
// The panel's singleton, or null before it was first shown.
QWidget* BoardPanel(int panel);
// Shows the panel on the board it belongs to, switching the board on when needed.
void ShowControlBoardPanel(int panel);
bool IsControlBoardPanelShown(int panel);
// The facts of the board and its panels that the command rules ask; -1 for others.
int ControlBoardFact(int fact, int arg);
// The boards as the panels' commands reach them.
IBoardPanels& ControlBoardPanels();
// The board's minimum width: seven panel buttons.
int ControlBoardMinWidth();

} // namespace vel
