// The command line: switches, their values, the files to open and the start-up mode, parsed once at
// start-up, and rebuilt as an argument list when the program starts itself again.
//
// Only "-" introduces a switch. On this system an argument beginning with "/" is an absolute path,
// so a file named with its full path always opens. Arguments are handed over and rebuilt as lists,
// never joined into one text for a shell: file names may hold quotes, spaces or anything else.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vel {

namespace fs = std::filesystem;

// The switches; the number is the bit in TCommandLine::switches and the order of the rebuilt line.
enum TCmdSwitch : int {
    csPrint = 0, // "p": print the files and quit
    csPrintTo = 1, // "pt": print to the printer named after the file
    csNoPrintDialog = 2, // "npd": the print dialog confirms itself
    csNoNewDoc = 3, // "n": no empty document at start-up
    csRestored = 4, // "r": the main window starts restored
    csMaximized = 5, // "m": the main window starts maximised
    csDontLoadSettings = 6, // "dls"
    csDontSaveSettings = 7, // "dss"
    csFullScreen = 8, // "fs"
    csUninstall = 9, // "ui"
    csSettingsFileName = 10, // "sfn" + the next plain argument
    csUiLangPack = 11, // "uilp" + the next plain argument
};
inline constexpr int kCmdSwitchCount = 12;
// Switches above this index take the next plain argument as their value.
inline constexpr int kLastSwitchWithoutValue = csUninstall;

// What the command line asks the program to do with the files it lists.
enum class TStartMode : uint8_t {
    NoFiles = 0,
    Open = 1, // open the listed documents
    PrintAndQuit = 2, // open them, print them and quit
};

struct TCommandLine {
    std::bitset<kCmdSwitchCount> switches;
    // Only the value switches (10 and 11) ever have one.
    std::array<std::string, kCmdSwitchCount> values;
    // The files in command-line order, each made absolute.
    std::vector<fs::path> files;
    std::string printerName;
    TStartMode mode = TStartMode::NoFiles;

    bool Has(int index) const
    {
        return index >= 0 && index < kCmdSwitchCount && switches.test(size_t(index));
    }
    // The switch's value when the switch was given, else `fallback`.
    std::string SwitchValue(int index, std::string_view fallback) const;
};

// How a file argument becomes the path that is opened (the default makes it absolute).
using TPathResolver = std::function<fs::path(const fs::path&)>;

// Parses the arguments of main(); args[0] is the program itself. Unknown switches are ignored.
TCommandLine ParseCommandLine(const std::vector<std::string>& args, const TPathResolver& resolve = {});
TCommandLine ParseCommandLine(int argc, const char* const* argv);

// The arguments that start the program again with the same files and switches: every file, then
// each switch present in table order as "-name", a value switch followed by its value when it has
// one. The printer name is not repeated. The program's own path is not part of the list.
std::vector<std::string> BuildCommandLine(const TCommandLine& line);

// The command line of this run (empty until start-up parses it).
const TCommandLine& CmdLine();
void SetCmdLine(TCommandLine line);

} // namespace vel
