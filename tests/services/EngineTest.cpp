/*
 * Brings the engine up and down once and compares the lines that both calls report to a callback
 * with the complete expected list, so a step that is added, dropped, renamed or moved fails the
 * test.
 */
#include "services/Engine.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

TEST(EngineOrderTest, SetUpAndFinalisationRunInTheirFixedOrder)
{
    std::vector<std::string> log;
    const auto record = [&log](std::string_view line) { log.emplace_back(line); };
    // The up or down state belongs to the whole process, so the log would mean nothing if the
    // engine were already up; the test stops here in that case.
    ASSERT_FALSE(EngineIsUp());
    EngineSetUp(record);
    EngineTearDown(record);
    // Twenty-six numbered set-up lines come first. Tearing down is not their mirror image:
    // managers and caches go first, few steps have a finalisation, and menus go before settings
    // and command bars, although they were set up before both.
    const std::vector<std::string> expected = { "set up 1 process environment", "set up 2 CRC table",
        "set up 3 OOXML constants", "set up 4 download library", "set up 5 run-time library texts",
        "set up 6 visual themes", "set up 7 streams and lists", "set up 8 notifications", "set up 9 graphics",
        "set up 10 Direct2D", "set up 11 controls", "set up 12 menus", "set up 13 settings",
        "set up 14 utilities", "set up 15 command bars", "set up 16 spellchecker", "set up 17 thesaurus",
        "set up 18 document engine", "set up 19 command table", "set up 20 document constants",
        "set up 21 find", "set up 22 hot keys", "set up 23 XML", "set up 24 RTF keywords",
        "set up 25 DOC drawing records", "set up 26 clip library", "free managers and caches",
        "finalise clip library", "finalise document engine", "finalise spellchecker", "finalise menus",
        "finalise settings", "finalise command bars", "finalise controls", "finalise graphics",
        "finalise visual themes", "finalise user-interface text localisation",
        "finalise process environment" };
    EXPECT_EQ(log, expected);
    EXPECT_FALSE(EngineIsUp());
}

} // namespace
} // namespace vel
