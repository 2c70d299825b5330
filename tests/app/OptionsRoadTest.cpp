// The Options dialog as a user reaches it, on a virtual display: Tools > Options, the measurement
// system set to inches with the keyboard, OK. The program takes the unit at once and has saved it;
// after quitting, the settings file holds it. Started again, Options, another unit, Cancel: the
// settings file stays byte for byte as it was, and so it is after quitting.
#include "ProgramOnDisplay.h"
#include "platform/Files.h"
#include "support/EngineFixture.h"

#include <fstream>
#include <gtest/gtest.h>

namespace vel {
namespace {

class OptionsRoadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        run = std::make_unique<test::TProgramOnDisplay>(temp.Path());
        ASSERT_TRUE(run->StartDisplay()) << "Xvfb could not be started (package xvfb)";
        ASSERT_TRUE(run->Xdo({ "version" })) << "xdotool is missing (package xdotool)";
        // A program that has run before (no first-run greeting) and measures in centimetres.
        std::ofstream(Settings()) << "[General]\nRunCount=1\nMeasurements=0\n";
        std::ofstream(temp.Path() / "Note.rtf") << "{\\rtf1\\ansi A note.\\par}";
    }
    void TearDown() override { run.reset(); }

    fs::path Settings() const { return run->ConfigFolder() / "Velmoria.ini"; }
    std::string SettingsBytes() const
    {
        std::string bytes;
        std::error_code ec;
        ReadFileBytes(Settings(), bytes, ec);
        return bytes;
    }

    // Starts the program on the note and opens Tools > Options from the menu with the keyboard.
    void StartAndOpenOptions()
    {
        ASSERT_TRUE(run->Start({ QString::fromStdString((temp.Path() / "Note.rtf").string()) }));
        const std::optional<QString> window = run->WaitForWindow("Note.rtf");
        ASSERT_TRUE(window) << "the program's window did not show";
        ASSERT_TRUE(run->Focus(*window));
        ASSERT_TRUE(run->Xdo({ "key", "alt+t", "o" }));
        const std::optional<QString> dialog = run->WaitForWindow("^Options$");
        ASSERT_TRUE(dialog) << "the Options dialog did not show";
        ASSERT_TRUE(run->Focus(*dialog));
    }
    // The measurement system box by its label's key, then a unit by its first letter.
    void ChooseUnit(const char* letter)
    {
        ASSERT_TRUE(run->Xdo({ "key", "alt+m" }));
        ASSERT_TRUE(run->Xdo({ "key", letter }));
    }

    test::TTempDir temp;
    std::unique_ptr<test::TProgramOnDisplay> run;
};

TEST_F(OptionsRoadTest, InchesStickAndCancelLeavesTheFileAlone)
{
    StartAndOpenOptions();
    ChooseUnit("i");
    ASSERT_TRUE(run->Xdo({ "key", "Return" }));
    ASSERT_TRUE(run->WaitForTrace("options dialog closed with OK")) << "OK did not close the dialog";
    EXPECT_TRUE(run->Traced("measurement unit 1")) << "the program did not take inches";
    EXPECT_NE(SettingsBytes().find("Measurements=1"), std::string::npos) << "OK did not save the settings";
    EXPECT_EQ(run->Terminate(), 0);
    EXPECT_NE(SettingsBytes().find("Measurements=1"), std::string::npos) << SettingsBytes();

    // Again: inches from the start, a change, Cancel.
    StartAndOpenOptions();
    EXPECT_TRUE(run->Traced("measurement unit 1"));
    const std::string before = SettingsBytes();
    ChooseUnit("p");
    ASSERT_TRUE(run->Xdo({ "key", "Escape" }));
    ASSERT_TRUE(run->WaitForTrace("options dialog cancelled")) << "Escape did not cancel the dialog";
    EXPECT_EQ(SettingsBytes(), before);
    EXPECT_FALSE(run->Traced("measurement unit 2"));
    EXPECT_EQ(run->Terminate(), 0);
    EXPECT_NE(SettingsBytes().find("Measurements=1"), std::string::npos) << SettingsBytes();
}

} // namespace
} // namespace vel
