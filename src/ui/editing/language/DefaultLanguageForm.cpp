/*
 * Runs the default-language dialog and ties three language commands to the document that the
 * command manager names as target. The form reduces a check box and a list to one number, 0 for no
 * language, and both OK and the template button read that number. OK notes the choice in the
 * language history and changes the document only when the value differs; the template button acts
 * while the dialog stays open. The handlers look up the target document on each call, so they keep
 * no pointer to one.
 */
#include "ui/editing/language/DefaultLanguageForm.h"

#include "commands/handlers/FormatHandlers.h"
#include "commands/manager/CommandManager.h"
#include "document/doc/Doc.h"
#include "editing/executor/DocCommands.h"
#include "editing/executor/TypedCommands.h"
#include "editing/formatting/FormatFontStep.h"
#include "editing/language/DefaultLanguage.h"
#include "editing/language/LanguageHistory.h"
#include "formats/export/save/DocSave.h"
#include "services/CommandIds.h"
#include "services/languages/LanguageNames.h"
#include "shell/dispatcher/DefaultTemplate.h"
#include "ui/editing/language/ChooseLanguageForm.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace vel {

namespace {

// Must stay the role under which FillLanguageList stores each item's id, since ChosenLanguage
// reads the id back through it.
constexpr int kLanguageRole = Qt::UserRole;
constexpr uint32_t kLanguageDialogHelp = 16000;

} // namespace

TDefLangForm::TDefLangForm(int32_t language, QWidget* parent)
    : TStdDlgForm(parent)
{
    setObjectName(QStringLiteral("DefLangForm"));
    setWindowTitle(QStringLiteral("Default Language"));
    auto* layout = new QVBoxLayout(this);
    // The larger bottom margin keeps the layout out of the strip that the dialog's buttons
    // reserve.
    layout->setContentsMargins(11, 11, 11, DlgButtons().ReservedHeight() + 11);
    associate_ = new QCheckBox(QStringLiteral("Associate all new text with the following &language:"), this);
    associate_->setObjectName(QStringLiteral("AssociateBox"));
    languages_ = new QListWidget(this);
    languages_->setObjectName(QStringLiteral("Languages"));
    layout->addWidget(associate_);
    layout->addWidget(languages_);

    // The recent languages first, then every language, as the language chooser lists them.
    FillLanguageList(*languages_, language != 0 ? language : SystemLanguageId(), 0);
    // A language that is not in the list leaves no current item; the first row then stands in, so
    // that checking the box gives a language at once.
    if (!languages_->currentItem() && languages_->count() > 0)
        languages_->setCurrentRow(0);
    defaultButton_ = new QPushButton(QStringLiteral("&Default..."), this);
    defaultButton_->setObjectName(QStringLiteral("DefaultBtn"));
    auto* row = new QHBoxLayout;
    row->addWidget(defaultButton_);
    row->addStretch(1);
    layout->addLayout(row);
    connect(defaultButton_, &QPushButton::clicked, this, [this] { ApplyAsDefault(); });
    // The toggled signal is connected only below, so the list's enabled state is set by hand here.
    // With a language of 0 the list starts disabled, though it already has a current item.
    associate_->setChecked(language != 0);
    languages_->setEnabled(language != 0);
    connect(associate_, &QCheckBox::toggled, languages_, &QWidget::setEnabled);
    connect(languages_, &QListWidget::itemDoubleClicked, this, [this] { DlgButtonClick(this); });
    resize(320, 300);
    associate_->setFocus();
}

bool TDefLangForm::ApplyAsDefault()
{
    // Read once and captured by value, so the template's text and its setting get the same
    // language.
    const int32_t language = ChosenLanguage();
    return ApplyToDefaultTemplate(
        "Do you want the current default language to become that of your default document template?",
        [language](TDoc& doc) {
            // New documents take the language from the template's text as well as from its setting.
            if (language != 0) {
                // The record is cleared first so that the language is the one property it carries
                // into the text.
                TCharFormat record;
                ClearCharFormat(record);
                record[csLanguage] = language;
                const TTextRange range = MainTextRange(doc);
                FormatCharacters(doc, nullptr, &range, record);
            }
            // This runs for 0 as well: the setting becomes 0 while the text keeps the language it
            // had.
            ExecuteCommand<dcChangeDefaultLanguage>(doc, { .Language = language });
        });
}

int32_t TDefLangForm::ChosenLanguage() const
{
    // The box outranks the list, which keeps its current item while disabled; without this test an
    // unchecked box would still answer a language.
    if (!associate_->isChecked() || !languages_->currentItem())
        return 0;
    return languages_->currentItem()->data(kLanguageRole).toInt();
}

// True only when the document's setting changed; Cancel and a choice equal to the present setting
// both answer false.
bool ShowDefaultLanguageDialog(TDoc& doc, QWidget* parent)
{
    TDefLangForm form(doc.DefaultLanguage, parent);
    if (form.exec() != 1)
        return false;
    const int32_t chosen = form.ChosenLanguage();
    if (chosen != 0)
        AddRecentLanguage(chosen);
    if (chosen == doc.DefaultLanguage)
        return false;
    ExecuteCommand<dcChangeDefaultLanguage>(doc, { .Language = chosen });
    return true;
}

void InstallDefaultLanguageCommand(QWidget& mainWindow)
{
    TCommandManager* commands = GetCommandManager();
    if (!commands)
        return;
    commands->RegisterHandler(cmDefaultLanguage, [commands, owner = QPointer<QWidget>(&mainWindow)](int) {
        if (TDoc* doc = commands->GetTargetDoc())
            ShowDefaultLanguageDialog(*doc, owner.data());
    });
    commands->RegisterHandler(cmLanguage, [commands, owner = QPointer<QWidget>(&mainWindow)](int id) {
        TDoc* doc = commands->GetTargetDoc();
        // A read-only document is turned away before the chooser opens, so the user is not asked
        // in vain.
        if (!doc || doc->IsReadOnly())
            return;
        // Starts on the language the selection has throughout; none is selected for mixed text.
        int32_t language = CurrentCharFormat(*commands, *doc, id)[csLanguage];
        // Only flag bit 0 is set, so OK on an unchanged language answers false and the selection
        // is left as it is.
        if (ShowChooseLanguageDialog(
                language, 1, QStringLiteral("Language"), kLanguageDialogHelp, owner.data()))
            SetSelectionLanguage(*doc, language);
    });
    commands->RegisterHandler(cmLanguageHistoryClearLanguageHistory, [](int) { ClearLanguageHistory(); });
}

} // namespace vel
