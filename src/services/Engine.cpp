#include "services/Engine.h"

#include "services/Utilities.h"

#include <algorithm>
#include <string>
#include <vector>

namespace vel {

namespace {

constexpr int kProcedureSpan = 100;

constexpr TEngineProcedure kSetUpProcedures[] = {
    { 1, "process environment" },
    { 2, "CRC table" },
    { 3, "OOXML constants" },
    { 4, "download library" },
    { 5, "run-time library texts" },
    { 6, "visual themes" },
    { 7, "streams and lists" },
    { 8, "notifications" },
    { 9, "graphics" },
    { 10, "Direct2D" },
    { 11, "controls" },
    { 12, "menus" },
    { 13, "settings" },
    { 14, "utilities" },
    { 15, "command bars" },
    { 16, "spellchecker" },
    { 17, "thesaurus" },
    { 18, "document engine" },
    { 19, "command table" },
    { 20, "document constants" },
    { 21, "find" },
    { 22, "hot keys" },
    { 23, "XML" },
    { 24, "RTF keywords" },
    { 25, "DOC drawing records" },
    { 26, "clip library" },
};
static_assert(std::size(kSetUpProcedures) == 26);

// The finalisation list in its order. Number 0 is the interface texts' localisation: its units are
// set up with the settings (they come after them in the order) but finalised on their own.
constexpr int kUiTextsProcedure = 0;
constexpr TEngineProcedure kFinalisation[] = {
    { 26, "clip library" },
    { 18, "document engine" },
    { 16, "spellchecker" },
    { 12, "menus" },
    { 13, "settings" },
    { 15, "command bars" },
    { 11, "controls" },
    { 9, "graphics" },
    { 6, "visual themes" },
    { kUiTextsProcedure, "user-interface text localisation" },
    { 1, "process environment" },
};
static_assert(std::size(kFinalisation) == 11);

// Function-local so registration from other files' static initialisers is safe.
std::vector<TEngineUnit>& Units()
{
    static std::vector<TEngineUnit> units;
    return units;
}

bool gEngineUp = false;

int ProcedureOf(const TEngineUnit& unit)
{
    return int(unit.order) / kProcedureSpan;
}

// The finalisation procedure a unit is freed in: its set-up procedure's, the texts' own, or -1 when
// the list does not name it.
int FinalisationOf(const TEngineUnit& unit)
{
    if (unit.order == TEngineUnitOrder::UiTexts)
        return kUiTextsProcedure;
    const int procedure = ProcedureOf(unit);
    for (const TEngineProcedure& entry : kFinalisation) {
        if (entry.number == procedure)
            return procedure;
    }
    return -1;
}

void Log(const TEngineLog& log, const std::string& line)
{
    if (log)
        log(line);
}

} // namespace

// The utilities' unit is registered here, beside the list, so that every program and test that sets
// up the engine links it (a unit in a file nobody else calls would be left out by the linker).
VEL_ENGINE_UNIT(TEngineUnitOrder::Utilities, "utilities", SetUpUtilities, ResetUtilitiesState);

bool RegisterEngineUnit(const TEngineUnit& unit)
{
    auto& units = Units();
    const auto at = std::upper_bound(units.begin(), units.end(), unit,
        [](const TEngineUnit& a, const TEngineUnit& b) { return int(a.order) < int(b.order); });
    units.insert(at, unit);
    return true;
}

std::span<const TEngineProcedure> SetUpProcedures()
{
    return kSetUpProcedures;
}

void EngineSetUp(const TEngineLog& log)
{
    if (gEngineUp)
        return;
    const auto& units = Units();
    for (const TEngineProcedure& procedure : kSetUpProcedures) {
        Log(log, "set up " + std::to_string(procedure.number) + " " + procedure.name);
        for (const TEngineUnit& unit : units) {
            if (ProcedureOf(unit) == procedure.number && unit.setUp)
                unit.setUp();
        }
    }
    gEngineUp = true;
}

void EngineTearDown(const TEngineLog& log)
{
    if (!gEngineUp)
        return;
    const auto& units = Units();
    Log(log, "free managers and caches");
    for (auto it = units.rbegin(); it != units.rend(); ++it) {
        if (FinalisationOf(*it) < 0 && it->tearDown)
            it->tearDown();
    }
    for (const TEngineProcedure& procedure : kFinalisation) {
        Log(log, std::string("finalise ") + procedure.name);
        for (auto it = units.rbegin(); it != units.rend(); ++it) {
            if (FinalisationOf(*it) == procedure.number && it->tearDown)
                it->tearDown();
        }
    }
    gEngineUp = false;
}

bool EngineIsUp()
{
    return gEngineUp;
}

} // namespace vel
