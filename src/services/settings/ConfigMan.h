// The configuration manager: owns every settings record, chooses the settings store at start-up,
// loads all sections in their fixed order and writes the whole file back (atomically, with a backup
// copy of the previous file when backups are on).
//
// Parts of the program that keep their own sections in the same file (toolbars, format palette,
// file lists, language manager, AutoCorrect, hyphenation, sounds) answer through the engine service
// ISettingsParticipants: they read their keys from SettingsStorage() when they are created and write
// them when save-all reaches their place.
#pragma once

#include "services/settings/IniFile.h"
#include "services/settings/SettingsLocation.h"
#include "services/settings/SettingsRecords.h"

#include <functional>
#include <memory>
#include <optional>

namespace vel {

// The record of current options. The live record's references point at the manager's records; the
// Options dialog works on a copy whose references own their own records.
struct TGlobalDynamicOptions {
    std::shared_ptr<TGeneralOptions> general;
    TDefDocTemplates defDocTemplates;
    uint8_t maximizeNewDocs = 1;
    int32_t newDocIndex = 1;
    int32_t viewMode = 0;
    int32_t viewModeTxt = 2;
    std::shared_ptr<TViewOptions> view;
    std::shared_ptr<TEditOptions> edit;
    std::shared_ptr<TLoadSaveOptions> loadSave;
};

// Copies every field; the destination's referenced records are made on first use and never shared
// with the source.
void CopyGlobalDynamicOptions(const TGlobalDynamicOptions& from, TGlobalDynamicOptions& to);

// Where load-all and save-all hand over to other parts of the program.
enum class TSettingsPoint : uint8_t {
    GeneralExtra, // in section General after its keys (the format palette)
    FileListsLoad, // after section LoadSave is read (DocPaths, PicPaths, RecentDocs, InsertDocs, InsertPics)
    FileListsSave, // after section LoadSave is written; the argument tells which lists to write
    AfterPrint, // the language manager
    AfterAutocorrect, // the AutoCorrect manager
    AfterDateTime, // the hyphenation manager
    Sounds, // the sound settings
    Count,
};

// Flags handed to the participants at FileListsSave.
inline constexpr int kWriteFolderHistories = 1;
inline constexpr int kWriteFileHistories = 2;

// The parts of the program that keep settings of their own in the settings file, as load-all and
// save-all reach them: an engine service.
class ISettingsParticipants {
public:
    virtual ~ISettingsParticipants() = default;
    // Reads or writes the participants' keys at one point of load-all or save-all (flags: for
    // FileListsSave, which lists to write).
    virtual void ExchangeSettings(TSettingsPoint point, TSettingsStorage& store, int flags) = 0;
    // The list gallery document as RTF when it is loaded (saved when General Flags bit 9 is set).
    virtual std::optional<std::string> ListGalleryRtf() = 0;
    // Changed settings take effect in the running program (after load-all and ApplySettings).
    virtual void ApplySettings() = 0;
    // Copies the settings file into the backup folder; CopySettingsBackup is the plain copy.
    virtual bool BackupSettingsFile(const fs::path& file, const fs::path& backupFolder) = 0;
    // Whether the active document's window is split side by side; nothing without one.
    virtual std::optional<bool> ActiveSplitSideBySide() = 0;
    // Runs after an automatic save of the settings (the spelling user dictionaries are written then).
    virtual void SettingsAutoSaved() = 0;
};

// Copies the settings file into the folder under its own name (making the folder); false on failure.
bool CopySettingsBackup(const fs::path& file, const fs::path& backupFolder);

// No part of the program keeps settings of its own in the settings file yet: save-all writes the
// manager's sections alone, and the settings file is backed up by a plain copy.
class TNoSettingsParticipants final : public ISettingsParticipants {
public:
    void ExchangeSettings(TSettingsPoint point, TSettingsStorage& store, int flags) override;
    std::optional<std::string> ListGalleryRtf() override;
    void ApplySettings() override;
    bool BackupSettingsFile(const fs::path& file, const fs::path& backupFolder) override;
    std::optional<bool> ActiveSplitSideBySide() override;
    void SettingsAutoSaved() override;
};

// The state of the running program that save-all takes from the windows when they exist.
struct TSaveAllContext {
    bool startedToPrint = false; // no reload list is written
};

class TConfigMan {
public:
    TConfigMan();

