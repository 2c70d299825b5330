// Sound files made by the tests: WAVE images of a short tone, data-plugin elements and sound scheme
// packages, and an audio sink that records what it is asked to play.
#pragma once

#include "services/sound/SoundManager.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vel::test {

// A WAVE image of `frames` frames of a tone (PCM, or float for tag 3).
std::string MakeWave(
    uint32_t frames, uint16_t channels = 1, uint32_t rate = 8000, uint16_t bits = 16, uint16_t tag = 1);
// A RIFF chunk.
std::string Chunk(std::string_view id, std::string_view data);
// One data-plugin element: size, kind, name length, name, data.
std::string Element(std::string_view name, std::string_view data, uint8_t kind = 0);
// A sound scheme package: one SOUND element per (EVENT text, WAVE image), in order.
std::string MakeScheme(const std::vector<std::pair<std::string, std::string>>& sounds);
// zlib stream of the bytes.
std::string Deflate(std::string_view bytes);
void WriteFile(const std::filesystem::path& file, std::string_view bytes);

// The sounds an audio sink was asked for. Streams play until `Finish` ends them.
struct TSinkLog {
    struct TPlay {
        uint64_t dataSize;
        int32_t volume;
        std::shared_ptr<bool> playing;
    };
    std::vector<TPlay> plays;
    std::vector<int> systemSounds;
    std::vector<std::string> themeSoundsAsked; // by name, in order
    std::vector<std::string> themeSounds; // the names the desktop's theme has
    int beeps = 0;
    bool deviceMissing = false; // the sink refuses every sound, as without a device
    bool hasSystemSounds = false;
    bool systemSoundPlaying = false; // a desktop sound plays (until Finish)
    int systemSoundsCutOff = 0; // desktop sounds stopped for the next one
    void Finish()
    {
        for (TPlay& p : plays)
            *p.playing = false;
        systemSoundPlaying = false;
    }
};

class TFakeAudioSink final : public IAudioSink {
public:
    explicit TFakeAudioSink(std::shared_ptr<TSinkLog> log)
        : log_(std::move(log))
    {
    }
    std::unique_ptr<IAudioStream> Play(
        std::shared_ptr<const std::string> image, const TWaveInfo& info, int32_t volume) override;
    TThemeSound PlaySystemSound(int beepType, bool mayCutOff) override;
    void Beep() override { ++log_->beeps; }
    TThemeSound PlayThemeSound(std::string_view name, bool mayCutOff) override;
    bool HasThemeSound(std::string_view name) override;

private:
    std::shared_ptr<TSinkLog> log_;
};

} // namespace vel::test
