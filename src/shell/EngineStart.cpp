#include "shell/EngineStart.h"

#include "editing/language/LanguageHistory.h"

#include "commands/handlers/SpellingHandlers.h"
#include "commands/manager/CommandHost.h"
#include "commands/manager/CommandManager.h"
#include "document/colors/ColorModes.h"
#include "document/doc/Doc.h"
#include "document/interfaces/HeadlessServices.h"
#include "document/interfaces/ServiceRelays.h"
#include "document/interfaces/UiPresenters.h"
#include "document/interfaces/ViewServices.h"
#include "document/layout/lines/MeasureState.h"
#include "document/measurement/MeasureUnits.h"
#include "document/paint/PaintServices.h"
#include "editing/spelling/DocSpellcheck.h"
#include "formats/FileFormatServices.h"
#include "formats/import/load/LoadEnvironment.h"
#include "formats/palette/FormatPalette.h"
#include "proofing/autocorrect/LangOptions.h"
#include "proofing/hyphenation/HyphManager.h"
#include "services/Engine.h"
#include "services/EngineServices.h"
#include "services/Progress.h"
#include "services/files/TempFiles.h"
#include "services/settings/ConfigMan.h"
#include "services/settings/OptionBits.h"
#include "services/settings/SystemInfo.h"
#include "services/sound/SoundManager.h"
#include "services/startup/ProgramTrace.h"
#include "services/texts/LanguagePack.h"
#include "shell/dispatcher/DocSettings.h"
#include "shell/docwindow/DocFormLayout.h"

#include <memory>

