// Set-up and teardown of the engine's program-wide managers and pools, in one fixed order.
// The program runs it once at start-up; tests run it around every test so no state leaks.
//
// Each manager registers its unit from its own source file (VEL_ENGINE_UNIT), so a program or test
// that links the manager also sets it up; the order comes from TEngineUnitOrder, never from link order.
#pragma once

#include <functional>
#include <span>
#include <string_view>

namespace vel {

// The start-up order of the engine's units: unit N00-N99 belongs to set-up procedure N of the
// program's set-up list (see SetUpProcedures). Set-up runs in this order; teardown follows the
// finalisation list. Add a unit at its place in the order.
enum class TEngineUnitOrder : int {
    ProcessEnvironment = 100,
    Crc = 200,
    OoxmlConstants = 300,
    HttpLibrary = 400,
    Graphics = 900,
    Settings = 1300,
    FileLists = 1305,
    UiTexts = 1310,
    Utilities = 1400,
    FontManager = 1450,
    ColorManager = 1460,
    ModelPools = 1465,
    TabManager = 1470,
    CharFormatTable = 1480,
    StyleManager = 1490,
    DocumentEngine = 1800,
    BorderTable = 1805,
    DocumentRegistries = 1810,
    LinePool = 1820,
    CommandTable = 1900,
    CharClasses = 2000, // document constants
    HotKeys = 2200,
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

// One procedure of the set-up list (numbered 1-26) or of the finalisation list.
struct TEngineProcedure {
    int number;
    const char* name;
};
// The 26 set-up procedures in their order.
std::span<const TEngineProcedure> SetUpProcedures();
// Receives one line per procedure as it runs: "set up N name", "free managers and caches",
// "finalise name".
using TEngineLog = std::function<void(std::string_view line)>;

// Runs the set-up list: every procedure in order, each running the units registered in its range.
void EngineSetUp(const TEngineLog& log = {});
// Frees first the units whose procedure the finalisation list does not name (the shared managers
// and caches, in reverse set-up order), then runs the finalisation list in its order.
void EngineTearDown(const TEngineLog& log = {});
bool EngineIsUp();

} // namespace vel

#define VEL_ENGINE_UNIT_CAT2(a, b) a##b
#define VEL_ENGINE_UNIT_CAT(a, b) VEL_ENGINE_UNIT_CAT2(a, b)
// VEL_ENGINE_UNIT(TEngineUnitOrder::FontManager, "fonts", SetUpFn, TearDownFn);
#define VEL_ENGINE_UNIT(order, name, setUp, tearDown)                                                        \
    static const bool VEL_ENGINE_UNIT_CAT(velEngineUnit_, __LINE__)                                          \
        = ::vel::RegisterEngineUnit(::vel::TEngineUnit { order, name, setUp, tearDown })
