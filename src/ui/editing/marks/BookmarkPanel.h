// The Bookmarks panel of the control board: the active document's bookmarks by name or by location,
// with type-ahead search and hover previews. Its commands (go to, rename with the hyperlinks that
// follow the new name, delete, link the selection to one) are the engine's
// (commands/panels/MarkPanelHandlers.h); the panel tells them what is highlighted and asks for new
// names.
#pragma once

#include "ui/editing/marks/MarkListPanel.h"

#include <QString>

namespace vel {

class TBookmarkPanel final : public TMarkListPanel {
    Q_OBJECT
public:
    explicit TBookmarkPanel(QWidget* parent = nullptr);
    // Brings the list up to date with the active document.
    void Refresh() override;

protected:
    void Remember(int row) override;

private:
    void TraceRows();
    QString tracedRows_;
    bool refreshed_ = false;
};

TBookmarkPanel* BookmarkPanel();
// Registers the panel's commands: go to, rename, delete and link the selection to the bookmark.
void InstallBookmarkPanelCommands();

} // namespace vel
