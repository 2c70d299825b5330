// Check for Updates and the web-page commands of the Help menu: they read only the addresses the
// settings configure (section "WebServer"); the program has none built in.
#pragma once

#include <string>

namespace vel {

class TCommandManager;
class TNotificationCenter;

void RegisterUpdateCommands(TCommandManager& commands);

// Check for Updates: fetches the update file over HTTPS from the configured server and tells what
// it found.
void CheckForUpdates();

// The address a web-page command opens, or "" with the reason in `why`.
std::string WebPageAddress(int command, std::string& why);

} // namespace vel
