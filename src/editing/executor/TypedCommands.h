// Running a command: one call with the command code and its record, checked by the compiler. A record
// of another code, a bare number or a pointer do not build:
//
//     ExecuteCommand<dcMoveParagraphs>(doc, { .Direction = -1 });
//     ExecuteCommand<dcDeleteText>(doc, { .Start = &start, .End = &end, .Flags = dfByUser });
//     ExecuteCommand<dcMergeCells>(doc);    // a code without arguments
//
// A code gets its record by a specialisation of TCommandArgsOf beside its worker (CommandTable.h),
// and its worker is registered with RegisterCommandWorker<Code>.
#pragma once

#include "editing/executor/CommandTable.h"
#include "editing/executor/DocCommands.h"
#include "editing/executor/Executor.h"

#include <concepts>
#include <type_traits>
#include <utility>

namespace vel {

class TDoc;

// Runs the command with its record as one undoable operation: the worker, the post-edit update
// (reformat, caret and selection, scroll, repaint), the commit to the undo history (documents with a
// window only) and the command's follow-ups. A command whose code has no worker registered raises
// ECommandUnavailable and changes nothing.
template <TDocCommand Code> void ExecuteCommand(TDoc& doc, std::type_identity_t<TArgsOf<Code>> args)
{
    TCommandCallOf<Code> call(std::move(args));
    RunCommand(doc, call);
}
template <TDocCommand Code>
requires std::same_as<TArgsOf<Code>, TNoArgs>
void ExecuteCommand(TDoc& doc)
{
    ExecuteCommand<Code>(doc, TNoArgs {});
}

// Runs a command as the follow-up of the one that just committed: its operation takes the given kind
// and is undone together with that one. Nothing happens when the command's code has no worker.
template <TDocCommand Code>
void RunFollowUp(TDoc& doc, std::type_identity_t<TArgsOf<Code>> args, uint8_t kind)
{
    if (!HasCommandWorker(Code))
        return;
    TCommandCallOf<Code> call(std::move(args));
    call.FollowUp = true;
    RunFollowUpCall(doc, call, kind);
}

} // namespace vel
