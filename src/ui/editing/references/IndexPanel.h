// The Index panel of the control board: every index entry of the active document with its details
// (identifier, cross-reference or page range, page-number format), following the caret, with
// type-ahead search and hover previews. Its commands (go to, modify, delete entries) are the
// engine's (commands/panels/MarkPanelHandlers.h); the panel tells them what is chosen and asks for
// the modified entry.
#pragma once

#include "ui/editing/marks/MarkListPanel.h"

#include <QStringList>

namespace vel {

class TIndexPanel final : public TMarkListPanel {
    Q_OBJECT
public:
    explicit TIndexPanel(QWidget* parent = nullptr);
    // Brings the list up to date with the active document; only entries that changed are rewritten.
    void Refresh() override;
    // The text a row shows: the entry, and its details in brackets on a second line.
    QStringList DisplayTexts() const;
    bool IsReady() const override { return ready_; }

protected:
    void Remember(int row) override;
    void DraggedOver(int row) override { Remember(row); }

private:
    bool ready_ = false;
};

TIndexPanel* IndexPanel();
// Registers the panel's commands: go to, edit and delete index entries.
void InstallIndexPanelCommands();

} // namespace vel
