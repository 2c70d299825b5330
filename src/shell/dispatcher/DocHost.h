// What the document dispatcher needs of the windows around the documents and of the program's
// lists: the main window (bars, status bar, the area the document windows share, tool windows,
// the user's mail program) and the recent-file lists. The Qt main window implements the host;
// tests hand in a recording fake.
#pragma once

#include "platform/graphics/Geometry.h"

#include <filesystem>
#include <string>
#include <vector>

namespace vel {

namespace fs = std::filesystem;

class TDoc;

class IDocHost {
public:
    virtual ~IDocHost() = default;
    // Marks the bars out of date (the idle handler lays them out) or lays them out at once.
    virtual void RequestUpdateBars() = 0;
    virtual void UpdateBarsNow() = 0;
    // Status bar: mode 0 shows the cells again, 2 shows the text as a message.
    virtual void SetStatusMessage(int mode, const std::string& text) = 0;
    // Hides the find-and-replace window and the other tool windows (no document is left).
    virtual void HideToolWindows() = 0;
    // The area the document windows share, in the main window's pixels.
    virtual TRect DocumentArea() const = 0;
    // Suspends and resumes drawing of the document area while windows come and go (nests).
    virtual void LockWindowUpdates(bool lock) = 0;
    // The main window steps aside while a broken document is dealt with, and comes back after.
    virtual void MinimizeMainWindow() = 0;
    virtual void RestoreMainWindow() = 0;
    // The active document changed (null: none is active).
    virtual void ActiveDocChanged(TDoc* doc) = 0;
    // Hands files to the user's mail program as attachments of a new message; false when the mail
    // program could not be started.
    virtual bool SendMail(const std::vector<fs::path>& attachments) = 0;
    // The main window's caption (it names the open document project).
    virtual void SetMainCaption(const std::string& caption) = 0;
};

// The recent-file lists of the program (recent documents, recently closed documents, recent
// folders).
class IRecentFiles {
public:
    virtual ~IRecentFiles() = default;
    virtual void AddRecentDocument(const fs::path& path) = 0;
    virtual void AddRecentlyClosed(const fs::path& path) = 0;
    virtual void AddRecentFolder(const fs::path& folder) = 0;
};

} // namespace vel
