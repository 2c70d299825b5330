/*
 * Runs the Options dialog and carries out its answer. RunOptions notes what the dialog may
 * preview, hands it a copy of the current settings, then either applies the confirmed record or
 * puts the previewed values back. Applying makes the options live first and then refreshes
 * spelling, documents and windows from them; choices that need a restart are only recorded.
 * Loading a settings file takes a separate path: it replaces the file on disk during the dialog
 * and ends the program afterwards, whether the user chose OK or Cancel.
 */
#include "shell/settings/OptionsCommands.h"

#include "commands/handlers/SettingsHandlers.h"
#include "commands/manager/CommandManager.h"
#include "document/colors/ColorModes.h"
#include "document/interfaces/ProofingServices.h"
#include "document/paint/lines/LinePainter.h"
#include "editing/spelling/DocSpellcheck.h"
#include "platform/Files.h"
#include "proofing/spelling/SpellcheckManager.h"
#include "services/CommandIds.h"
#include "services/EngineServices.h"
#include "services/files/BackupNames.h"
#include "services/files/Restart.h"
#include "services/folders/AppFolders.h"
#include "services/settings/IniFile.h"
#include "services/settings/OptionBits.h"
#include "services/settings/SettingsLocation.h"
#include "services/startup/ProgramTrace.h"
#include "services/startup/SystemData.h"
#include "shell/dispatcher/DefaultTemplate.h"
#include "shell/dispatcher/DocDispatcher.h"

#include <algorithm>

namespace vel {

namespace fs = std::filesystem;

namespace {

// Kept for this run only, and updated after Cancel as well as OK.
int gLastOptionsPage = 0;

// What the dialog previews on the program while it is open, to be put back on Cancel.
struct TOptionsPreviewed {
    int32_t render = 0;
    int32_t scul = 0;
    std::array<int32_t, 3> modeUi {};
    std::array<std::string, 3> modeCs;
    std::array<uint8_t, 2> colorMode {};
    int32_t currentMode = 0;