    // The live options and the records they refer to.
    TGlobalDynamicOptions& Live() { return live_; }
    TGeneralOptions& General() { return *live_.general; }
    TViewOptions& View() { return *live_.view; }
    TEditOptions& Edit() { return *live_.edit; }
    TLoadSaveOptions& LoadSave() { return *live_.loadSave; }
    // The Options dialog's working copy.
    TGlobalDynamicOptions& Working() { return working_; }

    TEnvelopeOptions envelopes;
    TMainWndOptions mainWnd;
    TFindReplaceOptions findReplace;
    TPrintOptions print;
    TColorSchemeOptions colorScheme;
    TAutocorrectOptions autocorrect;
    TSaveAsWebOptions saveAsWeb;
    TClipLibraryOptions clipLib;
    TDateTimeOptions dateTime;
    TOverusedWordsOptions overusedWords;
    TWebServerOptions webServer;

    // Print preview.
    int32_t previewZoom = 100;
    uint8_t previewZoomKind = 4;
    // Tool states: four state bytes and the mouse tool (command 700 + (byte 4 & 0x7F)).
    std::array<uint8_t, 5> toolStateNormal { 0, 0, 3, 1, 0 };
    std::array<uint8_t, 5> toolStatePreview { 0, 0, 2, 1, 3 };
    uint8_t previewMouseMode = 3;

    fs::path favoritesFolder;
    // 0 text colours unchanged, 1 adjusted to stay visible, 2 black or white only.
    int textContrastMode = 1;
    // The top-level domains that web-address recognition knows, sorted.
    const std::vector<std::string>& TopLevelDomains() const { return topLevelDomains_; }

    // The system facts the sections are read and written with.
    TSettingsContext context;

    // Reads every section from SettingsStorage() in the fixed order.
    void LoadAll();
    // Saves unless saving is switched off; with makeBackup, the previous file is first copied into
    // the backup folder (only when automatic backups are on). False when the file could not be
    // written (the user has been told; the previous file is intact).
    bool SaveToFile(bool makeBackup);
    // Writes the whole file from the options record. False when it could not be written; the error
    // is reported in a message box unless `ec` is given.
    bool SaveAll(
        const TGlobalDynamicOptions& options, const fs::path& fileName, std::error_code* ec = nullptr);
    // The bytes save-all writes (for the export action and tests).
    std::string SaveAllToBytes(const TGlobalDynamicOptions& options);
    // Pushes changed settings into the running program (through the settings participants).
    void ApplySettings();

    int32_t LoadedRunCount() const { return loadedRunCount_; }

    // Called before the settings file is written: parts that keep their state elsewhere (hot keys,
    // per-document histories) put it into the live records. The returned number removes the hook.
    int AddBeforeSaveHook(std::function<void()> fn);
    void RemoveBeforeSaveHook(int handle);
    TSaveAllContext saveContext;

private:
    void SaveAllInto(TSettingsStorage& store, const TGlobalDynamicOptions& options);

    TGlobalDynamicOptions live_;
    TGlobalDynamicOptions working_;
    int32_t loadedRunCount_ = 0;
    std::vector<std::string> topLevelDomains_;
    std::vector<std::pair<int, std::function<void()>>> beforeSaveHooks_;
    int nextBeforeSaveHook_ = 1;
};

TConfigMan& GetConfigMan();

// The current store (a reading ini file, or the null store); only read.
TSettingsStorage& SettingsStorage();
void SetSettingsStorage(std::unique_ptr<TSettingsStorage> store);

// The settings switches of this run.
const TSettingsSwitches& SettingsSwitches();
void SetSettingsSwitches(const TSettingsSwitches& switches);

// Chooses the store and reads the early keys of section General (FlagsDOff, UI_Lang, LastRunVer and
// the hot-key lists). A settings file named with "-sfn" that does not exist is reported.
void LoadEarlySettings();
// Loads the interface language pack named by the settings or the "uilp" switch.
void LoadInterfaceLanguage();

// Saves the settings without a backup when the auto-save interval (LoadSave AutoSave) is above 0, then
// tells the settings participants. False when the file could not be written.
bool AutoSaveSettings();

// The tool state a document gets: the preview block for documents in print preview, the ordinary one
// otherwise; the mouse tool is the command 700 + (byte 4 & 0x7F).
const std::array<uint8_t, 5>& DocToolState(const TConfigMan& cm, bool printPreview);
inline int MouseToolCommand(const std::array<uint8_t, 5>& state)
{
    return 700 + (state[4] & 0x7F);
}

} // namespace vel
