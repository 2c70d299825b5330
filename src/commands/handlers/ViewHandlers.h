// The view commands that reach the document's window: the Zoom dialog and the Zoom command with its
// argument (what the dialog, the status bar and the zoom box run), Select browse object, and Show
// bookmarks (a pop-up list of the document's bookmarks; the chosen one is gone to). The window is
// reached through IViewWindows, which the program's windows install.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vel {

class TCommandManager;
class TDoc;

// What the Zoom dialog opens with besides the document: the zoom new documents open at (View DefZoom:
// 0 their own, 10..500 percent, -1..-4 the fitting modes), which its "Default..." button edits.
struct TZoomOpening {
    int32_t defaultZoom = 0;
};

struct TZoomAnswer {
    bool ok = false; // false: Cancel, and the document's zoom goes back
    // The default zoom the user confirmed in its own dialog; kept whether the Zoom dialog ends with
    // OK or Cancel, as that dialog's OK was the user's word on it.
    std::optional<int32_t> defaultZoom;
};

class IViewWindows {
public:
    virtual ~IViewWindows() = default;
    // The Zoom dialog on the document; each choice runs the Zoom command at once.
    virtual TZoomAnswer ZoomDialog(TDoc& doc, const TZoomOpening& opening) = 0;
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