    static TOptionsPreviewed Now()
    {
        TConfigMan& cm = GetConfigMan();
        const TColorSchemeOptions& c = cm.colorScheme;
        return { cm.Live().general->txtRender, cm.Live().general->scul, c.modeUi, c.modeCs, c.colorMode,
            c.currentMode };
    }
    // Leaves out render and scul, which Cancel writes back without comparing.
    bool SameColors(const TOptionsPreviewed& other) const
    {
        return modeUi == other.modeUi && modeCs == other.modeCs && colorMode == other.colorMode
            && currentMode == other.currentMode;
    }
};

// The next-start choices are recorded for the start-up to read once the user agrees to restart.
void KeepForNextStart(const TNextStart& chosen)
{
    // Without system data the folder and the size are not recorded, but the language still is.
    if (TSysData* data = SystemData()) {
        data->Write(sdkRequestedDataFolder, chosen.folder.string());
        data->Write(sdkUiScale, std::to_string(chosen.zoom));
        data->Save();
    }
    TGeneralOptions& general = GetConfigMan().General();
    general.uiLang = chosen.language;
    // A pack not on this machine is fetched by the next start (which says so when it cannot).
    std::error_code ec;
    // English has an empty language and needs no pack. A lookup that fails counts as a missing
    // pack, so the fetch flag is set then too.
    if (!chosen.language.empty() && !fs::exists(UserDataFolder() / "Lang" / (chosen.language + ".zip"), ec))
        general.flagsDOff |= kDOffFetchLanguagePack;
    // Comes last so that the language and the fetch flag are already in the settings being saved.
    AutoSaveSettings();
}

// The files the dialog's buttons write, kept by the command: settings files at once, the edited
// templates once the dialog ends with OK.
class TOptionsFiles final : public IOptionsFiles {
public:
    bool SaveSettingsTo(const TGlobalDynamicOptions& options, const fs::path& file) override;
    bool LoadSettingsFrom(const fs::path& file) override;
    TDoc* TemplateDoc(int kind, int32_t format) override;
    // Writes the templates the dialog changed (a failure is shown); the others are let go.
    void SaveChangedTemplates();

private:
    // Indexed by the template kind, 0 or 1; an edit that is not saved goes away with this object
    // when RunOptions returns.
    std::array<TTemplateEdit, 2> templates_;
};

bool TOptionsFiles::SaveSettingsTo(const TGlobalDynamicOptions& options, const fs::path& file)
{
    // A file that cannot be written is reported by the settings writer.
    return SaveSettingsFile(options, file);
}

bool TOptionsFiles::LoadSettingsFrom(const fs::path& file)
{
    // Filled in by the loader, because the file that failed may be the copy or the settings file
    // and not the one the user picked.
    fs::path failed;
    switch (LoadSettingsFile(file, &failed)) {
    case TSettingsFileLoad::Loaded:
        return true;
    case TSettingsFileLoad::NotSettings: {
        std::string text = "The file \"%s\" does not hold Velmoria settings.";
        text.replace(text.find("%s"), 2, file.string());
        ShowErrorBox(text);
        return false;
    }
    case TSettingsFileLoad::KeepFailed:
        ShowFileErrorBox(failed, fekCreateFile);
        return false;
    case TSettingsFileLoad::WriteFailed:
        ShowFileErrorBox(failed, fekWriteFile);
        return false;
    }
    return false;
}

TDoc* TOptionsFiles::TemplateDoc(int kind, int32_t format)
{
    // Checked before the cast to size_t, which would turn a negative kind into a huge index.
    if (kind < 0 || kind >= int(templates_.size()))
        return nullptr;
    return templates_[size_t(kind)].Open(kind == 1, format);
}

// Goes on after a failure, so one template that cannot be saved does not keep the other from being
// written; each failure shows its own message.
void TOptionsFiles::SaveChangedTemplates()
{
    for (TTemplateEdit& edit : templates_)
        if (!edit.SaveIfChanged())
            ShowMessageBox("The default template could not be saved.", TMessageKind::Error, mbOK);
}

} // namespace

TOptionsChoice CurrentOptionsChoice()
{
    TConfigMan& cm = GetConfigMan();
    TOptionsChoice current;
    CopyGlobalDynamicOptions(cm.Live(), current.options);
    const auto& answers = MessageBoxes().Answers();
    // The record's size sets the count, so the message boxes' answers must hold at least that many
    // entries.
    std::copy_n(answers.begin(), current.optionalAnswers.size(), current.optionalAnswers.begin());
    // Without system data the folder stays empty, which stands for the default one.
    if (const TSysData* data = SystemData())
        current.nextStart.folder = fs::path(data->Read(sdkDataFolder));
    current.nextStart.zoom = UiScalePercent();
    current.nextStart.language = cm.General().uiLang;
    return current;
}

// The order matters: the old values are noted, the new options go live, and the steps after that
// read them back from the configuration. The next-start choices are not applied here; RunOptions
// deals with them.
void ApplyOptionsChoice(const TOptionsChoice& chosen)
{
    TConfigMan& cm = GetConfigMan();
    // The confirmed record is const, so the clipboard formats are normalised in a copy before they
    // go live.
    TGlobalDynamicOptions options;
    CopyGlobalDynamicOptions(chosen.options, options);
    options.edit->clipFmts = NormalizeClipFormats(options.edit->clipFmts);
    // Taken before the live options are overwritten, as the test for reformatting below compares
    // old with new.
    const TEditOptions before = cm.Edit();
    const int32_t flagsDOnBefore = cm.General().flagsDOn;
    CopyGlobalDynamicOptions(options, cm.Live());
    std::copy(chosen.optionalAnswers.begin(), chosen.optionalAnswers.end(), MessageBoxes().Answers().begin());
    // Gives 0 when text colours are not adjusted, 2 when they are and the black-or-white flag is
    // set, and 1 when they are without it.
    cm.textContrastMode = !(cm.General().flagsDOn & kDOnAdjustTextColors)
        ? 0
        : ((cm.General().flagsDOff & kDOffBlackOrWhiteText) ? 2 : 1);
    cm.ApplySettings();
    ApplySpellingOptions(uint32_t(cm.General().scFlags));
    ApplySpellingUnderline(cm.General().scul);
    SpellcheckManager().InvalidateResults();
    if (TDocDispatcher* docs = GetDocDispatcher()) {
        for (const auto& doc : docs->OpenDocs())
            EngineService<IProofingService>().RestartSpellcheckIfStarted(*doc);
        // Only the two lowest bits of flagsDOn matter here: a change from 1 to 2 gives an XOR of 3
        // and reformats, while a change in bit 2 alone is masked away. Reformatting all documents
        // is kept for these changes; the windows are laid out again in every case.
        const int32_t justify = 0x3;
        if (before.colH != cm.Edit().colH || before.prefCurPos != cm.Edit().prefCurPos
            || ((flagsDOnBefore ^ cm.General().flagsDOn) & justify))
            docs->ReformatAllDocs();
        docs->RelayoutDocWindows();
    }
    AutoSaveSettings();
}

// Both folders go through the same resolution before they are compared, and normalising makes
// /a/x/../b equal to /a/b. This works on the text of the path, so a symbolic link and its target
// still count as different.
bool NeedsRestart(const TNextStart& running, const TNextStart& chosen)
{
    return GetDefaultDataFolder(chosen.folder).lexically_normal()
        != GetDefaultDataFolder(running.folder).lexically_normal()
        || chosen.zoom != running.zoom || chosen.language != running.language;
}

// For example, 0x02FF0000 gives colour 0xFF0000 and boldness 2. Masking after the shift removes
// the sign bits of a negative value, so a high byte of 0xFF becomes 255 and is then clamped to 4.
void ApplySpellingUnderline(int32_t scul)
{
    TSpellingMarkOptions& marks = SpellingMarkOptions();
    marks.Colour = TColor(scul & 0xFFFFFF);
    marks.AntiAlias = std::clamp((scul >> 24) & 0xFF, 0, 4);
}

bool SaveSettingsFile(const TGlobalDynamicOptions& options, const fs::path& file)
{
    return GetConfigMan().SaveAll(options, file);
}

// Works in the order check, copy, replace, so each failure returns before the settings file has
// changed. The restart and the stop on saving are set up only after the replacement succeeded.
TSettingsFileLoad LoadSettingsFile(const fs::path& source, fs::path* failedFile)
{
    // Lets the caller pass null when the name is of no interest; on success the caller's path is
    // left untouched.
    const auto failed = [failedFile](const fs::path& file, TSettingsFileLoad why) {
        if (failedFile)
            *failedFile = file;
        return why;
    };
    // Only a file that reads as settings replaces the settings file.
    std::string bytes;
    std::error_code ec;
    bool valid = ReadFileBytes(source, bytes, ec);
    if (valid) {
        std::unique_ptr<TIniFile> ini = TIniFile::FromBytes(bytes);
        const std::vector<std::string> sections = ini ? ini->SectionNames() : std::vector<std::string> {};
        // A "General" section is the whole test; the values inside are not checked.
        valid = std::ranges::find(sections, "General") != sections.end();
    }
    if (!valid)
        return failed(source, TSettingsFileLoad::NotSettings);
    // A settings file named by the start-up switches is the one replaced, so the next run with the
    // same switches reads the loaded settings.
    const fs::path name = SettingsSwitches().settingsFile && !SettingsSwitches().settingsFileName.empty()
        ? fs::path(SettingsSwitches().settingsFileName)
        : fs::path(kSettingsFileName);
    const fs::path target = GetSettingsFileName(name);
    // The settings in use stay beside the new ones as a copy stamped with their time.
    if (fs::exists(target, ec)) {
        const fs::path kept = target.parent_path() / MakeBackupFileName(target.filename(), target);
        // An existing copy of the same name is overwritten, so a repeated load does not fail here.
        fs::copy_file(target, kept, fs::copy_options::overwrite_existing, ec);
        if (ec)
            return failed(kept, TSettingsFileLoad::KeepFailed);
    }
    if (!WriteFileAtomic(target, bytes, ec))
        return failed(target, TSettingsFileLoad::WriteFailed);
    ScheduleRestart({});
    // The live options still hold the old settings; saving them later in this run would overwrite
    // the file just loaded.
    TSettingsSwitches switches = SettingsSwitches();
    switches.noSave = true;
    SetSettingsSwitches(switches);
    return TSettingsFileLoad::Loaded;
}

bool RunOptions(IOptionsDialog& ask, int page)
{
    // Must outlive the dialog call, since the opening record carries a plain pointer to it.
    TOptionsFiles files;
    TOptionsOpening opening { page == kLastOptionsPage ? gLastOptionsPage : page, CurrentOptionsChoice(),
        &files };
    // Both the colour backup and the snapshot have to be taken before the dialog opens, because it
    // may change these values while it is shown.
    BackupColorModes();
    const TOptionsPreviewed before = TOptionsPreviewed::Now();
    const TOptionsAnswer answer = ask.Options(opening);
    gLastOptionsPage = answer.page;
    if (answer.chosen) {
        // The templates the default-format buttons changed are written; the others are let go.
        files.SaveChangedTemplates();
        ApplyOptionsChoice(*answer.chosen);
        ask.RepaintWindows();
        Trace("options dialog closed with OK");
        // Compared with the record made before the dialog opened, which still describes the
        // running program. The question comes last in the condition, so the user is asked only
        // when a restart would change something; on a refusal the next-start choices are dropped.
        if (SystemData() && NeedsRestart(opening.current.nextStart, answer.chosen->nextStart)
            && ask.ConfirmRestart()) {
            KeepForNextStart(answer.chosen->nextStart);
            ask.CloseProgramLater();
        }
    } else {
        TConfigMan& cm = GetConfigMan();
        cm.General().txtRender = before.render;
        cm.General().scul = before.scul;
        // The spelling marks hold their own decoded colour and boldness, so putting back the
        // stored value alone would leave the previewed underline on screen.
        ApplySpellingUnderline(before.scul);
        // The colour modes are restored only when a preview really changed them.
        if (!before.SameColors(TOptionsPreviewed::Now()))
            RestoreColorModes();
        ask.RepaintWindows();
        Trace("options dialog cancelled");
    }
    // Stands outside both branches because Cancel does not undo a loaded file.
    if (answer.settingsLoaded)
        ask.CloseProgramLater();
    return answer.chosen.has_value();
}

// The handlers keep a pointer to the dialog and ignore their argument; they differ only in the
// page they open.
void RegisterOptionsHandlers(TCommandManager& commands, IOptionsDialog& dialog)
{
    const TRegistrarScope scope(commands, TRegistrar::Options);
    IOptionsDialog* ask = &dialog;
    commands.RegisterHandler(cmChangeSettings, [ask](int) { RunOptions(*ask, kLastOptionsPage); });
    commands.RegisterHandler(cmSpellingMoreOptions, [ask](int) { RunOptions(*ask, opSpellcheck); });
    commands.RegisterHandler(cmColorModeCustomize, [ask](int) { RunOptions(*ask, opColors); });
}

} // namespace vel
