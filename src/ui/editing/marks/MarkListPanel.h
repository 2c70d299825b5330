// What the Bookmarks and Index panels share: a list of the active document's marks with several
// rows chosen at once, type-ahead search, hover previews, the keys that run the panel's commands,
// and the focus handed back when the list empties. The rows come from the engine (MarkPanelRows.h);
// each panel adds how it fills and remembers them.
#pragma once

#include "commands/panels/MarkPanelHandlers.h"
#include "editing/marks/MarkPanelRows.h"
#include "ui/widgets/BoardPanelBase.h"
#include "ui/widgets/ListBoxEx.h"

#include <QListWidget>
#include <QString>
#include <vector>

namespace vel {

class TMarkListPanel : public TBoardPanelBase {
    Q_OBJECT
public:
    // The highlighted mark (the current row), and the chosen ones (the selected rows, else the
    // current one); none while the panel shows another document than the active one.
    TField* Highlighted() const;
    std::vector<TField*> Chosen() const;
    // False while the rows are being refilled.
    virtual bool IsReady() const { return true; }
    // The type-ahead text typed so far.
    const QString& TypedText() const { return typed_; }
    // Set while the Delete key runs a deletion: the focus then stays with the board.
    bool deleting = false;

    TListBoxEx* list = nullptr;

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

// The panel as its commands see it (IMarkListPanel, and the prompts `TInterface` adds): the board
// makes the panel when it first shows it, so the commands reach it through `Find`.
template <class TPanel, class TInterface, TPanel* (*Find)()> class TQtMarkPanelUi : public TInterface {
public:
    bool Exists() const override { return Find() != nullptr; }
    TField* Highlighted() const override
    {
        const TPanel* panel = Find();
        return panel && panel->IsReady() ? panel->Highlighted() : nullptr;
    }
    std::vector<TField*> Chosen() const override
    {
        const TPanel* panel = Find();
        return panel ? panel->Chosen() : std::vector<TField*> {};
    }
    int CurrentRow() const override
    {
        const TPanel* panel = Find();
        return panel ? panel->list->currentRow() : -1;
    }
    void Refresh() override
    {
        if (TPanel* panel = Find())
            panel->Refresh();
    }
};

} // namespace vel
