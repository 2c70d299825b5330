#include "ui/editing/language/DefaultLanguageForm.h"

#include "commands/manager/CommandManager.h"
#include "services/languages/LanguageNames.h"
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

constexpr int kLanguageRole = Qt::UserRole;
constexpr uint32_t kLanguageDialogHelp = 16000;

} // namespace

TDefLangForm::TDefLangForm(int32_t language, QWidget* parent)
    : TStdDlgForm(parent)
{
    setObjectName(QStringLiteral("DefLangForm"));
    setWindowTitle(QStringLiteral("Default Language"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(11, 11, 11, DlgButtons().ReservedHeight() + 11);
    associate_ = new QCheckBox(QStringLiteral("Associate all new text with the following &language:"), this);
    associate_->setObjectName(QStringLiteral("AssociateBox"));
    languages_ = new QListWidget(this);
    languages_->setObjectName(QStringLiteral("Languages"));
    layout->addWidget(associate_);
    layout->addWidget(languages_);

    // The recent languages first, then every language, as the language chooser lists them.
    FillLanguageList(*languages_, language != 0 ? language : SystemLanguageId(), 0);
    if (!languages_->currentItem() && languages_->count() > 0)
        languages_->setCurrentRow(0);
    defaultButton_ = new QPushButton(QStringLiteral("&Default..."), this);
    defaultButton_->setObjectName(QStringLiteral("DefaultBtn"));
    auto* row = new QHBoxLayout;
    row->addWidget(defaultButton_);
    row->addStretch(1);
    layout->addLayout(row);
    connect(defaultButton_, &QPushButton::clicked, this, [this] { ApplyAsDefault(); });
    associate_->setChecked(language != 0);
    languages_->setEnabled(language != 0);
    connect(associate_, &QCheckBox::toggled, languages_, &QWidget::setEnabled);
    connect(languages_, &QListWidget::itemDoubleClicked, this, [this] { DlgButtonClick(this); });
    resize(320, 300);
    associate_->setFocus();
}

bool TDefLangForm::ApplyAsDefault()
{
    return makeDefault_ && makeDefault_(ChosenLanguage());
}

int32_t TDefLangForm::ChosenLanguage() const
{
    if (!associate_->isChecked() || !languages_->currentItem())
        return 0;
    return languages_->currentItem()->data(kLanguageRole).toInt();
}

std::optional<int32_t> TQtLanguageDialogs::DefaultLanguage(int32_t language, TMakeDefaultLanguage makeDefault)
{
    TDefLangForm form(language, parent_.data());
    form.SetMakeDefault(std::move(makeDefault));
    if (form.exec() != 1)
        return std::nullopt;
    return form.ChosenLanguage();
}

std::optional<int32_t> TQtLanguageDialogs::ChooseLanguage(int32_t language)
{
    if (!ShowChooseLanguageDialog(
            language, 1, QStringLiteral("Language"), kLanguageDialogHelp, parent_.data()))
        return std::nullopt;
    return language;
}

void InstallDefaultLanguageCommand(QWidget& mainWindow)
{
    TCommandManager* commands = GetCommandManager();
    if (!commands)
        return;
    static TQtLanguageDialogs dialogs;
    dialogs.SetParent(&mainWindow);
    RegisterLanguageHandlers(*commands, dialogs);
}

} // namespace vel
