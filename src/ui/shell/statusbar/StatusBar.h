// The status bar at the bottom of the main window: up to 21 cells about the active document (caret
// position, modified, language, counts, view buttons, the zoom slider ...), a progress display for
// long operations and a plain message mode. It paints itself; its cells hide from cell 13 down as the
// window narrows, and clicks on the cells run their commands.
#pragma once

#include "shell/statusbar/StatusCells.h"

#include <QTimer>
#include <QWidget>

namespace vel {

class TDoc;
class TMainForm2;

class TStatusBar final : public QWidget {
    Q_OBJECT
public:
    TStatusBar(TMainForm2& mainForm, QWidget* parent);

    // The cells' contents and which cells the user switched on (View SBarPanels3).
    void SetState(const TStatusState& state, uint32_t shownMask);
    const TStatusState& State() const { return state_; }

    // Mode 0 shows the cells, 1 the progress display, 2 the message; repaints only on a change.
    void SetMessage(int mode, const QString& text);
    int MessageMode() const { return mode_; }
    QString MessageText() const { return message_; }
    // The progress display's range and position; a position change repaints only when the number of
    // filled squares changes.
    void SetProgressRange(int minimum, int maximum);
    void SetProgress(int position);
    int ProgressPosition() const { return position_; }
    int ProgressMaximum() const { return maximum_; }
    // The number of the 20 squares that are filled.
    int FilledSquares() const;
    void RepaintNow() { repaint(); }

    const TStatusLayout& Layout() const { return layout_; }
    // The text a cell shows now (what it paints).
    QString CellText(int cell) const;
    // The zoom slider's track within the bar.
    TZoomTrack ZoomTrack() const;
    // The part of the zoom slider under an x position: 0 zoom out, 1 track, 2 thumb, 3 zoom in, or
    // -1 outside the slider.
    int ZoomPartAt(int x) const;

    QSize sizeHint() const override;

    // The rectangle of a cell in the bar's coordinates.
    QRect CellRect(int cell) const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void Relayout();
    int CellAt(const QPoint& point) const;
    bool IsClickable(int cell) const;
    void ReleasedOnCell(int cell, const QPoint& point, Qt::KeyboardModifiers modifiers);
    void ReleasedOnSlider(const QPoint& point);
    void SetZoom(int32_t zoom);
    void RepeatZoomButton();
    // The bookmarks of the document in a list at the point; false when it has none.
    bool ShowBookmarksAt(TDoc& doc, const QPoint& globalPos);
    void PaintCells(class QPainter& painter);
    void PaintProgress(class QPainter& painter);
    void PaintCellContent(class QPainter& painter, int cell, const QRect& box);
    int Margin() const;
    int Separator() const;

    TMainForm2& mainForm_;
    TStatusState state_;
    uint32_t shownMask_ = 0;
    TStatusLayout layout_;
    int mode_ = 0;
    QString message_;
    int minimum_ = 0;
    int maximum_ = 100;
    int position_ = 0;
    int hoveredCell_ = kNoCell;
    int pressedCell_ = kNoCell;
    int hoveredZoomPart_ = -1;
    int pressedZoomPart_ = -1;
    bool repeated_ = false;
    bool draggingThumb_ = false;
    QTimer repeat_;
    qint64 lastThumbClick_ = 0;
};

} // namespace vel
