// The file commands as the command manager runs them: each command id of the document's file
// commands with the routine that carries it out on the target document.
//
// The command manager owns the dispatch by id and knows the target document; this file only says
// which ids are file commands and what each does, so the manager registers them with one call at its
// set-up and the routines stay testable without it.
#pragma once

#include "services/CommandIds.h"

#include <functional>

namespace vel {

class TDoc;

// The ids of the document's file commands (the command table's numbers).
enum TFileCommandId : int {
    fcReadOnly = cmReadOnlyDocument, // switches the document between read-only and writable
    fcSave = cmSaveDocument,
    fcSaveAs = cmSaveDocumentAs,
    fcSaveCopyAs = cmSaveCopyOfDocumentAs,
    fcSaveAsTemplate = cmSaveDocumentAsTemplate,
};

bool IsFileCommand(int id);
// Runs the file command on the document; false when the id is none of them or there is no document.
// The save commands tell the user themselves what went wrong; the result only says whether it ran.
bool RunFileCommand(int id, TDoc* doc);

// Registers every file command with a command manager: `registerHandler` receives each id and the
// handler to call with it; `targetDoc` answers the document the command works on when it runs.
using TFileCommandRegistrar = std::function<void(int id, std::function<void(int id)> handler)>;
void RegisterFileCommands(const TFileCommandRegistrar& registerHandler, std::function<TDoc*()> targetDoc);

} // namespace vel
