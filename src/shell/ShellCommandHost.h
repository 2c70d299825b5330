// The command manager's view of the program shell: the document dispatcher's open documents and its
// active one (the commands' target), what the clipboard holds, every other fact at its default, and
// documents asked for from the menus handed to the dispatcher.
#pragma once

#include "commands/manager/CommandHost.h"

namespace vel {

class TShellCommandHost final : public TNoWindowsHost {
public:
    bool OpenDocument(const std::filesystem::path& path) override;
    std::vector<TDoc*> OpenDocs() override;
    TDoc* ActiveDoc() override;
    // The clip bank's document (loaded from its file at the first asking), null without a
    // clipboard manager.
    TDoc* ClipBankDoc() override;
    bool CopyText(const std::string& text) override;
    // Whether the clipboard holds something the paste takes (its formats are listed, nothing more
    // is read but a list of files); the other facts as without windows.
    int Fact(THostFact fact, int arg) override;
    std::string StyleChosenName() override;

private:
    // The view settings the View menu's checks show; -1 for a fact that is not one of them.
    int ViewFact(THostFact fact, int arg);
    // The document windows' states and the side-by-side comparison.
    int WindowFact(THostFact fact, int arg);
    // The spelling menu's word and the spelling options; -1 for other facts.
    int SpellingFact(THostFact fact, int arg);
};

} // namespace vel
