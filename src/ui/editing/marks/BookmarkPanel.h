// The Bookmarks panel of the control board: the active document's bookmarks by name or by location,
// with type-ahead search and hover previews, and the commands that act on the highlighted ones (go
// to, rename with the hyperlinks that follow the new name, delete, link the selection to one).
#pragma once

#include "ui/widgets/StdDlgForm.h"

#include <QString>
#include <QWidget>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class QLineEdit;
class QListWidget;

namespace vel {

class TDoc;
class TField;

class TBookmarkPanel final : public QWidget {
    Q_OBJECT
public:
    explicit TBookmarkPanel(QWidget* parent = nullptr);
    // Brings the list up to date with the active document.
    void Refresh();
    // The highlighted bookmark (the current row), and the chosen ones (the selected rows).
    TField* Highlighted() const;
    std::vector<TField*> Chosen() const;
    // The type-ahead text typed so far.
    const QString& TypedText() const { return typed_; }
    // Set while the Delete key runs a deletion: the focus then stays with the panel's form.
    bool deleting = false;

    QListWidget* list = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void TypeAhead(const QString& text);
    void Remember(int row);
    void PreviewRow(int row);
    void TraceRows();
    TDoc* doc_ = nullptr;
    QString tracedRows_;
    std::vector<std::pair<std::u16string, TField*>> names_;
    QString typed_;
    bool refreshed_ = false;
    bool filling_ = false;
    int hoverRow_ = -1;
};

// The rename prompt's check of a new name for `bookmark`: blank, reserved, badly formed names are
// refused with their messages; another bookmark's name is taken only when the user agrees that the
// other goes.
bool ValidateBookmarkName(TDoc& doc, const TField* bookmark, const std::u16string& name);

TBookmarkPanel* BookmarkPanel();
// Registers the panel's commands: go to, rename, delete and link the selection to the bookmark.
void InstallBookmarkPanelCommands();

} // namespace vel
