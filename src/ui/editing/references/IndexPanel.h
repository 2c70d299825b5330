// The Index panel of the control board: every index entry of the active document with its details
// (identifier, cross-reference or page range, page-number format), following the caret, with
// type-ahead search and hover previews, and the commands that go to, modify and delete entries.
#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>
#include <string>
#include <utility>
#include <vector>

class QListWidget;

namespace vel {

class TDoc;
class TField;

class TIndexPanel final : public QWidget {
    Q_OBJECT
public:
    explicit TIndexPanel(QWidget* parent = nullptr);
    // Brings the list up to date with the active document; only entries that changed are rewritten.
    void Refresh();
    // The current entry, and the chosen ones (the selected rows, else the current one).
    TField* Current() const;
    std::vector<TField*> Chosen() const;
    // The text a row shows: the entry, and its details in brackets on a second line.
    const QStringList& DisplayTexts() const { return displays_; }
    const QString& TypedText() const { return typed_; }
    bool IsReady() const { return ready_; }
    // Set while the Delete key runs a deletion: the focus then stays with the board.
    bool deleting = false;

    QListWidget* list = nullptr;

    // The commands on the panel's entries.
    void GoToEntry();
    void ModifyEntry();
    void DeleteEntries();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void TypeAhead(const QString& text);
    void Remember(int row);
    void PreviewRow(int row);
    TDoc* doc_ = nullptr;
    std::vector<std::pair<std::u16string, TField*>> entries_;
    QStringList displays_;
    QString typed_;
    bool ready_ = false;
    bool filling_ = false;
    int hoverRow_ = -1;
};

// The row text of an XE instruction: the entry, then "(details)" on a line of its own when it has any.
QString IndexEntryDisplayText(const std::u16string& instruction);

TIndexPanel* IndexPanel();
// Registers the panel's commands: go to, edit and delete index entries.
void InstallIndexPanelCommands();

} // namespace vel
