// The audio sink of the program: WAVE sounds through Qt Multimedia's QAudioSink on the default output
// device, each sound its own sink so that several play at once; message-box sounds from the desktop's
// sound theme (freedesktop naming), else the X beep. Without a device nothing plays and nothing is
// reported.
#pragma once

#include "services/sound/SoundManager.h"

#include <filesystem>
#include <memory>
#include <vector>

class QMediaPlayer;
class QAudioOutput;

namespace vel {

// The sound theme's compressed sounds (Ogg) play through the media player, one at a time.
class TThemeSoundPlayer {
public:
    TThemeSoundPlayer();
    ~TThemeSoundPlayer();
    // Starts a sound file on the default output; tsHeld when one still plays and may not be cut off,
    // tsNone when the player refused the file at once.
    TThemeSound Play(const std::filesystem::path& file, bool mayCutOff);
    QMediaPlayer& Player() { return *player_; }

private:
    std::unique_ptr<QAudioOutput> output_;
    std::unique_ptr<QMediaPlayer> player_;
};

class TQtAudioSink final : public IAudioSink {
public:
    TQtAudioSink();
    ~TQtAudioSink() override;
    std::unique_ptr<IAudioStream> Play(
        std::shared_ptr<const std::string> image, const TWaveInfo& info, int32_t volume) override;
    TThemeSound PlaySystemSound(int beepType, bool mayCutOff) override;
    void Beep() override;

private:
    std::unique_ptr<TThemeSoundPlayer> theme_; // made at the first theme sound
};

// Chooses Qt Multimedia's FFmpeg backend unless the environment names one (QT_MEDIA_BACKEND): the
// Qt package always brings FFmpeg's decoders, while the GStreamer backend needs plug-ins a desktop
// may lack, and without them it crashes on the first compressed sound. Call before the application
// object is made.
void ChooseMediaBackend();

// The sound file of a freedesktop sound name ("dialog-warning") in the theme folders under the data
// folders, WAVE files preferred; empty when there is none.
std::filesystem::path FindThemeSound(
    const std::vector<std::filesystem::path>& dataFolders, std::string_view theme, std::string_view name);
// The data folders of the XDG rules: $XDG_DATA_HOME, then $XDG_DATA_DIRS.
std::vector<std::filesystem::path> XdgDataFolders();

} // namespace vel
