// Empty managers for the slots whose work the program does elsewhere (AutoCorrect runs in its engine)
// and for shells without windows. Each is an honest empty implementation of its interface: it
// refuses what it cannot do, answers "none" where it has nothing, and writes into the program trace
// what it was asked, so nobody mistakes it for a working manager.
#pragma once

#include "shell/ShellManagers.h"
#include "shell/dispatcher/DocHost.h"

#include <string>
#include <vector>

namespace vel {

class TPendingClipboardManager final : public IClipboardManager {
public:
    std::string_view ClassName() const override { return "TPendingClipboardManager"; }
    bool CopyText(const std::string& text) override;
};

class TPendingAutocorrectManager final : public IAutocorrectManager {
public:
    std::string_view ClassName() const override { return "TPendingAutocorrectManager"; }
};

class TPendingFindReplaceWindow final : public IFindReplaceWindow {
public:
    std::string_view ClassName() const override { return "TPendingFindReplaceWindow"; }
};

} // namespace vel
