// The update-information file: a small ini file on the configured web server that lists the newer
// versions, a beta version and news items. The check only reads it and tells the user; it never
// downloads or runs a set-up program (updates come as packages of the system or as a new portable
// copy the user fetches).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vel {

// "5.0.0.10" -> 50000010: the dotted parts weighted 10,000,000, 100,000, 1,000, then 1 (a part that
// is not a number counts 0).
int32_t VersionToNumber(std::string_view text);

inline constexpr std::string_view kRunningVersionText = "5.0.0.10";
inline constexpr int32_t kRunningVersionNumber = 50000010;

struct TNewsItem {
    std::string id;
    std::string url;
    std::string details; // "||" marks a line break
    int32_t date = 0; // yyyymmdd
};

struct TUpdateInfo {
    bool newerVersion = false;
    std::string newestVersion;
    std::string whatsNew; // the newest entry first
    std::string betaVersion;
    std::string betaUrl;
    int32_t soundSchemeSize = 0;
    std::vector<TNewsItem> news; // recent, not dismissed, in file order
};

// Parses the file. `today` (yyyymmdd) decides which news items are recent (30 days); news older than
// that leave the read and dismissed lists.
TUpdateInfo ParseUpdateInfo(std::string_view bytes, int32_t today, std::vector<std::string>& readIds,
    std::vector<std::string>& dismissedIds);

// The address of the update file: the configured server's, only over HTTPS. "" with a reason in
// `why` when there is none.
std::string UpdateFileAddress(std::string_view baseUrl, std::string_view path, std::string& why);

} // namespace vel
