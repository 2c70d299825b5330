// The command executor's table: for each command code the worker that performs it, registered by the
// work that builds the command, and the code-specific steps the executor runs around it (a kind that
// depends on the arguments, preparations, and the follow-up commands chained to it).
//
// Every code has an argument record, declared beside its worker, and a run of the code is a
// TCommandCallOf<Code> holding that record. The executor itself sees only the TCommandCall every run
// shares; the workers and steps are registered for their code and receive the record (or the whole
// call of that code), so none of them ever reads another code's arguments.
#pragma once

#include "editing/executor/DocCommands.h"

#include <cassert>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace vel {

class TDoc;

// The argument record of a command code, specialised beside the code's worker:
//
//     struct TMoveParagraphsArgs { int32_t Direction = 0; };
//     template <> struct TCommandArgsOf<dcMoveParagraphs> { using Type = TMoveParagraphsArgs; };
//
// A code whose executor steps keep something from before its worker (or from the worker) for after
// it names the type of that as well: `using Saved = TCharFormat;`.
template <TDocCommand Code> struct TCommandArgsOf;

// The record of a code that takes no arguments.
struct TNoArgs { };
struct TTakesNoArgs {
    using Type = TNoArgs;
};

template <TDocCommand Code> using TArgsOf = typename TCommandArgsOf<Code>::Type;

namespace detail {
template <TDocCommand Code> struct TSavedOf {
    using Type = std::monostate;
};
template <TDocCommand Code>
requires requires
{
    typename TCommandArgsOf<Code>::Saved;
}
struct TSavedOf<Code> {
    using Type = typename TCommandArgsOf<Code>::Saved;
};
} // namespace detail

// One run of a command as the executor sees every run: its code, the worker's result (it matters for
// the few commands that say so: shrink page count, sort paragraphs) and whether it runs as another
// command's follow-up. Only TCommandCallOf makes one, so a call of code C is a TCommandCallOf<C>.
struct TCommandCall {
    const TDocCommand Code;
    bool Result = false;
    bool FollowUp = false;

    TCommandCall(const TCommandCall&) = delete;
    TCommandCall& operator=(const TCommandCall&) = delete;

protected:
    explicit TCommandCall(TDocCommand code)
        : Code(code)
    {
    }
    ~TCommandCall() = default;
};

// The run of one code: its record, and what the code's steps keep between the worker's before and
// after (nothing for most codes).
// (The code is named C here: TCommandCall::Code would hide a parameter of that name.)
template <TDocCommand C> struct TCommandCallOf final : TCommandCall {
    explicit TCommandCallOf(TArgsOf<C> args)
        : TCommandCall(C)
        , Args(std::move(args))
    {
    }
    TArgsOf<C> Args;
    typename detail::TSavedOf<C>::Type Saved {};
};

// The call as the run of its code.
template <TDocCommand Code> TCommandCallOf<Code>& CallOf(TCommandCall& call)
{
    assert(call.Code == Code);
    return static_cast<TCommandCallOf<Code>&>(call);
}
template <TDocCommand Code> const TCommandCallOf<Code>& CallOf(const TCommandCall& call)
{
    assert(call.Code == Code);
    return static_cast<const TCommandCallOf<Code>&>(call);
}

// A set of field-type numbers 0-95 (12 bytes), as the update-fields command takes it.
struct TFieldTypeSet {
    uint32_t Bits[3] {};
    void Add(int type)
    {
        if (type >= 0 && type < 96)
            Bits[type / 32] |= 1u << (type % 32);
    }
    bool Has(int type) const
    {
        return type >= 0 && type < 96 && (Bits[type / 32] & (1u << (type % 32))) != 0;
    }
};

// A worker performs the command's change through reversible steps and says whether it did.
using TCommandWorker = std::function<bool(TDoc& doc, TCommandCall& call)>;
using TCommandHook = std::function<void(TDoc& doc, TCommandCall& call)>;

struct TCommandEntry {
    TCommandWorker Worker;
    // The operation kind when it depends on the arguments.
    std::function<uint8_t(const TCommandCall& call)> KindOf;
    // Runs inside the command's operation, before the worker.
    TCommandHook Before;
    // Runs after the operation was committed: follow-up commands chained to it.
    TCommandHook AfterCommit;
    // Runs after the command ended, whether it recorded anything or not.
    TCommandHook AfterEnd;
};

// Raised for a command whose code has no worker registered: nothing was changed.
class ECommandUnavailable : public std::runtime_error {
public:
    explicit ECommandUnavailable(uint8_t code);
    uint8_t Code;
};

// The entry of a code (codes past the table have none).
TCommandEntry* CommandEntry(uint8_t code);
bool HasCommandWorker(uint8_t code);
// The name of a command's constant ("dcDeleteText"), for messages.
std::string CommandName(uint8_t code);

namespace detail {
// Calls a code's worker or step with what it asks for: the whole call of the code (for what it saves
// or its result, or a step shared by several codes that takes any TCommandCall), the record, or
// nothing.
template <TDocCommand Code, class Fn> decltype(auto) InvokeForCode(Fn& fn, TDoc& doc, TCommandCall& call)
{
    TCommandCallOf<Code>& typed = CallOf<Code>(call);
    if constexpr (std::is_invocable_v<Fn&, TDoc&, TCommandCallOf<Code>&>)
        return fn(doc, typed);
    else if constexpr (std::is_invocable_v<Fn&, TDoc&, const TArgsOf<Code>&>)
        return fn(doc, std::as_const(typed.Args));
    else
        return fn(doc);
}
} // namespace detail

// Registers (or replaces) the worker of a code. It takes (TDoc&, const record&), (TDoc&,
// TCommandCallOf<Code>&) or, for a code without arguments, (TDoc&), and returns whether it worked.
template <TDocCommand Code, class Worker> void RegisterCommandWorker(Worker worker)
{
    CommandEntry(Code)->Worker = [worker = std::move(worker)](TDoc& doc, TCommandCall& call) mutable -> bool {
        return detail::InvokeForCode<Code>(worker, doc, call);
    };
}

// The operation kind of a code that depends on its record: kindOf(const record&) -> uint8_t.
template <TDocCommand Code, class KindOf> void SetCommandKind(KindOf kindOf)
{
    CommandEntry(Code)->KindOf = [kindOf = std::move(kindOf)](const TCommandCall& call) -> uint8_t {
        return kindOf(CallOf<Code>(call).Args);
    };
}

// The steps of a code around its worker, called as its worker is (without a result).
template <TDocCommand Code, class Step> TCommandHook CommandStep(Step step)
{
    return [step = std::move(step)](
               TDoc& doc, TCommandCall& call) mutable { detail::InvokeForCode<Code>(step, doc, call); };
}
template <TDocCommand Code, class Step> void SetBeforeWorker(Step step)
{
    CommandEntry(Code)->Before = CommandStep<Code>(std::move(step));
}
template <TDocCommand Code, class Step> void SetAfterCommit(Step step)
{
    CommandEntry(Code)->AfterCommit = CommandStep<Code>(std::move(step));
}
template <TDocCommand Code, class Step> void SetAfterEnd(Step step)
{
    CommandEntry(Code)->AfterEnd = CommandStep<Code>(std::move(step));
}

} // namespace vel
