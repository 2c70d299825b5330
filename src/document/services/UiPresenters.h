// The window layer's dialogs for saving and opening documents. Like the message-box presenter, they
// are attached by the window layer once it exists and are null in tools and tests without windows,
// where the file commands take their window-less paths (no dialog, no password asked).
#pragma once

#include "document/services/FileServices.h"

namespace vel {

class IPasswordPrompts;

struct TUiPresenters {
    IFileCommandUi* FileUi = nullptr;
    IPasswordPrompts* Passwords = nullptr;
};

TUiPresenters& UiPresenters();

} // namespace vel
