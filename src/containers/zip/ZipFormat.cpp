/*
 * Converts times and entry names between the program's form and the one stored in zip records.
 * Decoding a name and judging it are separate steps: DecodeZipEntryName yields UTF-8 text, and
 * SafeZipEntryName must then see that text before it serves as a path. No state is kept between
 * calls.
 */
#include "containers/zip/ZipFormat.h"

#include "platform/TextConv.h"

#include <algorithm>

namespace vel {

namespace {

bool IsAscii(std::span<const uint8_t> bytes)
{
    for (const uint8_t b : bytes)
        if (b >= 0x80)
            return false;
    return true;
}

} // namespace

TDosDateTime ToDosDateTime(std::time_t when)
{
    std::tm local {};
    if (!localtime_r(&when, &local) || local.tm_year < 80)
        return { uint16_t((0 << 9) | (1 << 5) | 1), 0 };
    const int year = std::min(local.tm_year - 80, 127);
    TDosDateTime result;
    // The year takes the seven bits from bit 9, hence the cap at 127 (2107). 2024-03-15 13:45:30
    // gives 44, 3, 15, so 22639, and 13, 45, 15, so 28079.
    result.date = uint16_t((year << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
    result.time = uint16_t((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
    return result;
}

std::string EncodeZipEntryName(std::string_view name, bool& utf8Flag)
{
    utf8Flag = !IsAscii({ reinterpret_cast<const uint8_t*>(name.data()), name.size() });
    return std::string(name);
}

std::string DecodeZipEntryName(std::span<const uint8_t> bytes, bool utf8Flag)
{
    if (IsAscii(bytes))
        return std::string(bytes.begin(), bytes.end());
    if (utf8Flag)
        return Utf16ToUtf8(Utf8ToUtf16({ reinterpret_cast<const char*>(bytes.data()), bytes.size() }));
    return Utf16ToUtf8(CodePageToUtf16(bytes, kZipOemCodePage));
}

std::optional<std::string> SafeZipEntryName(std::string_view name)
{
    std::string normal(name);
    // Done first, so that the checks below see "..\x" and "\x" as they see "../x" and "/x".
    for (char& c : normal)
        if (c == '\\')
            c = '/';
    if (normal.find('\0') != std::string::npos)
        return std::nullopt;
    if (!normal.empty() && normal.front() == '/')
        return std::nullopt;
    if (normal.size() >= 2 && normal[1] == ':'
        && ((normal[0] >= 'A' && normal[0] <= 'Z') || (normal[0] >= 'a' && normal[0] <= 'z')))
        return std::nullopt;
    size_t start = 0;
    while (start <= normal.size()) {
        size_t end = normal.find('/', start);
        if (end == std::string::npos)
            end = normal.size();
        // Whole steps are compared: "a/../b" is refused, "a..b" passes.
        if (std::string_view(normal).substr(start, end - start) == "..")
            return std::nullopt;
        start = end + 1;
    }
    return normal;
}

} // namespace vel
