/*
 * Reads the update file, an INI text with numbered sections, and sorts its entries into new
 * program versions and news. Version texts become single numbers so that they can be compared with
 * the running version, and dates become day counts so that old news can be dropped. The caller's
 * lists of read and dismissed news are trimmed on the way. The address of a file on the update
 * server is put together separately, and only for HTTPS.
 */
#include "services/update/UpdateInfo.h"

#include "services/links/Links.h"
#include "services/settings/IniFile.h"

#include <algorithm>
#include <chrono>

namespace vel {

namespace {

constexpr int kRecentNewsDays = 30;

// 20240301 splits into 2024, 3 and 1 and gives 19783 days since 1970-01-01. A date that does not
// exist, 0 included, gives 0, so news without a date counts as very old.
int32_t DaysOf(int32_t yyyymmdd)
{
    using namespace std::chrono;
    const year_month_day date { year(yyyymmdd / 10000), month(unsigned(yyyymmdd / 100 % 100)),
        day(unsigned(yyyymmdd % 100)) };
    if (!date.ok())
        return 0;
    return int32_t(sys_days(date).time_since_epoch().count());
}

std::string DateText(int32_t yyyymmdd)
{
    if (yyyymmdd <= 0)
        return "?";
    char buffer[16];
    std::snprintf(
        buffer, sizeof buffer, "%04d-%02d-%02d", yyyymmdd / 10000, yyyymmdd / 100 % 100, yyyymmdd % 100);
    return buffer;
}

} // namespace

int32_t VersionToNumber(std::string_view text)
{
    int64_t sum = 0;
    int64_t weight = 10000000;
    size_t start = 0;
    // `<=` lets an empty text or the empty part after a final dot pass through once as a part
    // without a number.
    while (start <= text.size()) {
        const size_t dot = text.find('.', start);
        const std::string_view part
            = text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        int64_t value = 0;
        bool number = !part.empty();
        for (const char c : part) {
            if (c < '0' || c > '9') {
                number = false;
                break;
            }
            // The cap at each digit keeps the value and its weighted product within 64 bits
            // however long the part is; the sum is clamped to 32 bits at the end.
            value = std::min<int64_t>(value * 10 + (c - '0'), 1000000000);
        }
        if (number)
            sum += value * weight;
        weight = weight > 1000 ? weight / 100 : 1;
        if (dot == std::string_view::npos)
            break;
        start = dot + 1;
    }
    return int32_t(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
}

TUpdateInfo ParseUpdateInfo(std::string_view bytes, int32_t today, std::vector<std::string>& readIds,
    std::vector<std::string>& dismissedIds)
{
    TUpdateInfo info;
    std::unique_ptr<TIniFile> ini = TIniFile::FromBytes(bytes);
    ini->OpenSection("General");
    const int32_t count = ini->ReadInt("Update_Count", 0, 1000, 0);
    info.betaVersion = ini->ReadString("Beta_Version", "");
    info.betaUrl = ini->ReadString("Beta_URL", "");
    info.soundSchemeSize = ini->ReadInt("Snd_Size", 0, INT32_MAX, 0);
    bool listing = false;
    for (int32_t n = 1; n <= count; ++n) {
        ini->OpenSection("Update_" + std::to_string(n));
        const std::string version = ini->ReadString("Version", "");
        const int32_t date = ini->ReadInt("Release_Date", 0, 99991231, 0);
        std::string details = ini->ReadString("Details", "");
        const std::string id = ini->ReadString("ID", "");
        const std::string url = ini->ReadString("URL", "");
        // A missing version, or one that comes to 0, sends the entry to the news branch.
        const int32_t number = version.empty() ? 0 : VersionToNumber(version);
        if (number > 0) {
            if (number > kRunningVersionNumber)
                info.newerVersion = true;
            // Once a newer version has been met, the version entries after it are listed too,
            // whatever their number.
            listing = listing || number > kRunningVersionNumber;
            if (listing) {
                std::replace(details.begin(), details.end(), '|', '\n');
                // Each entry goes in front of the text so far, so the last one in the file stands
                // on top and newestVersion names it; this relies on the file listing versions from
                // oldest to newest.
                info.whatsNew = "Version " + version + " (released on " + DateText(date) + ")\n-------\n"
                    + details + (info.whatsNew.empty() ? "" : "\n\n" + info.whatsNew);
                info.newestVersion = version;
            }
        } else if (!id.empty() && !url.empty()) {
            // News of 20240301 is still shown on 20240331, 30 days later, and dropped on 20240401.
            // Its id then leaves both lists, which keeps them from growing without end.
            if (DaysOf(today) - DaysOf(date) > kRecentNewsDays) {
                std::erase(readIds, id);
                std::erase(dismissedIds, id);
            } else if (std::find(dismissedIds.begin(), dismissedIds.end(), id) == dismissedIds.end()) {
                info.news.push_back({ id, url, details, date });
            }
        }
    }
    return info;
}

// An empty result means refusal, with the reason for the user in `why`; on success `why` is left
// untouched.
std::string UpdateFileAddress(std::string_view baseUrl, std::string_view path, std::string& why)
{
    if (baseUrl.empty()) {
        why = "No update server is set. An administrator can name one in the settings file (section "
              "\"WebServer\"); Velmoria has none built in.";
        return {};
    }
    if (UrlSchemeOf(baseUrl) != "https") {
        why = "The update server \"" + std::string(baseUrl)
            + "\" is not an HTTPS address; updates are checked only over HTTPS.";
        return {};
    }
    std::string url(baseUrl);
    // back() is valid because an empty base has already returned. A slash is added only when
    // neither side brings one: "host" and "a.ini" join as "host/a.ini".
    if (url.back() != '/' && !path.empty() && path.front() != '/')
        url += '/';
    return url + std::string(path);
}

} // namespace vel
