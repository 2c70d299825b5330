/*
 * Holds one entry per command code in a single static array, filled when the engine unit starts
 * and emptied when it ends. Lookups by code all go through CommandEntry, which does the bounds
 * check.
 */
#include "editing/executor/CommandTable.h"

#include "editing/CommandWorkers.h"
#include "services/Engine.h"

#include <array>

namespace vel {

namespace {

std::array<TCommandEntry, kDocCommandCount>& Table()
{
    static std::array<TCommandEntry, kDocCommandCount> table;
    return table;
}

void SetUpCommandTable()
{
    // Cleared first, so that no worker or step of an earlier start remains.
    Table().fill(TCommandEntry {});
    InstallExecutorSteps();
    InstallCommandWorkers();
}

void TearDownCommandTable()
{
    // Assigning empty entries also destroys the stored functions and whatever they captured.
    Table().fill(TCommandEntry {});
}

} // namespace

// After the document object's unit.
VEL_ENGINE_UNIT(static_cast<TEngineUnitOrder>(int(TEngineUnitOrder::DocumentEngine) + 60), "command table",
    SetUpCommandTable, TearDownCommandTable);

ECommandUnavailable::ECommandUnavailable(uint8_t code)
    : std::runtime_error("The command " + CommandName(code) + " (code " + std::to_string(int(code))
        + ") cannot run: no worker is registered for it.")
    , Code(code)
{
}

TCommandEntry* CommandEntry(uint8_t code)
{
    return code < kDocCommandCount ? &Table()[code] : nullptr;
}

bool HasCommandWorker(uint8_t code)
{
    // An entry exists for every code in range, so the worker itself must be tested too.
    const TCommandEntry* entry = CommandEntry(code);
    return entry && entry->Worker;
}

std::string CommandName(uint8_t code)
{
    return code < kDocCommandCount ? kDocCommands[code].Name : "command " + std::to_string(int(code));
}

} // namespace vel
