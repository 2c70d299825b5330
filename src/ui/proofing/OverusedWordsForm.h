// The Overused Words tool window: repetitions within a few words, the document's word and phrase
// frequencies with their occurrences, and overlong sentences.
#pragma once

#include "editing/spelling/OverusedWords.h"

#include <QWidget>
#include <vector>

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QToolButton;

namespace vel {

class TDoc;

class TOverusedWordsForm final : public QWidget {
    Q_OBJECT
public:
    explicit TOverusedWordsForm(QWidget* parent = nullptr);

    QTabWidget* Pages = nullptr;
    // Repetitions
    QSpinBox* MinDistUpDnEdt = nullptr;
    QCheckBox* InflectChkBx = nullptr;
    QCheckBox* HomophoneChkBx = nullptr;
    QPushButton* InflectCustomBtn = nullptr;
    QPushButton* HomophoneCustomBtn = nullptr;
    QPushButton* NextWordBtn = nullptr;
    QPushButton* PrevWordBtn = nullptr;
    QPushButton* IgnoreBtn = nullptr;
    QPushButton* IgnoreListBtn = nullptr;
    // Frequencies
    QToolButton* SortButtons[6] {};
    QListWidget* LstBx = nullptr;
    QPushButton* PrevOccBtn = nullptr;
    QPushButton* NextOccBtn = nullptr;
    QPushButton* SelectAllBtn = nullptr;
    QPushButton* UnwantedBtn = nullptr;
    QPushButton* AddUnwantedBtn = nullptr;
    QPushButton* RemoveUnwantedBtn = nullptr;
    // Shown in the list's place when Esc stopped the index build.
    QWidget* AbortedPnl = nullptr;
    QPushButton* ResumeBtn = nullptr;
    // Overlong sentences
    QSpinBox* SentSizeEdt = nullptr;
    QPushButton* NextSentBtn = nullptr;
    QPushButton* PrevSentBtn = nullptr;

    // Rebuilds the frequency list when the document or the list options changed (or when asked).
    void RefreshFrequencies(bool force = false);
    const std::vector<TFrequencyEntry>& Entries() const { return entries_; }
    void FindWord(bool forward);
    void FindSentence(bool forward);
    void SelectOccurrence(int which); // -1 previous, 1 next, 0 all
    QString ClipboardText() const;

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void RefreshControls();
    void EditList(int which);
    void ToggleUnwanted(bool add);
    TDoc* Doc() const;

    std::vector<TFrequencyEntry> entries_;
    TDoc* builtFor_ = nullptr;
    int32_t builtLast_ = -2, builtNext_ = -2, builtFlags_ = -1;
    bool repetitionSelected_ = false;
    bool aborted_ = false;
    bool building_ = false;
    bool filling_ = false;
};

// Creates the window on first use and shows it.
TOverusedWordsForm* ShowOverusedWords(QWidget* parent);
TOverusedWordsForm* OverusedWordsForm();
// Previous or next repetition (or overlong sentence): the window's own button, the window shown
// without taking the keyboard.
void BrowseOverusedWords(QWidget& parent, bool sentences, bool next);

} // namespace vel
