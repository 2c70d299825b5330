// The sound manager: decides what each program event sounds like (a custom WAVE file of the user, the
// sample of the sound scheme, a typewriter key while typing, the desktop's sound for message boxes)
// and plays it through an audio sink, several sounds at once. Without a sound device the sink plays
// nothing and nothing complains.
#pragma once

#include "services/events/ProgramEvents.h"
#include "services/sound/SoundScheme.h"
#include "services/sound/WaveData.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vel {

class TSettingsStorage;

// One sound as it plays.
class IAudioStream {
public:
    virtual ~IAudioStream() = default;
    virtual bool Playing() const = 0;
};

// What became of a desktop sound.
enum class TThemeSound {
    None, // the desktop has no sound for it (or nothing can play)
    Played,
    Held, // the sound playing was not cut off for it
};

// Where sounds are heard.
class IAudioSink {
public:
    virtual ~IAudioSink() = default;
    // Starts a WAVE image (its format is playable) at a volume step 1..10; null when it cannot be
    // played (no device, the device refused the format).
    virtual std::unique_ptr<IAudioStream> Play(
        std::shared_ptr<const std::string> image, const TWaveInfo& info, int32_t volume)
        = 0;
    // The desktop's sound of a message kind (the beep types below). It plays alone: a new one stops
    // the one playing, unless `mayCutOff` is false, when the playing one goes on and the new one
    // stays silent (tsHeld).
    virtual TThemeSound PlaySystemSound(int beepType, bool mayCutOff) = 0;
    // The plain beep.
    virtual void Beep() = 0;
    // A sound of the desktop's sound theme by its name ("bell"); None where the theme lacks it.
    virtual TThemeSound PlayThemeSound(std::string_view name, bool mayCutOff) = 0;
    virtual bool HasThemeSound(std::string_view name) = 0;
};

// The sound of the desktop's sound theme an event takes while no sound scheme is chosen; empty where
// the theme has none that matches.
std::string_view DesktopThemeSoundName(int eventId);

// The beep types of message-box sounds.
enum TBeepType : int {
    btHand = 0x10,
    btQuestion = 0x20,
    btExclamation = 0x30,
    btAsterisk = 0x40,
};

inline constexpr int kKeystrokeEventId = 12000;
inline constexpr int kLineAdvanceEventId = 12400;
inline constexpr int kOvertypeEventId = 12460;
inline constexpr int kLockWarningEventId = 12470;
inline constexpr int kMarginBellEventId = 12500;
inline constexpr int kMisspelledWordEventId = 2180;
inline constexpr int kMouseClickEventId = 13000;
inline constexpr int kNotificationEventId = 900;

struct TSoundSettings {
    std::filesystem::path schemeFile; // empty: no scheme
    int32_t volume = 8; // 1..10
    std::vector<int> disabled;
    std::vector<std::pair<int, std::filesystem::path>> overrides; // event id, WAVE file
    int32_t typewriter = 0; // 1-based; 0 reads as 1

    // Reads and writes sections "Sounds\General Settings", "Sounds\Disabled Events" and
    // "Sounds\Overrides".
    void Load(TSettingsStorage& store);
    void Save(TSettingsStorage& store) const;

    bool IsDisabled(int eventId) const;
    void SetDisabled(int eventId, bool disabled);
    // The custom file of an event: the key events share the one of Keystroke, the double click the
    // one of the click. Empty when none.
    std::filesystem::path GetOverride(int eventId) const;
    void SetOverride(int eventId, const std::filesystem::path& file); // empty removes it

    bool operator==(const TSoundSettings&) const = default;
};

class TSoundManager final : public IProgramEventListener {
public:
    explicit TSoundManager(std::unique_ptr<IAudioSink> sink);
    ~TSoundManager() override;
    void OnProgramEvent(int eventId, bool repeated) override;

    TSoundSettings& Settings() { return settings_; }
    IAudioSink& Sink() { return *sink_; }

    // Closes the scheme and loads the one of the settings; a scheme that cannot be loaded is
    // cleared from the settings (the user was told why) and the empty scheme takes its place.
    void Reload();
    void Close();
    bool Loaded() const { return loaded_; }
    TSoundScheme* Scheme() { return scheme_.get(); }
    const TSoundScheme* Scheme() const { return scheme_.get(); }

    bool PlayEvent(int eventId);
    // Plays a WAVE file or image; false when nothing started.
    bool PlayWave(const std::filesystem::path& file, std::shared_ptr<const std::string> image, int eventId);
    bool HasSound(int eventId, bool onlyLoaded);
    bool IsTypingSoundEnabled() const { return !settings_.IsDisabled(kKeystrokeEventId); }

    // The character of the last typed key (picks the typewriter's key sample).
    void SetLastCharacter(uint32_t ch) { lastCharacter_ = ch; }
    // The event whose key is held down: its sound does not start again while it plays.
    void SetRepeatedEvent(int eventId) { repeatedEvent_ = eventId; }
    // Stops and forgets every playing sound.
    void StopAll() { streams_.clear(); }
    size_t ActiveStreams();

    // The number of the typewriter set the typing sounds use (0 without one).
    int TypewriterInUse() const;

private:
    struct TActive {
        std::unique_ptr<IAudioStream> stream;
        int eventId;
    };
    void CollectFinished();

    std::unique_ptr<IAudioSink> sink_;
    TSoundSettings settings_;
    std::unique_ptr<TSoundScheme> scheme_;
    bool loaded_ = false;
    uint32_t lastCharacter_ = 0;
    int repeatedEvent_ = 0;
    std::vector<TActive> streams_;
};

// The sound manager of the running program (null before start-up and in tools).
TSoundManager* SoundManager();

// Events that always play, even when many sounds play already.
bool IsPriorityEvent(int eventId);
// Ordinary sounds that may play at once.
inline constexpr size_t kMaxOrdinaryStreams = 6;

// Writes the sound settings at their place of the configuration save (nothing without a manager).
void SaveSoundSettings(TSettingsStorage& store);

// The standard scheme "Standard.vsn" from the configured web server into the user data folder.
// Without `force` nothing happens when the file is there or the user declines. True when it was
// fetched and is now the scheme.
bool DownloadStandardScheme(bool force);

} // namespace vel
