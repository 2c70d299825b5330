// A test program that dies of a signal names the case that was running and shows the backtrace of
// where it was, then still dies of that signal, so the test runner reports the crash as it did. A
// stop by the runner's time limit (SIGTERM, which any thread may receive) names the case too.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <pthread.h>
#include <string>
#include <thread>

namespace vel {
namespace {

struct TDeath {
    int signal;
    const char* report;
    void (*die)();
};

void WriteThroughNull()
{
    int* volatile nowhere = nullptr;
    *nowhere = 1;
}

void DivideByZero()
{
    volatile int one = 1;
    volatile int zero = 0;
    volatile int result = one / zero;
    (void)result;
}

void StopFromAnotherThread()
{
    std::thread other([] { ::pthread_kill(::pthread_self(), SIGTERM); });
    other.join();
}

TEST(CrashReportTest, ASignalNamesTheRunningCaseAndStillEndsTheProgram)
{
    // The dying copy is forked from this one, which knows the running case: a copy started afresh
    // runs its case without telling the listeners.
    GTEST_FLAG_SET(death_test_style, "fast");
    const TDeath deaths[] = {
        { SIGSEGV, "died of SIGSEGV", WriteThroughNull },
        { SIGABRT, "died of SIGABRT", [] { std::abort(); } },
        { SIGBUS, "died of SIGBUS", [] { std::raise(SIGBUS); } },
        { SIGFPE, "died of SIGFPE", DivideByZero },
        { SIGILL, "died of SIGILL", [] { __builtin_trap(); } },
        { SIGTERM, "was stopped by SIGTERM", StopFromAnotherThread },
    };
    for (const TDeath& death : deaths) {
        SCOPED_TRACE(death.report);
        const std::string expected = std::string(death.report)
            + ".* while running CrashReportTest\\.ASignalNamesTheRunningCaseAndStillEndsTheProgram\n"
              "\\*\\*\\* backtrace:\n.*\\[0x[0-9a-f]+\\]";
        EXPECT_EXIT(death.die(), testing::KilledBySignal(death.signal), expected);
    }
}

} // namespace
} // namespace vel
