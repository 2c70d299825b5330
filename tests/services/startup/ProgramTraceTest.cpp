/*
 * Fills a TProgramTrace and compares the lines it keeps in memory with those mirrored to a file,
 * where each entry gains the process id as a prefix.
 */
#include "services/startup/ProgramTrace.h"

#include "platform/Files.h"
#include "support/EngineFixture.h"

#include <unistd.h>

namespace vel {
namespace {

TEST(ProgramTraceTest, LinesGivenTogetherAreKeptAndWrittenOneByOne)
{
    test::TTempDir dir;
    TProgramTrace trace;
    trace.MirrorTo(dir / "trace.txt");
    trace.Add("first step");
    trace.AddLines("toolbar button 1 at 0,0\ntoolbar button 2 at 9,0\n");
    trace.AddLines("last without an end");
    // Add keeps an embedded line break inside one entry, where AddLines would split it; in the
    // file "parts" therefore has no process id before it.
    trace.Add("two\nparts");
    EXPECT_EQ(trace.Lines(), (std::vector<std::string> { "first step", "toolbar button 1 at 0,0",
                                 "toolbar button 2 at 9,0", "last without an end", "two\nparts" }));
    const std::string pid = std::to_string(::getpid()) + " ";
    EXPECT_EQ(ReadFileBytes(dir / "trace.txt"),
        pid + "first step\n" + pid + "toolbar button 1 at 0,0\n" + pid + "toolbar button 2 at 9,0\n" + pid
            + "last without an end\n" + pid + "two\nparts\n");
}

} // namespace
} // namespace vel