namespace vel {

namespace {

// The commands as the document reaches them: the program's command manager once the start-up has
// made it, and the window-less answers before that (and in tools that make none).
class TProgramCommands final : public ICommandService {
public:
    void MarkStatesForRefresh() override { Target().MarkStatesForRefresh(); }
    int GetCommandState(int commandId) override { return Target().GetCommandState(commandId); }
    void RunCommand(int commandId) override { Target().RunCommand(commandId); }
    void RecordUnavailableReason(int reason) override { Target().RecordUnavailableReason(reason); }

private:
    ICommandService& Target()
    {
        if (TCommandManager* manager = GetCommandManager())
            return *manager;
        return headless_;
    }
    THeadlessCommands headless_;
};

// The view's part as the program's document windows play it: a new view mode lays the document out
// again for its window, which then arranges its parts; the split view's live pane paints the whole
// view. The rest is what every view does (THeadlessView).
class TProgramView final : public IViewService {
public:
    void ReformatAll(TDoc& doc) override
    {
        ReformatDoc(doc);
        if (doc.Form)
            doc.Form->Relayout();
    }
    void HiddenBlocksChanged(TDoc& doc) override { base_.HiddenBlocksChanged(doc); }
    void RelayoutAfterToggle(TDoc& doc, int32_t fromPage) override
    {
        base_.RelayoutAfterToggle(doc, fromPage);
    }
    // The hits show while the find panel is on screen with a text to search.
    bool FindPanelShowsHits(const TDoc& doc) override
    {
        if (ISidePanelFacts* panels = UiPresenters().Panels)
            return panels->Fact(int(THostFact::FindPanelSearchActive), 0) > 0;
        return base_.FindPanelShowsHits(doc);
    }
    void TakeOverViewState(TDoc& doc, TViewMode viewMode, uint8_t zoomMode, int32_t zoom) override
    {
        base_.TakeOverViewState(doc, viewMode, zoomMode, zoom);
    }
    void RelayoutWindow(TDoc& doc) override
    {
        if (doc.Form)
            doc.Form->Relayout();
    }
    void PaintViewInto(TDoc& doc, TBitmap& bitmap) override { base_.PaintViewInto(doc, bitmap); }
    void SetCaret(TDoc& doc, const TTextPos& caret) override { base_.SetCaret(doc, caret); }

private:
    THeadlessView base_;
};

// The program's own sections that save-all writes at their places: the AutoCorrect records after the
// global AutoCorrect keys, the hyphenation exceptions after the date and time keys, the sound
// settings at their own place, the recent languages after the print keys; the other places write nothing of
// their own yet.
class TProgramSettingsParticipants final : public ISettingsParticipants {
public:
    void ExchangeSettings(TSettingsPoint point, TSettingsStorage& store, int flags) override
    {
        if (point == TSettingsPoint::AfterAutocorrect)
            AutocorrectManager().SaveAll(store);
        else if (point == TSettingsPoint::AfterDateTime)
            HyphManager().SaveExceptions(store);
        else if (point == TSettingsPoint::Sounds)
            SaveSoundSettings(store);
        else if (point == TSettingsPoint::GeneralExtra)
            SaveFormatPaletteSettings(store);
        else if (point == TSettingsPoint::AfterPrint)
            SaveLanguageHistory(store);
        else
            base_.ExchangeSettings(point, store, flags);
    }
    std::optional<std::string> ListGalleryRtf() override { return base_.ListGalleryRtf(); }
    void ApplySettings() override
    {
        // Lengths show in the user's unit and the screen takes the colours of the mode in force.
        TConfigMan& cm = GetConfigMan();
        const auto unit = TMeasureUnit(MeasurementUnit(cm.General(), cm.context.metric));
        if (unit != CurrentMeasureUnit())
            Trace("measurement unit " + std::to_string(int(unit)));
        SetCurrentMeasureUnit(unit);
        ApplyColorMode();
        // Opening a text file asks its encoding every time when the user wants to confirm it.
        LoadEnvironment().Settings.ConfirmEveryTextEncoding
            = (cm.General().flagsDOff & kDOffConfirmEveryTextEncoding) != 0;
        base_.ApplySettings();
    }
    bool BackupSettingsFile(const fs::path& file, const fs::path& backupFolder) override
    {
        return base_.BackupSettingsFile(file, backupFolder);
    }
    std::optional<bool> ActiveSplitSideBySide() override { return base_.ActiveSplitSideBySide(); }
    void SettingsAutoSaved() override { base_.SettingsAutoSaved(); }

private:
    TNoSettingsParticipants base_;
};

// Line breaking asks the hyphenation manager for the points of a word.
class TProgramHyphenation final : public IHyphenator {
public:
    bool HasData(int32_t language) override { return HyphManager().HasData(language); }
    std::vector<int32_t> Hyphenate(std::u16string_view word, int32_t language) override
    {
        return HyphManager().Hyphenate(word, language);
    }
};

} // namespace

TEngineServices ProgramEngineServices()
{
    TEngineServices services;
    ProvideFileFormatServices(services);
    ProvideHeadlessServices(services);
    static TProgramCommands commands;
    static TProgramView view;
    static TDocSettings settings;
    static TProgramHyphenation hyphenation;
    static TNoDownloads downloads;
    static TProgramSettingsParticipants participants;
    static TDocSpellcheck spelling;
    services.Commands = &commands;
    services.Dialogs = &DialogRelay();
    services.View = &view;
    services.Settings = &settings;
    services.Hyphenator = &hyphenation;
    services.LanguagePackDownloader = &downloads;
    services.SettingsParticipants = &participants;
    services.Proofing = &spelling;
    services.SystemInfo = &SystemInfoRelay();
    services.Progress = &ProgressRelay();
    return services;
}

namespace {

// The services installed before the engine started (none in the program itself), put back when it
// stops, so that a run of the program inside a test leaves the test program's own set in place.
std::unique_ptr<TEngineServicesScope>& ServicesBeforeStart()
{
    static std::unique_ptr<TEngineServicesScope> scope;
    return scope;
}

} // namespace

void StartEngine(const TEngineLog& log)
{
    // The services come first: the set-up list already creates documents and reads settings.
    auto before = std::make_unique<TEngineServicesScope>(InstalledEngineServices());
    InstallEngineServices(ProgramEngineServices());
    ServicesBeforeStart() = std::move(before);
    EngineSetUp(log);
    // The spelling dialog's Change All teaches AutoCorrect the pair when the user asked for that.
    InstallChangeAllAutocorrect(
        [](int32_t language, std::u16string_view word, std::u16string_view replacement) {
            if (AutocorrectFlags() & afChangeAllAdds)
                AutocorrectLangOptions(language).SetPair(word, replacement);
        });
}

void StopEngine(const TEngineLog& log)
{
    InstallChangeAllAutocorrect(nullptr);
    // The teardown lets go of this run's temp folder without removing it (the program removes its
    // own at the end of its run, before this); what a tool made there goes with it now.
    const std::filesystem::path temp = InstanceTempFolder();
    EngineTearDown(log);
    RemoveInstanceTempFolder(temp);
    ServicesBeforeStart().reset();
}

} // namespace vel
