// The clip bank's window as a user leaves it: shown with its key (F8) when the program ends, it is
// there again at the next start, beside the document that was opened, which stays the active one;
// hidden when the program ends, the next start leaves it hidden.
#include "ProgramOnDisplay.h"
#include "platform/Files.h"
#include "support/EngineFixture.h"

#include <fstream>
#include <gtest/gtest.h>
#include <regex>

namespace vel {
namespace {

class ClipBankRestartRoadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        run = std::make_unique<test::TProgramOnDisplay>(temp.Path());
        ASSERT_TRUE(run->StartDisplay()) << "Xvfb could not be started (package xvfb)";
        ASSERT_TRUE(run->Xdo({ "version" })) << "xdotool is missing (package xdotool)";
        std::ofstream(Settings()) << "[General]\nRunCount=1\n";
        std::ofstream(temp.Path() / "Note.rtf") << "{\\rtf1\\ansi A note.\\par}";
    }
    void TearDown() override { run.reset(); }

    fs::path Settings() const { return run->ConfigFolder() / "Velmoria.ini"; }
    // The View section's flags as the settings file holds them (their default when it holds none).
    long ViewFlags() const
    {
        constexpr long kDefault = 0xA326;
        std::string bytes;
        std::error_code ec;
        ReadFileBytes(Settings(), bytes, ec);
        const size_t section = bytes.find("[View]");
        if (section == std::string::npos)
            return kDefault;
        std::smatch m;
        std::string rest = bytes.substr(section);
        rest = rest.substr(0, rest.find("\n[", 1));
        if (!std::regex_search(rest, m, std::regex("\\nFlags=(-?[0-9]+)")))
            return kDefault;
        return std::stol(m[1]);
    }
    // Starts the program on the note and gives its window the keys.
    void StartOnTheNote()
    {
        ASSERT_TRUE(run->Start({ QString::fromStdString((temp.Path() / "Note.rtf").string()) }));
        window = run->WaitForWindow("Note.rtf");
        ASSERT_TRUE(window) << "the program's window did not show";
        ASSERT_TRUE(run->Focus(*window));
        ASSERT_TRUE(run->WaitForTrace("main window shown"));
    }

    test::TTempDir temp;
    std::unique_ptr<test::TProgramOnDisplay> run;
    std::optional<QString> window;
};

TEST_F(ClipBankRestartRoadTest, TheBanksWindowComesBackWhenItWasShownAtTheEnd)
{
    StartOnTheNote();
    ASSERT_TRUE(run->Xdo({ "key", "F8" }));
    ASSERT_TRUE(run->WaitForTrace("clip bank shown")) << "F8 did not show the clip bank";
    EXPECT_EQ(run->Terminate(), 0);
    const long shown = ViewFlags();
    EXPECT_NE(shown & 0x10, 0) << "the shown window was not remembered";

    StartOnTheNote();
    const std::optional<std::string> reopened = run->WaitForTrace("clip bank reopened");
    ASSERT_TRUE(reopened) << "the clip bank did not come back";
    EXPECT_EQ(*reopened, "clip bank reopened; active: Note.rtf") << "the note stays the active document";
    // Hidden again with its key, it stays hidden at the next start.
    ASSERT_TRUE(run->Focus(*window));
    ASSERT_TRUE(run->Xdo({ "key", "F8" }));
    ASSERT_TRUE(run->WaitForTrace("clip bank hidden")) << "F8 did not hide the clip bank";
    EXPECT_EQ(run->Terminate(), 0);
    EXPECT_EQ(ViewFlags() & 0x10, 0) << "the hidden window was remembered as shown";
    EXPECT_EQ(ViewFlags() | 0x10, shown) << "the other view flags stay as they were";
}

} // namespace
} // namespace vel
