// RIFF WAVE images: where the sound data and the format block are, and what a sound sink needs to
// play them. Sizes in the file are never trusted: a chunk that claims more than the image holds ends
// the walk, and a format the sinks cannot play leaves the sound empty (nothing plays, nothing fails).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace vel {

struct TWaveFormat {
    uint16_t formatTag = 0; // 1 PCM, 3 IEEE float, 0xFFFE extensible
    uint16_t channels = 0;
    uint32_t samplesPerSec = 0;
    uint32_t avgBytesPerSec = 0;
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 0;
    uint16_t subFormatTag = 0; // the first two bytes of the sub-format GUID of an extensible block
};

struct TWaveInfo {
    TWaveFormat format;
    bool hasFormat = false;
    uint64_t dataOffset = 0; // of the "data" chunk's contents in the image
    uint64_t dataSize = 0; // 0 without a "data" chunk; never beyond the image's end
    // The image has sound data in a format a sink can play (integer PCM of 8, 16, 24 or 32 bits, or
    // 32-bit float, with whole frames).
    bool Playable() const;
};

// The largest "fmt " chunk read: the longest format block is 40 bytes.
inline constexpr uint32_t kMaxWaveFormatChunk = 4096;
// The largest WAVE file read from disk (a custom sound).
inline constexpr uint64_t kMaxWaveFileBytes = uint64_t(256) << 20;

// Walks the chunks of a WAVE image. Not "RIFF"/"WAVE", or too short for its header: data size 0.
TWaveInfo ParseWave(std::string_view image);

// Reads a WAVE file whole; false when it cannot be read or is larger than kMaxWaveFileBytes.
bool ReadWaveFile(const std::filesystem::path& file, std::string& image);

// A start offset within the sound data, clamped to 0 .. size - 1 and moved back to the start of its
// frame.
uint64_t AlignedStartOffset(int64_t offset, uint64_t dataSize, uint16_t blockAlign);

// The byte that sounds as silence: 128 for 8-bit samples, 0 otherwise.
inline uint8_t SilenceByte(uint16_t bitsPerSample)
{
    return bitsPerSample == 8 ? 128 : 0;
}

// The attenuation of a volume step 1..10 in hundredths of a decibel (10 gives 0, 8 gives -193, 1
// gives -2000), and the linear factor a sink multiplies samples with.
int32_t VolumeCentibels(int32_t volume);
double VolumeFactor(int32_t volume);

} // namespace vel
