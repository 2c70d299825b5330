// The program's recent-file lists as the dispatcher and the save road feed them: one set of lists
// (FileLists), so that what the File menu shows, what the settings keep and what was opened or saved
// last are the same thing.
#pragma once

#include "shell/dispatcher/DocHost.h"

namespace vel {

class TRecentFiles final : public IRecentFiles {
public:
    // Opened or saved: on top of the recent documents; gone from the recently closed list, which
    // lists only documents that are closed now.
    void AddRecentDocument(const fs::path& path) override;
    void AddRecentlyClosed(const fs::path& path) override;
    void AddRecentFolder(const fs::path& folder) override;
};

// The one instance the program's roads share.
TRecentFiles& RecentFiles();

} // namespace vel
