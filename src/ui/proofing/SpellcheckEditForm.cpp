/*
 * Shows the installed spellcheckers with their main and user dictionaries, and lets the user
 * uninstall a checker or add, create, edit and remove user dictionaries. The selection lives in
 * two indexes, checkerIndex_ and lexiconIndex_; the list signals update them and FillLists brings
 * them back into range. A button's action works on the selected checker at once, then drops the
 * manager's results and refills the lists. Because changes are made immediately,
 * ShowSpellcheckersDialog wraps the form in a backup scope that is committed only on OK.
 */
#include "ui/proofing/SpellcheckEditForm.h"

#include "editing/spelling/InteractiveCheck.h"
#include "proofing/spelling/DictionaryEdit.h"
#include "proofing/spelling/SpellcheckManager.h"
#include "services/MessageBox.h"
#include "services/languages/LanguageNames.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace vel {

namespace {

constexpr uint32_t kDictionariesHelpTopic = 30000;
const char* const kFilter = "Dictionaries (*.tlx *.dic *.txt);;All Files (*)";

// Strips the folders, since the result is only for showing in messages.
QStringList Names(const std::vector<std::filesystem::path>& files)
{
    QStringList out;
    for (const auto& f : files)
        out.push_back(QString::fromStdString(f.filename().string()));
    return out;
}

// Compares by text and order. Clearing the list loses its current row, so FillLists sets the row
// again after each call.
void Refill(QListWidget& list, const QStringList& items)
{
    QStringList now;
    for (int i = 0; i < list.count(); ++i)
        now.push_back(list.item(i)->text());
    // Refilled only when the content differs, so the user's place stays.
    if (now != items) {
        list.clear();
        list.addItems(items);
    }
}

} // namespace

TSpellcheckEditForm::TSpellcheckEditForm(QWidget* parent)
    : TStdDlgForm(parent)
{
    setWindowTitle(QStringLiteral("Spellcheckers & Dictionaries"));
    SetHelpTopic(kDictionariesHelpTopic);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(10, 10, 10, DlgButtons().ReservedHeight());
    auto label = [this](const char* text, QWidget* buddy) {
        auto* l = new QLabel(QString::fromUtf8(text), this);
        l->setBuddy(buddy);
        return l;
    };
    systemLstBx_ = new QListWidget(this);
    usrLexLstBx_ = new QListWidget(this);
    mainLexLstBx_ = new QListWidget(this);
    // Main dictionaries are listed for information only; no button acts on them.
    mainLexLstBx_->setEnabled(false);
    uninstallBtn_ = new QPushButton(QStringLiteral("Uninstall"), this);
    addUsrLexBtn_ = new QPushButton(QStringLiteral("Add..."), this);
    rmvUsrLexBtn_ = new QPushButton(QStringLiteral("Remove"), this);
    newUsrLexBtn_ = new QPushButton(QStringLiteral("New..."), this);
    edtLexBtn_ = new QPushButton(QStringLiteral("Edit..."), this);
    grid->addWidget(label("&Spellcheckers:", systemLstBx_), 0, 0);
    grid->addWidget(systemLstBx_, 1, 0, 4, 1);
    grid->addWidget(uninstallBtn_, 5, 0);
    grid->addWidget(label("&User dictionaries:", usrLexLstBx_), 0, 1);
    grid->addWidget(usrLexLstBx_, 1, 1, 4, 1);
    grid->addWidget(addUsrLexBtn_, 1, 2);
    grid->addWidget(rmvUsrLexBtn_, 2, 2);
    grid->addWidget(newUsrLexBtn_, 3, 2);
    grid->addWidget(edtLexBtn_, 4, 2);
    grid->addWidget(label("&Main dictionaries:", mainLexLstBx_), 6, 0);
    grid->addWidget(mainLexLstBx_, 7, 0, 1, 2);
    for (QPushButton* b : { uninstallBtn_, addUsrLexBtn_, rmvUsrLexBtn_, newUsrLexBtn_, edtLexBtn_ })
        connect(b, &QPushButton::clicked, this, [this, b] { BtnClick(b); });
    // Row -1 means the list has no current item, and ready_ is false while FillLists is changing
    // the lists itself. A user's pick of another checker starts at its first user dictionary,
    // because the old index belonged to a different list.
    connect(systemLstBx_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!ready_ || row < 0)
            return;
        checkerIndex_ = row;
        lexiconIndex_ = 0;
        FillLists();
    });
    // Remembering the row is enough here: nothing else in the form depends on which user
    // dictionary is current until a button is clicked.
    connect(usrLexLstBx_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (ready_ && row >= 0)
            lexiconIndex_ = row;
    });
    // Kept in a member so that the chooser can be replaced. An empty result means the user
    // cancelled, and BtnClick relies on that.
    chooseFile = [this](bool create, const QString& proposed) {
        return create ? QFileDialog::getSaveFileName(
                   this, QStringLiteral("Create New User Dictionary"), proposed, QString::fromUtf8(kFilter))
                      : QFileDialog::getOpenFileName(
                          this, QStringLiteral("Add Dictionary"), proposed, QString::fromUtf8(kFilter));
    };
    resize(440, 300);
    FillLists();
}

