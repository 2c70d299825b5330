// What the start-up asks of the windowing side of the program: its windows, its loop and its
// managers that live with windows. The Qt program implements it (app/); tests hand in a fake, so the
// start-up and shut-down order can be checked without a display.
#pragma once

#include "services/instance/InstanceHandOver.h"
#include "services/startup/SystemData.h"
#include "shell/ShellManagers.h"

#include <functional>
#include <memory>
#include <string_view>

namespace vel {

// The main window as the start-up sees it.
class IMainWindow : public IShellManager {
public:
    virtual void SetCaption(std::string_view caption) = 0;
    virtual void Show() = 0;
    virtual void ShowMinimized() = 0;
    virtual bool IsMinimized() const = 0;
    // Restores the window when minimised and brings it to the front.
    virtual void Activate() = 0;
    // Brings the program to the front as it is (a message box is about to appear).
    virtual void BringToFront() = 0;
    virtual void Minimize() = 0;
    // Lays the bars out at once; a request does it at the next idle time.
    virtual void UpdateBarsNow() = 0;
    virtual void RequestUpdateBars() = 0;
    // The main window's share of the idle time (the requested bars update); true while more waits.
    virtual bool Idle() { return false; }
    // The start-up documents are open: the start-up phase ends (the first-run greeting may follow).
    virtual void StartUpFinished() { }
};

class IProgramShell {
public:
    virtual ~IProgramShell() = default;

    virtual IInstanceRegistry& Instances() = 0;
    // Asks what to do with the old data folder's files when the user moved it.
    virtual IDataFolderMoveDialog& DataFolderMoveDialog() = 0;
    virtual void SetApplicationTitle(std::string_view title) = 0;
    // Draws the interface at the scale of the system data file (100-150 percent).
    virtual void ScaleInterface(int percent) = 0;

    virtual std::unique_ptr<ISoundManager> CreateSoundManager() = 0;
    virtual std::unique_ptr<IClipboardManager> CreateClipboardManager() = 0;
    virtual std::unique_ptr<IAutocorrectManager> CreateAutocorrectManager() = 0;
    virtual std::unique_ptr<IToolbarManager> CreateToolbarManager() = 0;
    virtual std::unique_ptr<IMainWindow> CreateMainWindow() = 0;
    virtual std::unique_ptr<IFindReplaceWindow> CreateFindReplaceWindow(IMainWindow& owner) = 0;
    virtual std::unique_ptr<IDocDispatcher> CreateDocDispatcher(IMainWindow& mainWindow) = 0;

    // Runs the loop until the program is to end. `idle` runs whenever the loop is about to wait for
    // the next event; it answers true when more idle work waits (the loop then comes back soon).
    virtual void RunMainLoop(const std::function<bool()>& idle) = 0;
    // Makes the loop run the idle handler again soon (work arrived from outside).
    virtual void WakeIdle() = 0;
    // The run-time's error box: an error that ended the start-up.
    virtual void ShowErrorBox(std::string_view text) = 0;
};

} // namespace vel
