/*
 * Lets the user pick the document's default language and connects the language commands to their
 * handlers. The form expresses "no default language" by an unchecked box and the value 0;
 * ShowDefaultLanguageDialog compares the answer with the document's value and runs a command only
 * for a real change. InstallDefaultLanguageCommand needs the command manager to exist already, as
 * it does nothing without one. The handlers that work on a document look up the target document at
 * each call.
 */
#include "editing/language/ui/DefaultLanguageForm.h"

#include "commands/handlers/FormatHandlers.h"
#include "commands/manager/CommandManager.h"
#include "dialogs/ChooseLanguageForm.h"
#include "document/doc/Doc.h"
#include "editing/executor/DocCommands.h"
#include "editing/language/LanguageHistory.h"
#include "services/CommandIds.h"
#include "services/languages/LanguageNames.h"

#include <QCheckBox>
#include <QCollator>
#include <QListWidget>
#include <QPointer>
#include <QVBoxLayout>
#include <algorithm>

namespace vel {

namespace {

constexpr int kDefaultLanguageCommand = cmDefaultLanguage;
constexpr int kLanguageRole = Qt::UserRole;
constexpr uint32_t kLanguageDialogHelp = 16000;

} // namespace

TDefLangForm::TDefLangForm(int32_t language, QWidget* parent)
    : TStdDlgForm(parent)
{
    setObjectName(QStringLiteral("DefLangForm"));
    setWindowTitle(QStringLiteral("Default Language"));
    auto* layout = new QVBoxLayout(this);
    // The bottom margin adds the height reserved for the dialog's buttons, so the list does not
    // run under them.
    layout->setContentsMargins(11, 11, 11, DlgButtons().ReservedHeight() + 11);
    associate_ = new QCheckBox(QStringLiteral("Associate all new text with the following &language:"), this);
    associate_->setObjectName(QStringLiteral("AssociateBox"));
    languages_ = new QListWidget(this);
    languages_->setObjectName(QStringLiteral("Languages"));
    layout->addWidget(associate_);
    layout->addWidget(languages_);

    // The languages by their names, sorted as the user's locale sorts them.
    struct TEntry {
        QString name;
        int32_t id;
    };
    // Name and id are sorted as pairs, because the id must follow its name into the item's data,
    // where ChosenLanguage reads it.
    std::vector<TEntry> entries;
    for (const int32_t id : KnownLanguageIds())
        entries.push_back({ QString::fromStdString(GetLanguageName(id)), id });
    QCollator collator;
    std::sort(entries.begin(), entries.end(),
        [&collator](const TEntry& a, const TEntry& b) { return collator.compare(a.name, b.name) < 0; });
    // With no default language yet the list still starts on the system language, so checking the
    // box offers a likely choice; if the start language is not listed, the first row is used.
    const int32_t start = language != 0 ? language : SystemLanguageId();
    for (const TEntry& entry : entries) {
        auto* item = new QListWidgetItem(entry.name, languages_);
        item->setData(kLanguageRole, entry.id);
        if (entry.id == start)
            languages_->setCurrentItem(item);
    }
    if (!languages_->currentItem() && languages_->count() > 0)
        languages_->setCurrentRow(0);
    associate_->setChecked(language != 0);
    // Set by hand because the toggled signal is connected only afterwards and would not report the
    // state set above.
    languages_->setEnabled(language != 0);
    connect(associate_, &QCheckBox::toggled, languages_, &QWidget::setEnabled);
    connect(languages_, &QListWidget::itemDoubleClicked, this, [this] { DlgButtonClick(this); });
    resize(320, 300);
    associate_->setFocus();
}

int32_t TDefLangForm::ChosenLanguage() const
{
    // The list keeps its current row while disabled, so the box has to be asked first.
    if (!associate_->isChecked() || !languages_->currentItem())
        return 0;
    return languages_->currentItem()->data(kLanguageRole).toInt();
}

bool ShowDefaultLanguageDialog(TDoc& doc, QWidget* parent)
{
    TDefLangForm form(doc.DefaultLanguage, parent);
    // exec() gives 1 when the dialog is accepted.
    if (form.exec() != 1 || form.ChosenLanguage() == doc.DefaultLanguage)
        return false;
    doc.ExecuteCommand(dcChangeDefaultLanguage, form.ChosenLanguage());
    return true;
}

void InstallDefaultLanguageCommand(QWidget& mainWindow)
{
    TCommandManager* commands = GetCommandManager();
    if (!commands)
        return;
    // The QPointer turns null when the window is destroyed, so a handler that outlives it passes
    // no parent instead of a dangling one.
    commands->RegisterHandler(
        kDefaultLanguageCommand, [commands, owner = QPointer<QWidget>(&mainWindow)](int) {
            if (TDoc* doc = commands->GetTargetDoc())
                ShowDefaultLanguageDialog(*doc, owner.data());
        });
    commands->RegisterHandler(cmLanguage, [commands, owner = QPointer<QWidget>(&mainWindow)](int id) {
        TDoc* doc = commands->GetTargetDoc();
        if (!doc || doc->IsReadOnly())
            return;
        // Starts on the language the selection has throughout; none is selected for mixed text.
        int32_t language = CurrentCharFormat(*commands, *doc, id)[csLanguage];
        if (ShowChooseLanguageDialog(
                language, 1, QStringLiteral("Language"), kLanguageDialogHelp, owner.data()))
            SetSelectionLanguage(*doc, language);
    });
    commands->RegisterHandler(cmLanguageHistoryClearLanguageHistory, [](int) { ClearLanguageHistory(); });
}

} // namespace vel
