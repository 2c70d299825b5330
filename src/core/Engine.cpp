#include "core/Engine.h"

#include <iterator>

namespace vel {

namespace {

// The design's start-up order. Each manager adds its unit here, at its place in the order.
const TEngineUnit kUnits[] = {
    {"none", [] {}, [] {}},
};

bool gEngineUp = false;

} // namespace

void EngineSetUp()
{
    if (gEngineUp)
        return;
    for (const TEngineUnit& unit : kUnits)
        unit.setUp();
    gEngineUp = true;
}

void EngineTearDown()
{
    if (!gEngineUp)
        return;
    for (auto it = std::rbegin(kUnits); it != std::rend(kUnits); ++it)
        it->tearDown();
    gEngineUp = false;
}

bool EngineIsUp()
{
    return gEngineUp;
}

} // namespace vel
