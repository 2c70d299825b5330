// The other form bases: the clipboard keys of the main and document windows, the pop-up that goes
// away when it loses activation, and the floating tool window placed once above the main window's
// bottom.
#pragma once

#include "ui/widgets/FormEx.h"

#include <QWidget>
#include <functional>

class QKeyEvent;

namespace vel {

// The commands the clipboard keys of a command form run: Cut 3420, Copy 3340, Paste 3360, Delete
// 3200 (0 for any other key).
int ClipboardCommandOfKey(const QKeyEvent& event);
// Runs the command of a clipboard key through the command manager; true when the key was one.
bool RouteClipboardKey(const QKeyEvent& event);

// A pop-up that stays on top and closes itself (deferred) when it loses activation.
class TPopupStayOnTopForm : public QWidget {
    Q_OBJECT
public:
    explicit TPopupStayOnTopForm(QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;
};

// Moves a window to the bottom of the main window: centred across it, its bottom on the main window's
// bottom raised by `count` times the height of the main window's status bar.
void PlaceAtBottom(QWidget& form, const QWidget& mainWindow, int count);

// A non-modal tool window that is placed the first time it is shown and then keeps the position the
// user gives it.
class TFloatingNonModalForm : public TFormEx {
    Q_OBJECT
public:
    explicit TFloatingNonModalForm(QWidget* parent = nullptr);
    // How many status-bar heights the window's bottom keeps above the main window's bottom.
    uint8_t rowsAboveBottom = 0;
    // Where the first placement puts the window (the main window centres it above its bottom);
    // without it the window system places it.
    std::function<void(QWidget& form, int rowsAboveBottom)> placeAtBottom;

    void PlaceAndShow(bool show);
    bool Placed() const { return placed_; }

private:
    bool placed_ = false;
};

} // namespace vel
