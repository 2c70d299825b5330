// The program's settings dialogs as the settings commands see them (ISettingsDialogs), installed into
// the command manager when the main window is made.
#pragma once

#include "commands/handlers/SettingsHandlers.h"

#include <QPointer>

class QWidget;

namespace vel {

class TQtSettingsDialogs final : public ISettingsDialogs {
public:
    explicit TQtSettingsDialogs(QWidget* parent);
    void Options(int page) override;
    bool SoundSettings() override;
    std::optional<TLoadSaveOptions> BackupFiles(const TLoadSaveOptions& options) override;
    std::optional<TDefDocTemplates> DocumentFormats(const TDefDocTemplates& templates) override;
    bool CustomizeStatusBar() override;
    bool ConfirmFactorySettings() override;
    void CloseProgram() override;
    void InstallCopy(bool portable) override;
    void HotKeys() override;
    void QuickPersonalization(bool firstRun) override;

private:
    // The main window may go before the command manager does; the dialogs then have no parent.
    QPointer<QWidget> parent_;
};

// Registers the settings commands (RegisterSettingsHandlers) with the dialogs over the main window.
void InstallSettingsCommandUi(QWidget& mainWindow);

} // namespace vel
