// The list pop-up: a borderless window that shows a list at a screen point, lets the user pick one
// entry with the mouse or the keyboard (typing the start of an entry makes it current), and reports
// the choice through a callback. The next pop-up of the same entries opens where the last one was left.
#pragma once

#include <QPoint>
#include <QStringList>
#include <QWidget>
#include <array>
#include <functional>

class QListWidget;
class QToolButton;

namespace vel {

class TBrowseStrListForm final : public QWidget {
    Q_OBJECT
public:
    TBrowseStrListForm(
        const QStringList& entries, std::function<void(int)> choose, QWidget* parent = nullptr);
    ~TBrowseStrListForm() override;
    // At the point, kept on the screen; a point whose x is the smallest integer centres the pop-up on
    // the parent's window.
    void ShowAt(QPoint point);
    QListWidget& List() const { return *list_; }
    const QString& TypeAhead() const { return typed_; }
    // A printable character typed while the pop-up is open.
    void TypeChar(QChar c);
    void Choose();
    // Paged mode: a list taller than three quarters of the screen shows as many rows as fit, with
    // buttons for first page, page up and line up above it and line down, page down and last page
    // below it (they repeat while held); the wheel then scrolls by pages.
    enum TNavButton : int { nbFirst, nbPageUp, nbLineUp, nbLineDown, nbPageDown, nbLast, nbCount };
    bool Paged() const { return paged_; }
    int Rows() const { return rows_; }
    int TopRow() const;
    QToolButton* NavButton(int which) const { return nav_[size_t(which)]; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QStringList entries_;
    std::function<void(int)> choose_;
    QListWidget* list_;
    QString typed_;
    bool chosen_ = false;
    bool paged_ = false;
    int rows_ = 0;
    std::array<QToolButton*, nbCount> nav_ {};
    void Navigate(int which);
};

// Shows the pop-up when the list is not empty; the callback gets the chosen entry's index.
TBrowseStrListForm* ShowBrowseStrListPopup(
    const QStringList& entries, QPoint point, std::function<void(int)> choose, QWidget* parent);

} // namespace vel
