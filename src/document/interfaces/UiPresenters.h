// The window layer's dialogs for saving and opening documents, and its clipboard. Like the message-box
// presenter, they are attached by the window layer once it exists and are null in tools and tests without
// windows, where the file commands take their window-less paths (no dialog, no password asked).
#pragma once

#include "document/interfaces/FileServices.h"

#include <string>

namespace vel {

class IClipboard;
class IPasswordPrompts;

// The side panels that hold a highlighted style or list (the Styles and Lists panels) answer the
// command layer's questions about it.
class ISidePanelFacts {
public:
    virtual ~ISidePanelFacts() = default;
    // The value of a command-host fact (given by its number), or -1 when the panels do not hold it.
    virtual int Fact(int fact, int arg) = 0;
    // The display name of the style highlighted in the Styles panel ("" none).
    virtual std::string StyleChosenName() = 0;
};

struct TUiPresenters {
    IFileCommandUi* FileUi = nullptr;
    IPasswordPrompts* Passwords = nullptr;
    // The desktop's clipboard (the paste reads it, Copy writes it); tests attach a fake.
    IClipboard* Clipboard = nullptr;
    // The Styles and Lists panels while they exist.
    ISidePanelFacts* Panels = nullptr;
};

TUiPresenters& UiPresenters();

} // namespace vel
