// The command manager's view of the program shell: the document dispatcher's open documents and its
// active one (the commands' target), every other fact at its default, and documents asked for from
// the menus handed to the dispatcher.
#pragma once

#include "commands/manager/CommandHost.h"

namespace vel {

class TShellCommandHost final : public TNoWindowsHost {
public:
    bool OpenDocument(const std::filesystem::path& path) override;
    std::vector<TDoc*> OpenDocs() override;
    TDoc* ActiveDoc() override;
    bool CopyText(const std::string& text) override;
};

} // namespace vel
