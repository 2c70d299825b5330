// The window of notifications: a small borderless window above the status bar's notification cell,
// listing the shown notifications with their links. A click on a link closes it and leaves the action
// to the main window's idle work; closing it marks every notification read.
#pragma once

#include <QFrame>

class QTextBrowser;

namespace vel {

class TNotificationCenter;

class TNotificationForm final : public QFrame {
    Q_OBJECT
public:
    // `anchor`: the notification cell in global coordinates; the window stands right-aligned above it.
    TNotificationForm(TNotificationCenter& center, const QRect& anchor, QWidget* parent);
    // Fills the text again (a notice arrived or went while the window is open).
    void Rebuild();
    QTextBrowser& Browser() const { return *browser_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Place();
    TNotificationCenter& center_;
    QRect anchor_;
    QTextBrowser* browser_;
};

} // namespace vel
