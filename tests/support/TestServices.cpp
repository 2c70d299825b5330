/*
 * Builds the set of engine services a test program runs with and keeps it installed while the
 * tests run. The function given to InstallTestServices is kept in an environment that googletest
 * owns; SetUp has it fill a fresh set and opens a scope over that, and TearDown closes the scope.
 * Fake language packs install a changed copy of the current set on top.
 */
#include "support/TestServices.h"

#include "services/Progress.h"
#include "services/settings/ConfigMan.h"
#include "services/settings/SystemInfo.h"
#include "services/texts/LanguagePack.h"

#include <gtest/gtest.h>

#include <memory>

namespace vel::test {

namespace {

class TNoLanguagePacks final : public ILanguagePackOpener {
public:
    std::unique_ptr<ILanguagePackSource> OpenPack(const fs::path&) override { return nullptr; }
};

class TTestServicesEnvironment final : public ::testing::Environment {
public:
    explicit TTestServicesEnvironment(void (*provide)(TEngineServices&))
        : provide_(provide)
    {
    }
    void SetUp() override
    {
        TEngineServices services;
        provide_(services);
        scope_ = std::make_unique<TEngineServicesScope>(services);
    }
    void TearDown() override { scope_.reset(); }

private:
    void (*provide_)(TEngineServices&);
    std::unique_ptr<TEngineServicesScope> scope_;
};

} // namespace

void ProvideServiceStandIns(TEngineServices& services)
{
    // Static because the set holds only their addresses, which stay in use after this function
    // returns.
    static TNoLanguagePacks packs;
    static TNoDownloads downloads;
    static TNoSettingsParticipants participants;
    static TLinuxSystemInfo system;
    services.LanguagePackOpener = &packs;
    services.LanguagePackDownloader = &downloads;
    services.SettingsParticipants = &participants;
    services.SystemInfo = &system;
    services.Progress = &ProgressRelay();
}

namespace {

TEngineServices WithLanguagePacks(TFakeLanguagePacks& packs)
{
    TEngineServices services = InstalledEngineServices();
    services.LanguagePackOpener = &packs;
    services.LanguagePackDownloader = &packs;
    return services;
}

} // namespace

// The scope is the last member, so both functions already exist, still empty, when this object is
// installed, and the scope ends before they are destroyed.
TFakeLanguagePacks::TFakeLanguagePacks()
    : scope_(WithLanguagePacks(*this))
{
}

std::unique_ptr<ILanguagePackSource> TFakeLanguagePacks::OpenPack(const fs::path& packFile)
{
    return open ? open(packFile) : nullptr;
}

bool TFakeLanguagePacks::Download(const std::string& url, const fs::path& dest)
{
    return download && download(url, dest);
}

bool InstallTestServices(void (*provide)(TEngineServices&))
{
    ::testing::AddGlobalTestEnvironment(new TTestServicesEnvironment(provide));
    return true;
}

} // namespace vel::test
