// Running the outside program: arguments reach it as they are (no shell in between), and a run that
// has hung (no processor time, no output) is stopped with every process it started, however long a
// run that keeps working takes.
#include "interop/LibreOffice.h"

#include "formats/import/ImportTestSupport.h"
#include "platform/Files.h"
#include "support/EngineFixture.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <thread>
#include <vector>

namespace vel::test {
namespace {

TEST(OutsideProgram, ArgumentsArriveUnsplitAndUnexpanded)
{
    TTempDir temp;
    const auto log = temp / "log";
    const TProcessResult run = RunProcess({ "/bin/echo", "a  b; $HOME `x`" }, std::chrono::seconds(20), log);
    ASSERT_TRUE(run.started);
    EXPECT_FALSE(run.stalled);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(ReadFileBytes(log), "a  b; $HOME `x`\n");
}

TEST(OutsideProgram, StalledRunIsStoppedWithItsChildren)
{
    TTempDir temp;
    const auto log = temp / "log";
    // The shell starts a child of its own and reports its id, then both wait, spending nothing.
    const TProcessResult run
        = RunProcess({ "/bin/sh", "-c", "sleep 600 & echo $!; wait" }, std::chrono::seconds(2), log);
    ASSERT_TRUE(run.started);
    EXPECT_TRUE(run.stalled);
    EXPECT_LT(run.seconds, 300.0) << "stopped only at the end of its sleep";
    const pid_t child = pid_t(std::stol(ReadFileBytes(log)));
    ASSERT_GT(child, 1);
    // The child is gone (or a zombie waiting for init) once its group was killed.
    WaitUntil([child] { return ::kill(child, 0) != 0; });
    std::string state;
    std::error_code ec;
    ReadFileBytes("/proc/" + std::to_string(child) + "/stat", state, ec);
    EXPECT_TRUE(ec || state.find(" Z ") != std::string::npos) << state;
}

// Progress is processor time or output: a run is stalled only once neither has moved for the
// whole limit since the last time either did.
struct TStallStep {
    int second;
    uint64_t cpu;
    uint64_t output;
    bool stalled;
};

TEST(OutsideProgram, OnlyARunWithoutProgressForTheLimitIsStalled)
{
    using namespace std::chrono;
    const std::vector<TStallStep> steps = {
        { 0, 5, 0, false }, // the first look is progress
        { 50, 5, 0, false }, { 59, 9, 0, false }, // processor time: the minute starts again
        { 118, 9, 0, false }, { 119, 9, 7, false }, // output
        { 178, 9, 7, false }, { 179, 9, 7, true }, // a minute of neither
        { 180, 9, 8, false }, // new output ends the stall
    };
    TStallWatch watch(minutes(1));
    const steady_clock::time_point start {};
    for (const TStallStep& step : steps)
        EXPECT_EQ(watch.Stalled(start + seconds(step.second), step.cpu, step.output), step.stalled)
            << "at " << step.second << " s";
}

TEST(OutsideProgram, FolderStampChangesWithANewOrGrownFile)
{
    TTempDir temp;
    const fs::path out = temp / "out";
    EXPECT_EQ(FolderStamp(out), 0u);
    fs::create_directories(out);
    const uint64_t empty = FolderStamp(out);
    WriteBytes(out / "a.txt", "one");
    const uint64_t one = FolderStamp(out);
    EXPECT_NE(one, empty);
    EXPECT_EQ(FolderStamp(out), one) << "nothing changed";
    WriteBytes(out / "a.txt", "one two");
    const uint64_t grown = FolderStamp(out);
    EXPECT_NE(grown, one);
    WriteBytes(out / "b.txt", "");
    EXPECT_NE(FolderStamp(out), grown);
}

TEST(OutsideProgram, GroupProcessorTimeCountsABusyChild)
{
    TTempDir temp;
    // A shell whose child spins until the file goes; the group's time is read while it runs.
    const fs::path flag = temp / "spin";
    WriteBytes(flag, "");
    pid_t group = 0;
    std::thread runner([&] {
        RunProcess({ "/bin/sh", "-c", "echo $$; while [ -e \"$0\" ]; do :; done", flag.string() },
            kOutsideProgramStallLimit, temp / "log");
    });
    ASSERT_TRUE(WaitUntil([&] {
        std::string printed;
        std::error_code readError;
        if (!ReadFileBytes(temp / "log", printed, readError) || printed.empty())
            return false;
        group = pid_t(std::stol(printed));
        return ProcessGroupCpuTicks(group) > 0;
    })) << "the busy group spent no processor time";
    std::error_code ec;
    fs::remove(flag, ec);
    runner.join();
    EXPECT_EQ(ProcessGroupCpuTicks(group), 0u) << "the group is gone";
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
    const TConversion conversion
        = ConvertWithLibreOffice({ source }, "txt:Text (encoded):UTF8", temp / "out", temp / "profile");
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
