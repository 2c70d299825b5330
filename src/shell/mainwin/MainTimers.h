// The main window's periodic work, in the order it runs on each tick: the frequent timer (every
// 100 ms) trims memory under pressure, makes the automatic backup copies and the Safe Copies once the
// user pauses, saves the settings they asked for, and lays out the active document's pages in the
// background; the slow timer (every 10 s) trims the font cache; the typing animation's timer runs
// while a typed character is animated. The window's QTimers call in here, so
// the whole sequence runs without a display, under a test's clock.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vel {

class TDocDispatcher;

// What the timers need of the main window.
class IMainTimerHost {
public:
    virtual ~IMainTimerHost() = default;
    // No modal dialog or message box waits for the user (the command that opened it may be half
    // done, so nothing is written meanwhile).
    virtual bool MainWindowEnabled() const = 0;
    // Saves the settings (without a backup copy of the old file).
    virtual void SaveSettings() = 0;
};

class TMainTimers {
public:
    explicit TMainTimers(IMainTimerHost& host);

    // The frequent timer; `now` is the clock's tick in milliseconds.
    void Frequent(TDocDispatcher& dispatcher, uint64_t now);
    // The slow timer.
    void Slow();
    // The typing animation's timer: one step of each open document's animation; true while one
    // goes on (the timer then keeps running).
    bool TypingAnimation(TDocDispatcher& dispatcher);
    // How often the typing animation's timer looks: finer than the 25 ms between its pictures, so
    // that they follow each other at that pace.
    static constexpr int kTypingAnimationTimerMs = 10;

    // Above this heap use, freed memory goes back to the system.
    static constexpr size_t kHeapTrimBytes = size_t(1) << 30;

private:
    void TrimMemory();

    IMainTimerHost& host_;
    bool settingsSavePending_ = false;
};

// Whether the timers may run now: not while the program starts or ends.
bool MainTimersMayRun();

} // namespace vel
