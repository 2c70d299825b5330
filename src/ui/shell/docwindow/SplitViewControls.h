// The controls of a split document window: TSVResizer, the bar between the panes that the user drags
// to divide them (a tracking line follows the mouse in steps of 0.5 % with a hint showing the
// percentage; the division is stored when the button goes up), and the handling of the inactive
// pane, which hands the live view over to itself when it is clicked, scrolled or dragged over.
#pragma once

#include "shell/docwindow/SplitResizer.h"

#include <QPointer>
#include <QWidget>

class QLabel;

namespace vel {

class TDocForm;

class TSVResizer final : public QWidget {
    Q_OBJECT
public:
    TSVResizer(TDocForm& form, QWidget* parent);
    ~TSVResizer() override;

    bool Dragging() const { return dragging_; }
    // The division the tracking line stands for now.
    int32_t TrackedRatio() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    bool SideBySide() const;
    TSplitAxis Axis() const;
    int32_t AxisCoordinate(const QPoint& global) const;
    void ShowTrackingLine(int32_t offset);
    void HideTrackingLine();
    void CancelDrag();

    TDocForm& form_;
    bool dragging_ = false;
    int32_t offset_ = 0;
    int32_t ratio_ = 0;
    int32_t startPos_ = 0;
    QPointer<QWidget> line_;
    QPointer<QLabel> hint_;
};

// Makes the widget that shows the inactive pane hand the live view over on a click (either button,
// the click itself is not passed on), on the wheel (which then scrolls the new live pane) and when
// something is dragged over it.
void InstallInactivePaneHandling(QWidget& pane, TDocForm& form);

} // namespace vel
