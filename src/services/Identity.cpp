/*
 * Makes GUID text from random bytes and looks up the login name in the system's user database.
 */
#include "services/Identity.h"

#include "platform/Random.h"

#include <array>
#include <cstdio>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace vel {

std::string NewGuidText()
{
    std::array<uint8_t, 16> b {};
    RandomBytes(b);
    b[6] = uint8_t((b[6] & 0x0F) | 0x40); // version 4: random
    b[8] = uint8_t((b[8] & 0x3F) | 0x80); // the standard variant
    // 32 hex digits, 4 hyphens and the terminator.
    char text[37];
    std::snprintf(text, sizeof text, "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X",
        b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
    return text;
}

std::string GetUserNameText()
{
    // sysconf may return -1 for no fixed limit, hence the fallback size.
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size_t(size > 0 ? size : 16384));
    passwd entry {};
    passwd* result = nullptr;
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &result) != 0 || !result
        || !result->pw_name)
        return {};
    // The name points into buffer, so it is copied out before that is freed.
    return result->pw_name;
}

} // namespace vel
