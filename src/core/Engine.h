// Set-up and teardown of the engine's program-wide managers and pools, in one fixed order.
// The program runs it once at start-up; tests run it around every test so no state leaks.
#pragma once

namespace vel {

// One unit of the start-up list: set up in list order, torn down in reverse.
struct TEngineUnit {
    const char* name;
    void (*setUp)();
    void (*tearDown)();
};

void EngineSetUp();
void EngineTearDown();
bool EngineIsUp();

} // namespace vel
