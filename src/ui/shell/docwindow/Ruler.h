// The rulers of a document window: a scale in the user's measurement unit along the page of the
// caret, the page's margins set off from the text area and, on the horizontal ruler, the indents,
// tab stops, default tabs, text columns and table cells of the caret's place. Dragging a margin, an
// indent marker, a tab stop or a column edge changes it when the button goes up (one undo step);
// a click places a tab of the kind the selector at the left end shows; a double click opens the
// matching dialog; a right click shows the ruler's menu. What is drawn comes from a snapshot of the
// document (shell/docwindow/RulerModel.h), redrawn only when the snapshot changes.
#pragma once

#include "shell/docwindow/RulerModel.h"

#include <QPointer>
#include <QWidget>

class QLabel;

namespace vel {

class TDocForm;

// What lies under a point of a ruler (the kinds of the hint texts).
struct TRulerHit {
    int Kind = 0;
    int32_t Grab = 0; // pixels from the point to the anchor of what was hit
    int Column = -1;
    int Tab = -1;
};

class TRuler final : public QWidget {
    Q_OBJECT
public:
    TRuler(TDocForm& form, Qt::Orientation orientation, QWidget* parent);
    ~TRuler() override;
    Qt::Orientation Orientation() const { return orientation_; }
    // The thickness of the ruler across its length.
    int Thickness() const;
    QSize sizeHint() const override;
    // Takes a new snapshot (or the one given); repaints only when it differs from the one drawn.
    void Refresh(const TRulerSnapshot* taken = nullptr);
    // What the ruler was last drawn from.
    const TRulerSnapshot& State() const { return state_; }
    TRulerHit HitTest(QPoint p) const;
    // The x (horizontal ruler) of a length measured from the text area's left edge, and back.
    int32_t XOfTwips(int32_t twipsFromTextLeft) const;
    int32_t TwipsOfX(int32_t x) const;
    // Where the text area begins along the ruler (the top margin's edge on the vertical ruler).
    int32_t TextStart() const { return Geometry(state_).textStart; }
    int32_t TextEnd() const { return Geometry(state_).textEnd; }
    // The drag running (0 none, 1 margin, 2 indent, 3 tab, 4 column edge, 5 column gap).
    int DragMode() const { return drag_.mode; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct TGeometry {
        int32_t pageStart = 0, pageEnd = 0; // along the ruler
        int32_t textStart = 0, textEnd = 0;
        int32_t columnStart = 0; // the caret's column's left edge
        int32_t cellStart = 0; // the column's left plus the caret cell's left offset
    };
    struct TDrag {
        int mode = 0;
        int which = 0; // margin 0-3, indent marker 0-3
        int column = -1;
        int32_t grab = 0;
        int32_t startValue = 0, value = 0;
        TIndentDrag startIndents {}, indents {};
        int32_t startWidth = 0, startGap = 0, startNextWidth = 0;
        bool draggedOff = false;
        bool changed = false;
    };
    TGeometry Geometry(const TRulerSnapshot& s) const;
    int32_t Px(int32_t twips) const;
    bool Horizontal() const { return orientation_ == Qt::Horizontal; }
    int32_t Along(QPoint p) const { return Horizontal() ? p.x() : p.y(); }
    QRect SelectorRect() const;
    void DrawScale(QPainter& painter, const TRulerSnapshot& s, const TGeometry& g);
    void DrawMarkers(QPainter& painter, const TRulerSnapshot& s, const TGeometry& g);
    void DrawTabGlyph(QPainter& painter, int kind, int x, const QColor& color);
    void ShowTracking(int32_t at, const std::string& text);
    void HideTracking();
    void EndDrag(bool apply);
    void UpdatePreview(QPoint p);

    TDocForm& form_;
    Qt::Orientation orientation_;
    TRulerSnapshot state_ {};
    bool stateValid_ = false;
    bool applying_ = false;
    TDrag drag_;
    int32_t preview_ = -1; // the tab preview (twips from the cell's left), -1 none
    QPointer<QWidget> trackingLine_;
    QPointer<QLabel> trackingHint_;
};

} // namespace vel
