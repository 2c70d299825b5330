// The AutoCorrect windows: the options dialog (flags, quote style, replacement pairs), the smart
// space rules dialog, the language-specific flags dialog, and the prompt that the AutoCorrect
// command asks about each change with.
#pragma once

#include "editing/autocorrect/AutocorrectPass.h"
#include "proofing/autocorrect/LangOptions.h"
#include "services/settings/SettingsRecords.h"
#include "ui/widgets/StdDlgForm.h"

#include <QAbstractListModel>
#include <QPointer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListView;
class QListWidget;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace vel {

// How the options dialog shows the replacement list, kept in the settings.
TAutocorrectDisplay& AutocorrectDisplay();

// The string-list editor behind the exception, ordinal and file-extension buttons. The editor of
// string lists is a window of its own; until the program connects it here, this tells the user it
// is not available and leaves the list as it is (false).
bool EditAutocorrectStringList(QWidget* parent, const QString& title, const QString& label,
    std::vector<std::u16string>& items, const std::function<bool(const std::u16string&)>& accept);

// One check box per item, item i bound to bit i of the flag word; OK writes the bits back.
class TLangSpecificFlagsForm final : public TStdDlgForm {
    Q_OBJECT
public:
    TLangSpecificFlagsForm(
        const QString& caption, const std::vector<std::string>& items, uint32_t flags, QWidget* parent);
    uint32_t Flags() const;
    QListWidget* list = nullptr;

private:
    uint32_t flags_;
};
bool EditLangSpecificFlags(
    QWidget* parent, const QString& caption, const std::vector<std::string>& items, uint32_t& flags);

// The replacement pairs in display order: user-added pairs first when asked.
class TReplacementModel final : public QAbstractListModel {
    Q_OBJECT
public:
    TReplacementModel(TAutocorrectLangOptions& options, std::vector<std::u16string> builtIn, QObject* parent);
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    // Splits the pairs again after a change.
    void Rebuild();
    int32_t PairOfRow(int row) const;
    int RowOfPair(int32_t pair) const;
    bool IsUserAdded(int32_t pair) const;
    int UserAddedCount() const { return int(user_.size()); }
    bool BuiltInMissing() const;
    const std::vector<std::u16string>& BuiltIn() const { return builtIn_; }

private:
    TAutocorrectLangOptions& options_;
    std::vector<std::u16string> builtIn_;
    std::vector<int32_t> user_;
    std::vector<int32_t> builtInRows_;
};

class TAutocorrectOptionsForm final : public TStdDlgForm {
    Q_OBJECT
public:
    TAutocorrectOptionsForm(int32_t language, QWidget* parent);
    ~TAutocorrectOptionsForm() override;
    void DlgButtonClick(QObject* sender) override;

    // Puts a key in the Replace box and gives the With box the focus.
    void StartWithKey(const std::u16string& key);
    // The pair buttons and the list's enabled states follow the edits.
    void RefreshControls();
    void SelectPair(int32_t pair);
    void Add();
    void ReplacePair();
    void Delete();
    void RestoreDefault();
    bool LoadFromFile(const QString& file);
    bool SaveToFile(const QString& file) const;
    void ShowBulletMenu();
    void ShowReplaceMenu();

    TAutocorrectLangOptions& options;
    QCheckBox *asYouType, *initCaps, *capSent, *capsLock, *smartSpaces, *replaceQuotes, *formatUrl, *ordinals,
        *fractions, *numbering, *horizontalLine, *replaceText;
    QRadioButton* quoteStyles[4];
    QPushButton *capSentExceptions, *rules, *ordinalsButton, *fileExtensions, *otherExceptions, *moreOptions;
    QToolButton *bulletOptions, *replaceOptions;
    QLineEdit *replaceEdit, *withEdit;
    QListView* pairList;
    QPushButton *addButton, *replaceButton, *deleteButton, *loadButton, *saveButton, *restoreButton;
    TReplacementModel* model;

private:
    void ReadFlags();
    void OnEdited(bool fromWith);
    std::unique_ptr<TAutocorrectLangOptions> copy_;
    uint32_t flags_;
    uint32_t bullets_;
    std::vector<std::u16string> fileExts_;
    TAutocorrectDisplay display_;
    bool filling_ = false;
};
// Runs the options dialog for a language; with a key, the Replace box starts with it.
bool ShowAutocorrectOptions(QWidget* parent, int32_t language, const std::u16string& initialKey = {});

class TAutocorrectRulesForm final : public TStdDlgForm {
    Q_OBJECT
public:
    TAutocorrectRulesForm(TAutocorrectLangOptions& options, QWidget* parent);
    void DlgButtonClick(QObject* sender) override;
    QLineEdit *before, *after;
    QCheckBox *twoSpaces, *noBreak, *thin1, *thin2, *thin3;
    QLabel* thinLabel;

private:
    TAutocorrectLangOptions& options_;
};
bool ShowAutocorrectRules(QWidget* parent, TAutocorrectLangOptions& options);

// The prompt of the AutoCorrect command.
class TAutocorrectForm final : public TFormEx {
    Q_OBJECT
public:
    explicit TAutocorrectForm(QWidget* parent);
    void SetQuestion(
        const std::u16string& message, const std::u16string& word, int32_t language, bool modeless);
    // The answer given since the question was set (0 none).
    int answer = 0;
    QLabel* message = nullptr;
    QPushButton* buttons[6] {};
    QToolButton* addException = nullptr;
    QToolButton* optionsButton = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    std::u16string word_;
    int32_t language_ = 0;
};

// The prompt as the pass reaches it: the window made on first use, the program's other windows
// kept from input while a pass runs.
class TAutocorrectPrompt final : public IAutocorrectPrompt {
public:
    explicit TAutocorrectPrompt(QWidget* owner);
    ~TAutocorrectPrompt() override;
    void BeginPass() override;
    void EndPass() override;
    int Ask(
        const std::u16string& message, const std::u16string& word, int32_t language, bool modeless) override;
    TAutocorrectForm* Form();

private:
    QPointer<QWidget> owner_;
    QPointer<TAutocorrectForm> form_;
    // The windows kept from input during a pass, each with the control that had its focus.
    std::vector<std::pair<QPointer<QWidget>, QPointer<QWidget>>> disabled_;
    bool watchingEscape_ = false;
};

// The prompt the AutoCorrect command asks about each change with, over the main window.
void InstallAutocorrectCommandUi(QWidget& parent);

} // namespace vel
