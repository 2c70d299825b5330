// The command manager's view of the program shell while the main window has no document windows:
// every fact at its default, and documents asked for from the menus handed to the document
// dispatcher, which says it cannot open them yet.
#pragma once

#include "commands/manager/CommandHost.h"

namespace vel {

class TShellCommandHost final : public TNoWindowsHost {
public:
    bool OpenDocument(const std::filesystem::path& path) override;
    bool CopyText(const std::string& text) override;
};

} // namespace vel