// The manager keeps ownership of the checker. Null comes back when the index matches no checker,
// as when none is installed, so callers have to test it.
TSpellchecker* TSpellcheckEditForm::Selected() const
{
    const auto& checkers = SpellcheckManager().Checkers();
    return checkerIndex_ >= 0 && size_t(checkerIndex_) < checkers.size()
        ? checkers[size_t(checkerIndex_)].get()
        : nullptr;
}

void TSpellcheckEditForm::FillLists()
{
    // Blocks the row handlers until the end. Without this, setCurrentRow below could call
    // FillLists again from inside itself and reset lexiconIndex_ to 0.
    ready_ = false;
    TSpellcheckManager& manager = SpellcheckManager();
    QStringList systems;
    // A checker that is not ready or has no language is shown by its settings file name, so it can
    // still be picked and uninstalled.
    for (const auto& checker : manager.Checkers())
        systems.push_back(checker->Ready() && checker->Language()
                ? QString::fromStdString(GetLanguageName(checker->Language()))
                : QString::fromStdString(checker->SettingsFile().filename().string()));
    Refill(*systemLstBx_, systems);
    // With the last of three checkers selected (index 2) and one removed, the upper bound is 1 and
    // the selection moves to the new last row. For an empty list the bound is 0, and the next line
    // clears the current row with -1.
    checkerIndex_ = std::clamp(checkerIndex_, 0, std::max(0, int(systems.size()) - 1));
    systemLstBx_->setCurrentRow(systems.isEmpty() ? -1 : checkerIndex_);
    TSpellchecker* checker = Selected();
    bool loaded = false;
    if (checker) {
        std::string error;
        // Loads only when needed. A failure brings up no message here; it leaves the four user
        // dictionary buttons disabled.
        loaded = checker->LexiconsLoaded() || checker->LoadLexicons(error);
    }
    QStringList main, user;
    if (checker) {
        // Main names come from the settings and user names from the checker's lexicon objects, so
        // the main list is filled even if loading failed.
        for (const std::string& name : checker->Settings().MainLexicons)
            main.push_back(QString::fromStdString(std::filesystem::path(name).filename().string()));
        for (const auto& lexicon : checker->UserLexicons())
            user.push_back(QString::fromStdString(lexicon->FileName().filename().string()));
    }
    Refill(*mainLexLstBx_, main);
    Refill(*usrLexLstBx_, user);
    lexiconIndex_ = std::clamp(lexiconIndex_, 0, std::max(0, int(user.size()) - 1));
    usrLexLstBx_->setCurrentRow(user.isEmpty() ? -1 : lexiconIndex_);
    uninstallBtn_->setEnabled(!systems.isEmpty());
    addUsrLexBtn_->setEnabled(loaded);
    newUsrLexBtn_->setEnabled(loaded);
    rmvUsrLexBtn_->setEnabled(loaded && !user.isEmpty());
    edtLexBtn_->setEnabled(loaded && !user.isEmpty());
    ready_ = true;
}

