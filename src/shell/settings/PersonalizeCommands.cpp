#include "shell/settings/PersonalizeCommands.h"

#include "commands/handlers/SettingsHandlers.h"
#include "commands/manager/CommandManager.h"
#include "document/colors/ColorModes.h"
#include "document/doc/Doc.h"
#include "document/fonts/FontManager.h"
#include "document/model/Par.h"
#include "editing/formatting/FormatFontStep.h"
#include "formats/export/save/DocSave.h"
#include "proofing/spelling/DictionaryDownload.h"
#include "proofing/spelling/DictionaryEdit.h"
#include "proofing/spelling/SpellcheckManager.h"
#include "services/CommandIds.h"
#include "services/MessageBox.h"
#include "services/folders/AppFolders.h"
#include "services/languages/LanguageNames.h"
#include "services/settings/ConfigMan.h"
#include "services/sound/SoundManager.h"
#include "shell/dispatcher/DefaultTemplate.h"
#include "shell/dispatcher/DocDispatcher.h"

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

namespace vel {

namespace fs = std::filesystem;

namespace {

constexpr const char* kPersonalizeReady = "Velmoria Word Processor is ready to be used.\r\r";
constexpr const char* kPersonalizeHint
    = "To open the \"Quick Personalization\" dialog again, please choose the \"Tools | Quick "
      "Personalization...\" command of the main menu at the top of the Velmoria window.\r\rFor more "
      "personalization options, please use the \"View\" and \"Tools\" commands of the main menu. You can "
      "also "
      "right-click various GUI elements for additional settings.";
constexpr const char* kRemoveSpellcheckersQuestion
    = "Are you sure that you want to remove the following spellchecker(s) from Velmoria completely:";

// The sound schemes the typing sounds take when none is chosen, in order of preference.
constexpr std::string_view kTypingSchemeFiles[] = { "Standard.vsn", "Basic.vsn" };

// The commands the wizard's pages run: those that switch something on and off, and the groups of
// which exactly one choice holds. Cancel puts the choices back first, then the switches.
constexpr int kPersonalizeSwitches[] = { cmDocumentBar, cmAutohideToolbars, cmControlBoard };
constexpr int kPersonalizeChoices[]
    = { cmMainToolBands, cmMainClassicToolbars, cmDocBarTop, cmDocBarLeft, cmDocBarRight, cmDocBarBottom,
          cmDocBarEmbeddedInToolbars, cmPanelsLeft, cmPanelsRight, cmPanelsLeftAndRight };

int PersonalizeCommandState(int id)
{
    TCommandManager* commands = GetCommandManager();
    return commands ? commands->GetCommandState(id) : 0;
}

bool PersonalizeRulerShown(int which)
{
    return GetConfigMan().toolStateNormal[size_t(which)] != 0;
}

void PersonalizeSetRuler(int which, bool shown)
{
    if (PersonalizeRulerShown(which) != shown)
        RunCommand(which == 0 ? cmHorizontalRuler : cmVerticalRuler);
}

// Everything the wizard may change on the running program, as it was when the wizard opened.
class TPersonalizeBefore {
public:
    explicit TPersonalizeBefore(IPersonalizeDialog& dialog)
        : dialog_(dialog)
    {
        TConfigMan& cm = GetConfigMan();
        // The Options dialog's working copy holds the options while the wizard runs.
        CopyGlobalDynamicOptions(cm.Live(), cm.Working());
        BackupColorModes();
        rulers_ = { cm.toolStateNormal[0], cm.toolStateNormal[1] };
        for (const int id : kPersonalizeSwitches)
            commands_[id] = PersonalizeCommandState(id);
        for (const int id : kPersonalizeChoices)
            commands_[id] = PersonalizeCommandState(id);
        if (TSoundManager* sounds = SoundManager())
            sounds_ = sounds->Settings();
        toolbars_ = dialog.ToolbarLooks();
    }

