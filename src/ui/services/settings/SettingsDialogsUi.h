// The program's settings dialogs as the settings commands see them (ISettingsDialogs, IOptionsDialog,
// IPersonalizeDialog), installed into the command manager when the main window is made.
#pragma once

#include "commands/handlers/SettingsHandlers.h"
#include "shell/settings/OptionsCommands.h"
#include "shell/settings/PersonalizeCommands.h"

#include <QPointer>

class QWidget;

namespace vel {

class TQtSettingsDialogs final : public ISettingsDialogs, public IOptionsDialog, public IPersonalizeDialog {
public:
    explicit TQtSettingsDialogs(QWidget* parent);
    TOptionsAnswer Options(const TOptionsOpening& opening) override;
    bool ConfirmRestart() override;
    void RepaintWindows() override;
    void CloseProgramLater() override;
    std::optional<TSoundSettings> SoundSettings(TSoundChoice& choice) override;
    std::optional<TLoadSaveOptions> BackupFiles(const TLoadSaveOptions& options) override;
    std::optional<TDefDocTemplates> DocumentFormats(const TDefDocTemplates& templates) override;
    bool CustomizeStatusBar() override;
    bool ConfirmFactorySettings() override;
    void CloseProgram() override;
    void InstallCopy(bool portable) override;
    bool HotKeys(THotKeyManager& keys) override;
    TPersonalizeAnswer Personalize(const TPersonalizeOpening& opening) override;
    std::vector<TToolbarSettings> ToolbarLooks() override;
    void SetToolbarLooks(const std::vector<TToolbarSettings>& looks) override;

private:
    // The main window may go before the command manager does; the dialogs then have no parent.
    QPointer<QWidget> parent_;
};

// Registers the settings commands (RegisterSettingsHandlers, RegisterOptionsHandlers,
// RegisterPersonalizeHandler) with the dialogs over the main window.
void InstallSettingsCommandUi(QWidget& mainWindow);

} // namespace vel
