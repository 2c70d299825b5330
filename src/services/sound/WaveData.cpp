/*
 * Finds the format and the sound data in a WAVE image, reads such files from disk and does the
 * arithmetic for start offsets and volume. ParseWave only records what it finds;
 * TWaveInfo::Playable then decides whether it can be played, so callers ask it before handing an
 * image to a sink.
 */
#include "services/sound/WaveData.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <system_error>

namespace vel {

namespace {

uint32_t Le32(std::string_view s, size_t at)
{
    // Built byte by byte, so neither alignment nor the host's byte order matters. The cast to
    // uint8_t stops bytes above 127 from spreading their sign; the caller makes sure four bytes
    // are there.
    return uint32_t(uint8_t(s[at])) | uint32_t(uint8_t(s[at + 1])) << 8 | uint32_t(uint8_t(s[at + 2])) << 16
        | uint32_t(uint8_t(s[at + 3])) << 24;
}

uint16_t Le16(std::string_view s, size_t at)
{
    return uint16_t(uint8_t(s[at]) | uint8_t(s[at + 1]) << 8);
}

} // namespace

bool TWaveInfo::Playable() const
{
    if (!hasFormat || dataSize == 0 || format.channels == 0 || format.samplesPerSec == 0
        || format.blockAlign == 0)
        return false;
    // An extensible block keeps its real tag in the sub-format. A block too short for that leaves
    // 0, which is not a known tag.
    const uint16_t tag = format.formatTag == 0xFFFE ? format.subFormatTag : format.formatTag;
    const uint16_t bits = format.bitsPerSample;
    const bool known
        = (tag == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32)) || (tag == 3 && bits == 32);
    // A frame must be exactly its samples: 16-bit stereo needs a blockAlign of 2 * 2 = 4.
    return known && format.blockAlign == format.channels * (bits / 8) && dataSize >= format.blockAlign;
}

TWaveInfo ParseWave(std::string_view image)
{
    TWaveInfo info;
    if (image.size() < 12 || image.substr(0, 4) != "RIFF" || image.substr(8, 4) != "WAVE")
        return info;
    size_t pos = 12;
    // pos does not pass the end of the image, so the subtraction cannot wrap; the size check at
    // the end of the loop keeps it so.
    while (image.size() - pos >= 8) {
        const std::string_view id = image.substr(pos, 4);
        const uint32_t size = Le32(image, pos + 4);
        pos += 8;
        const size_t available = image.size() - pos;
        if (id == "fmt ") {
            // A format block that claims more than is there, or more than any format needs, is no
            // format: the sound stays empty.
            if (size > available || size > kMaxWaveFormatChunk)
                break;
            if (size >= 16) {
                TWaveFormat& f = info.format;
                f.formatTag = Le16(image, pos);
                f.channels = Le16(image, pos + 2);
                f.samplesPerSec = Le32(image, pos + 4);
                f.avgBytesPerSec = Le32(image, pos + 8);
                f.blockAlign = Le16(image, pos + 12);
                f.bitsPerSample = Le16(image, pos + 14);
                if (size >= 26)
                    f.subFormatTag = Le16(image, pos + 24);
                info.hasFormat = true;
            }
        } else if (id == "data") {
            info.dataOffset = pos;
            // A cut-off file plays what it has: a chunk claiming 1000 bytes with 600 left gives
            // 600.
            info.dataSize = std::min<uint64_t>(size, available);
        }
        if (size >= available)
            break;
        pos += size;
    }
    // Done after the walk because the data may come before the format. 1003 bytes in frames of 4
    // become 1000.
    if (info.dataSize > 0 && info.format.blockAlign > 0)
        info.dataSize -= info.dataSize % info.format.blockAlign;
    return info;
}

bool ReadWaveFile(const std::filesystem::path& file, std::string& image)
{
    std::error_code ec;
    const uintmax_t size = std::filesystem::file_size(file, ec);
    if (ec || size > kMaxWaveFileBytes)
        return false;
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return false;
    image.assign(size_t(size), '\0');
    in.read(image.data(), std::streamsize(size));
    return in.gcount() == std::streamsize(size);
}

uint64_t AlignedStartOffset(int64_t offset, uint64_t dataSize, uint16_t blockAlign)
{
    if (dataSize == 0 || offset <= 0)
        return 0;
    // Offset 5000 in 1000 bytes with frames of 4 is first clamped to 999, then moved back to 996.
    uint64_t at = std::min<uint64_t>(uint64_t(offset), dataSize - 1);
    if (blockAlign > 0)
        at -= at % blockAlign;
    return at;
}

int32_t VolumeCentibels(int32_t volume)
{
    const int32_t v = std::clamp(volume, 1, 10);
    // The term in the logarithm equals v / 10: step 8 gives log10(0.8) * 2000 = -193.8, cut to
    // -193.
    return int32_t(std::trunc(std::log10((v - 10) * 0.1 + 1) * 2000));
}

double VolumeFactor(int32_t volume)
{
    // Undoes the logarithm, so step 10 gives 1, step 8 about 0.8 and step 1 gives 0.1.
    return std::pow(10.0, VolumeCentibels(volume) / 2000.0);
}

} // namespace vel
