// What a test program says when it dies of a signal. The programs run with --gtest_brief, which names a
// case only when it ends: a crash (SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL) or a stop by the test
// runner's time limit (SIGTERM) would otherwise leave no trace of the case that was running. The
// report names it and shows the backtrace of the thread that failed (of the main thread for a stop),
// then the signal takes its default course, so the runner still sees the program die of it.
#pragma once

namespace vel::test {

// Installs the signal handlers and the listener that keeps the running case's name; called once by
// the test programs' main after the test framework has read its flags.
void InstallCrashReport();

} // namespace vel::test
