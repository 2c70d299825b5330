// The clipboard's commands as the command manager runs them: Copy, Cut, Save Selection As, clearing
// the clipboard history, and the clip bank's Append, Cut to, Empty and Paste from.
#pragma once

#include <functional>

namespace vel {

class TDoc;

// Registers the commands with a command manager: `registerHandler` receives each id and its handler;
// `targetDoc` answers the document a command works on; `runCommand` runs another command (Cut deletes
// the selection as the Delete command does).
using TClipCommandRegistrar = std::function<void(int id, std::function<void(int id)> handler)>;
void RegisterClipCommands(const TClipCommandRegistrar& registerHandler, std::function<TDoc*()> targetDoc,
    std::function<void(int id)> runCommand);

// Runs one of the commands on the document (null: the commands that need none).
bool RunClipCommand(int id, TDoc* doc, const std::function<void(int id)>& runCommand);

} // namespace vel
