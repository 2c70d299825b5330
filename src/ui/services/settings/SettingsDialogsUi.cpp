#include "ui/services/settings/SettingsDialogsUi.h"

#include "commands/manager/CommandManager.h"
#include "services/MessageBox.h"
#include "ui/commands/hotkeys/HotKeyForms.h"
#include "ui/services/install/InstallToForm.h"
#include "ui/services/settings/BackupFilesForm.h"
#include "ui/services/settings/OptionsForm.h"
#include "ui/services/settings/SmallSettingsForms.h"
#include "ui/services/sound/SoundSettingsForm.h"
#include "ui/shell/mainwin/MainForm.h"

#include <QWidget>

#include <memory>

namespace vel {

TQtSettingsDialogs::TQtSettingsDialogs(QWidget* parent)
    : parent_(parent)
{
}

void TQtSettingsDialogs::Options(int page)
{
    RunOptionsDialog(page == kLastOptionsPage ? LastOptionsPage() : page, parent_.data());
}

bool TQtSettingsDialogs::SoundSettings()
{
    return ShowSoundSettingsDialog(parent_.data());
}

std::optional<TLoadSaveOptions> TQtSettingsDialogs::BackupFiles(const TLoadSaveOptions& options)
{
    TLoadSaveOptions chosen = options;
    if (!ShowBackupFilesDialog(chosen, parent_.data()))
        return std::nullopt;
    return chosen;
}

std::optional<TDefDocTemplates> TQtSettingsDialogs::DocumentFormats(const TDefDocTemplates& templates)
{
    TDefDocTemplates chosen = templates;
    if (!ShowDocFmtAssocDialog(chosen, parent_.data()))
        return std::nullopt;
    return chosen;
}

bool TQtSettingsDialogs::CustomizeStatusBar()
{
    QPointer<QWidget> owner = parent_;
    TCustomizeStatusBarForm form(
        [owner] {
            if (auto* main = qobject_cast<TMainForm2*>(owner.data()))
                main->UpdateBarsNow();
        },
        owner.data());
    return form.exec() == 1;
}

bool TQtSettingsDialogs::ConfirmFactorySettings()
{
    TFactSettingsForm form(parent_.data());
    return form.exec() == mrYes;
}

void TQtSettingsDialogs::CloseProgram()
{
    if (parent_)
        parent_->window()->close();
}

void TQtSettingsDialogs::InstallCopy(bool portable)
{
    TInstallToForm2 dialog(portable, parent_.data());
    dialog.exec();
}

void TQtSettingsDialogs::HotKeys()
{
    ShowHotKeysDialog(parent_.data());
}

void TQtSettingsDialogs::QuickPersonalization(bool firstRun)
{
    RunQuickPersonalization(firstRun, parent_.data());
}

void InstallSettingsCommandUi(QWidget& mainWindow)
{
    TCommandManager* commands = GetCommandManager();
    if (!commands)
        return;
    // One set per main window; a new main window's set replaces the handlers of the old one.
    static std::unique_ptr<TQtSettingsDialogs> dialogs;
    auto made = std::make_unique<TQtSettingsDialogs>(&mainWindow);
    RegisterSettingsHandlers(*commands, *made);
    dialogs = std::move(made);
}

} // namespace vel
