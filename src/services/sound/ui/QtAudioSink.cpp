/*
 * Turns a parsed WAVE image into a running QAudioSink stream and maps message-box types to
 * sound-theme files under the XDG data folders. Play picks a sample format from the wave header,
 * wraps or widens the samples, and returns a stream only once its sink has started; destroying
 * that stream stops the sound. System sounds split by file type: a WAVE file goes to SoundManager,
 * a compressed one to a media player that is kept for the next sound. Failures come back as null
 * or None.
 */
#include "services/sound/ui/QtAudioSink.h"

#include <QApplication>
#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioOutput>
#include <QAudioSink>
#include <QBuffer>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QUrl>

#include <cstdlib>

namespace vel {

namespace {

class TQtAudioStream final : public IAudioStream {
public:
    // Declaration order matters here: `data_` must exist before `buffer_` takes its address, and
    // destruction runs backwards, so the sink goes before the buffer it reads and the image goes
    // last.
    TQtAudioStream(std::shared_ptr<const std::string> image, QByteArray data, const QAudioDevice& device,
        const QAudioFormat& format)
        : image_(std::move(image))
        , data_(std::move(data))
        , buffer_(&data_)
        , sink_(device, format)
    {
        buffer_.open(QIODevice::ReadOnly);
    }
    ~TQtAudioStream() override { sink_.stop(); }

