// Program events: numbered moments of the program's life that can sound (the program starts, a
// message box opens, a document is saved, a key is typed). Code everywhere fires them by number with
// PlayEventSound; the listeners (the sound manager) decide what, if anything, is heard. Each event
// has a fixed internal name by which sound schemes attach a sound to it.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace vel {

// Events fired by number in more than one place.
enum TProgramEvent : int {
    peProgramStart = 200,
    peProgramExit = 220,
    peWarningMessage = 1000, // 1000 + message-box kind
    peSafeCopy = 2065,
    peDelete = 2300,
    peCopy = 2320,
    pePaste = 2340,
    peTypeBreak = 12400,
};

struct TEventName {
    std::string_view name;
    uint16_t id;
};

// The 108 events with an internal name, sorted by name in byte order.
std::span<const TEventName> EventNameTable();
// The id of the event with exactly this internal name (case matters), -1 when there is none.
int FindEventIdByName(std::string_view name);
// The internal name of an event, "" when it has none.
std::string_view EventInternalName(int eventId);

// Hears the events as they are fired. `repeated` marks an event whose sound should not start again
// while its previous sound still plays (a held key, the safeguard copies).
class IProgramEventListener {
public:
    virtual ~IProgramEventListener() = default;
    virtual void OnProgramEvent(int eventId, bool repeated) = 0;
};

// The process-wide event dispatcher.
class TProgramEvents {
public:
    void AddListener(IProgramEventListener* listener);
    void RemoveListener(IProgramEventListener* listener);

    // Fires an event to every listener, unless sounds are suspended.
    void Fire(int eventId);

    // Long operations silence events; the calls nest.
    void SuspendSounds() { ++suspended_; }
    void ResumeSounds()
    {
        if (suspended_ > 0)
            --suspended_;
    }
    bool SoundsSuspended() const { return suspended_ > 0; }

    // Set after a sound the user must hear out (a lock-key warning, a change AutoCorrect made): a
    // sound that plays alone does not stop it to start the next one. The next sound that starts
    // clears it.
    void SetProtectCurrentSound(bool on) { protectCurrent_ = on; }
    bool ProtectCurrentSound() const { return protectCurrent_; }

    // The active document window tells how many key-down messages it has had since the last key
    // release, so that a held key's sounds do not pile up (0 when no document window is active).
    void SetKeyDownCount(int count) { keyDownCount_ = count; }

    // Drops the listeners and the state (start-up and shut-down).
    void Reset();

private:
    bool IsRepeated(int eventId) const;

    std::vector<IProgramEventListener*> listeners_;
    int suspended_ = 0;
    int keyDownCount_ = 0;
    bool protectCurrent_ = false;
};

TProgramEvents& ProgramEvents();

// Fires an event (the one call code uses).
void PlayEventSound(int eventId);
// Fires an event whose sound the next one must not cut off.
void PlayEventSoundUncut(int eventId);
void SuspendSounds();
void ResumeSounds();

// Suspends sounds for the lifetime of the object.
class TSoundsSuspended {
public:
    TSoundsSuspended() { SuspendSounds(); }
    ~TSoundsSuspended() { ResumeSounds(); }
    TSoundsSuspended(const TSoundsSuspended&) = delete;
    TSoundsSuspended& operator=(const TSoundsSuspended&) = delete;
};

} // namespace vel
