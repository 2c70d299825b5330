// The spelling dialog of the interactive check: the misspelt (or doubled) word, the replacement and
// the suggestions, the Change / Ignore / Add buttons and the user dictionary new words go to. One
// form is made at the first finding and kept for the program's run. What each button does to the
// checker and the run is the engine's (SpellDialogButtonClick); the form shows the finding and
// carries the user's choice back.
#pragma once

#include "editing/spelling/InteractiveCheck.h"
#include "ui/widgets/FormEx.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace vel {

class TDoc;

class TSpellcheckForm final : public TFormEx {
    Q_OBJECT
public:
    explicit TSpellcheckForm(QWidget* mainWindow);

    // Shows the finding modally; returns a TSpellDialogResult, `replacement` holding the edit's text.
    int ShowSpellingDialog(const TSpellDialogFinding& finding, std::u16string& replacement);

    QLabel& MisspeltWordLbl() const { return *misspeltWordLbl_; }
    QLineEdit& MisspeltWordEdt() const { return *misspeltWordEdt_; }
    QLineEdit& RplcWithEdt() const { return *rplcWithEdt_; }
    QListWidget& SuggestLstBx() const { return *suggestLstBx_; }
    QComboBox& LexCmbBx() const { return *lexCmbBx_; }
    // The buttons by their tags (TSpellDialogButton).
    QPushButton& Button(int tag) const { return *buttons_[size_t(tag)]; }

    void UpdateHints();
    // The finding's suggestions are still being looked up (they follow the dialog's first showing).
    bool SuggestionsPending() const { return finding_.SuggestionsPending; }

private:
    void ButtonClick(int tag);
    void ShowSuggestions();
    void FillLexicons();

    QLabel* misspeltWordLbl_ = nullptr;
    QLineEdit* misspeltWordEdt_ = nullptr;
    QLineEdit* rplcWithEdt_ = nullptr;
    QListWidget* suggestLstBx_ = nullptr;
    QComboBox* lexCmbBx_ = nullptr;
    std::array<QPushButton*, 8> buttons_ {};
    TSpellDialogFinding finding_;
    std::u16string replacement_;
    int outcome_ = sdrCancel;
};

// The program's side of the check: the spelling dialog, the language chooser and the word-list
// editor, installed as the engine's ISpellingUi.
void InstallSpellingUi(QWidget& mainWindow);
// The form, once the first finding has made it (for the tests).
TSpellcheckForm* SpellcheckFormInstance();

} // namespace vel
