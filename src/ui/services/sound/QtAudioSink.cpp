#include "ui/services/sound/QtAudioSink.h"

#include "ui/services/sound/MediaModule.h"

#include <QApplication>

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace vel {

namespace {

// 24-bit samples have no Qt sample format: they play as the high bytes of 32-bit ones.
QByteArray Widen24(const char* data, size_t size)
{
    QByteArray out(qsizetype(size / 3 * 4), '\0');
    char* to = out.data();
    for (size_t i = 0; i + 3 <= size; i += 3, to += 4) {
        to[0] = 0;
        to[1] = data[i];
        to[2] = data[i + 1];
        to[3] = data[i + 2];
    }
    return out;
}

std::string_view ThemeSoundName(int beepType)
{
    switch (beepType) {
    case btHand:
        return "dialog-error";
    case btQuestion:
        return "dialog-question";
    case btExclamation:
        return "dialog-warning";
    case btAsterisk:
        return "dialog-information";
    default:
        return {};
    }
}

} // namespace

void ChooseMediaBackend()
{
    ::setenv("QT_MEDIA_BACKEND", "ffmpeg", 0);
}

std::vector<std::filesystem::path> XdgDataFolders()
{
    std::vector<std::filesystem::path> folders;
    const char* home = std::getenv("HOME");
    if (const char* dataHome = std::getenv("XDG_DATA_HOME"); dataHome && *dataHome == '/')
        folders.emplace_back(dataHome);
    else if (home && *home)
        folders.push_back(std::filesystem::path(home) / ".local/share");
    const char* dirs = std::getenv("XDG_DATA_DIRS");
    std::string list = dirs && *dirs ? dirs : "/usr/local/share:/usr/share";
    size_t start = 0;
    while (start <= list.size()) {
        const size_t end = std::min(list.find(':', start), list.size());
        if (end > start && list[start] == '/')
            folders.emplace_back(list.substr(start, end - start));
        start = end + 1;
    }
    return folders;
}

std::filesystem::path FindThemeSound(
    const std::vector<std::filesystem::path>& dataFolders, std::string_view theme, std::string_view name)
{
    std::error_code ec;
    for (const char* ext : { ".wav", ".oga", ".ogg" })
        for (const std::filesystem::path& folder : dataFolders) {
            const std::filesystem::path file
                = folder / "sounds" / std::string(theme) / "stereo" / (std::string(name) + ext);
            if (std::filesystem::is_regular_file(file, ec))
                return file;
        }
    return {};
}

std::unique_ptr<IMediaModule> LoadMediaModule(const std::filesystem::path& file, std::string& error)
{
    // An absolute path only: the loader then searches no folder for the module itself.
    if (!file.is_absolute()) {
        error = file.string() + ": not an absolute path";
        return nullptr;
    }
    void* handle = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = ::dlerror();
        error = why ? why : file.string() + ": cannot be opened";
        return nullptr;
    }
    using TCreate = IMediaModule* (*)();
    auto create = reinterpret_cast<TCreate>(::dlsym(handle, kMediaModuleEntry));
    if (!create) {
        error = file.string() + ": not a media module of this program";
        return nullptr; // kept open: a library may not be closed safely once its constructors ran
    }
    return std::unique_ptr<IMediaModule>(create());
}

std::filesystem::path MediaModulePath()
{
    std::error_code ec;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || program.empty())
        return {};
    return program.parent_path().parent_path() / "lib/velmoria" / kMediaModuleFile;
}

TQtAudioSink::TQtAudioSink() = default;
TQtAudioSink::~TQtAudioSink() = default;

IMediaModule* TQtAudioSink::Media()
{
    if (!tried_) {
        tried_ = true;
        std::string error;
        const std::filesystem::path file = MediaModulePath();
        media_ = file.empty() ? nullptr : LoadMediaModule(file, error);
        if (file.empty())
            error = "the program's own file cannot be found";
        static std::once_flag told;
        if (!media_)
            std::call_once(told, [&] {
                std::fprintf(stderr, "velmoria: sounds are off: the sound module cannot be loaded (%s)\n",
                    error.c_str());
            });
    }
    return media_.get();
}

std::unique_ptr<IAudioStream> TQtAudioSink::Play(
    std::shared_ptr<const std::string> image, const TWaveInfo& info, int32_t volume)
{
    if (!image || !info.Playable())
        return nullptr;
    IMediaModule* media = Media();
    if (!media)
        return nullptr;
    const TWaveFormat& f = info.format;
    const uint16_t tag = f.formatTag == 0xFFFE ? f.subFormatTag : f.formatTag;
    TPcmFormat format;
    format.sampleRate = int(f.samplesPerSec);
    format.channels = f.channels;
    const char* data = image->data() + info.dataOffset;
    QByteArray bytes;
    if (tag == 3)
        format.sample = TPcmSample::Float;
    else if (f.bitsPerSample == 8)
        format.sample = TPcmSample::UInt8;
    else if (f.bitsPerSample == 16)
        format.sample = TPcmSample::Int16;
    else
        format.sample = TPcmSample::Int32;
    if (f.bitsPerSample == 24 && tag == 1)
        bytes = Widen24(data, size_t(info.dataSize));
    else
        bytes = QByteArray::fromRawData(data, qsizetype(info.dataSize));
    return media->PlayPcm(std::move(image), std::move(bytes), format, VolumeFactor(volume));
}

TThemeSound TQtAudioSink::PlaySystemSound(int beepType, bool mayCutOff)
{
    return PlayThemeSound(ThemeSoundName(beepType), mayCutOff);
}

bool TQtAudioSink::HasThemeSound(std::string_view name)
{
    return !name.empty() && !FindThemeSound(XdgDataFolders(), "freedesktop", name).empty();
}

TThemeSound TQtAudioSink::PlayThemeSound(std::string_view name, bool mayCutOff)
{
    if (name.empty())
        return TThemeSound::None;
    const std::filesystem::path file = FindThemeSound(XdgDataFolders(), "freedesktop", name);
    if (file.empty())
        return TThemeSound::None;
    IMediaModule* media = Media();
    if (!media || !media->HasOutput())
        return TThemeSound::None;
    if (file.extension() == ".wav")
        return SoundManager() && SoundManager()->PlayWave(file, nullptr, kNotificationEventId)
            ? TThemeSound::Played
            : TThemeSound::None;
    return media->PlayFile(file, mayCutOff);
}

void TQtAudioSink::Beep()
{
    QApplication::beep();
}

} // namespace vel
