/*
 * Answers questions about the user and the desktop from environment variables, the password
 * database and fixed values. The lookups go from the most specific source to the most general and
 * end in a plain fallback instead of an error. The shared relay forwards to an attached provider,
 * or to these answers when there is none.
 */
#include "services/settings/SystemInfo.h"

#include "platform/TextConv.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace vel {

std::u16string TLinuxSystemInfo::UserName() const
{
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when the system states no limit, so a fixed size is used then.
    if (size <= 0)
        size = 16384;
    std::vector<char> buffer(static_cast<size_t>(size));
    passwd entry {};
    passwd* found = nullptr;
    // A return of 0 with a null result means that the user has no entry, so both are tested. The
    // strings of the entry lie in buffer and must be converted while it exists.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found) {
        // The GECOS field holds the full name before its first comma.
        std::string full = found->pw_gecos ? found->pw_gecos : "";
        if (const size_t comma = full.find(','); comma != std::string::npos)
            full.resize(comma);
        if (!full.empty())
            return Utf8ToUtf16(full);
        if (found->pw_name && *found->pw_name)
            return Utf8ToUtf16(found->pw_name);
    }
    if (const char* user = std::getenv("USER"); user && *user)
        return Utf8ToUtf16(user);
    return {};
}

TSystemInfoRelay& SystemInfoRelay()
{
    // Built on the first call and shared by all callers. Attach keeps only an address, so a
    // provider must be detached before it is destroyed.
    static TSystemInfoRelay relay;
    return relay;
}

std::vector<TScreenRect> TLinuxSystemInfo::Monitors() const
{
    return { TScreenRect { 0, 0, 1920, 1080 } };
}

std::filesystem::path TLinuxSystemInfo::PicturesFolder() const
{
    // A relative path is passed over, as it would depend on the current directory.
    if (const char* dir = std::getenv("XDG_PICTURES_DIR"); dir && *dir && dir[0] == '/')
        return dir;
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / "Pictures";
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir)
        return std::filesystem::path(pw->pw_dir) / "Pictures";
    return {};
}

bool LocaleUsesInches(const std::string& locale)
{
    // The territory follows the "_" of the locale name.
    const size_t us = locale.find('_');
    if (us == std::string::npos)
        return false;
    // For "en_US.UTF-8" the two characters after the "_" are "US". A name such as "C" has no
    // territory and counts as metric.
    const std::string territory = locale.substr(us + 1, 2);
    return territory == "US" || territory == "LR" || territory == "MM";
}

bool TLinuxSystemInfo::IsMetricSystem() const
{
    for (const char* name : { "LC_ALL", "LC_MEASUREMENT", "LANG" }) {
        // The first variable that is set and not empty decides alone: with LC_ALL=C, a LANG of
        // en_US.UTF-8 is not consulted.
        if (const char* value = std::getenv(name); value && *value)
            return !LocaleUsesInches(value);
    }
    return true;
}

} // namespace vel
