#include "services/startup/CommandLine.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

// Relative names resolve against a fixed working folder so the expectations do not depend on where
// the test runs.
fs::path ResolveInWork(const fs::path& path)
{
    return path.is_absolute() ? path : fs::path("/work") / path;
}

struct TParseCase {
    const char* name;
    std::vector<std::string> args;
    std::vector<int> switches;
    std::vector<std::string> files;
    std::string printer;
    TStartMode mode;
    std::string settingsFile = {};
};

class ParseCommandLineTest : public ::testing::TestWithParam<TParseCase> { };

TEST_P(ParseCommandLineTest, GivesSwitchesFilesPrinterAndMode)
{
    const TParseCase& c = GetParam();
    std::vector<std::string> args { "/usr/bin/velmoria" };
    args.insert(args.end(), c.args.begin(), c.args.end());
    const TCommandLine line = ParseCommandLine(args, ResolveInWork);

    std::bitset<kCmdSwitchCount> expected;
    for (int s : c.switches)
        expected.set(size_t(s));
    EXPECT_EQ(line.switches, expected);
    std::vector<std::string> files;
    for (const fs::path& f : line.files)
        files.push_back(f.string());
    EXPECT_EQ(files, c.files);
    EXPECT_EQ(line.printerName, c.printer);
    EXPECT_EQ(line.mode, c.mode);
    EXPECT_EQ(line.SwitchValue(csSettingsFileName, "none"), c.settingsFile);
}

INSTANTIATE_TEST_SUITE_P(Cases, ParseCommandLineTest,
    ::testing::Values(TParseCase { "NoArguments", {}, {}, {}, "", TStartMode::NoFiles, "none" },
        // Switch names do not care about case; "-P" with a file prints it and quits.
        TParseCase { "UpperCaseSwitchPrints", { "-P", "a.rtf" }, { csPrint }, { "/work/a.rtf" }, "",
            TStartMode::PrintAndQuit, "none" },
        // "/P" is an absolute path on this system, not the print switch: both arguments are files.
        TParseCase {
            "SlashIsAPath", { "/P", "a.rtf" }, {}, { "/P", "/work/a.rtf" }, "", TStartMode::Open, "none" },
        TParseCase { "AbsoluteFileOpens", { "/home/ada/Letter.rtf" }, {}, { "/home/ada/Letter.rtf" }, "",
            TStartMode::Open, "none" },
        // "-pt", a file and a printer (argument 3): print to that printer.
        TParseCase { "PrinterAfterFile", { "-pt", "a.rtf", "Office Laser" }, { csPrintTo }, { "/work/a.rtf" },
            "Office Laser", TStartMode::PrintAndQuit, "none" },
        // Without a file before it the printer name is argument 2: a file to open.
        TParseCase { "PrinterWithoutFileIsAFile", { "-pt", "Office Laser" }, { csPrintTo },
            { "/work/Office Laser" }, "", TStartMode::Open, "none" },
        // A value switch directly followed by another switch keeps no value.
        TParseCase { "ValueSwitchFollowedBySwitch", { "-sfn", "-dls", "a.rtf" },
            { csSettingsFileName, csDontLoadSettings }, { "/work/a.rtf" }, "", TStartMode::Open, "" },
        TParseCase { "ValueSwitchTakesNextArgument", { "-sfn", "my.ini", "a.rtf" }, { csSettingsFileName },
            { "/work/a.rtf" }, "", TStartMode::Open, "my.ini" },
        TParseCase { "UnknownSwitchIgnored", { "-zap", "a.rtf" }, {}, { "/work/a.rtf" }, "", TStartMode::Open,
            "none" },
        TParseCase { "FilesKeepTheirOrder", { "b.rtf", "-n", "../a.txt", "-m" }, { csNoNewDoc, csMaximized },
            { "/work/b.rtf", "/work/../a.txt" }, "", TStartMode::Open, "none" },
        TParseCase { "SwitchesWithoutFiles", { "-dls", "-dss", "-fs", "-r" },
            { csDontLoadSettings, csDontSaveSettings, csFullScreen, csRestored }, {}, "", TStartMode::NoFiles,
            "none" },
        // A file name holding quotes and spaces arrives as one argument and stays one file.
        TParseCase { "QuotesInFileName", { "say \"hi\" now.rtf" }, {}, { "/work/say \"hi\" now.rtf" }, "",
            TStartMode::Open, "none" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CommandLineTest, DefaultResolverMakesRelativeFilesAbsolute)
{
    const TCommandLine line = ParseCommandLine({ "velmoria", "notes.txt" });
    ASSERT_EQ(line.files.size(), 1u);
    EXPECT_TRUE(line.files[0].is_absolute());
    EXPECT_EQ(line.files[0].filename(), "notes.txt");
}

struct TBuildCase {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::string> rebuilt;
};

class BuildCommandLineTest : public ::testing::TestWithParam<TBuildCase> { };

TEST_P(BuildCommandLineTest, RebuildsAnArgumentList)
{
    std::vector<std::string> args { "velmoria" };
    args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
    const TCommandLine line = ParseCommandLine(args, ResolveInWork);
    EXPECT_EQ(BuildCommandLine(line), GetParam().rebuilt);
    // What is rebuilt parses back to the same command line (the printer name aside).
    std::vector<std::string> again { "velmoria" };
    const auto rebuilt = BuildCommandLine(line);
    again.insert(again.end(), rebuilt.begin(), rebuilt.end());
    const TCommandLine reparsed = ParseCommandLine(again, ResolveInWork);
    EXPECT_EQ(reparsed.switches, line.switches);
    EXPECT_EQ(reparsed.files, line.files);
    EXPECT_EQ(reparsed.values, line.values);
}

INSTANTIATE_TEST_SUITE_P(Cases, BuildCommandLineTest,
    ::testing::Values(TBuildCase { "Empty", {}, {} },
        // Switches follow in table order, not command-line order, with the value after its switch.
        TBuildCase { "TableOrder", { "a.rtf", "-sfn", "my settings.ini", "-n" },
            { "/work/a.rtf", "-n", "-sfn", "my settings.ini" } },
        TBuildCase { "EmptyValueLeftOut", { "-uilp", "-ui" }, { "-ui", "-uilp" } },
        TBuildCase { "PrinterNotRepeated", { "-pt", "a.rtf", "Laser" }, { "/work/a.rtf", "-pt" } },
        // A file name with quotes is one argument: nothing is quoted or joined for a shell.
        TBuildCase {
            "QuotedFileStaysOneArgument", { "it's \"x\".rtf", "-dss" }, { "/work/it's \"x\".rtf", "-dss" } }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace vel
