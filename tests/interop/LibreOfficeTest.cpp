// Running the outside program: arguments reach it as they are (no shell in between), and a run
// past its time is stopped with every process it started.
#include "interop/LibreOffice.h"

#include "formats/import/ImportTestSupport.h"
#include "platform/Files.h"
#include "support/EngineFixture.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>

namespace vel::test {
namespace {

TEST(OutsideProgram, ArgumentsArriveUnsplitAndUnexpanded)
{
    TTempDir temp;
    const auto log = temp / "log";
    const TProcessResult run = RunProcess({ "/bin/echo", "a  b; $HOME `x`" }, std::chrono::seconds(20), log);
    ASSERT_TRUE(run.started);
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(ReadFileBytes(log), "a  b; $HOME `x`\n");
}

TEST(OutsideProgram, RunPastItsTimeIsStoppedWithItsChildren)
{
    TTempDir temp;
    const auto log = temp / "log";
    // The shell starts a child of its own and reports its id, then waits for it.
    const TProcessResult run
        = RunProcess({ "/bin/sh", "-c", "sleep 30 & echo $!; wait" }, std::chrono::seconds(1), log);
    ASSERT_TRUE(run.started);
    EXPECT_TRUE(run.timedOut);
    EXPECT_LT(run.seconds, 10.0);
    const pid_t child = pid_t(std::stol(ReadFileBytes(log)));
    ASSERT_GT(child, 1);
    // The child is gone (or a zombie waiting for init) once its group was killed.
    for (int i = 0; i < 100 && ::kill(child, 0) == 0; ++i)
        ::usleep(20000);
    std::string state;
    std::error_code ec;
    ReadFileBytes("/proc/" + std::to_string(child) + "/stat", state, ec);
    EXPECT_TRUE(ec || state.find(" Z ") != std::string::npos) << state;
}

TEST(OutsideProgram, MissingProgramIsReportedNotStarted)
{
    TTempDir temp;
    EXPECT_FALSE(RunProcess({ "/nonexistent/soffice" }, std::chrono::seconds(5), temp / "log").started);
}

// A conversion in a new profile folder starts as a user's installed copy starts: LibreOffice does not
// rerun its graphics self-test (which costs each start about 15 s of processor time) and still
// converts.
TEST(OutsideProgram, NewProfileConvertsWithoutTheGraphicsSelfTest)
{
    TTempDir temp;
    const auto source = temp / "one line.rtf";
    WriteBytes(source, R"({\rtf1 one line\par})");
    const TConversion conversion = ConvertWithLibreOffice(
        { source }, "txt:Text (encoded):UTF8", temp / "out", temp / "profile", std::chrono::seconds(300));
    ASSERT_TRUE(conversion.error.empty()) << conversion.error << "\n" << conversion.log;
    EXPECT_NE(ReadFileBytes(temp / "out" / "one line.txt").find("one line"), std::string::npos);
    const std::string registry = ReadFileBytes(temp / "profile" / "user" / "registrymodifications.xcu");
    EXPECT_NE(registry.find("ooSetupLastVersion"), std::string::npos);
    EXPECT_FALSE(fs::exists(temp / "profile" / "user" / "GraphicsRenderTests.log"))
        << "LibreOffice ran its graphics self-test in a new profile";
}

TEST(OutsideProgram, ProfileFolderBecomesAnEscapedFileUrl)
{
    EXPECT_EQ(FileUrl("/tmp/a b%/c-1_x.y~"), "file:///tmp/a%20b%25/c-1_x.y~");
}

} // namespace
} // namespace vel::test
