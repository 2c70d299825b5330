// Hand-made zip archives for reader tests: each entry's fields can be set wrong on purpose, which
// our own writer would never do.
#pragma once

#include "containers/zip/Crc32.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>
#include <zlib.h>

namespace vel::test {

// An entry left at its defaults comes out consistent. The overrides change what the headers say,
// in the local header and the directory alike, and never the data itself.
struct TRawZipEntry {
    std::string name;
    std::string data;
    // Decides how the data is really packed. Setting it to false together with method 8 yields raw
    // bytes that claim to be deflated.
    bool deflate = true;
    uint16_t flags = 0;
    std::optional<uint16_t> method {}; // overrides the method
    std::optional<uint32_t> declaredSize {}; // overrides the uncompressed size
    std::optional<uint32_t> declaredCrc {}; // overrides the CRC
    // The compressed size in the headers is the length after the cut, so the entries that follow
    // stay where the directory says.
    size_t truncateCompressed = 0; // drops this many bytes from the end of the data
};

inline std::string RawDeflate(const std::string& data)
{
    z_stream s {};
    // Negative window bits make zlib write a bare deflate stream without its own header and
    // checksum, which is the form zip entries hold.
    deflateInit2(&s, 9, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
    // The buffer is sized for the worst case, so a single call with Z_FINISH completes the stream
    // and no loop is needed.
    std::string out(deflateBound(&s, uLong(data.size())) + 16, '\0');
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    s.avail_in = uInt(data.size());
    s.next_out = reinterpret_cast<Bytef*>(out.data());
    s.avail_out = uInt(out.size());
    deflate(&s, Z_FINISH);
    out.resize(s.total_out);
    deflateEnd(&s);
    return out;
}

inline std::string BuildRawZip(const std::vector<TRawZipEntry>& entries, const std::string& comment = {})
{
    // Writes the low byte first, whatever the machine's own order: 0x0102 becomes 02 01.
    auto u16 = [](std::string& o, uint32_t v) {
        o.push_back(char(v & 0xFF));
        o.push_back(char((v >> 8) & 0xFF));
    };
    auto u32 = [&](std::string& o, uint32_t v) {
        u16(o, v & 0xFFFF);
        u16(o, v >> 16);
    };
    std::string out;
    std::string central;
    for (const TRawZipEntry& e : entries) {
        std::string stored = e.deflate ? RawDeflate(e.data) : e.data;
        // Cutting more than there is leaves nothing; without the minimum the unsigned subtraction
        // would wrap.
        stored.resize(stored.size() - std::min(stored.size(), e.truncateCompressed));
        const uint16_t method = e.method.value_or(e.deflate ? 8 : 0);
        // The CRC covers the data before compression and before any cut.
        const uint32_t crc = e.declaredCrc.value_or(UpdateCrc32(0, e.data.data(), e.data.size()));
        const uint32_t size = e.declaredSize.value_or(uint32_t(e.data.size()));
        // Taken before the local header is appended, because the directory has to point at its
        // first byte.
        const uint32_t offset = uint32_t(out.size());
        u32(out, 0x04034B50);
        u16(out, 20);
        u16(out, e.flags);
        u16(out, method);
        u16(out, 0);
        u16(out, 0x21);
        u32(out, crc);
        u32(out, uint32_t(stored.size()));
        u32(out, size);
        u16(out, uint16_t(e.name.size()));
        u16(out, 0);
        out += e.name;
        out += stored;
        u32(central, 0x02014B50);
        u16(central, 20);
        u16(central, 20);
        u16(central, e.flags);
        u16(central, method);
        u16(central, 0);
        u16(central, 0x21);
        u32(central, crc);
        u32(central, uint32_t(stored.size()));
        u32(central, size);
        u16(central, uint16_t(e.name.size()));
        u16(central, 0);
        u16(central, 0);
        u16(central, 0);
        u16(central, 0);
        u32(central, 0);
        u32(central, offset);
        central += e.name;
    }
    const uint32_t directoryOffset = uint32_t(out.size());
    out += central;
    u32(out, 0x06054B50);
    u16(out, 0);
    u16(out, 0);
    // The entry count is written twice, for this disk and for the whole archive, which are the
    // same here.
    u16(out, uint16_t(entries.size()));
    u16(out, uint16_t(entries.size()));
    u32(out, uint32_t(central.size()));
    u32(out, directoryOffset);
    u16(out, uint16_t(comment.size()));
    out += comment;
    return out;
}

// The view does not copy, so it is valid only while the string lives and is unchanged.
inline std::span<const uint8_t> AsBytes(const std::string& s)
{
    return { reinterpret_cast<const uint8_t*>(s.data()), s.size() };
}

} // namespace vel::test
