// The typed face of the command executor: a command code that has an argument record is run with that
// record and its worker receives it, so a caller cannot hand a code the wrong arguments: the record of
// another code, a bare number or a pointer fail to compile. Only the executor still sees the call's
// slots, which its undo records and follow-up commands keep.
//
// A code gets its record by a specialisation beside its worker:
//
//     struct TMoveParagraphsArgs { int32_t Direction = 0; };
//     template <> struct TCommandArgsOf<dcMoveParagraphs> {
//         using Type = TMoveParagraphsArgs;
//         static TCommandArgs Pack(const Type& args);
//         static Type Unpack(const TCommandArgs& slots);
//     };
//
// then runs as ExecuteTyped<dcMoveParagraphs>(doc, TMoveParagraphsArgs { -1 }) and registers its worker
// with RegisterTypedWorker<dcMoveParagraphs>.
#pragma once

#include "editing/executor/CommandTable.h"
#include "editing/executor/DocCommands.h"

#include <concepts>
#include <type_traits>

namespace vel {

class TDoc;

// The argument record of a command code, with its packing into the call's slots (undefined for codes
// still run through the slots).
template <TDocCommand Code> struct TCommandArgsOf;

// Whether Args is the record of the command code.
template <TDocCommand Code, class Args>
concept CommandTakes = requires
{
    typename TCommandArgsOf<Code>::Type;
}
&&std::same_as<std::remove_cvref_t<Args>, typename TCommandArgsOf<Code>::Type>;

// Runs a command from its slots, as TDoc::ExecuteCommand does.
void ExecuteCommandSlots(TDoc& doc, TDocCommand code, const TCommandArgs& slots);

// Runs the command with its record, as TDoc::ExecuteCommand runs it.
template <TDocCommand Code, class Args>
requires CommandTakes<Code, Args>
void ExecuteTyped(TDoc& doc, const Args& args)
{
    ExecuteCommandSlots(doc, Code, TCommandArgsOf<Code>::Pack(args));
}

// Registers the worker of a code with a record: it receives the call and the record read back from it.
template <TDocCommand Code, class Worker>
requires std::is_invocable_r_v<bool, Worker, TDoc&, TCommandCall&,
    const typename TCommandArgsOf<Code>::Type&> void
RegisterTypedWorker(Worker worker)
{
    RegisterCommandWorker(Code, [worker](TDoc& doc, TCommandCall& call) {
        return worker(doc, call, TCommandArgsOf<Code>::Unpack(call.Args));
    });
}

} // namespace vel
