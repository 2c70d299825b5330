/*
 * Checks the restart that is scheduled while the program runs and carried out later, by starting a
 * real child process and waiting for it. At most one program is pending, it is held for the whole
 * process, and a run attempt uses it up whether or not it starts. The confirmation tests feed
 * scripted answers to the fixture's message boxes and then look at what was shown and whether a
 * restart is pending.
 */
#include "services/files/Restart.h"
#include "platform/Files.h"
#include "support/EngineFixture.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

namespace vel {
namespace {

namespace fs = std::filesystem;

class RestartTest : public vel::test::EngineTest {
protected:
    void TearDown() override
    {
        // A schedule left over from one test would otherwise still be pending in the next.
        CancelScheduledRestart();
        EngineTest::TearDown();
    }
};

// Reaps the child and returns its exit code, or -1 when waiting fails or a signal ended it.
int WaitFor(pid_t pid)
{
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(RestartTest, RunsTheScheduledProgramWithItsArgumentsVerbatim)
{
    // Arguments reach the program as they are: no shell sees them.
    const fs::path target = temp.Path() / "made by restart; rm -rf $HOME";
    ScheduleRestart("/usr/bin/touch", { target.string() });
    EXPECT_TRUE(IsRestartScheduled());
    // The argument names the one program that may run. The test passes touch here, so the
    // scheduled touch matches and starts.
    const pid_t pid = RunScheduledProgramAs("/usr/bin/touch");
    ASSERT_GT(pid, 0);
    EXPECT_EQ(WaitFor(pid), 0);
    EXPECT_TRUE(fs::exists(target));
    EXPECT_FALSE(IsRestartScheduled());
    EXPECT_EQ(RunScheduledProgram(), -1); // runs once
}

TEST_F(RestartTest, OnlyTheProgramItselfRunsAtExit)
{
    // A downloaded set-up program, or anything else that is not this program, is never started.
    const fs::path target = temp.Path() / "must not exist";
    ScheduleRestart("/usr/bin/touch", { target.string() });
    // The scheduled touch differs from the test's own executable, so nothing starts and the result
    // is -1.
    EXPECT_EQ(RunScheduledProgramAs(CurrentExecutablePath()), -1);
    EXPECT_FALSE(fs::exists(target));
    EXPECT_FALSE(IsRestartScheduled()) << "a refused program is forgotten";
}

TEST_F(RestartTest, NothingScheduledOrMissingProgram)
{
    EXPECT_EQ(RunScheduledProgram(), -1);
    ScheduleRestart(temp.Path() / "no-such-program", {});
    EXPECT_EQ(RunScheduledProgram(), -1);
    EXPECT_TRUE(IsProcessElevated());
    EXPECT_TRUE(fs::exists(CurrentExecutablePath()));
}

TEST_F(RestartTest, ConfirmAsksThenSchedulesTheRunningProgram)
{
    messages.script = { { mrOk, false } };
    EXPECT_TRUE(ConfirmRestart(true, [] { return false; }, { "-dls" }));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text,
        "Velmoria needs to be restarted in order for the configuration changes to take effect.");
    EXPECT_EQ(messages.shown[0].kind, TMessageKind::Confirm);
    EXPECT_EQ(messages.shown[0].buttons, mbOK | mbCancel);
    EXPECT_TRUE(IsRestartScheduled());
}

TEST_F(RestartTest, ConfirmCancelledOrWaitingForOtherInstances)
{
    messages.script = { { mrCancel, false } };
    EXPECT_FALSE(ConfirmRestart(true, [] { return false; }, {}));
    EXPECT_FALSE(IsRestartScheduled());

    // Before the main window is up nobody is asked the first question; other instances are waited for.
    messages.shown.clear();
    // The callback says "others are running" for its first two calls and not for the third, which
    // gives two boxes.
    int checks = 0;
    messages.script = { { mrOk, false }, { mrOk, false } };
    EXPECT_TRUE(ConfirmRestart(false, [&] { return ++checks <= 2; }, {}));
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[0].text, "Please close other running instances of Velmoria.");
    EXPECT_TRUE(IsRestartScheduled());

    CancelScheduledRestart();
    messages.shown.clear();
    messages.script = { { mrOk, false }, { mrCancel, false } };
    // Here the callback stays true: Ok answers the restart question, and Cancel ends the wait for
    // other instances.
    EXPECT_FALSE(ConfirmRestart(true, [] { return true; }, {}));
    EXPECT_EQ(messages.shown.size(), 2u);
    EXPECT_FALSE(IsRestartScheduled());
}

} // namespace
} // namespace vel