    void PutBack()
    {
        TConfigMan& cm = GetConfigMan();
        PersonalizeSetRuler(0, rulers_[0] != 0);
        PersonalizeSetRuler(1, rulers_[1] != 0);
        for (const int id : kPersonalizeChoices)
            if (commands_[id] == 1 && PersonalizeCommandState(id) != 1)
                RunCommand(id);
        for (const int id : kPersonalizeSwitches)
            if ((commands_[id] == 1) != (PersonalizeCommandState(id) == 1))
                RunCommand(id);
        const std::vector<TToolbarSettings> now = dialog_.ToolbarLooks();
        const bool toolbarsChanged = now.size() != toolbars_.size()
            || !std::ranges::equal(now, toolbars_,
                [](const TToolbarSettings& a, const TToolbarSettings& b) { return a.Build() == b.Build(); });
        if (toolbarsChanged && !toolbars_.empty())
            dialog_.SetToolbarLooks(toolbars_);
        if (TSoundManager* sounds = SoundManager(); sounds && sounds_ && sounds->Settings() != *sounds_) {
            sounds->Settings() = *sounds_;
            sounds->Reload();
        }
        CopyGlobalDynamicOptions(cm.Working(), cm.Live());
        RestoreColorModes();
        cm.ApplySettings();
    }

private:
    IPersonalizeDialog& dialog_;
    std::array<uint8_t, 2> rulers_ {};
    std::map<int, int> commands_;
    std::optional<TSoundSettings> sounds_;
    std::vector<TToolbarSettings> toolbars_;
};

// A typeface or size other than the template's becomes that of the default template.
void KeepTemplateFont(const TPersonalizeOpening& opening, const TPersonalizeAnswer& answer)
{
    const bool fontChanged = !answer.fontName.empty() && answer.fontName != opening.fontName;
    const bool sizeChanged = answer.fontSize > 0 && answer.fontSize != opening.fontSize;
    if (!fontChanged && !sizeChanged)
        return;
    TCharFormat record;
    ClearCharFormat(record);
    if (TFontManager* fonts = FontManager(); fonts && !answer.fontName.empty())
        record[csFont] = int32_t(fonts->FindOrAddFont(answer.fontName, kDefaultCharSet).Handle);
    if (answer.fontSize > 0)
        record[csSize] = answer.fontSize;
    if (!ChangeDefaultTemplate([&record](TDoc& doc) {
            const TTextRange range = MainTextRange(doc);
            FormatCharacters(doc, nullptr, &range, record);
        }))
        ShowMessageBox("The default template could not be saved.", TMessageKind::Error, mbOK);
}

// The checked languages without a spellchecker are queued for download; installed spellcheckers that
// were unchecked are removed once the user confirms it.
void KeepSpellingLanguages(const TPersonalizeOpening& opening, const TPersonalizeAnswer& answer)
{
    std::vector<int32_t> removed;
    for (const TSpellingLanguageOffer& offer : opening.languages) {
        const bool checked
            = std::ranges::find(answer.checkedLanguages, offer.language) != answer.checkedLanguages.end();
        if (checked && !offer.installed && DictionaryDownloadIndex(offer.language) >= 0)
            QueueDictionaryDownload(offer.language); // offered for download by the idle work, as usual
        else if (!checked && offer.installed)
            removed.push_back(offer.language);
    }
    if (removed.empty())
        return;
    std::string question = kRemoveSpellcheckersQuestion;
    for (const int32_t language : removed)
        question += "\r" + GetLanguageName(language);
    if (!AskYesNo(question))
        return;
    TSpellcheckManager& manager = SpellcheckManager();
    std::vector<std::string> kept;
    for (const int32_t language : removed) {
        const int wanted = DictionaryDownloadIndex(language);
        // Every checker of the language goes (a language may have more than one variant installed).
        for (size_t i = manager.Checkers().size(); i-- > 0;) {
            const int32_t has = manager.Checkers()[i]->Language();
            if (has != language && (wanted < 0 || DictionaryDownloadIndex(has) != wanted))
                continue;
            // The user's own dictionaries stay: only the spellchecker was asked to go.
            for (const fs::path& file : UninstallSpellchecker(i, [](const auto&) { return false; }))
                kept.push_back(file.filename().string());
        }
    }
    if (!kept.empty()) {
        std::string names;
        for (const std::string& name : kept)
            names += (names.empty() ? "" : "\r") + name;
        ShowWarningBoxFmt(
            "These files could not be moved to the trash and stay where they are:\r\r%s", names);
    }
}

} // namespace

void SetTypingSounds(TSoundManager& sounds, bool on)
{
    TSoundSettings& settings = sounds.Settings();
    settings.SetDisabled(kKeystrokeEventId, !on);
    if (on && settings.schemeFile.empty()) {
        // Without a scheme the keys have nothing to play: the program's own schemes, if present.
        for (const std::string_view name : kTypingSchemeFiles) {
            const fs::path file = GetDataFilePath(name);
            std::error_code ec;
            if (fs::is_regular_file(file, ec)) {
                settings.schemeFile = file;
                break;
            }
        }
    }
    sounds.Reload();
}

TPersonalizeOpening PersonalizeOpening(bool firstRun)
{
    TPersonalizeOpening opening;
    opening.firstRun = firstRun;
    TDocDispatcher* docs = GetDocDispatcher();
    TFontManager* fonts = FontManager();
    if (docs && fonts) {
        const TWorkDoc work = docs->LoadTemplateDoc({});
        if (work && work->ParCount() > 0) {
            const TCharFormat format = work->ParAt(0)->CharFormatAt(0);
            if (const TRegFont* entry = fonts->Font(format.Font()))
                opening.fontName = entry->Name;
            opening.fontSize = format[csSize];
        }
    }
    // The languages dictionaries can be had for, and any other language a spellchecker is installed
    // for (a variant of an offered language counts as that language).
    std::vector<int32_t> languages = DownloadableDictionaryLanguages();
    std::vector<int32_t> installed;
    for (const auto& checker : SpellcheckManager().Checkers()) {
        if (!checker->Ready())
            continue;
        const int index = DictionaryDownloadIndex(checker->Language());
        const int32_t language = index >= 0 ? languages[size_t(index)] : checker->Language();
        if (std::ranges::find(installed, language) == installed.end())
            installed.push_back(language);
        if (std::ranges::find(languages, language) == languages.end())
            languages.push_back(language);
    }
    std::ranges::sort(
        languages, [](int32_t a, int32_t b) { return GetLanguageName(a) < GetLanguageName(b); });
    for (const int32_t language : languages)
        opening.languages.push_back({ language, std::ranges::find(installed, language) != installed.end() });
    const int ownIndex = DictionaryDownloadIndex(SystemLanguageId());
    if (ownIndex >= 0)
        opening.ownLanguage = DownloadableDictionaryLanguages()[size_t(ownIndex)];
    return opening;
}

bool RunQuickPersonalization(IPersonalizeDialog& dialog, bool firstRun)
{
    const TPersonalizeOpening opening = PersonalizeOpening(firstRun);
    TPersonalizeBefore before(dialog);
    // The settings file is not written while the wizard runs, not even by the dialogs it opens (the
    // backup options of its last step): Finish writes what was chosen, Cancel leaves the file alone.
    TConfigMan& cm = GetConfigMan();
    const int32_t autoSave = std::exchange(cm.LoadSave().autoSave, 0);
    const TPersonalizeAnswer answer = dialog.Personalize(opening);
    cm.LoadSave().autoSave = autoSave;
    if (answer.finished) {
        KeepTemplateFont(opening, answer);
        KeepSpellingLanguages(opening, answer);
        AutoSaveSettings();
    } else {
        before.PutBack();
        cm.LoadSave().autoSave = autoSave;
    }
    if (firstRun)
        ShowInfoBox(answer.finished ? std::string(kPersonalizeReady) + kPersonalizeHint
                                    : std::string(kPersonalizeHint));
    return answer.finished;
}

void RegisterPersonalizeHandler(TCommandManager& commands, IPersonalizeDialog& dialog)
{
    const TRegistrarScope scope(commands, TRegistrar::Settings);
    IPersonalizeDialog* ask = &dialog;
    // The first start offers the wizard once, before any settings were saved; asked for again, it
    // is an ordinary run.
    auto offered = std::make_shared<bool>(false);
    commands.RegisterHandler(cmQuickPersonalization, [ask, offered](int) {
        const bool firstRun = GetConfigMan().LoadedRunCount() == 0 && !*offered;
        *offered = true;
        RunQuickPersonalization(*ask, firstRun);
    });
}

} // namespace vel
