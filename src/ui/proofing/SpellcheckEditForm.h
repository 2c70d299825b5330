// "Spellcheckers & Dictionaries": the installed spellcheckers with their main and user dictionaries;
// user dictionaries are added, created, removed and edited here, checkers uninstalled. The dialog
// runs inside a backup set, so Cancel puts every file back as it was.
#pragma once

#include "ui/widgets/StdDlgForm.h"

#include <QString>
#include <functional>

class QListWidget;
class QPushButton;

namespace vel {

class TSpellchecker;

class TSpellcheckEditForm final : public TStdDlgForm {
    Q_OBJECT
public:
    explicit TSpellcheckEditForm(QWidget* parent = nullptr);

    QListWidget& SystemLstBx() const { return *systemLstBx_; }
    QListWidget& UsrLexLstBx() const { return *usrLexLstBx_; }
    QListWidget& MainLexLstBx() const { return *mainLexLstBx_; }
    QPushButton& UninstallBtn() const { return *uninstallBtn_; }
    QPushButton& AddUsrLexBtn() const { return *addUsrLexBtn_; }
    QPushButton& RmvUsrLexBtn() const { return *rmvUsrLexBtn_; }
    QPushButton& NewUsrLexBtn() const { return *newUsrLexBtn_; }
    QPushButton& EdtLexBtn() const { return *edtLexBtn_; }

    // Asks for a file (Add: an existing one; New: a name to create); the file dialogs by default.
    std::function<QString(bool create, const QString& proposed)> chooseFile;

    void FillLists();

private:
    TSpellchecker* Selected() const;
    void BtnClick(QPushButton* button);
    bool InSpellingFolder(const QString& file) const;

    QListWidget* systemLstBx_ = nullptr;
    QListWidget* usrLexLstBx_ = nullptr;
    QListWidget* mainLexLstBx_ = nullptr;
    QPushButton* uninstallBtn_ = nullptr;
    QPushButton* addUsrLexBtn_ = nullptr;
    QPushButton* rmvUsrLexBtn_ = nullptr;
    QPushButton* newUsrLexBtn_ = nullptr;
    QPushButton* edtLexBtn_ = nullptr;
    int checkerIndex_ = 0;
    int lexiconIndex_ = 0;
    bool ready_ = false;
};

// Runs the dialog inside a backup set: Cancel restores every file that was backed up.
bool ShowSpellcheckersDialog(QWidget* parent);

} // namespace vel
