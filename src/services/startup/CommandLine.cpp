/*
 * Turns an argument list into a TCommandLine and back into a list. Parsing is one pass from left
 * to right that carries a single piece of state, the value switch still waiting for its value, and
 * derives the start mode at the end. One shared instance holds the run's command line and stays
 * empty until SetCmdLine replaces it.
 */
#include "services/startup/CommandLine.h"

#include "services/files/FileRoutines.h"

namespace vel {

namespace {

// The position is the TCmdSwitch number, for lookup as well as rebuilding, so the order must match
// the enum.
constexpr std::string_view kSwitchNames[kCmdSwitchCount]
    = { "p", "pt", "npd", "n", "r", "m", "dls", "dss", "fs", "ui", "sfn", "uilp" };

// The argument of "pt" that names the printer: the one after the program, the switch and a file.
constexpr size_t kPrinterArgumentIndex = 3;

TCommandLine gCmdLine;

// Changes A to Z only, whatever the locale; the bytes of non-ASCII characters pass through
// untouched.
std::string LowerAscii(std::string_view text)
{
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z')
            c = char(c + ('a' - 'A'));
    }
    return out;
}

// The switch an argument names, searched from the last entry to the first; -1 when none.
int FindSwitch(std::string_view name)
{
    const std::string lower = LowerAscii(name);
    for (int i = kCmdSwitchCount - 1; i >= 0; --i) {
        if (kSwitchNames[i] == lower)
            return i;
    }
    return -1;
}

} // namespace

std::string TCommandLine::SwitchValue(int index, std::string_view fallback) const
{
    return Has(index) ? values[size_t(index)] : std::string(fallback);
}

TCommandLine ParseCommandLine(const std::vector<std::string>& args, const TPathResolver& resolve)
{
    TCommandLine line;
    int pending = -1;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg.empty())
            continue;
        if (arg[0] == '-') {
            // Any new switch, even an unknown one, ends the wait for a value: in "-sfn -n x" the
            // value stays empty and x is a file.
            pending = -1;
            const int index = FindSwitch(std::string_view(arg).substr(1));
            if (index < 0)
                continue;
            line.switches.set(size_t(index));
            if (index > kLastSwitchWithoutValue) {
                // A repeated value switch starts afresh, so the last one given counts.
                line.values[size_t(index)].clear();
                pending = index;
            }
            continue;
        }
        if (pending >= 0) {
            line.values[size_t(pending)] = arg;
            pending = -1;
        } else if (line.Has(csPrintTo) && i == kPrinterArgumentIndex && !line.files.empty()) {
            // In "prog -pt a.doc Office" the file has index 2 and "Office" index 3, so it becomes
            // the printer.
            line.printerName = arg;
        } else {
            line.files.push_back(resolve ? resolve(fs::path(arg)) : ResolveShellPath(fs::path(arg)));
        }
    }
    // Without files the mode stays NoFiles, even when "-p" was given.
    if (!line.files.empty())
        line.mode
            = !line.printerName.empty() || line.Has(csPrint) ? TStartMode::PrintAndQuit : TStartMode::Open;
    return line;
}

TCommandLine ParseCommandLine(int argc, const char* const* argv)
{
    std::vector<std::string> args;
    // A null entry becomes an empty string rather than being dropped, which keeps the later
    // indexes right; the parser skips it.
    for (int i = 0; i < argc; ++i)
        args.emplace_back(argv[i] ? argv[i] : "");
    return ParseCommandLine(args);
}

std::vector<std::string> BuildCommandLine(const TCommandLine& line)
{
    std::vector<std::string> args;
    // Files go first: after a value switch without a value, a file would be parsed as that value.
    for (const fs::path& file : line.files)
        args.push_back(file.string());
    for (int i = 0; i < kCmdSwitchCount; ++i) {
        if (!line.Has(i))
            continue;
        args.push_back("-" + std::string(kSwitchNames[i]));
        if (i > kLastSwitchWithoutValue && !line.values[size_t(i)].empty())
            args.push_back(line.values[size_t(i)]);
    }
    return args;
}

const TCommandLine& CmdLine()
{
    return gCmdLine;
}

void SetCmdLine(TCommandLine line)
{
    gCmdLine = std::move(line);
}

} // namespace vel
