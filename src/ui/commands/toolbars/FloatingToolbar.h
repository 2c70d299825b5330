// A floating toolbar: a small tool window with one command bar that a command shows beside the
// document. It never takes the keyboard focus, so that a click on one of its buttons leaves the caret
// and the typing where they were; it hides once a button has run or the user works elsewhere.
#pragma once

#include <QPointer>
#include <QWidget>

namespace vel {

class TCommandBar;
class TScrollBarEx;

class TFloatingToolbar final : public QWidget {
    Q_OBJECT
public:
    // Kind 0 is the browse toolbar ("Select object"); it is the only kind.
    TFloatingToolbar(int kind, QWidget* owner);
    int Kind() const { return kind_; }
    TCommandBar* Bar() const { return bar_; }
    // Shows the toolbar with its right edge at `rightEdge` and its top at `top` (screen coordinates),
    // kept above the bottom of the screen; the button that opened it is drawn pressed meanwhile.
    void ShowBeside(int rightEdge, int top, TScrollBarEx* opener);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void HideSoon();
    int kind_;
    TCommandBar* bar_ = nullptr;
    QPoint stored_;
    QPointer<TScrollBarEx> opener_;
    QPointer<QWidget> keyboardWindow_;
};

// The browse toolbar (4227), created on first use and kept; null until then.
TFloatingToolbar* BrowseToolbar(bool create = false);

} // namespace vel
