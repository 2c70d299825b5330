// The program's life: the start-up in its fixed order, the main loop with its idle handler, and the
// ordered shut-down. Every step writes a line into the program trace as it runs.
//
// Later steps read what earlier ones fill (the portable flag, the command line, the settings, the
// texts), and the shut-down frees the documents while the managers they use still exist, so the
// order of the steps is part of the behaviour.
#pragma once

#include "services/MessageBox.h"
#include "services/links/Links.h"
#include "shell/ProgramShell.h"
#include "shell/ShellCommandHost.h"

#include <deque>
#include <memory>

namespace vel {

class TProgram final : public IInstanceHost, public IMessageBoxHost, public ILinkTargets {
public:
    explicit TProgram(IProgramShell& shell);
    ~TProgram() override;
    TProgram(const TProgram&) = delete;
    TProgram& operator=(const TProgram&) = delete;

    // Runs the program from the instance test to the last finalisation step; the exit code.
    int Run();

    // The idle handler: runs when the loop is about to wait. True when more idle work waits.
    bool Idle();

    IMainWindow* MainWindow() const { return mainWindow_.get(); }

    // IInstanceHost: what another start asks of this one.
    bool IgnoresRequests() const override;
    bool StartedWithDls() const override;
    bool IsMinimized() const override;
    void Activate() override;
    void Minimize() override;
    void AcceptHandedOverFile(const fs::path& path, bool print) override;

    // IMessageBoxHost.
    void BeforeBox(bool willAppear) override;
    void AfterBox() override;

    // ILinkTargets.
    bool ActivateOpenDocument(const fs::path& path) override;
    bool OpenAsDocument(const fs::path& path) override;
    void CopyText(const std::string& text) override;

private:
    void StartUp();
    void RunMainLoop();
    void SaveSettingsAtExit();
    void FreeManagers();
    void CleanUpAfterRun();

    struct THandedOverFile {
        fs::path path;
        bool print;
    };

    IProgramShell& shell_;
    std::unique_ptr<IMainWindow> mainWindow_;
    std::deque<THandedOverFile> handedOver_;
    TShellCommandHost commandHost_;
    bool inErrorHandler_ = false;
    bool printedAndQuitting_ = false;
    bool listening_ = false;
};

} // namespace vel
