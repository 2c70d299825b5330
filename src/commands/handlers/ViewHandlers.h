// The view commands that reach the document's window: the Zoom dialog and the Zoom command with its
// argument (what the dialog, the status bar and the zoom box run), Select browse object, and Show
// bookmarks (a pop-up list of the document's bookmarks; the chosen one is gone to). The window is
// reached through IViewWindows, which the program's windows install.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vel {

class TCommandManager;
class TDoc;

class IViewWindows {
public:
    virtual ~IViewWindows() = default;
    // The Zoom dialog on the document; each choice runs the Zoom command at once. True on OK.
    virtual bool ZoomDialog(TDoc& doc) = 0;
    // The document's window takes a zoom: a percentage (mode zmPercent, already held to the allowed
    // range) or a fitting mode.
    virtual void ApplyZoom(TDoc& doc, int32_t percent, uint8_t mode) = 0;
    // The browse objects' toolbar beside the document window's browse button.
    virtual void ShowBrowseObjects(TDoc& doc) = 0;
    // A pop-up list of names at the window; `chosen` runs with the index the user picks.
    virtual void ShowBookmarkList(const std::vector<std::u16string>& names, std::function<void(int)> chosen)
        = 0;
};

// Registers Show zoom dialog, Zoom, Select browse object and Show bookmarks. The windows must outlive
// the manager's handlers.
void RegisterViewHandlers(TCommandManager& commands, IViewWindows& windows);

} // namespace vel
