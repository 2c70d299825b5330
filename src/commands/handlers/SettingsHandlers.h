// The commands that change the program's own settings: the colour modes, Sound settings,
// Backup files, the status bar's cells, the document formats' templates, factory settings, installing
// a copy and the hot keys. The dialogs are asked through ISettingsDialogs, which the program's windows
// install; what is kept or applied afterwards (saving the settings, the restart with the built-in
// settings, the colour mode) is done here.
#pragma once

#include "services/settings/SettingsRecords.h"
#include "services/sound/SoundChoice.h"

#include <optional>

namespace vel {

class TCommandManager;
class THotKeyManager;

// The Options dialog's page argument that opens the page it was last closed on (the dialog's commands
// are in shell/settings/OptionsCommands.h).
inline constexpr int kLastOptionsPage = -1;

class ISettingsDialogs {
public:
    virtual ~ISettingsDialogs() = default;
    // The Sound settings dialog over a choice that is heard as it changes; the chosen settings on OK,
    // nullopt on Cancel (the command then restores the old ones).
    virtual std::optional<TSoundSettings> SoundSettings(TSoundChoice& choice) = 0;
    // The Backup files dialog over the load and save options; nullopt on Cancel.
    virtual std::optional<TLoadSaveOptions> BackupFiles(const TLoadSaveOptions& options) = 0;
    // The templates that new documents of each format start from; nullopt on Cancel.
    virtual std::optional<TDefDocTemplates> DocumentFormats(const TDefDocTemplates& templates) = 0;
    // The status bar's cells, shown on the bar while they are chosen; true on OK.
    virtual bool CustomizeStatusBar() = 0;
    // Asks whether to start again with the built-in settings; true on Yes.
    virtual bool ConfirmFactorySettings() = 0;
    // Closes the main window, which ends the program (the restart then starts it again).
    virtual void CloseProgram() = 0;
    // The Install to dialog, copying the program onto another drive (`portable`: this is a portable copy).
    virtual void InstallCopy(bool portable) = 0;
    // The Hot keys dialog, which edits the hot-key manager's table while it is open (each key is
    // checked against the others as it is assigned); true on OK. The command keeps the table and
    // stores it on OK and puts the keys back as they were on Cancel.
    virtual bool HotKeys(THotKeyManager& keys) = 0;
};

// Registers the colour modes, Sound settings, Backup options, Customize status bar, Document formats and
// templates, Factory settings, Install copy and Hot keys (Quick Personalization is in
// shell/settings/PersonalizeCommands.h). The dialogs must outlive the manager's handlers.
void RegisterSettingsHandlers(TCommandManager& commands, ISettingsDialogs& dialogs);

} // namespace vel
