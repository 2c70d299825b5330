/*
 * Keeps the program's settings in memory, fills them from a settings store and writes them back as
 * one file. At start-up LoadEarlySettings picks the store and reads a few General keys,
 * LoadInterfaceLanguage uses those to settle the language, and LoadAll then reads the sections and
 * hands the result to the settings participants. Saving runs from SaveToFile through SaveAll to
 * SaveAllInto, which writes the sections in a fixed order and calls the participants between them.
 * The manager, store, switches and chosen language are globals of this unit, and accessors make
 * the first two on demand.
 */
#include "services/settings/ConfigMan.h"

#include "services/files/BackupCopies.h"

#include "platform/TextConv.h"
#include "services/Engine.h"
#include "services/EngineServices.h"
#include "services/MessageBox.h"
#include "services/settings/FileLists.h"
#include "services/settings/SettingsErrors.h"
#include "services/texts/LanguagePack.h"
#include "services/texts/UiTexts.h"

namespace vel {

namespace {

std::unique_ptr<TConfigMan> gConfigMan;
std::unique_ptr<TSettingsStorage> gStorage;
TSettingsSwitches gSwitches;
// Set once the interface language has been chosen at start-up: LoadAll then keeps that choice
// (a "uilp" switch or a failed download may have changed it) instead of the stored name.
std::optional<std::string> gChosenLanguage;

// A null source leaves the destination as it was. A separate destination record is assigned in
// place, so references to it stay valid; a missing one, or one that is the source's own record, is
// replaced by a new copy, which keeps the two sides from sharing.
template <typename T> void CopyRecord(const std::shared_ptr<T>& from, std::shared_ptr<T>& to)
{
    if (!from)
        return;
    if (!to || to == from)
        to = std::make_shared<T>(*from);
    else
        *to = *from;
}

void SetUpSettings()
{
    gStorage = std::make_unique<TSettingsStorage>();
    gConfigMan = std::make_unique<TConfigMan>();
}

// Switches and the chosen language go back to their defaults too, so a later set-up in the same
// process does not inherit the previous run's choices.
void TearDownSettings()
{
    gConfigMan.reset();
    gStorage.reset();
    gSwitches = TSettingsSwitches {};
    gChosenLanguage.reset();
}

} // namespace

// The file histories unit adds a hook to this manager in its set-up and removes it in its
// teardown, so the manager has to outlive that unit. Otherwise GetConfigMan would make a new
// manager in the middle of teardown.
VEL_ENGINE_UNIT(TEngineUnitOrder::Settings, "settings", SetUpSettings, TearDownSettings);

void CopyGlobalDynamicOptions(const TGlobalDynamicOptions& from, TGlobalDynamicOptions& to)
{
    // Copying a record onto itself would make CopyRecord replace each referenced record by a new
    // object and leave references taken through General() or View() dangling.
    if (&from == &to)
        return;
    CopyRecord(from.general, to.general);
    to.defDocTemplates = from.defDocTemplates;
    to.maximizeNewDocs = from.maximizeNewDocs;
    to.newDocIndex = from.newDocIndex;
    to.viewMode = from.viewMode;
    to.viewModeTxt = from.viewModeTxt;
    CopyRecord(from.view, to.view);
    CopyRecord(from.edit, to.edit);
    CopyRecord(from.loadSave, to.loadSave);
}

void TNoSettingsParticipants::ExchangeSettings(
    TSettingsPoint /*point*/, TSettingsStorage& /*store*/, int /*flags*/)
{
}

std::optional<std::string> TNoSettingsParticipants::ListGalleryRtf()
{
    // With no value, SaveAllInto writes the gallery text that the General record already holds.
    return std::nullopt;
}

void TNoSettingsParticipants::ApplySettings() { }

bool TNoSettingsParticipants::BackupSettingsFile(const fs::path& file, const fs::path& backupFolder)
{
    return CopySettingsBackup(file, backupFolder);
}

std::optional<bool> TNoSettingsParticipants::ActiveSplitSideBySide()
{
    // With no value, SaveToFile leaves the split flag in the View flags as it stands.
    return std::nullopt;
}

void TNoSettingsParticipants::SettingsAutoSaved() { }

TConfigMan::TConfigMan()
    : topLevelDomains_ { "au", "com", "de", "edu", "fr", "gov", "net", "nz", "org", "tv", "uk" }
{
    // General(), View(), Edit() and LoadSave() dereference these pointers without a check, so all
    // four must exist from construction on. The records of working_ stay null until something is
    // copied into it.
    live_.general = std::make_shared<TGeneralOptions>();
    live_.view = std::make_shared<TViewOptions>();
    live_.edit = std::make_shared<TEditOptions>();
    live_.loadSave = std::make_shared<TLoadSaveOptions>();
    live_.general->fontSizes = DefaultFontSizes();
    // The folders are looked up (and made) by LoadAll, not here: a manager that only holds defaults
    // touches no disk.
    context = TSettingsContext::FromSystem({});
}

// Only the folder differs from the current backup settings; the other rules are taken over
// unchanged.
bool CopySettingsBackup(const fs::path& file, const fs::path& backupFolder)
{
    // A copy under the rules of document backups, named after the file with its time, so that the
    // tidying of the backup folder knows it as a copy and keeps as many as for a document (a copy
    // without the time in its name would be taken for a stray file and thrown away).
    TBackupSettings settings = TBackupSettings::Current();
    settings.Folder = backupFolder;
    return MakeBackupCopy(settings, file, {}, bkOwnName).Ok;
}

// The order matters: General comes first because its flags, run count and encoded histories are
// used by later steps, and the participants apply the settings only when every record is filled.
void TConfigMan::LoadAll()
{
    TSettingsStorage& s = SettingsStorage();
    // Goes into the context before any section is read, because several of the loaders take the
    // context.
    context.userDataFolder = UserDataFolder();
    const fs::path& data = context.userDataFolder;
    favoritesFolder = data / fs::path(Utf8ToUtf16(UiText(kTextFavoritesFolder)));

    TGeneralOptions& g = General();
    LoadGeneral(s, g, context);
    if (gChosenLanguage)
        g.uiLang = *gChosenLanguage;
    // The count as read is kept apart from g.runCount, since SaveGeneral is later given both.
    loadedRunCount_ = g.runCount;
    LoadDefDocTemplates(s, live_.defDocTemplates);
    LoadEnvelopes(s, envelopes, context);
    LoadMainWnd(s, mainWnd, context);
    {
        TNewDocParams n;
        LoadNewDocParams(s, n, g.flags);
        live_.maximizeNewDocs = n.maximize ? 1 : 0;
        live_.newDocIndex = n.newDocIndex;
        live_.viewMode = n.viewMode;
        live_.viewModeTxt = n.viewModeTxt;
    }
    {
        TPreviewOptions p;
        LoadPreview(s, p);
        previewZoom = p.zoom;
        previewZoomKind = uint8_t(p.zoomKind);
        std::copy(p.ctrls.begin(), p.ctrls.end(), toolStatePreview.begin());
        previewMouseMode = uint8_t(p.mouseMode);
        // Byte 4 selects the mouse tool: a stored mouse mode of 3 gives command 703 through
        // MouseToolCommand.
        toolStatePreview[4] = previewMouseMode;
    }
    LoadFindReplace(s, findReplace);
    LoadView(s, View(), context, g.runCount);
    std::copy(View().ctrls.begin(), View().ctrls.end(), toolStateNormal.begin());
    // Documents outside print preview start with mouse tool 0, command 700; only the other state
    // bytes come from the View section.
    toolStateNormal[4] = 0;
    LoadEdit(s, Edit());
    // Without spelling as you type, the underline option of bit 12 is parked in bit 13.
    if (!(g.scFlags & (1 << 7)) && (Edit().flags & (1 << 12))) {
        // For example, Edit flags 0x1000 become 0x2000 when bit 7 of scFlags is clear. This needs
        // both General and Edit to have been read.
        Edit().flags &= ~(1 << 12);
        Edit().flags |= 1 << 13;
    }
    LoadLoadSave(s, LoadSave(), context);
    // A relative folder would be made under the current directory, so only absolute ones are
    // created, and none at all without a user data folder. The error code is not examined, so a
    // failure does not stop loading.
    if (!data.empty() && LoadSave().backupFolder.is_absolute()) {
        std::error_code ec;
        fs::create_directories(LoadSave().backupFolder, ec);
    }
    // Also decodes the per-document histories out of the General record, so it has to follow
    // LoadGeneral.
    LoadFileLists(s);
    EngineService<ISettingsParticipants>().ExchangeSettings(TSettingsPoint::FileListsLoad, s, 0);
    LoadPrint(s, print);
    LoadColorScheme(s, colorScheme, context);
    LoadAutocorrect(s, autocorrect);
    LoadSaveAsWeb(s, saveAsWeb);
    LoadClipLib(s, clipLib, context);
    LoadDateTime(s, dateTime);
    LoadOverusedWords(s, overusedWords);
    LoadWebServer(s, webServer);

    // Worked out anew at each load from two flag words. The black-or-white flag counts only while
    // adjusting is on: off gives 0 whatever the other flag says, on alone gives 1, both give 2.
    if (!(g.flagsDOn & kDOnAdjustTextColors))
        textContrastMode = 0;
    else
        textContrastMode = (g.flagsDOff & kDOffBlackOrWhiteText) ? 2 : 1;
    EngineService<ISettingsParticipants>().ApplySettings();
}

void TConfigMan::SaveAllInto(TSettingsStorage& s, const TGlobalDynamicOptions& o)
{
    // Works on a copy, so replacing the gallery text below does not change the caller's record. A
    // null reference in the options is saved as a default record, here and for View, Edit and
    // LoadSave.
    TGeneralOptions g = o.general ? *o.general : TGeneralOptions {};
    if (g.flags & kGfListGalleryInSettings) {
        if (std::optional<std::string> rtf = EngineService<ISettingsParticipants>().ListGalleryRtf())
            g.listGallery = std::move(*rtf);
    }
    SaveGeneral(s, g, loadedRunCount_);
    EngineService<ISettingsParticipants>().ExchangeSettings(TSettingsPoint::GeneralExtra, s, 0);
    // These keys are written without opening a section, so they land in the one that is current.
    // The participants called just before must therefore leave that section open.
    if (!g.toolbars.empty())
        s.WriteHexBinary("Toolbars", g.toolbars);
    if (!g.toolbarsClassic.empty())
        s.WriteHexBinary("ToolbarsClassic", g.toolbarsClassic);

    SaveDefDocTemplates(s, o.defDocTemplates);
    SaveEnvelopes(s, envelopes);
    SaveMainWnd(s, mainWnd, context);
    SaveNewDocParams(s, TNewDocParams { o.maximizeNewDocs != 0, o.newDocIndex, o.viewMode, o.viewModeTxt });
    {
        TPreviewOptions p;
        p.zoom = previewZoom;
        p.zoomKind = previewZoomKind;
        // Only the first four bytes are taken from the tool state; the mouse tool is saved from
        // previewMouseMode.
        std::copy(toolStatePreview.begin(), toolStatePreview.begin() + 4, p.ctrls.begin());
        p.mouseMode = previewMouseMode;
        SavePreview(s, p);
    }
    SaveFindReplace(s, findReplace, !(g.flagsDOff & kDOffClearSearchHistories));
    const TViewOptions view = o.view ? *o.view : TViewOptions {};
    SaveView(s, view, context);
    SaveEdit(s, o.edit ? *o.edit : TEditOptions {});
    SaveLoadSave(s, o.loadSave ? *o.loadSave : TLoadSaveOptions {}, context, !saveContext.startedToPrint);
    // A set "clear" flag leaves its bit out. With only the folder flag set, lists is 2:
    // RecentDocs, InsertDocs and InsertPics are written, while DocPaths and PicPaths are skipped.
    int lists = 0;
    if (!(g.flagsDOff & kDOffClearFolderHistories))
        lists |= kWriteFolderHistories;
    if (!(g.flagsDOff & kDOffClearFileHistories))
        lists |= kWriteFileHistories;
    SaveFileLists(s, lists);
    EngineService<ISettingsParticipants>().ExchangeSettings(TSettingsPoint::FileListsSave, s, lists);
    SavePrint(s, print);
    EngineService<ISettingsParticipants>().ExchangeSettings(TSettingsPoint::AfterPrint, s, 0);
    SaveColorScheme(s, colorScheme);
    SaveAutocorrect(s, autocorrect);
    EngineService<ISettingsParticipants>().ExchangeSettings(TSettingsPoint::AfterAutocorrect, s, 0);
    SaveSaveAsWeb(s, saveAsWeb);
    SaveClipLib(s, clipLib);
    SaveDateTime(s, dateTime);
    EngineService<ISettingsParticipants>().ExchangeSettings(TSettingsPoint::AfterDateTime, s, 0);
    EngineService<ISettingsParticipants>().ExchangeSettings(TSettingsPoint::Sounds, s, 0);
    SaveOverusedWords(s, overusedWords);
    SaveWebServer(s, webServer);
}

// Uses the same SaveAllInto as SaveAll, so sections and order agree. The before-save hooks are not
// run here; whoever needs fresh histories in the bytes must have put them into the records
// already.
std::string TConfigMan::SaveAllToBytes(const TGlobalDynamicOptions& options)
{
    TIniFile ini(fs::path {}, true);
    SaveAllInto(ini, options);
    return ini.FileBytes(); // a store without a file name never touches the disk
}

// Nothing reaches the file until Commit. On success the caller's error code is left untouched, so
// the returned value is what tells the outcome.
bool TConfigMan::SaveAll(
    const TGlobalDynamicOptions& options, const fs::path& fileName, std::error_code* ecOut)
{
    TIniFile ini(fileName, true);
    SaveAllInto(ini, options);
    std::error_code ec;
    const bool ok = ini.Commit(ec);
    if (!ok) {
        if (ecOut)
            *ecOut = ec;
        else
            ReportSettingsWriteError(fileName, ec);
    }
    return ok;
}

// The previous file is copied before anything is written, then the hooks and the split state
// update the live records, and only then are those records saved. With saving switched off it
// returns true at once, without backup or hooks.
bool TConfigMan::SaveToFile(bool makeBackup)
{
    if (gSwitches.noSave)
        return true;
    // The switch without a file name falls back to the standard name.
    const fs::path name = gSwitches.settingsFile && !gSwitches.settingsFileName.empty()
        ? fs::path(gSwitches.settingsFileName)
        : fs::path(kSettingsFileName);
    const fs::path file = GetSettingsFileName(name);
    std::error_code ec;
    ISettingsParticipants& participants = EngineService<ISettingsParticipants>();
    // On a first run there is no file to copy yet. A false result from the copy does not stop the
    // save.
    if (makeBackup && (LoadSave().flags & kLsfMakeBackups) && fs::exists(file, ec))
        participants.BackupSettingsFile(file, LoadSave().backupFolder);
    // Hooks change the live records, so they must run before SaveAll reads them. A hook must not
    // add or remove hooks, as that would invalidate this loop's iterators.
    for (const auto& hook : beforeSaveHooks_)
        hook.second();
    // The split orientation of the active document goes into View flag 0x1000.
    if (const std::optional<bool> sideBySide = participants.ActiveSplitSideBySide()) {
        if (*sideBySide)
            View().flags |= 1 << 12;
        else
            View().flags &= ~(1 << 12);
    }
    // The error code is not examined here; if the file then cannot be written, SaveAll reports it.
    if (!file.parent_path().empty())
        fs::create_directories(file.parent_path(), ec);
    return SaveAll(live_, file);
}

int TConfigMan::AddBeforeSaveHook(std::function<void()> fn)
{
    // The number stored equals the number returned: the first hook gets 1 and the counter moves to
    // 2. Numbers are not used again after a removal, so an old one cannot remove somebody else's
    // hook.
    beforeSaveHooks_.emplace_back(nextBeforeSaveHook_, std::move(fn));
    return nextBeforeSaveHook_++;
}

void TConfigMan::RemoveBeforeSaveHook(int handle)
{
    // An unknown number removes nothing.
    std::erase_if(beforeSaveHooks_, [handle](const auto& hook) { return hook.first == handle; });
}

void TConfigMan::ApplySettings()
{
    EngineService<ISettingsParticipants>().ApplySettings();
}

TConfigMan& GetConfigMan()
{
    if (!gConfigMan)
        gConfigMan = std::make_unique<TConfigMan>();
    return *gConfigMan;
}

TSettingsStorage& SettingsStorage()
{
    if (!gStorage)
        gStorage = std::make_unique<TSettingsStorage>();
    return *gStorage;
}

// A null argument installs a plain TSettingsStorage, so there is a store to read from afterwards.
// The old store is destroyed here, which ends the life of references obtained earlier from
// SettingsStorage().
void SetSettingsStorage(std::unique_ptr<TSettingsStorage> store)
{
    gStorage = store ? std::move(store) : std::make_unique<TSettingsStorage>();
}

const TSettingsSwitches& SettingsSwitches()
{
    return gSwitches;
}

void SetSettingsSwitches(const TSettingsSwitches& switches)
{
    gSwitches = switches;
}

// Ends with a store in place on every route: an ini file if one could be opened, otherwise the
// plain store, from which the keys below are read just the same.
void LoadEarlySettings()
{
    std::unique_ptr<TSettingsStorage> store;
    if (!gSwitches.noLoad) {
        fs::path file;
        if (gSwitches.settingsFile) {
            file = GetSettingsFileName(fs::path(gSwitches.settingsFileName));
            std::error_code ec;
            // An explicitly requested file that is absent is reported, and clearing the path keeps
            // the block below from trying it. The standard file may be missing without a message,
            // as on a first run.
            if (gSwitches.settingsFileName.empty() || !fs::is_regular_file(file, ec)) {
                ShowMessageBoxFmtW(UiText(kTextCannotOpenFile), file.u16string(), TMessageKind::Error, mbOK);
                file.clear();
            }
        } else {
            file = GetSettingsFileName(kSettingsFileName);
        }
        std::error_code ec;
        if (!file.empty() && fs::is_regular_file(file, ec)) {
            try {
                store = std::make_unique<TIniFile>(file, false);
            } catch (const std::exception&) {
                ShowMessageBoxFmtW(UiText(kTextCannotOpenFile), file.u16string(), TMessageKind::Error, mbOK);
            }
        }
    }
    SetSettingsStorage(std::move(store));

    TSettingsStorage& s = SettingsStorage();
    TGeneralOptions& g = GetConfigMan().General();
    s.OpenSection("General");
    g.flagsDOff = s.ReadIntOrZero("FlagsDOff");
    g.uiLang = s.ReadStr("UI_Lang");
    g.lastRunVer = s.ReadIntOrZero("LastRunVer");
    // Without a stored version, the running one is taken as the last one run.
    if (g.lastRunVer == 0)
        g.lastRunVer = kRunningVersion;
    g.hotKeyOverridesEx = s.ReadHexBinary("HotKeyOverridesEx");
    for (int i = 0; i < 4; ++i)
        g.complexCmdHotKeys[size_t(i)] = s.ReadList("ComplexCmdHotKeys" + std::to_string(i));
    g.symbolHotKeys = s.ReadList("SymbolHotKeys");
}

// Needs uiLang and flagsDOff from LoadEarlySettings, and has to run before LoadAll, which puts the
// language chosen here over the stored name.
void LoadInterfaceLanguage()
{
    TConfigMan& cm = GetConfigMan();
    TGeneralOptions& g = cm.General();
    // The manager's own web server record is not filled until LoadAll, so the section is read into
    // a local record just to build the download address.
    TWebServerOptions web;
    LoadWebServer(SettingsStorage(), web);
    TLanguagePackRequest request;
    request.settingLanguage = g.uiLang;
    if (gSwitches.uiLangPack)
        request.switchLanguage = gSwitches.uiLangPackName;
    request.fetchAgain = (g.flagsDOff & kDOffFetchLanguagePack) != 0;
    request.userDataFolder = UserDataFolder();
    request.packUrlTemplate = web.Url(web.langPackPath);
    const TLanguagePackResult result = LoadLanguagePack(request);
    // The switch counts for one call; a later call goes by uiLang alone.
    gSwitches.uiLangPack = false;
    g.flagsDOff &= ~kDOffFetchLanguagePack;
    g.uiLang = result.language;
    gChosenLanguage = result.language;
    // The user asked for a language the program cannot show: say why it runs in English (once: the
    // setting now holds English).
    constexpr const char* kWhy[] = {
        "",
        "The \"%s\" user interface language pack is not on this computer, and no server is set up to "
        "download it from.\r\rVelmoria runs in English.",
        "The \"%s\" user interface language pack could not be downloaded.\r\rVelmoria runs in English.",
        "The \"%s\" user interface language pack could not be read.\r\rVelmoria runs in English.",
        "The \"%s\" user interface language pack is not on this computer.\r\rVelmoria runs in English.",
    };
    // The reason is used as an index into kWhy, so the texts must stand in the order of the
    // enumeration's values, and a new reason needs a text at its position.
    if (!result.unavailable.empty() && result.why != TLanguagePackResult::Available)
        ShowInfoBoxFmt(kWhy[result.why], result.unavailable);
}

} // namespace vel

namespace vel {

// An interval of 0 or less counts as success with nothing done. Otherwise the participants are
// told after the attempt even if the write failed, and the write's result is returned.
bool AutoSaveSettings()
{
    TConfigMan& cm = GetConfigMan();
    if (cm.LoadSave().autoSave <= 0)
        return true;
    const bool ok = cm.SaveToFile(false);
    EngineService<ISettingsParticipants>().SettingsAutoSaved();
    return ok;
}

// The reference points into the manager and is valid only as long as it lives. With the default
// states, preview gives command 703 and an ordinary document 700.
const std::array<uint8_t, 5>& DocToolState(const TConfigMan& cm, bool printPreview)
{
    return printPreview ? cm.toolStatePreview : cm.toolStateNormal;
}

} // namespace vel
