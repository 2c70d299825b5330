#include "support/CrashReport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <execinfo.h>
#include <pthread.h>
#include <unistd.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VEL_CRASH_REPORT_UNDER_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define VEL_CRASH_REPORT_UNDER_ASAN 1
#endif

namespace vel::test {

namespace {

// Everything the handler writes is prepared beforehand: inside it only write(2), backtrace() (its
// library loaded at installation) and raise() run.
constexpr size_t kCrashTextSize = 1024;
// "<program>: " and the running case (or where the program was when none ran).
char gCrashProgram[128];
char gCrashWhere[kCrashTextSize];
std::atomic<size_t> gCrashWhereLength { 0 };
std::atomic<bool> gCrashReporting { false };
pthread_t gCrashMainThread;
bool gCrashMainKnown = false;
// A stack of its own for the main thread's handler, so that a stack overflow is reported too.
alignas(16) char gCrashAltStack[64 * 1024];

struct TCrashSignal {
    int number;
    const char* name;
    const char* what; // "died of" for a fault, "was stopped by" for a termination
};

constexpr TCrashSignal kCrashSignals[] = {
    { SIGSEGV, "SIGSEGV", "died of" },
    { SIGABRT, "SIGABRT", "died of" },
    { SIGBUS, "SIGBUS", "died of" },
    { SIGFPE, "SIGFPE", "died of" },
    { SIGILL, "SIGILL", "died of" },
    { SIGTERM, "SIGTERM (a time limit ran out?)", "was stopped by" },
};

void WriteAll(const char* text, size_t length)
{
    while (length > 0) {
        const ssize_t written = ::write(STDERR_FILENO, text, length);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        text += written;
        length -= size_t(written);
    }
}

void WriteText(const char* text)
{
    WriteAll(text, std::strlen(text));
}

// Copies `parts` one after another into `into` (of `size` bytes), cut to fit; the length written.
size_t Join(char* into, size_t size, std::initializer_list<const char*> parts)
{
    size_t length = 0;
    for (const char* part : parts) {
        const size_t take = std::min(std::strlen(part), size - 1 - length);
        std::memcpy(into + length, part, take);
        length += take;
    }
    into[length] = '\0';
    return length;
}

void SetWhere(std::initializer_list<const char*> parts)
{
    // The handler reads the text up to the length published last; a case starting meanwhile on
    // another thread cannot happen (the framework runs cases one after another).
    gCrashWhereLength.store(0, std::memory_order_release);
    const size_t length = Join(gCrashWhere, sizeof gCrashWhere, parts);
    gCrashWhereLength.store(length, std::memory_order_release);
}

void OnCrashSignal(int number)
{
    const TCrashSignal* signal = nullptr;
    for (const TCrashSignal& known : kCrashSignals)
        if (known.number == number)
            signal = &known;
    // A stop asked of the whole program lands on any of its threads: the main thread, where the
    // cases run, is the one whose backtrace tells where it hangs.
    if (number == SIGTERM && gCrashMainKnown && !::pthread_equal(::pthread_self(), gCrashMainThread)) {
        ::pthread_kill(gCrashMainThread, SIGTERM);
        return;
    }
    // A second thread failing meanwhile waits for the first report to end the program.
    if (gCrashReporting.exchange(true)) {
        for (;;)
            ::pause();
    }
    WriteText("\n*** ");
    WriteText(gCrashProgram);
    WriteText(signal ? signal->what : "died of");
    WriteText(" ");
    WriteText(signal ? signal->name : "a signal");
    WriteText(" ");
    WriteAll(gCrashWhere, gCrashWhereLength.load(std::memory_order_acquire));
    WriteText("\n*** backtrace:\n");
    void* frames[128];
    const int count = ::backtrace(frames, int(std::size(frames)));
    ::backtrace_symbols_fd(frames, count, STDERR_FILENO);
    WriteText("*** end of backtrace\n");
    // The signal's own course: the program ends of it, as the test runner expects.
    struct sigaction fallback { };
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(number, &fallback, nullptr);
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, number);
    ::pthread_sigmask(SIG_UNBLOCK, &unblock, nullptr);
    ::raise(number);
}

class TRunningCaseListener final : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo& info) override
    {
        SetWhere({ "while running ", info.test_suite_name(), ".", info.name() });
    }
    void OnTestEnd(const ::testing::TestInfo& info) override
    {
        SetWhere({ "after ", info.test_suite_name(), ".", info.name(), " (no case running)" });
    }
    void OnTestProgramEnd(const ::testing::UnitTest&) override
    {
        SetWhere({ "after the last case (at exit)" });
    }
};

} // namespace

void InstallCrashReport()
{
    const char* program = program_invocation_short_name ? program_invocation_short_name : "test program";
    Join(gCrashProgram, sizeof gCrashProgram, { program, " " });
    SetWhere({ "before the first case" });
    gCrashMainThread = ::pthread_self();
    gCrashMainKnown = true;
    // backtrace() loads its unwinder at its first call, which may allocate: not in the handler.
    void* warmUp[2];
    ::backtrace(warmUp, 2);

    stack_t altStack {};
    altStack.ss_sp = gCrashAltStack;
    altStack.ss_size = sizeof gCrashAltStack;
    ::sigaltstack(&altStack, nullptr);
    for (const TCrashSignal& signal : kCrashSignals) {
#ifdef VEL_CRASH_REPORT_UNDER_ASAN
        // The address sanitizer's own report of a fault says more.
        if (signal.number != SIGTERM && signal.number != SIGABRT)
            continue;
#endif
        struct sigaction action { };
        action.sa_handler = OnCrashSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_ONSTACK;
        ::sigaction(signal.number, &action, nullptr);
    }
    ::testing::UnitTest::GetInstance()->listeners().Append(new TRunningCaseListener);
}

} // namespace vel::test
