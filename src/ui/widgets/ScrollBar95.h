// A standard scroll bar that knows its page: the visible amount of what it scrolls, which also sizes
// its thumb. Positions are full 32-bit integers. The program sets positions quietly (without a change
// event) when the view moved by other means.
#pragma once

#include <QScrollBar>

namespace vel {

class TScrollBar95 : public QScrollBar {
    Q_OBJECT
public:
    explicit TScrollBar95(Qt::Orientation orientation, QWidget* parent = nullptr);

    int PageSize() const { return pageStep(); }
    // The page (the thumb's share of the range) and the step of Page Up and Page Down.
    void SetPageSize(int page);
    // Moves the thumb without a valueChanged signal.
    void SetPositionQuiet(int position);
};

} // namespace vel
