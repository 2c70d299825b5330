// The Headings panel of the control board: the document map. A drawn outline of the active
// document's headings that follows the caret, folds and unfolds branches, selects headings, moves
// whole sections by dragging rows up or down and changes levels by dragging them sideways.
#pragma once

#include "commands/panels/DocMapHandlers.h"
#include "editing/navigation/DocMap.h"

#include "ui/widgets/BoardPanelBase.h"

#include <QAbstractScrollArea>
#include <QPointer>
#include <vector>

class QTimer;

namespace vel {

class TDoc;

// The map itself: the rows of the headings, painted and driven with the mouse and the keys.
class TDocMapView final : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit TDocMapView(QWidget* parent = nullptr);
    // Brings the map up to date with the active document (skipped while a preview runs).
    void Refresh();

    const std::vector<TDocMapItem>& Items() const { return items_; }
    const std::vector<int32_t>& Rows() const { return rows_; }
    int32_t Current() const { return current_; }
    // The document the map shows; null once it was closed.
    TDoc* Doc();
    // The headings the panel's commands act on.
    std::vector<int32_t> TargetHeadings();
    // The row's rectangle in viewport pixels (tests and the trace of the running program).
    QRect RowRect(int row) const;
    QRect FoldBoxRect(int row) const;
    int RowHeight() const { return rowHeight_; }
    int Indent() const { return indent_; }

    // The operations of the panel's commands.
    void ExpandAll(bool expand);
    void ClickRow(int row, Qt::KeyboardModifiers modifiers);
    void ToggleFold(int row);
    // A drop of the target headings before row `row` (rows().size(): below the last row).
    bool DropBeforeRow(int row);
    bool ShiftSelectedLevels(int delta, uint8_t kind);
    std::string AsText() const { return DocMapAsText(items_, rows_); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    enum class TDrag { None, Pressed, Move, Level };
    void Layout();
    void TraceRows();
    void AdjustScrollBars();
    int RowAt(const QPoint& p) const;
    bool OnText(int row, const QPoint& p) const;
    int DropRowAt(const QPoint& p) const;
    QFont RowFont(int level) const;
    void CancelDrag();
    void EndPreview();

    TDoc* doc_ = nullptr;
    std::vector<TDocMapItem> items_;
    std::vector<int32_t> rows_;
    int32_t current_ = -1;
    int32_t depth_ = 8;
    int rowHeight_ = 18;
    int indent_ = 22;
    int widest_ = 0;
    TDrag drag_ = TDrag::None;
    QPoint pressPos_;
    int pressRow_ = -1;
    int dropRow_ = -1;
    int levelDelta_ = 0;
    int hoverRow_ = -1;
    QPointer<QTimer> scrollTimer_;
    int layoutSerial_ = 0;
    TDocMapStamp stamp_ {};
    int tracedSerial_ = -1;
    QPointer<QObject> menu_;
};

// The Headings panel of the control board: the map of the active document's headings.
class TDocMapPanel final : public TBoardPanelBase {
    Q_OBJECT
public:
    explicit TDocMapPanel(QWidget* parent = nullptr);
    void Refresh() override { view->Refresh(); }

    const std::vector<TDocMapItem>& Items() const { return view->Items(); }
    const std::vector<int32_t>& Rows() const { return view->Rows(); }
    int32_t Current() const { return view->Current(); }
    TDoc* Doc() { return view->Doc(); }
    std::vector<int32_t> TargetHeadings() { return view->TargetHeadings(); }
    QRect RowRect(int row) const { return view->RowRect(row); }
    QRect FoldBoxRect(int row) const { return view->FoldBoxRect(row); }
    void ExpandAll(bool expand) { view->ExpandAll(expand); }
    void ClickRow(int row, Qt::KeyboardModifiers modifiers) { view->ClickRow(row, modifiers); }
    bool DropBeforeRow(int row) { return view->DropBeforeRow(row); }
    bool ShiftSelectedLevels(int delta, uint8_t kind) { return view->ShiftSelectedLevels(delta, kind); }
    std::string AsText() const { return view->AsText(); }
    // The map's drawing area (tests drive it with the mouse).
    QWidget* viewport() const { return view->viewport(); }

    TDocMapView* view = nullptr;
};

// Registers the commands of the map's menu and of the Headings panel's bottom bar.
void InstallDocMapCommands();

} // namespace vel
