// The hot-key dialogs: the Hot Keys dialog of Tools > Customize (categories, commands and values with
// their current and built-in keys, Assign, Remove, Restore), the Assigned Hot Keys list, the Choose
// Hot Key list of free keys, and the single Hot Key editor other windows use for their own keys (the
// Insert Symbol window for symbols). The rules live in commands/hotkeys/HotKeyEditing; these windows
// show them and ask the questions.
#pragma once

#include "commands/hotkeys/HotKeyEditing.h"
#include "ui/widgets/StdDlgForm.h"

#include <QWidget>
#include <string>
#include <vector>

class QLabel;
class QListWidget;
class QPushButton;
class QTreeWidget;

namespace vel {

class TCommandManager;

// The box that records a hot key: every key of the program's key table with its shift state, and a
// chord as two strokes (Ctrl+K, then a key). Plain Tab and Shift+Tab move the focus, plain Backspace
// clears it; keys held with the Super key belong to the desktop and are not recorded.
class THotKeyBox final : public QWidget {
    Q_OBJECT
public:
    explicit THotKeyBox(QWidget* parent = nullptr);
    THotKey HotKey() const { return key_; }
    void SetHotKey(THotKey key);
    // Whether a chord prefix may start a two-stroke key.
    void SetChordsAllowed(bool allowed) { chords_ = allowed; }
    QSize sizeHint() const override;

Q_SIGNALS:
    void Changed();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    THotKey key_ = 0;
    THotKey prefix_ = 0; // a chord's first stroke while the second is awaited
    bool chords_ = true;
};

class THotKeysForm final : public TStdDlgForm {
    Q_OBJECT
public:
    explicit THotKeysForm(THotKeyManager& manager, QWidget* parent = nullptr);

    void DlgButtonClick(QObject* sender) override;

    // Selects a category by its number (a group, kAllCommandsCategory or -1..-4); false when absent.
    bool SelectCategory(int category);
    // Selects the row of a command or of a value; false when the category has none.
    bool SelectCommand(int id);
    bool SelectValue(const std::string& value);
    const THotKeyItem* Selected() const;
    // The item rows of the current category.
    const std::vector<THotKeyItem>& Items() const { return items_; }

    void Assign();
    void Remove();
    void RestoreOriginal();
    void RestoreAll();

    QListWidget& Categories() const { return *catList_; }
    QListWidget& Commands() const { return *cmdList_; }
    QListWidget& AssignedKeys() const { return *assignedList_; }
    QListWidget& OriginalKeys() const { return *originalList_; }
    THotKeyBox& KeyBox() const { return *keyBox_; }
    QPushButton& AssignButton() const { return *assignBtn_; }
    QPushButton& RemoveButton() const { return *removeBtn_; }
    QPushButton& RestoreButton() const { return *restoreBtn_; }

private:
    void FillCommands();
    void ShowKeys();
    void UpdateAssignButton();
    THotKeyManager& manager_;
    std::vector<THotKeyCategory> categories_;
    std::vector<THotKeyItem> items_;
    QListWidget* catList_ = nullptr;
    QListWidget* cmdList_ = nullptr;
    QListWidget* assignedList_ = nullptr;
    QListWidget* originalList_ = nullptr;
    THotKeyBox* keyBox_ = nullptr;
    QPushButton* assignBtn_ = nullptr;
    QPushButton* removeBtn_ = nullptr;
    QPushButton* restoreBtn_ = nullptr;
};

class TAssignedHotKeysForm final : public TFormEx {
    Q_OBJECT
public:
    explicit TAssignedHotKeysForm(THotKeyManager& manager, QWidget* parent = nullptr);
    QTreeWidget& List() const { return *list_; }
    const std::vector<TAssignedHotKey>& Rows() const { return rows_; }
    // Puts the whole list on the clipboard; false when it could not.
    bool CopyToClipboard();

private:
    std::vector<TAssignedHotKey> rows_;
    QTreeWidget* list_ = nullptr;
};

class TChooseHotKeyForm final : public TStdDlgForm {
    Q_OBJECT
public:
    TChooseHotKeyForm(THotKeyManager& manager, bool withChords, QWidget* parent = nullptr);
    QListWidget& List() const { return *list_; }
    const std::vector<THotKey>& Keys() const { return keys_; }
    // The selected key, 0 when none.
    THotKey Chosen() const;

private:
    std::vector<THotKey> keys_;
    QListWidget* list_ = nullptr;
};

class THotKeyForm final : public TStdDlgForm {
    Q_OBJECT
public:
    THotKeyForm(THotKeyManager& manager, THotKey key, std::string ownerName, bool withChords,
        QWidget* parent = nullptr);
    void DlgButtonClick(QObject* sender) override;
    THotKeyBox& KeyBox() const { return *keyBox_; }
    THotKey Result() const { return keyBox_->HotKey(); }

private:
    THotKeyManager& manager_;
    THotKey original_;
    std::string ownerName_;
    bool chords_;
    THotKeyBox* keyBox_ = nullptr;
};

// Runs the Hot Keys dialog over the manager's table; true on OK. The Hot keys command keeps or puts
// back what it changed (commands/handlers/SettingsHandlers.h).
bool ShowHotKeysDialog(THotKeyManager& keys, QWidget* parent);
void ShowAssignedHotKeys(QWidget* parent);
// The Choose Hot Key list; true and the key on OK.
bool ChooseFreeHotKey(QWidget* parent, THotKey& key, bool withChords);
// The single Hot Key editor for a key of something other than a command (ownerName names it in
// the reassignment question); true and the new key on OK.
bool EditHotKey(QWidget* parent, THotKey& key, const std::string& ownerName, bool withChords);

} // namespace vel
