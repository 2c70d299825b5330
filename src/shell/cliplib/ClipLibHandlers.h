// The commands of the Clip Library panel and the clip commands around it: insert, delete, edit,
// rename and copy the highlighted clip, the library's options, add the selection to the library,
// Quick Tables, Save picture as and Paste special. The panel says which folder is open and is shown
// again after a change; the dialogs ask the user; the commands do the rest.
#pragma once

#include "commands/panels/BoardPanels.h"

#include <filesystem>
#include <optional>
#include <string>

namespace vel {

class TClipLibFolder;
class TCommandManager;
struct TSavePictureRequest;

class IClipLibPanel {
public:
    virtual ~IClipLibPanel() = default;
    virtual bool Exists() const = 0;
    // The folder the panel shows, or null before the panel was made.
    virtual TClipLibFolder* CurrentFolder() const = 0;
    // Reads the library again into the panel (when it has been made), and opens a folder of it.
    virtual void Refresh() = 0;
    virtual void ChooseFolder(TClipLibFolder* folder) = 0;
    // Whether the user holds Ctrl: an inserted clip then keeps its own formatting.
    virtual bool KeepsClipFormatting() const = 0;
    // The dialogs: a new name for the clip, the library's options, where to save a picture, the
    // format of Paste special. Nothing (false) on Cancel.
    virtual std::optional<std::u16string> AskClipName(const std::filesystem::path& clip) = 0;
    virtual void EditOptions() = 0;
    virtual bool ChooseSavedPicture(TSavePictureRequest& request) = 0;
    virtual std::optional<std::string> AskPasteFormat() = 0;
};

// The panel and the board must outlive the manager's handlers.
void RegisterClipLibHandlers(TCommandManager& commands, IClipLibPanel& panel, IBoardPanels& board);

} // namespace vel
