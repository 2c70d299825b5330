// A zip archive of stored (uncompressed) entries, for fuzz targets that wrap their input into a
// package so that the fuzzer reaches a reader without having to keep an archive intact.
#pragma once

#include "containers/zip/Crc32.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vel::fuzz {

inline void Put16(std::string& out, uint32_t value)
{
    out.push_back(char(value & 0xFF));
    out.push_back(char((value >> 8) & 0xFF));
}

// The low half goes first, so the signature 0x04034B50 comes out as the bytes 50 4B 03 04.
inline void Put32(std::string& out, uint32_t value)
{
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

inline std::string StoredZip(const std::vector<std::pair<std::string, std::string>>& entries)
{
    std::string zip, directory;
    for (const auto& [name, data] : entries) {
        const uint32_t crc = UpdateCrc32(0, data.data(), data.size());
        // Taken before the entry is appended, so it is the position of the entry's local header;
        // the directory record below stores it.
        const uint32_t offset = uint32_t(zip.size());
        std::string header;
        Put32(header, 0x04034B50);
        Put16(header, 20);
        Put16(header, 0);
        Put16(header, 0);
        Put32(header, 0);
        Put32(header, crc);
        Put32(header, uint32_t(data.size()));
        Put32(header, uint32_t(data.size()));
        Put16(header, uint32_t(name.size()));
        Put16(header, 0);
        zip += header + name + data;
        Put32(directory, 0x02014B50);
        Put16(directory, 20);
        // The directory record repeats the local header from the version needed to the extra
        // length: 2+2+2+4+4+4+4+2+2 = 26 bytes after the 4-byte signature. A change to the header
        // fields above changes this record too, so the two layouts must stay alike.
        directory += header.substr(4, 26);
        Put16(directory, 0);
        Put16(directory, 0);
        Put16(directory, 0);
        Put32(directory, 0);
        Put32(directory, offset);
        directory += name;
    }
    const uint32_t start = uint32_t(zip.size());
    zip += directory;
    Put32(zip, 0x06054B50);
    // Two 16-bit disk numbers, both zero, in one write.
    Put32(zip, 0);
    Put16(zip, uint32_t(entries.size()));
    Put16(zip, uint32_t(entries.size()));
    Put32(zip, uint32_t(directory.size()));
    Put32(zip, start);
    Put16(zip, 0);
    return zip;
}

} // namespace vel::fuzz
