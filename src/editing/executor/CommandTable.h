// The command executor's table: for each command code the worker that performs it, registered by the
// work that builds the command, and the code-specific steps the executor runs around it (a kind that
// depends on the arguments, preparations, and the follow-up commands chained to it).
#pragma once

#include "editing/executor/DocCommands.h"

#include <any>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

namespace vel {

class TDoc;

// The arguments of one call: Data and four more, each a number, a flag word or a pointer (to a record,
// a list, a range list, a text), as the command's worker reads them.
struct TCommandArgs {
    intptr_t Data = 0;
    intptr_t A1 = 0;
    intptr_t A2 = 0;
    intptr_t A3 = 0;
    intptr_t A4 = 0;
};

template <class T> T* ArgPtr(intptr_t value)
{
    return reinterpret_cast<T*>(value);
}
template <class T> intptr_t PtrArg(T* pointer)
{
    return reinterpret_cast<intptr_t>(pointer);
}
// An argument the table marks "byte": the worker receives its low 8 bits.
inline uint8_t ArgByte(intptr_t value)
{
    return uint8_t(value & 0xFF);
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

// One run of a command: its code and arguments, the worker's result, and whether it runs as another
// command's follow-up.
struct TCommandCall {
    uint8_t Code = 0;
    TCommandArgs Args;
    bool Result = false;
    bool FollowUp = false;
    // What a code-specific step keeps from before the worker for after it.
    std::any Saved;
};

// A worker performs the command's change through reversible steps; its result matters for the few
// commands that say so (shrink page count, sort paragraphs).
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

// Raised by ExecuteCommand for a command whose worker is not built: nothing was changed.
class ECommandUnavailable : public std::runtime_error {
public:
    explicit ECommandUnavailable(uint8_t code);
    uint8_t Code;
};

// The entry of a code (codes above 87 have none).
TCommandEntry* CommandEntry(uint8_t code);
// Registers (or replaces) the worker of a command.
void RegisterCommandWorker(uint8_t code, TCommandWorker worker);
bool HasCommandWorker(uint8_t code);
// The name of a command's constant ("dcDeleteText"), for messages.
std::string CommandName(uint8_t code);

} // namespace vel
