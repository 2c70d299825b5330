// What the Bookmarks and Index panels share: a list of the active document's marks with several
// rows chosen at once, type-ahead search, hover previews, the keys that run the panel's commands,
// and the focus handed back when the list empties. The rows come from the engine (MarkPanelRows.h);
// each panel adds how it fills and remembers them.
#pragma once

#include "editing/marks/MarkPanelRows.h"
#include "ui/widgets/BoardPanelBase.h"

#include <QString>
#include <vector>

class QListWidget;

namespace vel {

class TMarkListPanel : public TBoardPanelBase {
    Q_OBJECT
public:
    // The highlighted mark (the current row), and the chosen ones (the selected rows, else the
    // current one); none while the panel shows another document than the active one.
    TField* Highlighted() const;
    std::vector<TField*> Chosen() const;
    // The type-ahead text typed so far.
    const QString& TypedText() const { return typed_; }
    // Set while the Delete key runs a deletion: the focus then stays with the board.
    bool deleting = false;

    QListWidget* list = nullptr;

protected:
    // The commands the keys run: Delete, Enter and (when not 0) F2.
    struct TKeyCommands {
        int Delete = 0;
        int Go = 0;
        int Rename = 0;
    };
    // `alwaysWiden`: the marks have no text of their own, so a preview shows the characters on
    // either side.
    TMarkListPanel(
        int panel, const QString& objectName, TKeyCommands keys, bool alwaysWiden, QWidget* parent);
    // Makes the row's mark the document's remembered one.
    virtual void Remember(int row) = 0;
    // The mouse moved over `row` (-1: none) with the left button down.
    virtual void DraggedOver(int row) { (void)row; }
    // Empties the list for a document without marks, showing `text` greyed.
    void ShowNoRows(TDoc* doc, const QString& text);
    bool eventFilter(QObject* watched, QEvent* event) override;

    TDoc* doc_ = nullptr;
    TMarkRows rows_;
    QString typed_;
    bool filling_ = false;

private:
    void TypeAhead(const QString& text);
    void PreviewRow(int row);
    TKeyCommands keys_;
    bool alwaysWiden_;
    int hoverRow_ = -1;
};

} // namespace vel
