/*
 * Answers the settings commands by opening Qt dialogs over the main window and handing back what
 * the user chose. Most methods build or call one modal dialog and turn its result into a bool, an
 * optional or an answer struct; the rest repaint or close the window, or read and write the
 * toolbar looks. InstallSettingsCommandUi must run first, with a command manager in place, to
 * connect the commands to these methods.
 */
#include "ui/services/settings/SettingsDialogsUi.h"

#include "commands/manager/CommandManager.h"
#include "services/MessageBox.h"
#include "services/files/Restart.h"
#include "services/instance/InstanceHandOver.h"
#include "ui/commands/hotkeys/HotKeyForms.h"
#include "ui/commands/toolbars/ToolbarManager.h"
#include "ui/services/QtInstances.h"
#include "ui/services/install/InstallToForm.h"
#include "ui/services/settings/BackupFilesForm.h"
#include "ui/services/settings/OptionsForm.h"
#include "ui/services/settings/PersonalizeForm.h"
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

TOptionsAnswer TQtSettingsDialogs::Options(const TOptionsOpening& opening)
{
    return ShowOptionsDialog(opening, parent_.data());
}

bool TQtSettingsDialogs::ConfirmRestart()
{
    const auto others
        = [] { return !TQtInstanceDirectory(InstanceRuntimeFolder()).OtherInstances().empty(); };
    // The qualifier is needed because the member of the same name hides the free function.
    return vel::ConfirmRestart(parent_ != nullptr, others, {});
}

// The child search is recursive, and update() only schedules a paint, so nothing is drawn before
// the event loop runs again.
void TQtSettingsDialogs::RepaintWindows()
{
    // Rulers, status bar and bars show the new unit and choices; documents the underline and colours.
    if (QWidget* main = parent_ ? parent_->window() : nullptr)
        for (QWidget* child : main->findChildren<QWidget*>())
            child->update();
}

std::optional<TSoundSettings> TQtSettingsDialogs::SoundSettings(TSoundChoice& choice)
{
    return ShowSoundSettingsDialog(choice, parent_.data());
}

std::optional<TLoadSaveOptions> TQtSettingsDialogs::BackupFiles(const TLoadSaveOptions& options)
{
    // The dialog edits a copy, so the caller's options stay untouched, and a refused dialog gives
    // nullopt rather than unchanged options.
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
    // The callback holds its own QPointer, which turns null if the window is destroyed; the cast
    // then gives null and the bars are skipped.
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

void TQtSettingsDialogs::CloseProgramLater()
{
    // Queued, so the window closes only after control returns to the event loop and the calling
    // command can finish first.
    if (parent_)
        QMetaObject::invokeMethod(parent_->window(), "close", Qt::QueuedConnection);
}

void TQtSettingsDialogs::InstallCopy(bool portable)
{
    TInstallToForm2 dialog(portable, parent_.data());
    dialog.exec();
}

bool TQtSettingsDialogs::HotKeys(THotKeyManager& keys)
{
    return ShowHotKeysDialog(keys, parent_.data());
}

TPersonalizeAnswer TQtSettingsDialogs::Personalize(const TPersonalizeOpening& opening)
{
    return ShowPersonalizeWizard(opening, parent_.data());
}

std::vector<TToolbarSettings> TQtSettingsDialogs::ToolbarLooks()
{
    // The order matters: SetToolbarLooks reads index 0 as the band look and 1 as the classic one.
    // It ignores the empty list given without a manager.
    if (TToolbarManager* toolbars = GetToolbarManager())
        return { toolbars->BandSettings(), toolbars->ClassicSettings() };
    return {};
}

void TQtSettingsDialogs::SetToolbarLooks(const std::vector<TToolbarSettings>& looks)
{
    TToolbarManager* toolbars = GetToolbarManager();
    if (!toolbars || looks.size() != 2)
        return;
    toolbars->BandSettings() = looks[0];
    toolbars->ClassicSettings() = looks[1];
    toolbars->ApplyToolbarSettings();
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
    RegisterOptionsHandlers(*commands, *made);
    RegisterPersonalizeHandler(*commands, *made);
    // Moving the pointer keeps the object's address, so references taken during registration stay
    // valid. The old set is destroyed only here, after the new handlers are registered.
    dialogs = std::move(made);
}

} // namespace vel
