// The main window's side of the document commands: its Open, template and zip dialogs, the
// desktop's trash and file manager, and ending the program.
#pragma once

#include "shell/dispatcher/FileMenuCommands.h"

namespace vel {

class TMainForm2;

class TQtDocCommandWindow final : public IDocCommandWindow {
public:
    explicit TQtDocCommandWindow(TMainForm2& form)
        : form_(form)
    {
    }
    std::vector<fs::path> ChooseDocumentsToOpen(bool& readOnly) override;
    fs::path ChooseTemplate(const fs::path& folder) override;
    fs::path ChooseZipFile(const fs::path& proposed) override;
    fs::path ChooseProjectFile(bool save, const fs::path& proposed) override;
    bool MoveToTrash(const fs::path& file) override;
    void ShowInFolder(const fs::path& file) override;
    void OpenFolder(const fs::path& folder) override;
    void CloseProgram() override;
    bool ControlHeld() override;
    void ArrangeWindows(TArrangement arrangement) override;
    TDoc* ChooseDocument(const std::string& caption, const TDoc* excluded) override;
    void SetFullScreen(bool on) override;
    void OpenLocalPage(const fs::path& page) override;
    void ShowAbout(const std::string& text) override;

private:
    TMainForm2& form_;
    bool wasMaximized_ = false; // the main window's state before Full Screen
};

} // namespace vel
