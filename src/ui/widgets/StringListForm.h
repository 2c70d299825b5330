// The string list editor: edits a list of unique texts (a user dictionary's words, word lists of the
// proofing tools, favourite fonts). The caller gives the title, the label, optional predefined
// entries (chosen from a drop-down list instead of typed) and optional checks; the list is edited
// as a sorted working copy and handed back only on OK.
#pragma once

#include "ui/widgets/StdDlgForm.h"

#include <QString>
#include <QStringList>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace vel {

// What the caller of EditStringList may set besides the list.
struct TStringListEditorOptions {
    QString title;
    QString label;
    uint32_t helpTopic = 0;
    // When not empty, entries are chosen from these instead of typed.
    QStringList predefined;
    // Whether a text may be added (the add button stays off otherwise); none accepts every text.
    std::function<bool(const QString&)> addCheck;
    // Whether the edited list may be accepted on OK; none accepts it.
    std::function<bool(const QStringList&)> okCheck;
    // Shows "Load From File..." and "Save To File...".
    bool fileButtons = false;
    // The text the entry box starts with (the spelling dialog puts the misspelt word here).
    QString initialEntry;
    // Called once the editor is built, before it shows (callers add controls of their own).
    std::function<void(class TStrLstEditForm&)> setUp;
};

class TStrLstEditForm final : public TStdDlgForm {
    Q_OBJECT
public:
    TStrLstEditForm(
        const QStringList& list, const TStringListEditorOptions& options, QWidget* parent = nullptr);

    // The working copy, sorted.
    const QStringList& Items() const { return items_; }
    QLineEdit* Entry() const { return entry_; }
    QComboBox* Choice() const { return choice_; }
    QListWidget& List() const { return *list_; }
    QPushButton& AddButton() const { return *add_; }
    QPushButton& DeleteButton() const { return *delete_; }
    QPushButton& DeleteAllButton() const { return *deleteAll_; }

    void DlgButtonClick(QObject* sender) override;
    // Replaces the working copy by the lines of a text: empty lines, lines the add check refuses
    // and lines equal to the one before are dropped.
    void LoadLines(const QStringList& lines);

private:
    QString CurrentText() const;
    void Refill(const QString& select);
    void UpdateButtons();
    void Add();
    void Delete();
    void DeleteAll();
    void LoadFromFile();
    void SaveToFile();

    QStringList items_;
    TStringListEditorOptions options_;
    QLineEdit* entry_ = nullptr;
    QComboBox* choice_ = nullptr;
    QListWidget* list_ = nullptr;
    QPushButton* add_ = nullptr;
    QPushButton* delete_ = nullptr;
    QPushButton* deleteAll_ = nullptr;
};

// Runs the editor on a copy of `list`; on OK `list` receives the edited entries (sorted). Returns
// whether OK was chosen.
bool EditStringList(QStringList& list, const TStringListEditorOptions& options, QWidget* parent = nullptr);

} // namespace vel
