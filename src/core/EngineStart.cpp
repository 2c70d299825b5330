#include "core/EngineStart.h"

#include "document/layout/lines/MeasureState.h"
#include "document/services/HeadlessServices.h"
#include "formats/FileFormatServices.h"
#include "services/Engine.h"
#include "services/EngineServices.h"
#include "services/Progress.h"
#include "services/settings/ConfigMan.h"
#include "services/settings/SystemInfo.h"
#include "services/texts/LanguagePack.h"

#include <memory>

namespace vel {

TEngineServices ProgramEngineServices()
{
    TEngineServices services;
    ProvideFileFormatServices(services);
    static THeadlessShell shell;
    static TConfigDocSettings settings;
    static THeadlessWindows windows;
    static THeadlessCommands commands;
    static TNoSpellchecker proofing;
    static THeadlessFind find;
    static THeadlessDialogs dialogs;
    static TTableDateFormats dates;
    static TNoHyphenation hyphenation;
    static TNoDownloads downloads;
    static TNoSettingsParticipants participants;
    static TLinuxSystemInfo system;
    static TNullProgress progress;
    services.Shell = &shell;
    services.Settings = &settings;
    services.Windows = &windows;
    services.Commands = &commands;
    services.Proofing = &proofing;
    services.Find = &find;
    services.Dialogs = &dialogs;
    services.DateFormats = &dates;
    services.Hyphenator = &hyphenation;
    services.LanguagePackDownloader = &downloads;
    services.SettingsParticipants = &participants;
    services.SystemInfo = &system;
    services.Progress = &progress;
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
}

void StopEngine(const TEngineLog& log)
{
    EngineTearDown(log);
    ServicesBeforeStart().reset();
}

} // namespace vel
