// The sound player of the program lives in a module of its own (velmedia.so, beside the program's
// libraries) that is opened at the first sound: Qt Multimedia and the libraries it brings are not
// loaded at every start. The module and the program share only this interface.
#pragma once

#include "services/sound/SoundManager.h"

#include <QByteArray>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace vel {

enum class TPcmSample { UInt8, Int16, Int32, Float };

struct TPcmFormat {
    int sampleRate = 0;
    int channels = 0;
    TPcmSample sample = TPcmSample::Int16;
};

class IMediaModule {
public:
    virtual ~IMediaModule() = default;
    // Whether the desktop has a default output device.
    virtual bool HasOutput() = 0;
    // Starts PCM samples on the default output at a volume of 0..1; `image` holds the bytes `samples`
    // may point into. Null when there is no device, it refuses the format or it will not start.
    virtual std::unique_ptr<IAudioStream> PlayPcm(
        std::shared_ptr<const std::string> image, QByteArray samples, const TPcmFormat& format, double volume)
        = 0;
    // Starts a compressed sound file (one at a time); tsHeld when one still plays and may not be cut
    // off, tsNone when the player refused the file at once.
    virtual TThemeSound PlayFile(const std::filesystem::path& file, bool mayCutOff) = 0;
    // The length in ms of the file last started: 0 while it is still being read, -1 when it cannot
    // be decoded or holds no sound.
    virtual int64_t FileLength() = 0;
};

// The file name of the module and the function it exports.
inline constexpr const char* kMediaModuleFile = "velmedia.so";
inline constexpr const char* kMediaModuleEntry = "velCreateMediaModule";

// Opens a media module file and makes its player; null with the reason in `error` when the file is
// missing or is not such a module. The module stays loaded for the rest of the process.
std::unique_ptr<IMediaModule> LoadMediaModule(const std::filesystem::path& file, std::string& error);
// The program's module: lib/velmoria/velmedia.so beside the folder of the running program's file.
std::filesystem::path MediaModulePath();

} // namespace vel