    bool Start(double volume)
    {
        // Set before the start so that the first samples already play at this level.
        sink_.setVolume(volume);
        sink_.start(&buffer_);
        // Starting on a device returns nothing, so a failure shows only in the sink's error and
        // state.
        return sink_.error() == QAudio::NoError && sink_.state() != QAudio::StoppedState;
    }
    bool Playing() const override
    {
        // The sink turns idle whenever it runs short of data. Idle with bytes left in the buffer
        // still counts as playing; idle at the buffer's end means the sound is over.
        const QAudio::State state = sink_.state();
        return sink_.error() == QAudio::NoError
            && (state == QAudio::ActiveState || (state == QAudio::IdleState && !buffer_.atEnd()));
    }

private:
    std::shared_ptr<const std::string> image_; // the bytes `data_` may point into
    QByteArray data_;
    QBuffer buffer_;
    QAudioSink sink_;
};

// 24-bit samples have no Qt sample format: they play as the high bytes of 32-bit ones.
QByteArray Widen24(const char* data, size_t size)
{
    // Four bytes out for three in; 7 input bytes give 8, and the odd last byte is dropped by the
    // loop's bound.
    QByteArray out(qsizetype(size / 3 * 4), '\0');
    char* to = out.data();
    for (size_t i = 0; i + 3 <= size; i += 3, to += 4) {
        // The zero goes into the lowest byte: 56 34 12 becomes 00 56 34 12, which is 0x12345600 on
        // a little-endian machine, so sign and loudness are kept.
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
    // A relative or empty XDG_DATA_HOME is passed over in favour of the folder under HOME.
    if (const char* dataHome = std::getenv("XDG_DATA_HOME"); dataHome && *dataHome == '/')
        folders.emplace_back(dataHome);
    else if (home && *home)
        folders.push_back(std::filesystem::path(home) / ".local/share");
    const char* dirs = std::getenv("XDG_DATA_DIRS");
    std::string list = dirs && *dirs ? dirs : "/usr/local/share:/usr/share";
    size_t start = 0;
    // Empty and relative entries are skipped: "/a::b:/c" yields "/a" and "/c". The last entry has
    // no colon, so `end` becomes the list's size and the next start lies past it, which ends the
    // loop.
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
    // The extension is the outer loop, so a ".wav" in the last data folder wins over an ".oga" in
    // the first.
    for (const char* ext : { ".wav", ".oga", ".ogg" })
        for (const std::filesystem::path& folder : dataFolders) {
            const std::filesystem::path file
                = folder / "sounds" / std::string(theme) / "stereo" / (std::string(name) + ext);
            // The error code keeps an unreadable folder from throwing; it simply counts as having
            // no such file.
            if (std::filesystem::is_regular_file(file, ec))
                return file;
        }
    return {};
}

TQtAudioSink::TQtAudioSink() = default;
TQtAudioSink::~TQtAudioSink() = default;

std::unique_ptr<IAudioStream> TQtAudioSink::Play(
    std::shared_ptr<const std::string> image, const TWaveInfo& info, int32_t volume)
{
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull() || !image || !info.Playable())
        return nullptr;
    const TWaveFormat& f = info.format;
    // Tag 0xFFFE defers to the sub-format tag, so the tests for 3 and 1 below see the actual
    // encoding.
    const uint16_t tag = f.formatTag == 0xFFFE ? f.subFormatTag : f.formatTag;
    QAudioFormat format;
    format.setSampleRate(int(f.samplesPerSec));
    format.setChannelCount(f.channels);
    const char* data = image->data() + info.dataOffset;
    QByteArray bytes;
    if (tag == 3) {
        format.setSampleFormat(QAudioFormat::Float);
    } else if (f.bitsPerSample == 8) {
        format.setSampleFormat(QAudioFormat::UInt8);
    } else if (f.bitsPerSample == 16) {
        format.setSampleFormat(QAudioFormat::Int16);
    } else {
        format.setSampleFormat(QAudioFormat::Int32);
    }
    // Only the widened samples are a copy. fromRawData points into the image, which therefore has
    // to live as long as the stream.
    if (f.bitsPerSample == 24 && tag == 1)
        bytes = Widen24(data, size_t(info.dataSize));
    else
        bytes = QByteArray::fromRawData(data, qsizetype(info.dataSize));
    if (!device.isFormatSupported(format))
        return nullptr;
    // Moving the shared pointer hands over ownership without moving the string itself, so `data`
    // stays valid inside the stream.
    auto stream = std::make_unique<TQtAudioStream>(std::move(image), std::move(bytes), device, format);
    if (!stream->Start(VolumeFactor(volume)))
        return nullptr;
    return stream;
}

TThemeSound TQtAudioSink::PlaySystemSound(int beepType, bool mayCutOff)
{
    const std::string_view name = ThemeSoundName(beepType);
    if (name.empty())
        return TThemeSound::None;
    const std::filesystem::path file = FindThemeSound(XdgDataFolders(), "freedesktop", name);
    if (file.empty() || QMediaDevices::defaultAudioOutput().isNull())
        return TThemeSound::None;
    // On this path `mayCutOff` is not consulted; the sound is handed over under the notification
    // event, and without a sound manager the answer is None.
    if (file.extension() == ".wav")
        return SoundManager() && SoundManager()->PlayWave(file, nullptr, kNotificationEventId)
            ? TThemeSound::Played
            : TThemeSound::None;
    if (!theme_)
        theme_ = std::make_unique<TThemeSoundPlayer>();
    return theme_->Play(file, mayCutOff);
}

TThemeSoundPlayer::TThemeSoundPlayer()
    : output_(std::make_unique<QAudioOutput>())
    , player_(std::make_unique<QMediaPlayer>())
{
    player_->setAudioOutput(output_.get());
}

// Defined here because the header only forward-declares the Qt classes, and the unique pointers
// need the complete types to delete them. The player is destroyed before the output it uses.
TThemeSoundPlayer::~TThemeSoundPlayer()
{
    player_->stop();
}

TThemeSound TThemeSoundPlayer::Play(const std::filesystem::path& file, bool mayCutOff)
{
    if (!mayCutOff && player_->playbackState() == QMediaPlayer::PlayingState)
        return TThemeSound::Held;
    player_->stop();
    player_->setSource(QUrl::fromLocalFile(QString::fromStdString(file.string())));
    player_->play();
    // Only an error already known at this moment is seen; one that the player meets later does not
    // change the result.
    return player_->error() == QMediaPlayer::NoError ? TThemeSound::Played : TThemeSound::None;
}

void TQtAudioSink::Beep()
{
    QApplication::beep();
}

} // namespace vel
