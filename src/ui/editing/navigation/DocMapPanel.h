// The Headings panel of the control board: the document map. A drawn outline of the active
// document's headings that follows the caret, folds and unfolds branches, selects headings, moves
// whole sections by dragging rows up or down and changes levels by dragging them sideways.
#pragma once

#include "editing/navigation/DocMap.h"

#include <QAbstractScrollArea>
#include <QPointer>
#include <array>
#include <vector>

class QTimer;

namespace vel {

class TDoc;

class TDocMapPanel final : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit TDocMapPanel(QWidget* parent = nullptr);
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
    std::array<int32_t, 5> stamp_ {};
    int tracedSerial_ = -1;
    QPointer<QObject> menu_;
};

// Options of the map that change its fonts (not stored).
struct TDocMapLook {
    bool LargeFonts = false;
    bool BoldTopLevel = false;
};
TDocMapLook& DocMapLook();

// Registers the commands of the map's menu and of the Headings panel's bottom bar.
void InstallDocMapCommands();

} // namespace vel
