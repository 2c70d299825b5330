// The command executor: every change a user makes runs as one command through ExecuteCommand,
// which opens the operation of the command's kind, runs its worker, runs the post-edit update and
// commits the operation; a worker that fails is rolled back before the error goes on, so the
// document is never left half-changed. Follow-up commands run after and are chained to it.
#pragma once

#include "editing/executor/CommandTable.h"

#include <cstdint>

namespace vel {

class ICommandExecutor;
class TDoc;
class TOperation;

// The executor as the document reaches it (an engine service).
ICommandExecutor& CommandExecutorService();
// Runs one call of a command (the body of ExecuteCommand, TypedCommands.h).
void RunCommand(TDoc& doc, TCommandCall& call);
// Runs a call as the follow-up of the command that just committed (the operation takes the given
// kind) and chains its operation to that one (the body of RunFollowUp).
void RunFollowUpCall(TDoc& doc, TCommandCall& call, uint8_t kind);
// The newest operation of the history is undone and redone together with the one before it (when
// the command just run committed one); otherwise the outer command still counts as recording.
void ChainToPreviousOperation(TDoc& doc);
// The kind the next committed command operation takes instead of its own.
void SetForcedOperationKind(TDoc& doc, uint8_t kind);
// Whether the last command recorded an operation.
bool CommandMadeOperation(const TDoc& doc);
TOperation* NewestOperation(const TDoc& doc);

} // namespace vel
