// The media module (velmedia.so): WAVE samples through QAudioSink, each sound its own sink so that
// several play at once, and the sound theme's compressed files through QMediaPlayer. Built as a
// module the program opens at its first sound; it uses nothing of the program but MediaModule.h.
#include "ui/services/sound/MediaModule.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioOutput>
#include <QAudioSink>
#include <QBuffer>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QUrl>

namespace vel {

namespace {

// One playing sound together with all it reads from, so that any number of streams can overlap.
// Destroying the object is what cuts the sound off.
class TQtAudioStream final : public IAudioStream {
public:
    // `buffer_` keeps a pointer to the member `data_`, not to the argument, so the bytes stay in
    // place for as long as the sink reads them.
    TQtAudioStream(std::shared_ptr<const std::string> image, QByteArray data, const QAudioDevice& device,
        const QAudioFormat& format)
        : image_(std::move(image))
        , data_(std::move(data))
        , buffer_(&data_)
        , sink_(device, format)
    {
        // The sink pulls its samples from this device, which has to be open for reading before
        // Start hands it over.
        buffer_.open(QIODevice::ReadOnly);
    }
    ~TQtAudioStream() override { sink_.stop(); }

    // False when the sink reports an error or is already stopped right after starting; PlayPcm
    // then drops the stream.
    bool Start(double volume)
    {
        sink_.setVolume(volume);
        sink_.start(&buffer_);
        return sink_.error() == QAudio::NoError && sink_.state() != QAudio::StoppedState;
    }
    bool Playing() const override
    {
        const QAudio::State state = sink_.state();
        // An idle sink with bytes left in the buffer has only run short for a moment and still
        // counts as playing; idle at the end of the buffer means the sound is over.
        return sink_.error() == QAudio::NoError
            && (state == QAudio::ActiveState || (state == QAudio::IdleState && !buffer_.atEnd()));
    }

private:
    // Members are destroyed in reverse order: the sink goes first, then the buffer, the samples
    // and last the image, so nothing is freed while a later member still uses it. Keep this order.
    std::shared_ptr<const std::string> image_; // the bytes `data_` may point into
    QByteArray data_;
    QBuffer buffer_;
    QAudioSink sink_;
};

class TQtMediaModule final : public IMediaModule {
public:
    ~TQtMediaModule() override
    {
        if (player_)
            player_->stop();
    }

    bool HasOutput() override { return !QMediaDevices::defaultAudioOutput().isNull(); }

    std::unique_ptr<IAudioStream> PlayPcm(std::shared_ptr<const std::string> image, QByteArray samples,
        const TPcmFormat& f, double volume) override
    {
        // Looked up for each sound, so a changed default device is used from the next sound on.
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        if (device.isNull())
            return nullptr;
        QAudioFormat format;
        format.setSampleRate(f.sampleRate);
        format.setChannelCount(f.channels);
        switch (f.sample) {
        case TPcmSample::UInt8:
            format.setSampleFormat(QAudioFormat::UInt8);
            break;
        case TPcmSample::Int16:
            format.setSampleFormat(QAudioFormat::Int16);
            break;
        case TPcmSample::Int32:
            format.setSampleFormat(QAudioFormat::Int32);
            break;
        case TPcmSample::Float:
            format.setSampleFormat(QAudioFormat::Float);
            break;
        }
        // Samples are not converted: a format the device does not take gives null.
        if (!device.isFormatSupported(format))
            return nullptr;
        auto stream = std::make_unique<TQtAudioStream>(std::move(image), std::move(samples), device, format);
        if (!stream->Start(volume))
            return nullptr;
        return stream;
    }

    TThemeSound PlayFile(const std::filesystem::path& file, bool mayCutOff) override
    {
        if (!player_) {
            output_ = std::make_unique<QAudioOutput>();
            player_ = std::make_unique<QMediaPlayer>();
            player_->setAudioOutput(output_.get());
        }
        // All files share one player, so a new one would cut off the last. Held leaves the running
        // file alone and does not queue the new one.
        if (!mayCutOff && player_->playbackState() == QMediaPlayer::PlayingState)
            return TThemeSound::Held;
        player_->stop();
        player_->setSource(QUrl::fromLocalFile(QString::fromStdString(file.string())));
        player_->play();
        // Loading goes on after this returns, so a bad file may show only later, through
        // FileLength.
        return player_->error() == QMediaPlayer::NoError ? TThemeSound::Played : TThemeSound::None;
    }

    // The length in milliseconds, 0 while it is not known yet, and -1 when there is nothing to
    // play.
    int64_t FileLength() override
    {
        if (!player_)
            return -1;
        const QMediaPlayer& p = *player_;
        if (p.error() != QMediaPlayer::NoError || p.mediaStatus() == QMediaPlayer::InvalidMedia)
            return -1;
        if (p.mediaStatus() == QMediaPlayer::LoadingMedia || p.mediaStatus() == QMediaPlayer::NoMedia)
            return 0;
        // Read, but with no sound in it (a damaged file the player opened anyway): nothing to play.
        if (!p.hasAudio() || p.duration() <= 0)
            return -1;
        return p.duration();
    }

private:
    std::unique_ptr<QAudioOutput> output_;
    // Declared after `output_` so that it is destroyed first, while its output still exists.
    std::unique_ptr<QMediaPlayer> player_; // made at the first file
};

} // namespace

} // namespace vel

// C linkage keeps the name unmangled for lookup in the loaded module. The caller owns the object
// and must delete it before unloading the module, which holds the destructor's code.
extern "C" __attribute__((visibility("default"))) vel::IMediaModule* velCreateMediaModule()
{
    return new vel::TQtMediaModule();
}
