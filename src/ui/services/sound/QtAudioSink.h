// The audio sink of the program: WAVE sounds on the default output device, each sound its own stream
// so that several play at once; message-box sounds from the desktop's sound theme (freedesktop
// naming), else the X beep. The playing is done by the media module, opened at the first sound.
// Without a device nothing plays and nothing is reported; without the module the first sound says
// so once on the standard error and no sound plays.
#pragma once

#include "services/sound/SoundManager.h"

#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

namespace vel {

class IMediaModule;

class TQtAudioSink final : public IAudioSink {
public:
    TQtAudioSink();
    ~TQtAudioSink() override;
    std::unique_ptr<IAudioStream> Play(
        std::shared_ptr<const std::string> image, const TWaveInfo& info, int32_t volume) override;
    TThemeSound PlaySystemSound(int beepType, bool mayCutOff) override;
    TThemeSound PlayThemeSound(std::string_view name, bool mayCutOff) override;
    bool HasThemeSound(std::string_view name) override;
    void Beep() override;

private:
    // The module's player, opened at the first sound; null when the module cannot be loaded.
    IMediaModule* Media();

    std::unique_ptr<IMediaModule> media_;
    bool tried_ = false;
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
