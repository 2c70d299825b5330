// List boxes that scroll with the program's own scroll bar (TScrollBarEx) laid over their right edge,
// so that the side panels' lists follow the light, dark and custom colour modes. TNonFlickListBox
// also paints a background colour of its own choice below its last item.
#pragma once

#include <QListWidget>

namespace vel {

class TScrollBarEx;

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

protected:
    void resizeEvent(QResizeEvent* event) override;
    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;
    void showEvent(QShowEvent* event) override;

private:
    TScrollBarEx* bar_;
    bool pending_ = false;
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
    void SetBackgroundColor(uint32_t color);

private:
    uint32_t background_ = kSystemWindowColor;
};

} // namespace vel
