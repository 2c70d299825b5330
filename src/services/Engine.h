// Set-up and teardown of the engine's program-wide managers and pools, in one fixed order.
// The program runs it once at start-up; tests run it around every test so no state leaks.
//
// Each manager registers its unit from its own source file (VEL_ENGINE_UNIT), so a program or test
// that links the manager also sets it up; the order comes from TEngineUnitOrder, never from link order.
#pragma once

namespace vel {

// The design's start-up order of the engine's units. Set-up runs in this order, teardown in reverse.
// Add a unit at its place in the order.
enum class TEngineUnitOrder : int {
    Crc = 100,
    OoxmlConstants = 200,
    HttpLibrary = 400,
    Graphics = 900,
    Settings = 1300,
    UiTexts = 1310,
    Utilities = 1400,
    FontManager = 1500,
    ColorManager = 1510,
    ModelPools = 1515,
    TabManager = 1520,
    CharFormatTable = 1530,
    StyleManager = 1540,
    DocumentEngine = 1800,
    BorderTable = 1805,
    DocumentRegistries = 1810,
    CharClasses = 2000,
    LinePool = 2100,
    Xml = 2300,
    RtfKeywords = 2400,
};

struct TEngineUnit {
    TEngineUnitOrder order;
    const char* name;
    void (*setUp)();
    void (*tearDown)();
};

// Adds a unit to the list; used through VEL_ENGINE_UNIT at namespace scope.
bool RegisterEngineUnit(const TEngineUnit& unit);

void EngineSetUp();
void EngineTearDown();
bool EngineIsUp();

} // namespace vel

#define VEL_ENGINE_UNIT_CAT2(a, b) a##b
#define VEL_ENGINE_UNIT_CAT(a, b) VEL_ENGINE_UNIT_CAT2(a, b)
// VEL_ENGINE_UNIT(TEngineUnitOrder::FontManager, "fonts", SetUpFn, TearDownFn);
#define VEL_ENGINE_UNIT(order, name, setUp, tearDown)                                                        \
    static const bool VEL_ENGINE_UNIT_CAT(velEngineUnit_, __LINE__)                                          \
        = ::vel::RegisterEngineUnit(::vel::TEngineUnit { order, name, setUp, tearDown })
