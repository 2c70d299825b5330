// List boxes that scroll with the program's own scroll bar (TScrollBarEx) laid over their right edge,
// so that the side panels' lists follow the light, dark and custom colour modes. A list of one
// column has the bar; a grid (icon mode, wrapping) keeps the desktop's bar. An item whose text is
// cut off by the list's edge (or by the bar) shows whole in a hint laid over it. TNonFlickListBox
// also paints a background colour of its own choice below its last item.
#pragma once

#include <QListWidget>

namespace vel {

class TScrollBarEx;

// The hint over a cut-off item: the item's whole text in the hint colours and the list's font, its
// text lined up with the item's. It takes no focus; the mouse goes through it to the list below.
class TListBoxHintWindow final : public QWidget {
    Q_OBJECT
public:
    // `target` (the list's viewport) gets the mouse input that reaches the hint.
    TListBoxHintWindow(QWidget* parent, QWidget* target);
    // Shows `text` with its text's left edge at `textLeft` (global), over a row at `rowTop` (global)
    // of `rowHeight`; kept on the screen that holds the row.
    void ShowAt(const QString& text, const QFont& font, QPoint textLeft, int rowTop, int rowHeight);
    const QString& Text() const { return text_; }
    int Row = -1;

    // Frame and inner margin, in pixels.
    static constexpr int kBorder = 1;
    static constexpr int kMargin = 2;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* target_;
    QString text_;
};

class TListBoxEx : public QListWidget {
    Q_OBJECT
public:
    explicit TListBoxEx(QWidget* parent = nullptr);

    // More items than fit.
    bool NeedsScrolling() const;
    int VisibleRows() const;
    TScrollBarEx& ScrollBar() const { return *bar_; }
    // Shows, places and sets the bar for the items and the height (run after every change).
    void UpdateScrollBar();

    // Cut-off items show their whole text in a hint (on by default; lists that draw their items
    // themselves without text turn it off).
    bool CutOffHints = true;
    // The text of the row when it is cut off by the list's edge or its bar; empty when it fits.
    QString CutOffText(int row) const;
    // Shows the hint for the row when its text is cut off, else hides it; true when shown.
    bool ShowCutOffHint(int row);
    void HideCutOffHint();
    // The hint window, or null before the first hint.
    TListBoxHintWindow* CutOffHint() const { return hint_; }

protected:
    bool viewportEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    // Where the row's text starts in the viewport, and how wide the row may show it.
    int TextLeft(int row) const;
    int ClientWidth() const;

    TScrollBarEx* bar_;
    TListBoxHintWindow* hint_ = nullptr;
    bool pending_ = false;
    bool updating_ = false;
    void ScheduleUpdate();
};

class TNonFlickListBox : public TListBoxEx {
    Q_OBJECT
public:
    // The system window colour.
    static constexpr uint32_t kSystemWindowColor = 0x80000000u;
    // The colour palette's automatic colour (the colour mode's background).
    static constexpr uint32_t kAutomaticColor = 0xFF000000u;

    explicit TNonFlickListBox(QWidget* parent = nullptr);
    uint32_t BackgroundColor() const { return background_; }

private:
    uint32_t background_ = kSystemWindowColor;
};

} // namespace vel
