// The Qt side of the start-up: the application's windows, its loop with the idle hook, the
// instances' transport and the managers that live with windows.
#pragma once

#include "shell/PendingManagers.h"
#include "shell/ProgramShell.h"
#include "ui/services/DataFolderMoveDialog.h"
#include "ui/services/QtInstances.h"
#include "ui/services/QtSystemInfo.h"

#include <QObject>

namespace vel {

class TDocWindowFactory;
class TQtDocCommandWindow;

class TQtShell final : public QObject, public IProgramShell {
    Q_OBJECT
public:
    TQtShell();
    ~TQtShell() override;

    IInstanceRegistry& Instances() override { return instances_; }
    IDataFolderMoveDialog& DataFolderMoveDialog() override { return moveDialog_; }
    void SetApplicationTitle(std::string_view title) override;
    void ScaleInterface(int percent) override;

    std::unique_ptr<ISoundManager> CreateSoundManager() override;
    std::unique_ptr<IClipboardManager> CreateClipboardManager() override;
    std::unique_ptr<IAutocorrectManager> CreateAutocorrectManager() override;
    std::unique_ptr<IToolbarManager> CreateToolbarManager() override;
    std::unique_ptr<IMainWindow> CreateMainWindow() override;
    std::unique_ptr<IFindReplaceWindow> CreateFindReplaceWindow(IMainWindow& owner) override;
    std::unique_ptr<IDocDispatcher> CreateDocDispatcher(IMainWindow& mainWindow) override;

    void RunMainLoop(const std::function<bool()>& idle) override;
    void WakeIdle() override;
    void ShowErrorBox(std::string_view text) override;

private:
    void OnAboutToBlock();
    // SIGTERM and SIGINT end the program the ordered way, as closing its window does.
    void WatchTerminationSignals();

    TQtInstances instances_;
    TQtSystemInfo systemInfo_;
    std::unique_ptr<TDocWindowFactory> windowFactory_;
    std::unique_ptr<TQtDocCommandWindow> docCommandWindow_;
    TQtDataFolderMoveDialog moveDialog_;
    std::function<bool()> idle_;
    bool inIdle_ = false;
    // This shell made the toolbar manager and then the find window: when it makes the document
    // dispatcher too, every window of the program has registered its commands (the program's start
    // makes them in that order), and the handlers are held against the command table.
    enum class TStartOrder { None, Toolbars, FindWindow };
    TStartOrder startOrder_ = TStartOrder::None;
};

} // namespace vel
