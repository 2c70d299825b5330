// TFindReplaceForm: the floating Find/Replace window. It stays over the main window while the user
// works in the documents, holds the search and replacement texts with their histories, the options and
// the format criteria, and runs the program's search session on whichever document is active when a
// button is pressed. While a search runs, Escape (watched by the program's own key filter) stops it.
#pragma once

#include "find/FindReplace.h"
#include "services/CommandIds.h"
#include "shell/ShellManagers.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

#include <string>

class QCheckBox;
class QComboBox;
class QKeyEvent;
class QLabel;
class QMainWindow;
class QPushButton;
class QRadioButton;
class QTabBar;
class QToolButton;
class QWidget;

namespace vel {

class THotKeyFilter;

// The command ids that reach the window.
enum TFindCommandId : int {
    kFindCommand = cmFindDialog,
    kReplaceCommand = cmReplace,
    kFindNextCommand = cmFindNext,
    kReplaceNextCommand = cmReplaceNext,
    kRepeatFindCommand = cmRedoLastFindReplaceOperation,
    kReplaceAllCommand = cmReplaceAllNextOccurrences,
    kClearFindHistoryCommand = cmClearSearchHistory,
    kToggleWholeWordsCommand = cmFindPanelWholeWords,
    kToggleExactMatchCommand = cmFindPanelExactMatch,
    kToggleWildcardsCommand = cmFindPanelUseWildcards,
};

class TFindReplaceForm final : public QWidget, public IFindReplaceWindow, public IFindUi {
    Q_OBJECT
public:
    explicit TFindReplaceForm(QMainWindow& mainWindow);
    ~TFindReplaceForm() override;

    std::string_view ClassName() const override { return "TFindReplaceForm"; }

    // Opens the window on a page (0 Find, 1 Replace), with the selection or the word at the caret as
    // the text to find.
    void ShowPage(int page);
    // The page shown last (0 Find, 1 Replace).
    int CurrentPage() const;
    // 0 Find Next, 1 Replace, 2 the last action, 3 Replace All (the menu commands and hot keys).
    void RunCommand(int kind);
    // Previous and Next with the find as the browse object: the last search again, backward for
    // previous, with the window's other options; without a text to find the window opens instead.
    void BrowseFind(TDoc& doc, bool next);

    // --- IFindUi ---
    bool Confirm(const std::string& text, int messageId) override;
    void Inform(const std::string& text) override;
    void BeginLongWork() override;
    void EndLongWork() override;
    bool PollStop() override;
    void ShowProgress(const std::string& text, int percent) override;
    void HideProgress() override;
    int ScopeChoice() override;
    std::u16string ClipboardText() override;

    // For the tests and the saved searches: the controls as the user sees them.
    QComboBox* FindBox() const { return findBox_; }
    QComboBox* ReplaceBox() const { return replaceBox_; }
    QLabel* ScopeLabel() const { return scopeLabel_; }
    bool Searching() const { return searching_; }
    // Copies the session's texts, options and criteria into the controls.
    void ShowSessionState();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* BuildFormatBar(bool replaceSide);
    QToolButton* BuildSymbolButton(QComboBox* box, bool replaceSide);
    QToolButton* BuildSavedSearchesButton();
    void Relayout();
    void TakeControls();
    void UpdateScopeLabel();
    void UpdateFormatHints();
    void EditFont(bool replaceSide);
    void EditParagraph(bool replaceSide);
    void EditStyle(bool replaceSide);
    void EditLanguage(bool replaceSide);
    void AddHistories();
    void SaveSettings();
    void LoadSettings();
    void FindNextClick();
    void FindAllClick();
    void ReplaceClick();
    void ReplaceAllClick();
    TDoc* ActiveDoc() const;
    void TakeFocusBack();
    void WatchEscape(bool on);
    struct TMessageUp {
        explicit TMessageUp(TFindReplaceForm& form);
        ~TMessageUp();
        TMessageUp(const TMessageUp&) = delete;
        TMessageUp& operator=(const TMessageUp&) = delete;
        TFindReplaceForm& form_;
        const bool watching_;
    };
    bool HandleKey(QObject* watched, const QKeyEvent& key);
    void GiveFocusBack(bool windowWasActive);

    QPointer<QMainWindow> main_;
    TFindSession& session_;
    QTabBar* pages_ = nullptr;
    QComboBox* findBox_ = nullptr;
    QComboBox* replaceBox_ = nullptr;
    QLabel* replaceLabel_ = nullptr;
    QCheckBox* findFormatBox_ = nullptr;
    QCheckBox* replaceFormatBox_ = nullptr;
    QWidget* findFormatBar_ = nullptr;
    QWidget* replaceFormatBar_ = nullptr;
    QToolButton* replaceSymbolButton_ = nullptr;
    QPushButton* replaceButton_ = nullptr;
    QPushButton* replaceAllButton_ = nullptr;
    QPushButton* moreButton_ = nullptr;
    QWidget* options_ = nullptr;
    QCheckBox* wholeWords_ = nullptr;
    QCheckBox* exactMatch_ = nullptr;
    QCheckBox* wildcards_ = nullptr;
    QComboBox* direction_ = nullptr;
    QLabel* scopeLabel_ = nullptr;
    QLabel* scopeLabel2_ = nullptr;
    QRadioButton* selectionRadio_ = nullptr;
    QRadioButton* wholeDocRadio_ = nullptr;
    QLabel* progress_ = nullptr;
    bool filling_ = false;
    bool searching_ = false;
    bool stopRequested_ = false;
    int longWorkDepth_ = 0;
    char16_t lastSymbol_ = 0x00A9;
};

// Creates the window for the main window and registers the commands that reach it.
std::unique_ptr<TFindReplaceForm> CreateFindReplaceForm(QMainWindow& mainWindow);

// The Find/Replace window as the program holds it: the commands that reach the window are
// registered at once, the window itself is made when one of them first needs it, or earlier by
// MakeForm (the program does so once the main window has shown its first picture). The window
// reads the settings as they are when it is made.
class TFindReplaceWindow final : public QObject, public IFindReplaceWindow {
    Q_OBJECT
public:
    explicit TFindReplaceWindow(QMainWindow& mainWindow);
    ~TFindReplaceWindow() override;
    std::string_view ClassName() const override { return "TFindReplaceWindow"; }

    // The window, made now if it was not yet.
    TFindReplaceForm& MakeForm();
    // The window when it has been made, otherwise null.
    TFindReplaceForm* Form() const { return form_.get(); }

private:
    QMainWindow& mainWindow_;
    std::unique_ptr<TFindReplaceForm> form_;
};

std::unique_ptr<TFindReplaceWindow> CreateFindReplaceWindow(QMainWindow& mainWindow);
TFindReplaceForm* GetFindReplaceForm();

} // namespace vel
