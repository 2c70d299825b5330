// The neighbouring subsystems as the document model reaches them. Each is an interface installed by
// the program at start-up (and by tests, usually with TFakeDocServices); a service that is not
// installed is simply not asked, so working documents and unit tests need none of them.
#pragma once

#include "document/services/CommandServices.h"
#include "document/services/DialogServices.h"
#include "document/services/DocWindow.h"
#include "document/services/ExportServices.h"
#include "document/services/FileServices.h"
#include "document/services/FindServices.h"
#include "document/services/ImportServices.h"
#include "document/services/ProofingServices.h"
#include "document/services/ShellServices.h"

namespace vel {

class IClipboard;

struct TDocServices {
    IDocLoader* Loader = nullptr;
    IDocSaver* Saver = nullptr;
    IDocShell* Shell = nullptr;
    IDocSettings* Settings = nullptr;
    IDocWindowFactory* Windows = nullptr;
    ICommandService* Commands = nullptr;
    IProofingService* Proofing = nullptr;
    IFindService* Find = nullptr;
    IDialogService* Dialogs = nullptr;
    IFileCommandUi* FileUi = nullptr;
    IPasswordPrompts* Passwords = nullptr;
    // The desktop's clipboard (the paste reads it; tests install a fake).
    IClipboard* Clipboard = nullptr;
};

// The installed services; all null after the engine's set-up.
TDocServices& DocServices();

} // namespace vel
