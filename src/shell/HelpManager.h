// The program's help manager: dialogs (their help topic), the help key and the Help command open
// pages of the help that ships with the program in the user's browser.
#pragma once

#include "services/help/HelpPages.h"
#include "shell/ShellManagers.h"

namespace vel {

class THelpManager final : public IHelpManager {
public:
    // The installed help (DefaultHelpRoot) in English, opened through the program's launcher.
    THelpManager();
    THelpManager(fs::path root, int language, IDesktopLauncher* launcher);
    std::string_view ClassName() const override { return "THelpManager"; }
    void ShowTopic(uint32_t topic) override { pages_.ShowTopic(topic); }
    void ShowContents() override { pages_.ShowContents(); }
    bool OpenPage(std::string_view page) { return pages_.OpenPage(page); }

private:
    THelpPages pages_;
};

// The program's help manager (nullptr before start-up made it).
THelpManager* HelpManager();

} // namespace vel
