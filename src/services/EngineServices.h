// The engine's services: what a lower layer of the engine asks of a higher one (the paragraph model
// asks the layout to release a line, the document asks the editing engine to renumber its lists, the
// language packs are opened through the zip reader). Each service is an interface declared beside the
// code that asks for it; this header only names them, so every layer can reach the set without
// depending on the layers that answer.
//
// The program fills the whole set at start-up (shell/EngineStart) and installs it in one step, which
// refuses a set with a member missing. Code that asks for a service that is not installed gets a
// TMissingEngineService exception naming it: a missing service never silently skips its work.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace vel {

class IProgress;
class ISystemInfo;
class ILanguagePackOpener;
class ILanguagePackDownloader;
class ISettingsParticipants;
class IModelFontServices;
class ILayoutService;
class IPaintService;
class IViewService;
class IListNumbering;
class ICommandExecutor;
class IPageFieldService;
class IFormatServices;
class IDateFormatService;
class IDocLoader;
class IDocSaver;
class IDocShell;
class IDocSettings;
class IDocWindowFactory;
class ICommandService;
class IProofingService;
class IFindService;
class IDialogService;
class IHyphenator;

// Every service of the engine: its interface and its member of TEngineServices. A service added
// here is part of the completeness check at once; the program's set-up test then fails until the
// program installs an implementation of it.
#define VEL_ENGINE_SERVICES(X)                                                                               \
    X(ISystemInfo, SystemInfo)                                                                               \
    X(IProgress, Progress)                                                                                   \
    X(ILanguagePackOpener, LanguagePackOpener)                                                               \
    X(ILanguagePackDownloader, LanguagePackDownloader)                                                       \
    X(ISettingsParticipants, SettingsParticipants)                                                           \
    X(IModelFontServices, ModelFonts)                                                                        \
    X(ILayoutService, Layout)                                                                                \
    X(IPaintService, Paint)                                                                                  \
    X(IViewService, View)                                                                                    \
    X(IListNumbering, ListNumbering)                                                                         \
    X(ICommandExecutor, Executor)                                                                            \
    X(IPageFieldService, PageFields)                                                                         \
    X(IFormatServices, FormatNames)                                                                          \
    X(IDateFormatService, DateFormats)                                                                       \
    X(IDocLoader, Loader)                                                                                    \
    X(IDocSaver, Saver)                                                                                      \
    X(IDocShell, Shell)                                                                                      \
    X(IDocSettings, Settings)                                                                                \
    X(IDocWindowFactory, Windows)                                                                            \
    X(ICommandService, Commands)                                                                             \
    X(IProofingService, Proofing)                                                                            \
    X(IFindService, Find)                                                                                    \
    X(IDialogService, Dialogs)                                                                               \
    X(IHyphenator, Hyphenator)

// One implementation of each service (not owned: implementations live for the whole run).
struct TEngineServices {
#define VEL_ENGINE_SERVICE_MEMBER(Type, Name) Type* Name = nullptr;
    VEL_ENGINE_SERVICES(VEL_ENGINE_SERVICE_MEMBER)
#undef VEL_ENGINE_SERVICE_MEMBER

    // The names of the members that are not set, in the order of the list.
    std::vector<std::string> Missing() const;
};

// Asked for a service that is not installed.
class TMissingEngineService : public std::logic_error {
public:
    explicit TMissingEngineService(const std::string& name);
};

// Installs a complete set; throws std::logic_error naming every missing member and leaves the installed
// set as it was.
void InstallEngineServices(const TEngineServices& services);
const TEngineServices& InstalledEngineServices();

// The installed implementation of a service; throws TMissingEngineService when there is none.
template <class TService> TService& EngineService();
#define VEL_ENGINE_SERVICE_ACCESSOR(Type, Name) template <> Type& EngineService<Type>();
VEL_ENGINE_SERVICES(VEL_ENGINE_SERVICE_ACCESSOR)
#undef VEL_ENGINE_SERVICE_ACCESSOR

// Installs a set for the lifetime of the object and then puts back the one installed before. Unlike
// InstallEngineServices it accepts a partial set: the test programs of the lower layers can only
// have the services of their own layers, and a test replaces one service by a fake this way.
class TEngineServicesScope {
public:
    explicit TEngineServicesScope(const TEngineServices& services);
    ~TEngineServicesScope();
    TEngineServicesScope(const TEngineServicesScope&) = delete;
    TEngineServicesScope& operator=(const TEngineServicesScope&) = delete;

private:
    TEngineServices saved_;
};

} // namespace vel
