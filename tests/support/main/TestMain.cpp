// The main of every test program: the test framework's own, with the report of a crash or a stop that
// names the running case (support/CrashReport.h), run in folders of its own (support/TestHome.h).
#include "support/CrashReport.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    const vel::test::TTestHome home;
    ::testing::InitGoogleTest(&argc, argv);
    vel::test::InstallCrashReport();
    return RUN_ALL_TESTS();
}
