// TDocBar: one tab per open document, in the dispatcher's order. A click activates the document, the
// close box on the hovered tab closes it, a tab dragged along the bar moves its document and one
// dragged far off the bar closes it (asking about changes as Close does); Shift and Ctrl clicks select
// several documents for the bar's multi-document commands. Tabs show the file type's icon by name.
#pragma once

#include "commands/toolbars/BarLayout.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <string>
#include <vector>

namespace vel {

class TDoc;
class TMainForm2;
class TToolbarManager;

class TDocBar final : public QWidget {
    Q_OBJECT
public:
    TDocBar(TToolbarManager& manager, QWidget* parent);
    // Follows the documents, the options and the placement.
    void Update(TMainForm2& form);
    int TabCount() const { return int(docs_.size()); }
    const TDocBarResult& Layout() const { return layout_; }
    // The tab under a point; -1 for none.
    int TabAt(const QPoint& point) const;
    // The caption a tab shows for a document.
    static QString TabCaption(const TDoc& doc, bool withExtension);
    void ScrollBy(int step);
    // Releases a dragged tab at a point (bar coordinates); public for the tests' drag.
    void DropTab(int from, const QPoint& point);
    int Position() const { return position_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool event(QEvent* event) override;
    // Data dragged over a tab for a second activates its document (so it can be dropped there).
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void Relayout();
    // Forgets the tabs of documents closed since the last update (the bars update comes later).
    void DropClosedDocs();
    void TracePlaces();
    std::string tracedPlaces_;
    QRect CloseBoxRect(int tab) const;
    int SlotAt(const QPoint& point) const;
    bool FarOff(const QPoint& point) const;
    TToolbarManager& manager_;
    std::vector<TDoc*> docs_;
    int active_ = -1;
    int position_ = dbpBottom;
    int rows_ = 1;
    int firstShown_ = 0;
    int hovered_ = -1;
    int pressed_ = -1;
    QPoint pressPoint_;
    bool dragging_ = false;
    TDocBarResult layout_;
    // The tab data is dragged over and the timer that activates its document.
    int dropHover_ = -1;
    QTimer* dropHoverTimer_ = nullptr;
};

} // namespace vel
