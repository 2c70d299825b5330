// The engine services of a test program. A test program links one layer and those below it, so it
// runs with the services those layers implement and, for the layers above, stand-ins that answer as
// the program answers without them. The set is installed once for the whole program, before its
// first test; a test replaces a service for a while with a TEngineServicesScope over
// InstalledEngineServices().
#pragma once

#include "services/EngineServices.h"
#include "services/texts/LanguagePack.h"

#include <functional>
#include <memory>

namespace vel::test {

// Stand-ins for the services below the document: no language pack can be opened or downloaded, no
// part of the program keeps settings of its own, no progress is shown, and the system is asked as the
// program without a window asks it.
void ProvideServiceStandIns(TEngineServices& services);

// Installs, for the whole test program, the set that `provide` fills (it starts empty). Used at
// namespace scope in one file of each test program: VEL_TEST_SERVICES(ProvideLayoutTestServices).
bool InstallTestServices(void (*provide)(TEngineServices& services));

// Replaces one engine service while it lives:
//     test::TServiceOverride progressShown(&TEngineServices::Progress, recordingProgress);
template <class TService> class TServiceOverride {
public:
    TServiceOverride(TService* TEngineServices::*member, TService& service)
        : scope_(With(member, service))
    {
    }

private:
    static TEngineServices With(TService* TEngineServices::*member, TService& service)
    {
        TEngineServices services = InstalledEngineServices();
        services.*member = &service;
        return services;
    }
    TEngineServicesScope scope_;
};

// Opens and downloads language packs through the functions a test gives (an empty function opens
// nothing and downloads nothing); installed over the current services while it lives.
class TFakeLanguagePacks final : public ILanguagePackOpener, public ILanguagePackDownloader {
public:
    TFakeLanguagePacks();
    std::unique_ptr<ILanguagePackSource> OpenPack(const fs::path& packFile) override;
    bool Download(const std::string& url, const fs::path& dest) override;

    std::function<std::unique_ptr<ILanguagePackSource>(const fs::path& packFile)> open;
    std::function<bool(const std::string& url, const fs::path& dest)> download;

private:
    TEngineServicesScope scope_;
};

} // namespace vel::test

#define VEL_TEST_SERVICES(provide)                                                                           \
    static const bool velTestServicesInstalled = ::vel::test::InstallTestServices(provide)
