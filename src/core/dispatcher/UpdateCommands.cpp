/*
 * Answers the update check and the web-page commands, all of which are registered here as command
 * handlers. The check downloads a small text file to a temporary path, reads it into memory,
 * deletes it, and then shows one of three outcomes: a newer version, a newer beta, or nothing new.
 * A page command first turns its id into an address, or into a reason that is shown in a box
 * instead. Pages that are opened go through one function that lets only http and https addresses
 * reach the desktop.
 */
#include "core/dispatcher/UpdateCommands.h"

#include "commands/manager/CommandManager.h"
#include "platform/Files.h"
#include "services/CommandIds.h"
#include "services/MessageBox.h"
#include "services/download/Download.h"
#include "services/files/TempFiles.h"
#include "services/notify/Notifications.h"
#include "services/settings/ConfigMan.h"
#include "services/shell/Links.h"
#include "services/update/UpdateInfo.h"

#include <chrono>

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

// The current UTC date as one number whose order is date order: 7 March 2025 gives 2025 * 10000 +
// 3 * 100 + 7 = 20250307.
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
    if (scheme != "https" && scheme != "http")
        return;
    if (IDesktopLauncher* desktop = DesktopLauncher())
        desktop->OpenUrl(url);
}

} // namespace

// Exactly one of the two results is filled: an address, or "" with `why` set. The checks run in
// order (command, site, page path), so the reason names the first thing that is not set.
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
    // This comes before the path is looked at, so a page with a full address of its own still
    // needs a site to be set.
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
    // Any other scheme is refused here; otherwise it would be joined to the site as if it were a
    // path.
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
    // Both notices go before the address is checked, so they are withdrawn even when the check
    // ends at once for want of an address.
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
    // A failed download skips the read; both failures delete the file and give the same message,
    // naming only the host of the address.
    if (!fetched || !ReadFileBytes(file, bytes, ec)) {
        fs::remove(file, ec);
        ShowErrorBox(FormatText(kCannotConnect, HostOf(address)));
        return;
    }
    // The text is in memory by now, so the file goes before any box opens and no later return has
    // to remove it.
    fs::remove(file, ec);
    TGeneralOptions& general = GetConfigMan().General();
    const TUpdateInfo info = ParseUpdateInfo(bytes, Today(), general.notif1, general.notif2);
    if (info.newerVersion) {
        TMessageBoxService& boxes = MessageBoxes();
        // The captions have to be set before the box is shown. The answers stay mrYes and mrNo, so
        // "More Details..." is tested as mrYes below.
        boxes.SetNextButtonCaption(mbiYes, "More Details...");
        boxes.SetNextButtonCaption(mbiNo, "Close");
        const std::string text = FormatText(kNewVersion, info.newestVersion) + "\r\r" + info.whatsNew;
        // The address ends in the running version, not the newest one. With no release notes path
        // set, the button just closes the box.
        if (ShowMessageBox(text, TMessageKind::Information, mbYesNo) == mrYes
            && !web.releaseNotesPath.empty())
            OpenWebAddress(web.Url(web.releaseNotesPath + std::string(kRunningVersionText)));
        return;
    }
    // Reached only when there is no newer public version. A beta numbered the same as the running
    // version, or lower, counts as nothing new.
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
    auto page = [](int id) {
        std::string why;
        const std::string address = WebPageAddress(id, why);
        if (address.empty()) {
            ShowInfoBox(why);
            return;
        }
        OpenWebAddress(address);
    };
    // One handler serves every id and passes it on. Those without a case in WebPageAddress still
    // answer, with a box giving the reason.
    for (const int id : { cmHomeSite, cmLatestNews, cmVelmoriaOnFacebook, cmVelmoriaOnX, cmVelmoriaOnYouTube,
             cmProductivityTips, cmHelpTechnicalSupport })
        commands.RegisterHandler(id, page);
}

} // namespace vel
