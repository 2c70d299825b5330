#include "services/Engine.h"

#include <algorithm>
#include <vector>

namespace vel {

namespace {

// Function-local so registration from other files' static initialisers is safe.
std::vector<TEngineUnit>& Units()
{
    static std::vector<TEngineUnit> units;
    return units;
}

bool gEngineUp = false;

} // namespace

bool RegisterEngineUnit(const TEngineUnit& unit)
{
    auto& units = Units();
    const auto at = std::upper_bound(units.begin(), units.end(), unit,
        [](const TEngineUnit& a, const TEngineUnit& b) { return int(a.order) < int(b.order); });
    units.insert(at, unit);
    return true;
}

void EngineSetUp()
{
    if (gEngineUp)
        return;
    for (const TEngineUnit& unit : Units()) {
        if (unit.setUp)
            unit.setUp();
    }
    gEngineUp = true;
}

void EngineTearDown()
{
    if (!gEngineUp)
        return;
    const auto& units = Units();
    for (auto it = units.rbegin(); it != units.rend(); ++it) {
        if (it->tearDown)
            it->tearDown();
    }
    gEngineUp = false;
}

bool EngineIsUp()
{
    return gEngineUp;
}

} // namespace vel
