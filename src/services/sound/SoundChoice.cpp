/*
 * Edits the sound manager's settings in place while keeping a copy of the earlier ones for
 * Restore. Each setter changes the live record and then calls Reload, so Chosen() is simply the
 * manager's current settings. Volume changes also start a timer, which the caller polls through
 * PreviewVolumeIfDue.
 */
#include "services/sound/SoundChoice.h"

#include <algorithm>

namespace vel {

namespace fs = std::filesystem;

// saved_ is a copy, so later edits to the live record do not reach it. The manager is held by
// reference and must outlive this object.
TSoundChoice::TSoundChoice(TSoundManager& manager)
    : manager_(manager)
    , saved_(manager.Settings())
{
    manager_.Reload();
}

void TSoundChoice::Restore()
{
    ApplySoundSettings(manager_, saved_);
}

void TSoundChoice::SetScheme(const fs::path& file)
{
    manager_.Settings().schemeFile = file;
    manager_.Reload();
}

void TSoundChoice::SetTypewriter(int number)
{
    manager_.Settings().typewriter = number;
    manager_.Reload();
}

void TSoundChoice::SetOverride(int eventId, const fs::path& file)
{
    manager_.Settings().SetOverride(eventId, file);
    manager_.Reload();
}

void TSoundChoice::SetEnabled(int eventId, bool on)
{
    manager_.Settings().SetDisabled(eventId, !on);
    manager_.Reload();
}

void TSoundChoice::EnableAll()
{
    manager_.Settings().disabled.clear();
    manager_.Reload();
}

void TSoundChoice::DisableAll(const std::vector<int>& eventIds)
{
    // Replaces the list instead of adding to it, so an event disabled before but not among
    // eventIds becomes enabled.
    manager_.Settings().disabled = eventIds;
    manager_.Reload();
}

void TSoundChoice::SetVolume(int volume, uint64_t nowMs)
{
    manager_.Settings().volume = volume;
    manager_.Reload();
    // Each move overwrites the time, so the wait starts again while the bar is still moving.
    volumeChanged_ = nowMs;
}

int TSoundChoice::TypewriterCount() const
{
    const TSoundScheme* scheme = manager_.Loaded() ? manager_.Scheme() : nullptr;
    return std::max(1, scheme ? scheme->TypewriterCount() : 0);
}

int TSoundChoice::TypewriterShown() const
{
    // Limits only what is shown; the stored number stays as it is. With 3 sets, a stored 5 shows
    // as 3 and a stored 0 as 1.
    return std::min(TypewriterCount(), std::max(1, manager_.Settings().typewriter));
}

bool TSoundChoice::CanPlay(int eventId) const
{
    return !Chosen().GetOverride(eventId).empty()
        || (manager_.Scheme() && manager_.Scheme()->HasEvent(eventId));
}

int TSoundChoice::RowState(int eventId) const
{
    const TSoundSettings& s = Chosen();
    const bool off = s.IsDisabled(eventId);
    // The custom file is tested first, so it hides the scheme's sound: an enabled event with both
    // gives 3, not 1.
    if (!s.GetOverride(eventId).empty())
        return off ? 4 : 3;
    if (manager_.Scheme() && manager_.Scheme()->HasEvent(eventId))
        return off ? 2 : 1;
    return off ? 0 : -1;
}

TSoundPreview TSoundChoice::Preview(int eventId)
{
    manager_.StopAll();
    TSoundSettings& s = manager_.Settings();
    const fs::path custom = s.GetOverride(eventId);
    // A custom file is played directly and returns from here, before the disabled list is touched.
    // A missing one does not fall back to the scheme's sound.
    if (!custom.empty()) {
        std::error_code ec;
        if (!fs::exists(custom, ec))
            return TSoundPreview::FileMissing;
        return manager_.PlayWave(custom, nullptr, eventId) ? TSoundPreview::Played : TSoundPreview::Failed;
    }
    // The preview is heard even for a switched-off event.
    const std::vector<int> disabled = std::move(s.disabled);
    // A moved-from vector has no guaranteed content, so it is emptied explicitly.
    s.disabled.clear();
    manager_.SetLastCharacter(65);
    const bool played = manager_.PlayEvent(eventId);
    // Put back whether or not the event played, so a preview leaves the user's choices as they
    // were.
    s.disabled = disabled;
    return played ? TSoundPreview::Played : TSoundPreview::Failed;
}

bool TSoundChoice::PreviewVolumeIfDue(uint64_t nowMs, int selectedEvent, const std::vector<int>& eventIds)
{
    // After a move at 1000, a call at 1200 is not yet due and one at 1201 is. Both times must come
    // from the same clock, as the difference is unsigned.
    if (!volumeChanged_ || nowMs - *volumeChanged_ <= 200)
        return false;
    // Reset before anything else, so one change gives at most one preview. True means the wait is
    // over, even if nothing could be played.
    volumeChanged_.reset();
    if (!manager_.Loaded())
        return true;
    if (CanPlay(selectedEvent)) {
        Preview(selectedEvent);
        return true;
    }
    for (const int id : eventIds)
        if (manager_.Scheme() && manager_.Scheme()->HasEvent(id)) {
            Preview(id);
            break;
        }
    return true;
}

void ApplySoundSettings(TSoundManager& manager, const TSoundSettings& chosen)
{
    manager.Settings() = chosen;
    manager.Reload();
}

} // namespace vel
