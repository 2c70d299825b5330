// The command manager's view of the program shell while the main window has no document windows:
// every fact at its default but what the clipboard holds, and documents asked for from the menus
// handed to the document dispatcher, which says it cannot open them yet.
#pragma once

#include "commands/manager/CommandHost.h"

namespace vel {

class TShellCommandHost final : public TNoWindowsHost {
public:
    bool OpenDocument(const std::filesystem::path& path) override;
    // Whether the clipboard holds something the paste takes (its formats are listed, nothing more
    // is read but a list of files); the other facts as without windows.
    int Fact(THostFact fact, int arg) override;
};

} // namespace vel
