/*
 * Connects the settings commands to their dialogs and does what has to follow an answer. Most
 * handlers work on references into the live configuration: the dialog gets the current values, and
 * only an OK writes the new ones back and saves them. Sound settings and hot keys differ, because
 * their dialogs change live state while open, so Cancel has to put the old state back. The colour
 * modes ask nothing and apply at once, and factory settings schedules a restart before it closes
 * the program.
 */
#include "commands/handlers/SettingsHandlers.h"

#include "commands/hotkeys/HotKeyEditing.h"
#include "commands/hotkeys/HotKeyManager.h"
#include "commands/manager/CommandManager.h"
#include "document/colors/ColorModes.h"
#include "services/CommandIds.h"
#include "services/files/Restart.h"
#include "services/folders/AppFolders.h"
#include "services/settings/ConfigMan.h"
#include "services/settings/OptionBits.h"
#include "services/settings/SettingsLocation.h"
#include "services/settings/SystemInfo.h"
#include "services/sound/SoundManager.h"

#include <filesystem>

namespace vel {

namespace fs = std::filesystem;

namespace {

// View > Color Mode: the modes switch at once; applying one repaints every window (the program's
// colour-mode listener).
void ChooseMode(int mode, bool followDesktop)
{
    TColorSchemeOptions& colors = GetConfigMan().colorScheme;
    // `colors` refers to the live configuration and is changed in place, so this must come before
    // ApplyColorMode, which takes no arguments.
    ChooseColorMode(colors, mode, followDesktop, SystemInfoRelay().IsSystemDarkTheme());
    ApplyColorMode();
}

// The next start reads the built-in settings and writes them over the settings file at its end;
// this run saves nothing more.
void RestartWithFactorySettings()
{
    const TSettingsSwitches& switches = SettingsSwitches();
    // A settings file name given by switch is used only when its switch is on and the name is not
    // empty; otherwise the standard name is passed to the next start.
    const fs::path name = switches.settingsFile && !switches.settingsFileName.empty()
        ? fs::path(switches.settingsFileName)
        : fs::path(kSettingsFileName);
    ScheduleRestart({ "-dls", "-sfn", GetSettingsFileName(name).string() });
    // Changed on a copy, so the other switches keep their values for the rest of this run.
    TSettingsSwitches off = switches;
    off.noSave = true;
    SetSettingsSwitches(off);
}

} // namespace

void RegisterSettingsHandlers(TCommandManager& commands, ISettingsDialogs& dialogs)
{
    const TRegistrarScope scope(commands, TRegistrar::Settings);
    ISettingsDialogs* ask = &dialogs;
    commands.RegisterHandler(cmAutoColorMode, [](int) {
        const TColorSchemeOptions& colors = GetConfigMan().colorScheme;
        // Toggles following the desktop and keeps the chosen mode as it was, so turning it off
        // again returns to that mode.
        ChooseMode(ChosenColorMode(colors), !FollowsDesktopScheme(colors));
    });
    // The mode number is the offset from cmLightColorMode, so light is 0 and the three ids must
    // keep the order of the modes. Picking a mode by hand also stops following the desktop.
    for (const int id : { cmLightColorMode, cmDarkColorMode, cmCustomColorMode })
        commands.RegisterHandler(id, [id](int) { ChooseMode(id - cmLightColorMode, false); });
    commands.RegisterHandler(cmSoundSettings, [ask](int) {
        TSoundManager* manager = SoundManager();
        if (!manager)
            return;
        // Offers the standard scheme when it is not there yet (only with a web server to fetch it from).
        DownloadStandardScheme(false);
        // Built before the dialog opens, as Restore below depends on it to bring back the earlier
        // settings.
        TSoundChoice choice(*manager);
        if (const std::optional<TSoundSettings> chosen = ask->SoundSettings(choice)) {
            ApplySoundSettings(*manager, *chosen);
            AutoSaveSettings();
        } else {
            choice.Restore();
        }
    });
    commands.RegisterHandler(cmBackupOptions, [ask](int) {
        TLoadSaveOptions& options = GetConfigMan().LoadSave();
        if (const std::optional<TLoadSaveOptions> chosen = ask->BackupFiles(options)) {
            options = *chosen;
            AutoSaveSettings();
        }
    });
    commands.RegisterHandler(cmCustomizeStatusBar, [ask](int) {
        if (ask->CustomizeStatusBar())
            AutoSaveSettings();
    });
    commands.RegisterHandler(cmDocumentFormatsTemplates, [ask](int) {
        TDefDocTemplates& templates = GetConfigMan().Live().defDocTemplates;
        if (const std::optional<TDefDocTemplates> chosen = ask->DocumentFormats(templates)) {
            templates = *chosen;
            AutoSaveSettings();
        }
    });
    commands.RegisterHandler(cmFactorySettings, [ask](int) {
        if (!ask->ConfirmFactorySettings())
            return;
        // Must run before CloseProgram: it schedules the restart and turns saving off, so the
        // closing program does not write its current settings.
        RestartWithFactorySettings();
        ask->CloseProgram();
    });
    commands.RegisterHandler(cmInstallCopy, [ask](int) { ask->InstallCopy(IsPortableCopy()); });
    commands.RegisterHandler(cmHotKeys, [ask](int) {
        THotKeyManager* keys = GetHotKeyManager();
        if (!keys)
            return;
        // The system-wide key must not fire while the user presses keys to record them.
        const std::vector<int> global = keys->RegisteredIds();
        keys->UnregisterGlobalHotKeys();
        const THotKeySnapshot before = TakeHotKeySnapshot(*keys);
        if (ask->HotKeys(*keys)) {
            keys->StoreSettings(GetConfigMan().General());
            // Menus and tooltips show the keys.
            if (IHotKeyActions* actions = keys->Actions())
                actions->RefreshCommandBars();
        } else {
            RestoreHotKeySnapshot(*keys, before);
        }
        // Runs after both OK and Cancel, once the table is final, so the registered keys match it.
        // If none were registered before, cmShowNextMisspelling alone is tried.
        keys->RegisterGlobalHotKeys(global.empty() ? std::vector<int> { cmShowNextMisspelling } : global);
    });
}

} // namespace vel
