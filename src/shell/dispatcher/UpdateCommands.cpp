/*
 * Two paths fetch the same configured update file and read it with ParseUpdateInfo. The manual
 * check downloads it within the call and answers in message boxes; the start-up check spreads the
 * work over idle steps, lets a std::async thread write a temporary file, and hands the bytes to
 * PostUpdateNotifications once the future is ready. Page commands first turn an id into an address
 * or a reason to show. Both the manual check and the page commands open their addresses through
 * one http/https filter.
 */
#include "shell/dispatcher/UpdateCommands.h"

#include "commands/manager/CommandManager.h"
#include "platform/Files.h"
#include "services/CommandIds.h"
#include "services/MessageBox.h"
#include "services/download/Download.h"
#include "services/files/TempFiles.h"
#include "services/links/Links.h"
#include "services/notify/Notifications.h"
#include "services/settings/ConfigMan.h"
#include "services/sound/SoundManager.h"
#include "services/startup/CommandLine.h"
#include "services/update/UpdateInfo.h"

#include <algorithm>
#include <chrono>
#include <future>

namespace vel {

namespace {

constexpr const char* kCannotConnect
    = "Cannot connect to the remote host %s.\rPlease make sure that your computer is online, and your "
      "security "
      "software (antivirus, firewall, etc) does not prevent Velmoria from accessing the internet.";
constexpr const char* kLatest
    = "You are using the latest version of Velmoria.\r\rPlease try checking at a later date.";
constexpr const char* kBeta = "You are using the latest public version of Velmoria.\r\rBut a new beta "
                              "version of Velmoria - %s - is available "
                              "for download.\r\rWould you like to visit the Betatesting page of the Velmoria "
                              "site for information on this new "
                              "beta version?";
constexpr const char* kNewVersion = "Version %s of Velmoria is available.\rCompared to your current version "
                                    "of Velmoria, the latest version "
                                    "contains the following changes:";

// Packs the date into one decimal number so that dates compare as integers: 5 March 2024 gives
// 20240000 + 300 + 5 = 20240305. The clock is read without a time zone, so the day changes at
// midnight UTC, not local midnight.
int32_t Today()
{
    using namespace std::chrono;
    const year_month_day date { floor<days>(system_clock::now()) };
    return int32_t(date.year()) * 10000 + int32_t(unsigned(date.month())) * 100
        + int32_t(unsigned(date.day()));
}

std::string HostOf(const std::string& url)
{
    return ParseURLComponents(url).host;
}

void OpenWebAddress(const std::string& url)
{
    // Addresses from the update file open only when they are web addresses.
    const std::string scheme = UrlSchemeOf(url);
    // Another scheme, or none, ends here silently; the caller gets no sign that nothing was
    // opened.
    if (scheme != "https" && scheme != "http")
        return;
    if (IDesktopLauncher* desktop = DesktopLauncher())
        desktop->OpenUrl(url);
}

constexpr int32_t kAutoCheckFlag = 1 << 4;
constexpr int kSoundSchemeUpdateMessage = 47;

} // namespace

// Defined here because the header only declares it. Code that destroys the unique_ptr needs the
// complete type, which is why the destructor of TStartupUpdateCheck stands below this struct.
struct TStartupUpdateCheck::TWorker {
    fs::path file;
    std::future<bool> fetched;
};

TStartupUpdateCheck::~TStartupUpdateCheck()
{
    // The download thread may still be writing the file, so the wait must come before the removal.
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    Wait();
    if (worker_) {
        std::error_code ec;
        fs::remove(worker_->file, ec);
    }
}

void TStartupUpdateCheck::Wait()
{
    // Waiting on a future without a shared state is undefined, hence the test of valid().
    if (worker_ && worker_->fetched.valid())
        worker_->fetched.wait();
}

void TStartupUpdateCheck::Reset()
{
    Wait();
    if (worker_) {
        std::error_code ec;
        fs::remove(worker_->file, ec);
    }
    // Done last, since the path of the file to remove lives in the worker.
    worker_.reset();
    mode_ = 0;
}

// A state machine that doesn't wait for the download: one call starts it, later calls poll, and
// the call that finds it finished reads the file and posts the outcome. After that further calls
// return at once until Reset.
void TStartupUpdateCheck::IdleStep(TNotificationCenter& center)
{
    using namespace std::chrono_literals;
    if (mode_ == 2)
        return;
    if (mode_ == 0) {
        const TWebServerOptions& web = GetConfigMan().webServer;
        std::string why;
        // With the option off the address stays empty, the same as when none can be formed, so
        // both cases end in mode 2 below. The reason in `why` is not shown here.
        const std::string address = (GetConfigMan().General().flags & kAutoCheckFlag)
            ? UpdateFileAddress(web.baseUrl, web.updateInfoPath, why)
            : std::string();
        if (address.empty()) {
            mode_ = 2;
            return;
        }
        worker_ = std::make_unique<TWorker>();
        worker_->file = NewTempFileNameExt(".txt");
        TDownloadLimits limits;
        limits.CaFile = web.caFile;
        limits.MaxBytes = int64_t(1) << 20;
        limits.TotalTimeout = 60s;
        // The download runs beside the user's work; it never asks anything (silent).
        worker_->fetched = std::async(std::launch::async, [address, file = worker_->file, limits] {
            return DownloadAddress(address, dlSilent, file, limits);
        });
        mode_ = 1;
        return;
    }
    // A zero wait only polls, so the UI thread is not held up while the download runs.
    if (!worker_ || worker_->fetched.wait_for(0s) != std::future_status::ready)
        return;
    mode_ = 2;
    // get() may be called once per future; setting mode 2 before it keeps later steps from coming
    // back here.
    const bool fetched = worker_->fetched.get();
    std::string bytes;
    std::error_code ec;
    const bool read = fetched && ReadFileBytes(worker_->file, bytes, ec);
    // The bytes are in memory by now, or the read failed; either way the file goes before the
    // worker that holds its path.
    fs::remove(worker_->file, ec);
    worker_.reset();
    if (!read) {
        center.Post(nkUpdateCheckFailed, {});
        return;
    }
    PostUpdateNotifications(center, bytes);
}

TStartupUpdateCheck& StartupUpdateCheck()
{
    static TStartupUpdateCheck check;
    return check;
}

void PostUpdateNotifications(TNotificationCenter& center, std::string_view bytes)
{
    TGeneralOptions& general = GetConfigMan().General();
    const TUpdateInfo info = ParseUpdateInfo(bytes, Today(), general.notif1, general.notif2);
    // The standard scheme in use differs from the one the server offers now.
    TSoundManager* sounds = SoundManager();
    // The size test further down runs only for a loaded scheme with the standard file name, a
    // positive size from the server and a notification that may be posted.
    if (sounds && !CmdLine().Has(csDontLoadSettings) && info.soundSchemeSize > 0
        && sounds->Settings().schemeFile.filename() == "Standard.vsn"
        && center.CanPost(nkSoundSchemeUpdate, kSoundSchemeUpdateMessage)) {
        std::error_code ec;
        const uintmax_t size = fs::file_size(ResolvePluginFileName(sounds->Settings().schemeFile), ec);
        // A file whose size can't be read counts as different, so a missing scheme file is
        // announced too.
        if (ec || size != uintmax_t(info.soundSchemeSize))
            center.Post(nkSoundSchemeUpdate, {});
    }
    // Walks the news backwards, so the last item of the list is queued first. An item whose id is
    // in notif1 is queued as already read.
    for (auto it = info.news.rbegin(); it != info.news.rend(); ++it) {
        TNotification n;
        n.kind = nkNews;
        n.id = it->id;
        n.url = it->url;
        n.text = it->details;
        n.read = std::find(general.notif1.begin(), general.notif1.end(), it->id) != general.notif1.end();
        center.Queue(std::move(n));
    }
    if (info.newerVersion)
        center.Post(nkNewVersion, info.newestVersion);
}

std::string WebPageAddress(int command, std::string& why)
{
    const TWebServerOptions& web = GetConfigMan().webServer;
    std::string path;
    switch (command) {
    case cmHomeSite:
        path = web.homePagePath;
        break;
    case cmLatestNews:
        path = web.newsPagePath;
        break;
    case cmHelpTechnicalSupport:
        path = web.helpDeskPagePath;
        break;
    default:
        why = "Velmoria has no address for this page: its maker keeps no such page for this copy.";
        return {};
    }
    // Tested before the page's own path, so even a page set as a full address needs a base
    // address.
    if (web.baseUrl.empty()) {
        why = "No web site is set for Velmoria. An administrator can name one in the settings file (section "
              "\"WebServer\").";
        return {};
    }
    if (path.empty()) {
        why = "No address is set for this page in the settings file (section \"WebServer\").";
        return {};
    }
    // A full address stands as it is; a path is taken on the configured site.
    const std::string scheme = UrlSchemeOf(path);
    if (scheme == "https" || scheme == "http")
        return path;
    if (!scheme.empty()) {
        why = "The address set for this page is not a web address.";
        return {};
    }
    return web.Url(path);
}

void CheckForUpdates()
{
    TNotificationCenter& notices = Notifications();
    std::string why;
    const TWebServerOptions& web = GetConfigMan().webServer;
    const std::string address = UpdateFileAddress(web.baseUrl, web.updateInfoPath, why);
    // Earlier notices of these two kinds are withdrawn before the address is tested, so they go
    // even when the check can't run.
    notices.Cancel(nkNewVersion);
    notices.Cancel(nkUpdateCheckFailed);
    if (address.empty()) {
        ShowInfoBox(why);
        return;
    }
    const fs::path file = NewTempFileNameExt(".txt");
    TDownloadLimits limits;
    limits.CaFile = web.caFile;
    // The update file is a few lines; anything larger is not one.
    limits.MaxBytes = int64_t(1) << 20;
    const bool fetched = DownloadAddress(address, dlSilent, file, limits);
    std::string bytes;
    std::error_code ec;
    // Short-circuits: after a failed download the file is not read, but it is still removed.
    if (!fetched || !ReadFileBytes(file, bytes, ec)) {
        fs::remove(file, ec);
        ShowErrorBox(FormatText(kCannotConnect, HostOf(address)));
        return;
    }
    fs::remove(file, ec);
    TGeneralOptions& general = GetConfigMan().General();
    const TUpdateInfo info = ParseUpdateInfo(bytes, Today(), general.notif1, general.notif2);
    // A newer public version takes precedence; the beta is considered only when there is none.
    if (info.newerVersion) {
        TMessageBoxService& boxes = MessageBoxes();
        // The captions apply to the next box, so they must be set right before it is shown.
        boxes.SetNextButtonCaption(mbiYes, "More Details...");
        boxes.SetNextButtonCaption(mbiNo, "Close");
        const std::string text = FormatText(kNewVersion, info.newestVersion) + "\r\r" + info.whatsNew;
        if (ShowMessageBox(text, TMessageKind::Information, mbYesNo) == mrYes
            && !web.releaseNotesPath.empty())
            OpenWebAddress(web.Url(web.releaseNotesPath + std::string(kRunningVersionText)));
        return;
    }
    // A beta numbered the same as the running version, or lower, is not offered.
    if (VersionToNumber(info.betaVersion) <= kRunningVersionNumber) {
        ShowInfoBox(kLatest);
        return;
    }
    if (AskYesNo(FormatText(kBeta, info.betaVersion)))
        OpenWebAddress(info.betaUrl);
}

void RegisterUpdateCommands(TCommandManager& commands)
{
    commands.RegisterHandler(cmCheckForUpdates, [](int) { CheckForUpdates(); });
    // Captures nothing, so the same lambda can be registered for several commands; the id it
    // receives picks the page. Ids without a case in WebPageAddress end in its default reason,
    // shown in a box.
    auto page = [](int id) {
        std::string why;
        const std::string address = WebPageAddress(id, why);
        if (address.empty()) {
            ShowInfoBox(why);
            return;
        }
        OpenWebAddress(address);
    };
    for (const int id : { cmHomeSite, cmLatestNews, cmVelmoriaOnFacebook, cmVelmoriaOnX, cmVelmoriaOnYouTube,
             cmProductivityTips, cmHelpTechnicalSupport })
        commands.RegisterHandler(id, page);
}

} // namespace vel
