// TDocBar: one tab per open document, in the dispatcher's order. A click activates the document, the
// close box on the hovered tab closes it, a tab dragged along the bar moves its document and one
// dragged far off the bar closes it (asking about changes as Close does); Shift and Ctrl clicks select
// several documents for the bar's multi-document commands. Tabs show the file type's icon by name.
// The bar stands at a side of the document area (dragging its inner edge sets its rows, or its width
// at the left or right) or inside the tool bands, where the documents that do not fit wait in an
// overflow bar that drops from the bar's chevron.
#pragma once

#include "commands/toolbars/BarLayout.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <string>
#include <vector>

namespace vel {

class TDoc;
class TDockDrag;
class TMainForm2;
class TToolbarManager;

class TDocBar final : public QWidget {
    Q_OBJECT
public:
    TDocBar(TToolbarManager& manager, QWidget* parent, TDocBar* owner = nullptr);
    ~TDocBar() override;
    // Follows the documents, the options and the placement.
    void Update(TMainForm2& form);
    int TabCount() const { return int(docs_.size()); }
    const TDocBarResult& Layout() const { return layout_; }
    // Where the close box shows now (over the tab under the mouse), or an empty rectangle.
    QRect ShownCloseBox() const { return hovered_ >= 0 && !dragging_ ? CloseBoxRect(hovered_) : QRect(); }
    // The tab under a point; -1 for none.
    int TabAt(const QPoint& point) const;
    // The caption a tab shows for a document.
    static QString TabCaption(const TDoc& doc, bool withExtension);
    void ScrollBy(int step);
    // Releases a dragged tab at a point (bar coordinates); public for the tests' drag.
    void DropTab(int from, const QPoint& point);
    int Position() const { return position_; }
    int Rows() const { return rows_; }
    bool Vertical() const { return vertical_; }
    // Embedded: the drop-down bar with the documents that did not fit (null until first needed),
    // and the chevron that opens it (empty when all fit).
    TDocBar* OverflowBar() const { return overflow_; }
    QRect ChevronRect() const;
    void ShowOverflow();
    // The strip along the inner edge that a drag resizes the bar by.
    QRect ResizeStrip() const;
    // Dragging the bar by its empty part moves it to another side of the document area or into the
    // tool band (null for the overflow bar).
    TDockDrag* DockDrag() const { return dock_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // With the option on, a double click on a tab saves its document.
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    // The Document Bar's menu: the chosen documents' commands and the bar's options.
    void contextMenuEvent(QContextMenuEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Data dragged over a tab for a second activates its document (so it can be dropped there).
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void Relayout();
    // Embedded: the bar fills toolbar 31 of the band; the documents beyond its grid go to the
    // overflow bar.
    void FitIntoHost();
    void UpdateOverflow();
    void Resize(const QPoint& point);
    // The tab's face: icon and caption.
    void PaintTab(QPainter& p, int index, const QRect& r, bool extensions);
    // The whole tab as a bar button: the face with the buttons' colour effects, and the frame.
    void PaintTabButton(QPainter& p, int index, const QRect& r, bool extensions, bool chosen);
    // A frameless bar button (the close box, the scroll arrows): the glyph on white with the buttons'
    // colour effects, greyed when disabled, lighter when hot and darker when pressed as well.
    void PaintFramelessButton(
        QPainter& p, const QRect& r, int glyphId, int glyph, bool enabled, bool hot, bool pressed) const;
    // The document's place in the dispatcher's list (the overflow bar holds a later part of it).
    int DocIndex(int tab) const { return tab + offset_; }
    // Forgets the tabs of documents closed since the last update (the bars update comes later).
    void DropClosedDocs();
    void TracePlaces();
    static bool BankCollects();
    std::string tracedPlaces_;
    QRect CloseBoxRect(int tab) const;
    int SlotAt(const QPoint& point) const;
    bool FarOff(const QPoint& point) const;
    TToolbarManager& manager_;
    std::vector<TDoc*> docs_;
    int active_ = -1;
    int position_ = dbpBottom;
    int rows_ = 1;
    bool vertical_ = false;
    // The overflow bar's links: its embedded bar, the first document it shows and the window it
    // drops in; the embedded bar's overflow bar.
    TDocBar* owner_ = nullptr;
    int offset_ = 0;
    TDocBar* overflow_ = nullptr;
    QWidget* overflowWindow_ = nullptr;
    QPointer<QWidget> host_;
    bool resizing_ = false;
    int firstShown_ = 0;
    int hovered_ = -1;
    // The scroll button under the mouse: -1 back, 1 forward, 0 none.
    int hotScroll_ = 0;
    // The mouse is over the close box of the hovered tab.
    bool hotClose_ = false;
    int pressed_ = -1;
    QPoint pressPoint_;
    bool dragging_ = false;
    TDocBarResult layout_;
    // The tab data is dragged over and the timer that activates its document.
    int dropHover_ = -1;
    QTimer* dropHoverTimer_ = nullptr;
    TDockDrag* dock_ = nullptr;
    // The clip bank collected the clipboard at the last update (its tab shows that).
    bool bankCollects_ = false;
};

} // namespace vel
