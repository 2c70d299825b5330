// The tree of the side panels: rows of text drawn through an inner hyper box (collapse and expand
// icons and the node texts are its links), with a horizontal and a vertical TScrollBarEx. The markup
// and the click and key rules are in commands/controls/TreeMarkup.h. The arrow keys, Page Up, Page
// Down, Home and End move the selection and keep it in view; Return acts as a double click; the
// mouse wheel scrolls.
#pragma once

#include "commands/controls/TreeMarkup.h"

#include <QWidget>

namespace vel {

class THyperBox;
class TScrollBarEx;

class TTreeView : public QWidget {
    Q_OBJECT
public:
    explicit TTreeView(QWidget* parent = nullptr);

    TTreeNode& Root() { return root_; }
    int32_t SelectedData() const { return selected_; }
    void SetSelectedData(int32_t data);
    // The tallest the view may grow; it shrinks to its rows below that.
    int MaxHeight = 300;
    // Owner variables that keep the horizontal offset and the first visible row across rebuilds.
    int* HorizontalOffsetVar = nullptr;
    int* FirstRowVar = nullptr;

    // Writes the visible nodes into the box and places the bars.
    void Rebuild();
    void ScrollIntoView(int32_t data);
    int32_t RowOf(int32_t data) const { return TreeRowOf(root_, data); }
    int VisibleRows() const { return visibleRows_; }

    THyperBox& Box() const { return *box_; }
    TScrollBarEx& VerticalBar() const { return *vbar_; }

Q_SIGNALS:
    // The selection changed (`point`: where the click was; none for a key).
    void Changed(QPoint point);
    void DblClicked();
    void Toggled();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Scrolls the rows (through the owner's variable when there is one) so that the node shows.
    void KeepShown(int32_t data);
    void OnLinkClick(int32_t id, QPoint point, int doubleClick);

    TTreeNode root_;
    int32_t selected_ = -1;
    int ownOffset_ = 0;
    int ownFirstRow_ = 0;
    int visibleRows_ = 0;
    bool rebuilding_ = false;
    THyperBox* box_;
    TScrollBarEx* hbar_;
    TScrollBarEx* vbar_;
};

} // namespace vel
