// The border picture of the Table Properties dialog: a small table that stands for the chosen cells,
// laid out and painted by the document painter with the borders the cells show. Each of its six
// border parts (the four outer edges and the inside lines) is a band the user clicks to set or clear
// that border, holds to pick the border up, or right-clicks to copy and paste borders. The keyboard
// reaches the parts too: arrows choose a part, Space toggles it, the menu key opens the menu.
#pragma once

#include "document/borders/BorderSet.h"

#include <QImage>
#include <QWidget>

#include <array>
#include <cstdint>

namespace vel {

class TTableBorderPicture final : public QWidget {
    Q_OBJECT
public:
    explicit TTableBorderPicture(QWidget* parent = nullptr);
    // Lays the picture out anew for the parts shown on one or two rows and columns.
    void SetParts(const std::array<TBorderSide, 6>& parts, int rows, int columns);
    // The part under the mouse (or chosen from the keyboard), -1 for none.
    int CurrentPart() const { return current_; }
    // The band of a part in the picture; empty for an inside part the picture does not show.
    QRect PartRect(int part) const { return rects_[size_t(part)]; }
    // The picture as shown (the table, the current part's band tinted, the frame).
    const QImage& Picture() const { return shown_; }
    QSize sizeHint() const override;

Q_SIGNALS:
    // A click on a part; `held`: the button was held down longer than a second (pick the border up).
    void PartClicked(int part, bool held);
    // The context menu asked for at a global position, with the part under it (-1 none).
    void MenuRequested(int part, QPoint global);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool event(QEvent* event) override;

private:
    void Rebuild();
    void Tint();
    int PartAt(QPoint p) const;
    void SetCurrent(int part);
    QString HintOf(int part) const;

    std::array<TBorderSide, 6> parts_ {};
    int rows_ = 1;
    int columns_ = 1;
    std::array<QRect, 6> rects_ {};
    int current_ = -1;
    uint64_t pressedAt_ = 0; // tick of the left button's press, 0 none
    QImage table_; // the painted table
    QImage shown_;
};

} // namespace vel