bool TSpellcheckEditForm::InSpellingFolder(const QString& file) const
{
    const std::filesystem::path folder = SpellcheckManager().SpellingFolder().lexically_normal();
    const std::filesystem::path relative
        = std::filesystem::path(file.toStdString()).lexically_normal().lexically_relative(folder);
    return !relative.empty() && *relative.begin() != "..";
}

// Handles all five buttons. A declined question, a cancelled chooser or a failed add returns early
// and leaves the lists as they are; the other paths go on to the refresh at the end.
void TSpellcheckEditForm::BtnClick(QPushButton* button)
{
    TSpellchecker* checker = Selected();
    TSpellcheckManager& manager = SpellcheckManager();
    const QString folder = QString::fromStdString(manager.SpellingFolder().string());
    if (button == uninstallBtn_ && checker) {
        if (ShowMessageBoxFmt(
                "Are you sure that you want to remove the %s spellchecker from Velmoria completely?",
                GetLanguageName(checker->Language()), TMessageKind::Confirm, mbYesNo)
            != mrYes)
            return;
        // The callback lets the user decide separately about the user dictionaries. From here on
        // the checker pointer is not used again, as its checker has just been uninstalled.
        const auto kept = UninstallSpellchecker(
            size_t(checkerIndex_), [](const std::vector<std::filesystem::path>& user) {
                return ShowMessageBoxFmt("Do you also want to move its user dictionaries (%s) to the trash?",
                           Names(user).join(QStringLiteral(", ")).toStdString(), TMessageKind::Confirm,
                           mbYesNo)
                    == mrYes;
            });
        if (!kept.empty())
            ShowWarningBoxFmt("These files could not be moved to the trash and stay where they are:\r\r%s",
                Names(kept).join(QStringLiteral("\r")).toStdString());
        checkerIndex_ = 0;
    } else if ((button == addUsrLexBtn_ || button == newUsrLexBtn_) && checker) {
        const bool create = button == newUsrLexBtn_;
        // New starts from a file name suggested by the checker, Add from the spelling folder
        // itself.
        QString proposed = create ? QString::fromStdString(checker->NewUserLexiconName().string()) : folder;
        // Asks again until the file lies under the spelling folder or the user cancels. The
        // rejected path becomes the next proposal, so the chooser reopens where the user was.
        for (;;) {
            const QString file = chooseFile(create, proposed);
            if (file.isEmpty())
                return;
            if (!InSpellingFolder(file)) {
                ShowWarningBoxFmt(
                    "Spellchecker files should be stored under this folder:\r\r%s", folder.toStdString());
                proposed = file;
                continue;
            }
            std::string error;
            // Mode 2 creates the file and 1 adds an existing one. A negative index signals failure
            // with its reason in error; otherwise it is the row that FillLists will select.
            const int index = checker->AddLexiconFile(file.toStdString(), create ? 2 : 1, error);
            if (index < 0) {
                ShowErrorBox(error);
                return;
            }
            lexiconIndex_ = index;
            break;
        }
    } else if (button == rmvUsrLexBtn_ && checker) {
        // The index is left alone: FillLists clamps it, so removing the last row selects the one
        // before it.
        checker->RemoveLexiconFile(lexiconIndex_);
    } else if (button == edtLexBtn_ && checker) {
        EditUserLexicon(*checker, lexiconIndex_, {});
    }
    // Results worked out with the previous dictionaries may no longer hold. This also runs after
    // an edit whatever its outcome, since EditUserLexicon's result is not looked at.
    manager.InvalidateResults();
    FillLists();
}

bool ShowSpellcheckersDialog(QWidget* parent)
{
    // Restores the files on Cancel, and on any other way out but OK.
    TDictionaryEditScope backups;
    // Declared after the backups and so destroyed before them: on Cancel the form is gone by the
    // time the files are restored.
    TSpellcheckEditForm form(parent);
    if (form.exec() != 1)
        return false;
    backups.Commit();
    return true;
}

} // namespace vel
