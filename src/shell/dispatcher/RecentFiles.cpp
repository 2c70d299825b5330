/*
 * Feeds the shared FileLists with opened, saved and closed documents and with folders; each call
 * does nothing when the histories are off or the path is empty.
 */
#include "shell/dispatcher/RecentFiles.h"

#include "services/settings/ConfigMan.h"
#include "services/settings/FileLists.h"

namespace vel {

namespace {

// A history length of 0 switches the histories off.
bool HistoriesOn()
{
    return GetConfigMan().General().histories > 0;
}

} // namespace

void TRecentFiles::AddRecentDocument(const fs::path& path)
{
    if (!HistoriesOn() || path.empty())
        return;
    FileLists().recentDocs.AddRecent(path);
    FileLists().recentlyClosed.Remove(path);
}

void TRecentFiles::AddRecentlyClosed(const fs::path& path)
{
    if (!HistoriesOn() || path.empty())
        return;
    FileLists().recentlyClosed.AddRecent(path);
}

void TRecentFiles::AddRecentFolder(const fs::path& folder)
{
    if (!HistoriesOn() || folder.empty())
        return;
    FileLists().docPaths.AddRecent(folder);
}

TRecentFiles& RecentFiles()
{
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    static TRecentFiles files;
    return files;
}

} // namespace vel
