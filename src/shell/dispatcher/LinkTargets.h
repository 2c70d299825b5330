// What a followed link reaches in the running program: the window of a document that is open, a
// document of a format the program reads (opened here rather than handed to another program, when
// the user's option says so), and the clipboard for an address that could not be opened.
#pragma once

#include "services/links/Links.h"

namespace vel {

class TCommandManager;

class TProgramLinkTargets final : public ILinkTargets {
public:
    bool ActivateOpenDocument(const fs::path& path) override;
    bool OpenAsDocument(const fs::path& path) override;
    void CopyText(const std::string& text) override;
};

// Registers Open link target (202500): a link's address (a UTF-16 text) opens by the safe link rules,
// documents the program reads in the program.
void RegisterLinkCommands(TCommandManager& commands);

} // namespace vel
