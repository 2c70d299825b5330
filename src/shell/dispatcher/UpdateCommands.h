// Check for Updates and the web-page commands of the Help menu: they read only the addresses the
// settings configure (section "WebServer"); the program has none built in.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace vel {

class TCommandManager;
class TNotificationCenter;

void RegisterUpdateCommands(TCommandManager& commands);

// Check for Updates: fetches the update file over HTTPS from the configured server and tells what
// it found.
void CheckForUpdates();

// The automatic check for updates and news at start-up, one idle step at a time: the update file is
// fetched by a worker thread, then read on the UI thread, which posts what it found as notifications
// (a newer version, the news items, an updated sound scheme, or that the check failed). With the
// option off, or without a configured server, the check counts as done at once.
class TStartupUpdateCheck {
public:
    ~TStartupUpdateCheck();
    void IdleStep(TNotificationCenter& center);
    bool Done() const { return mode_ == 2; }
    // Waits for a running download (tests, shut-down).
    void Wait();
    // Starts over, as at the next start of the program (tests).
    void Reset();

private:
    int mode_ = 0; // 0 not started, 1 downloading, 2 done
    struct TWorker;
    std::unique_ptr<TWorker> worker_;
};
TStartupUpdateCheck& StartupUpdateCheck();

// Posts what an update file says, as the automatic check does.
void PostUpdateNotifications(TNotificationCenter& center, std::string_view bytes);

// The address a web-page command opens, or "" with the reason in `why`.
std::string WebPageAddress(int command, std::string& why);

} // namespace vel
