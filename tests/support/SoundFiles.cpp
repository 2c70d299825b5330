/*
 * Builds sound data in memory and stands in for the audio device. The builders nest: a wave is
 * chunks within a chunk, and a scheme is elements whose wave part is compressed. The sink plays
 * nothing; it writes requests to a log shared with the test, and the log's settings decide whether
 * a request is refused, held or accepted. A stream and its log entry share one flag, so the test
 * ends playback by clearing it.
 */
#include "support/SoundFiles.h"

#include "platform/ByteOrder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <zlib.h>

namespace vel::test {

namespace {

void Le16(std::string& out, uint16_t v)
{
    out += char(v & 0xFF);
    out += char(v >> 8);
}

class TFakeStream final : public IAudioStream {
public:
    explicit TFakeStream(std::shared_ptr<bool> playing)
        : playing_(std::move(playing))
    {
    }
    bool Playing() const override { return *playing_; }

private:
    std::shared_ptr<bool> playing_;
};

} // namespace

std::string Chunk(std::string_view id, std::string_view data)
{
    // The size field counts the data alone, not the eight bytes of id and size before it.
    std::string out(id);
    AppendLe32(out, uint32_t(data.size()));
    out += data;
    return out;
}

// Every channel of a frame carries the same 440 Hz sample at half of full scale. Tag 3 writes four
// bytes per sample whatever `bits` says, so it needs 32 bits for the header to agree with the
// data.
std::string MakeWave(uint32_t frames, uint16_t channels, uint32_t rate, uint16_t bits, uint16_t tag)
{
    // Bytes per frame: 2 channels of 16 bits give 4, and at a rate of 8000 that makes 32000 bytes
    // per second.
    const uint16_t align = uint16_t(channels * bits / 8);
    std::string fmt;
    Le16(fmt, tag);
    Le16(fmt, channels);
    AppendLe32(fmt, rate);
    AppendLe32(fmt, rate * align);
    Le16(fmt, align);
    Le16(fmt, bits);
    std::string data;
    for (uint32_t i = 0; i < frames; ++i) {
        const double v = std::sin(i * 2 * M_PI * 440 / rate) * 0.5;
        for (uint16_t c = 0; c < channels; ++c) {
            if (tag == 3) {
                const float f = float(v);
                uint32_t u;
                std::memcpy(&u, &f, 4);
                AppendLe32(data, u);
            } else if (bits == 8) {
                // Samples of 8 bits are unsigned in a WAVE file, with silence at 128, so this tone
                // runs from 64 to 191.
                data += char(uint8_t(128 + v * 127));
            } else {
                // The 16-bit value is moved to the top of a wider sample, so 24 bits shifts it by
                // 8 and keeps the loudness. The shift needs `bits` to be at least 16 here.
                const int32_t s = int32_t(v * 32767) << (bits - 16);
                for (int b = 0; b < bits / 8; ++b)
                    data += char((s >> (8 * b)) & 0xFF);
            }
        }
    }
    return Chunk("RIFF", "WAVE" + Chunk("fmt ", fmt) + Chunk("data", data));
}

std::string Element(std::string_view name, std::string_view data, uint8_t kind)
{
    std::string out;
    // The size leaves out its own four bytes: the name "EVENT" with 4 bytes of data gives 2 + 5 +
    // 4 = 11. The name's length has a single byte, so names must stay within 255 characters.
    AppendLe32(out, uint32_t(2 + name.size() + data.size()));
    out += char(kind);
    out += char(uint8_t(name.size()));
    out += name;
    out += data;
    return out;
}

std::string Deflate(std::string_view bytes)
{
    // `size` goes in as the worst-case room and comes back as the length really used, to which the
    // string is then cut.
    uLongf size = compressBound(uLong(bytes.size()));
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(bytes.data()),
        uLong(bytes.size()), 9);
    out.resize(size);
    return out;
}

std::string MakeScheme(const std::vector<std::pair<std::string, std::string>>& sounds)
{
    std::string out;
    AppendLe32(out, kSoundSchemeMagic);
    for (const auto& [event, wave] : sounds)
        out += Element("SOUND", Element("EVENT", event) + Element("WAVE", Deflate(wave)));
    return out;
}

void WriteFile(const std::filesystem::path& file, std::string_view bytes)
{
    std::ofstream(file, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

std::unique_ptr<IAudioStream> TFakeAudioSink::Play(
    std::shared_ptr<const std::string> image, const TWaveInfo& info, int32_t volume)
{
    // A refused request leaves no entry in `plays`.
    if (log_->deviceMissing || !image)
        return nullptr;
    auto playing = std::make_shared<bool>(true);
    log_->plays.push_back({ info.dataSize, volume, playing });
    return std::make_unique<TFakeStream>(playing);
}

TThemeSound TFakeAudioSink::PlaySystemSound(int beepType, bool mayCutOff)
{
    // The request is logged before the checks, so refused and held sounds are recorded too.
    log_->systemSounds.push_back(beepType);
    if (!log_->hasSystemSounds || log_->deviceMissing)
        return TThemeSound::None;
    // Nothing here ends a desktop sound by itself: it counts as playing until Finish, and until
    // then a request that may not cut off is held.
    if (log_->systemSoundPlaying) {
        if (!mayCutOff)
            return TThemeSound::Held;
        ++log_->systemSoundsCutOff;
    }
    log_->systemSoundPlaying = true;
    return TThemeSound::Played;
}

bool TFakeAudioSink::HasThemeSound(std::string_view name)
{
    return std::find(log_->themeSounds.begin(), log_->themeSounds.end(), name) != log_->themeSounds.end();
}

TThemeSound TFakeAudioSink::PlayThemeSound(std::string_view name, bool mayCutOff)
{
    log_->themeSoundsAsked.emplace_back(name);
    if (log_->deviceMissing || !HasThemeSound(name))
        return TThemeSound::None;
    // Theme and system sounds share this one flag, so either kind can hold back the other.
    if (log_->systemSoundPlaying && !mayCutOff)
        return TThemeSound::Held;
    log_->systemSoundPlaying = true;
    return TThemeSound::Played;
}

} // namespace vel::test
