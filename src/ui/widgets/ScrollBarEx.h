// The program's own scroll bar: drawn in the interface colour mode's colours (light, dark or custom)
// instead of the desktop theme's, with up to three extra browse buttons and a filler square. Holding
// an arrow or the track steps once at once and then, after about half a second, every 50 ms; dragging
// the thumb moves the position with the page of what it scrolls kept in proportion. The rules live in
// commands/controls/ScrollBarRules.h; this widget measures, paints and routes the mouse.
#pragma once

#include "commands/controls/ControlColors.h"
#include "commands/controls/ScrollBarRules.h"

#include <QTimer>
#include <QWidget>
#include <functional>
#include <optional>

namespace vel {

class TScrollBarEx : public QWidget {
    Q_OBJECT
public:
    explicit TScrollBarEx(Qt::Orientation orientation, QWidget* parent = nullptr);

    Qt::Orientation Orientation() const { return orientation_; }
    bool Vertical() const { return orientation_ == Qt::Vertical; }

    // The parts the bar may show (PartBit of each); arrows, track and thumb by default.
    uint8_t AvailableParts() const { return available_; }
    void SetAvailableParts(uint8_t parts);

    int32_t Minimum() const { return range_.min; }
    int32_t Maximum() const { return range_.max; }
    int32_t Position() const { return range_.position; }
    int32_t Page() const { return range_.page; }
    int32_t SmallStep() const { return range_.smallStep; }
    int32_t LargeStep() const { return range_.largeStep; }
    // Range changes lay the bar out again (the position is not announced).
    void SetRange(int32_t min, int32_t max);
    void SetPage(int32_t page);
    void SetSteps(int32_t smallStep, int32_t largeStep);
    // Clamped to min .. max - page + 1; a change lays out, repaints and announces Changed.
    void SetPosition(int32_t position);
    // The same without Changed: the program moved the view by other means.
    void SetPositionQuiet(int32_t position);
    int32_t LastPosition() const { return LastScrollPosition(range_); }

    // SaveRange remembers minimum, maximum and page; UpdateIfRangeChanged lays out and repaints only
    // when one of them differs since.
    void SaveRange();
    void UpdateIfRangeChanged();
    // Lays the bar out for a length (0 = its own).
    void CalcLayout(int length = 0);
    const TScrollLayout& Layout() const { return layout_; }
    // The part's rectangle in the bar's own coordinates.
    QRect PartRect(uint8_t part) const;
    uint8_t PressedPart() const { return pressed_; }
    // A part drawn pressed while something it opened is shown (spNone: none).
    void SetHeldPart(uint8_t part);
    uint8_t HeldPart() const { return held_; }

    // The length of one button: the desktop's scroll bar extent.
    int ButtonSize() const;
    // Paints the bar at an offset of another painter (the document window draws it into a snapshot).
    void PaintTo(QPainter& painter, QPoint offset);

    // Colours; by default those of the colour mode in force at each paint.
    void SetColors(std::optional<TControlColors> colors);
    TControlColors Colors() const;
    // A hint for a part (the extra buttons name their commands); empty for none.
    std::function<QString(uint8_t part)> PartHint;
    // Shown on a right click (the document window's "VSCRLBAR" and "HSCRLBAR" menus).
    std::function<void(const QPoint& globalPos)> OnContextMenu;

    QSize sizeHint() const override;

Q_SIGNALS:
    void Changed(int position);
    void ThumbMoved(int position);
    void ButtonClicked(int part);
    void Released();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int Along(const QPoint& p) const { return Vertical() ? p.y() : p.x(); }
    int Length() const { return Vertical() ? height() : width(); }
    void StepOnce();
    void OnRepeatTick();
    void CancelPress();
    void PaintPart(QPainter& painter, uint8_t part, const QRect& rect, const TControlColors& colors);

    Qt::Orientation orientation_;
    uint8_t available_ = kArrowParts;
    TScrollRange range_;
    TScrollLayout layout_;
    std::optional<TScrollRange> saved_;
    int savedLength_ = -1;
    uint8_t hot_ = spNone;
    uint8_t pressed_ = spNone;
    uint8_t held_ = spNone;
    int pressAlong_ = 0;
    int grabOffset_ = 0;
    int mouseAlong_ = 0;
    int repeatTicks_ = 0;
    QTimer repeat_;
    std::optional<TControlColors> colors_;
};

} // namespace vel
