/*
 * Checks how events travel from PlayEventSound to their listeners, and how event ids, internal
 * names and display names fit together. The listener tests register a recorder with
 * ProgramEvents(), which notes each id with its repeated mark in order of arrival, so one list
 * comparison shows missing, extra and misplaced events. What a recorder hears depends on shared
 * state: who is registered, whether sounds are suspended, and the key-down count. Recorders are
 * local variables registered by address, so each must be removed before its test ends.
 */
#include "services/events/ProgramEvents.h"

#include "services/texts/ResourceTables.h"
#include "support/EngineFixture.h"

#include <algorithm>

namespace vel {
namespace {

class ProgramEventsTest : public test::EngineTest { };

class TRecorder final : public IProgramEventListener {
public:
    void OnProgramEvent(int eventId, bool repeated) override { heard.push_back({ eventId, repeated }); }
    std::vector<std::pair<int, bool>> heard;
};

TEST(EventNamesTest, LookUpByExactName)
{
    EXPECT_EQ(FindEventIdByName("TYPE_KEY_A"), 12100);
    EXPECT_EQ(FindEventIdByName("type_key_a"), -1) << "names are compared with their case";
    EXPECT_EQ(FindEventIdByName("MOUSE_DOUBLECLICK"), 13100);
    EXPECT_EQ(FindEventIdByName("ABOUT"), 9000);
    EXPECT_EQ(FindEventIdByName("WRITINGTARGET"), 15000);
    EXPECT_EQ(FindEventIdByName("TYPE_KEY_9"), 12209);
    EXPECT_EQ(FindEventIdByName(""), -1);
    EXPECT_EQ(FindEventIdByName("ZZZ"), -1);
    EXPECT_EQ(EventInternalName(2065), "AUTOSAVE");
    EXPECT_EQ(EventInternalName(12460), "") << "overtyping has a display name only";
}

TEST(EventNamesTest, TableIsSortedAndEveryNamedEventIsFound)
{
    const auto table = EventNameTable();
    // is_sorted lets equal neighbours pass, but two entries sharing a name with different ids
    // would fail the lookup below.
    EXPECT_TRUE(std::is_sorted(table.begin(), table.end(),
        [](const TEventName& a, const TEventName& b) { return a.name < b.name; }));
    for (const TEventName& entry : table)
        EXPECT_EQ(FindEventIdByName(entry.name), entry.id) << entry.name;
}

TEST_F(ProgramEventsTest, EveryDisplayedEventButOneHasAnInternalName)
{
    // The Sounds dialog lists the display names; a scheme attaches sounds by internal name.
    const TResourceTable& names = EventsTable();
    int withoutName = 0;
    for (size_t i = 0; i < names.Count(); ++i) {
        if (EventInternalName(int(names.IdAt(i))).empty())
            ++withoutName;
    }
    EXPECT_EQ(names.Count(), 68u);
    EXPECT_EQ(withoutName, 1) << "only 12460 (overtyping) has no internal name";
}

TEST_F(ProgramEventsTest, ListenersHearEventsUnlessSuspended)
{
    TRecorder first, second;
    PlayEventSound(peProgramStart); // nobody listens yet: nothing happens
    ProgramEvents().AddListener(&first);
    ProgramEvents().AddListener(&second);
    ProgramEvents().AddListener(&first); // once only
    PlayEventSound(peProgramStart);
    {
        // Sounds are off until the closing brace; event 2060 is lost, not delivered later, as
        // neither list holds it.
        TSoundsSuspended quiet;
        PlayEventSound(2060);
    }
    PlayEventSound(peProgramExit);
    ProgramEvents().RemoveListener(&second);
    PlayEventSound(4200);
    EXPECT_EQ(
        first.heard, (std::vector<std::pair<int, bool>> { { 200, false }, { 220, false }, { 4200, false } }));
    EXPECT_EQ(second.heard, (std::vector<std::pair<int, bool>> { { 200, false }, { 220, false } }));
    ProgramEvents().RemoveListener(&first);
}

// The mark needs both a held key and an event that repeats: with a key-down count of 3, peDelete
// is marked and 4200 is not. peSafeCopy is marked even before the count is set.
TEST_F(ProgramEventsTest, HeldKeysMarkTheirEventsRepeated)
{
    TRecorder recorder;
    ProgramEvents().AddListener(&recorder);
    PlayEventSound(peDelete);
    PlayEventSound(peSafeCopy); // always repeated
    ProgramEvents().SetKeyDownCount(3); // Delete held down
    PlayEventSound(peDelete);
    PlayEventSound(peTypeBreak);
    PlayEventSound(4200); // not a key-repeat event
    ProgramEvents().RemoveListener(&recorder);
    EXPECT_EQ(recorder.heard,
        (std::vector<std::pair<int, bool>> { { peDelete, false }, { peSafeCopy, true }, { peDelete, true },
            { peTypeBreak, true }, { 4200, false } }));
}

} // namespace
} // namespace vel
