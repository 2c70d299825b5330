// The choices of the Sounds dialog while it is open. Each change goes into the sound manager at once,
// so the user hears it; the dialog answers Chosen() on OK, and Restore() puts back what was in use when
// the dialog opened (Cancel). The dialog only shows these and asks for them.
#pragma once

#include "services/sound/SoundManager.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace vel {

// What became of a preview.
enum class TSoundPreview {
    Played,
    FileMissing, // the event's custom file is not there
    Failed, // nothing could be played
};

class TSoundChoice {
public:
    // Keeps the settings in use, to be restored on Cancel.
    explicit TSoundChoice(TSoundManager& manager);

    const TSoundSettings& Chosen() const { return manager_.Settings(); }
    const TSoundSettings& Saved() const { return saved_; }
    // Puts back the settings in use when the choice began and loads their scheme again.
    void Restore();

    // The scheme file (empty: none).
    void SetScheme(const std::filesystem::path& file);
    // The typewriter set of the scheme, counted from 1.
    void SetTypewriter(int number);
    // An event's custom WAVE file (empty removes it).
    void SetOverride(int eventId, const std::filesystem::path& file);
    void SetEnabled(int eventId, bool on);
    void EnableAll();
    void DisableAll(const std::vector<int>& eventIds);
    // The volume step 1..10, moved at the program clock's `nowMs`: heard once it stays (PreviewDue).
    void SetVolume(int volume, uint64_t nowMs);

    bool Loaded() const { return manager_.Loaded(); }
    // The typewriter sets of the scheme (at least 1, so that one is always offered).
    int TypewriterCount() const;
    // The typewriter shown as chosen, 1..TypewriterCount().
    int TypewriterShown() const;
    // An event has something to play: its custom file or the scheme's sound.
    bool CanPlay(int eventId) const;
    // The icon state of an event's row: -1 none, 0 no sound but disabled, 1/2 the scheme's sound
    // enabled/disabled, 3/4 a custom sound enabled/disabled.
    int RowState(int eventId) const;

    // Plays an event as the Play button does: also when it is switched off.
    TSoundPreview Preview(int eventId);
    // After the volume bar has been still for over 200 ms: plays the selected event when it can
    // sound, else the first of `eventIds` the scheme has a sound for. False while nothing is due.
    bool PreviewVolumeIfDue(uint64_t nowMs, int selectedEvent, const std::vector<int>& eventIds);

private:
    TSoundManager& manager_;
    TSoundSettings saved_;
    // When the volume bar last moved; nothing while no preview waits.
    std::optional<uint64_t> volumeChanged_;
};

// Makes a chosen record the manager's settings and loads its scheme.
void ApplySoundSettings(TSoundManager& manager, const TSoundSettings& chosen);

} // namespace vel
