// Moving a docked bar by dragging it: the tool band by the empty part of its toolbars goes to the top,
// left or right edge of the window; the Document Bar by the empty part of the bar goes to the top,
// bottom, left or right of the document area, or into the tool band. While the mouse drags, a red
// frame marks the dragged bar and a thicker one the place where it lands; letting go runs the
// placement command (the same as the View menu's), Escape gives up.
#pragma once

#include <QPointer>
#include <QRect>
#include <QWidget>
#include <vector>

class QPainter;

namespace vel {

// Draws `width` nested one-pixel red rectangles just inside `r`.
void DrawControlFrame(QPainter& p, const QRect& r, int width);

// A place a dragged bar can land on: its placement command, the rectangle it would take there and the
// edge that rectangle stands along (Inside: a place taken only while the mouse is in it).
struct TDockPlace {
    enum class TEdge { Top, Bottom, Left, Right, Inside };
    int command = 0;
    QRect rect;
    TEdge edge = TEdge::Top;
};

// The place a release at the point chooses: an inside place that holds the point, else the place whose
// edge is closest to it; null when there is no place.
const TDockPlace* NearestDockPlace(const std::vector<TDockPlace>& places, QPoint point);

class TDockDrag final : public QObject {
    Q_OBJECT
public:
    enum class TKind { Band, DocBar };
    TDockDrag(TKind kind, QWidget& bar);
    ~TDockDrag() override;
    // The mouse events of the bar's empty part, in global coordinates. Press remembers the place,
    // Move starts the drag beyond the drag distance (true while dragging), Release lands the bar
    // (true when a drag ended).
    void Press(QPoint global);
    bool Move(QPoint global);
    bool Release(QPoint global);
    void Cancel();
    bool Dragging() const { return dragging_; }
    // The place a release would choose now (command 0 when none), in the main window's coordinates.
    const TDockPlace& Target() const { return target_; }
    // The places the bar can go to, in the main window's coordinates.
    std::vector<TDockPlace> Places() const;
    // The frames' window while dragging (null otherwise).
    QWidget* FrameWindow() const { return overlay_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Track(QPoint global);
    int CurrentCommand() const;
    TKind kind_;
    QWidget& bar_;
    bool pressed_ = false;
    bool dragging_ = false;
    QPoint pressAt_;
    TDockPlace target_;
    QPointer<QWidget> overlay_;
};

} // namespace vel
