// The record layout of zip archives shared by the writer and the reader, and the rules for entry
// names: how they are encoded and which ones may be extracted at all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vel {

inline constexpr uint32_t kZipLocalHeaderSignature = 0x04034B50;
inline constexpr uint32_t kZipCentralHeaderSignature = 0x02014B50;
inline constexpr uint32_t kZipEndRecordSignature = 0x06054B50;
inline constexpr size_t kZipLocalHeaderSize = 30;
inline constexpr size_t kZipCentralHeaderSize = 46;
inline constexpr size_t kZipEndRecordSize = 22;
inline constexpr uint16_t kZipFlagUtf8Name = 0x800;
inline constexpr uint16_t kZipMethodStored = 0;
inline constexpr uint16_t kZipMethodDeflated = 8;
// Entry names in zips without the UTF-8 flag are in the DOS (OEM) code page.
inline constexpr int kZipOemCodePage = 437;
// No entry is inflated past this size, whatever its directory record announces.
inline constexpr uint32_t kZipMaxEntrySize = 1u << 30;

inline uint16_t ZipReadU16(const uint8_t* p)
{
    return uint16_t(p[0] | (p[1] << 8));
}
inline uint32_t ZipReadU32(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

struct TDosDateTime {
    uint16_t date = 0;
    uint16_t time = 0;
};
// Local time as MS-DOS date and time (two-second steps; years before 1980 become 1980-01-01).
TDosDateTime ToDosDateTime(std::time_t when);

// The bytes written for an entry name (UTF-8 text) and whether the UTF-8 flag goes with them: a
// pure-ASCII name is written as it is (the OEM code page holds ASCII unchanged) with the flag clear.
std::string EncodeZipEntryName(std::string_view name, bool& utf8Flag);
// The stored bytes of a name as UTF-8 text, from UTF-8 or from the OEM code page.
std::string DecodeZipEntryName(std::span<const uint8_t> bytes, bool utf8Flag);

// The name with backslashes turned into slashes, or nothing when the name may not be extracted: it
// is absolute, starts with a drive letter, holds a ".." step or a zero character. Such names would
// write outside the folder the archive is unpacked into.
std::optional<std::string> SafeZipEntryName(std::string_view name);

} // namespace vel
