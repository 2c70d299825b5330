// A main window and recent-file lists for a document dispatcher whose windows do not matter to the
// test: the settings commands only need it to load and write the default templates.
#pragma once

#include "shell/dispatcher/DocHost.h"

namespace vel::test {

class TQuietDocHost final : public IDocHost {
public:
    void RequestUpdateBars() override { }
    void UpdateBarsNow() override { }
    void SetStatusMessage(int, const std::string&) override { }
    void HideToolWindows() override { }
    TRect DocumentArea() const override { return TRect::FromBox(0, 0, 1008, 708); }
    void LockWindowUpdates(bool) override { }
    void MinimizeMainWindow() override { }
    void RestoreMainWindow() override { }
    void ActiveDocChanged(TDoc*) override { }
    bool SendMail(const std::vector<fs::path>&) override { return false; }
    void SetMainCaption(const std::string&) override { }
};

class TQuietRecent final : public IRecentFiles {
public:
    void AddRecentDocument(const fs::path&) override { }
    void AddRecentlyClosed(const fs::path&) override { }
    void AddRecentFolder(const fs::path&) override { }
};

} // namespace vel::test
