// The MOBI step: a converter the user put in place is started on the new book. Nothing is
// downloaded. The command line of the settings is split into arguments first and "%1" replaced in
// each argument afterwards, so a book's file name is always one argument, whatever it contains, and
// no shell ever reads it.
#include "formats/export/epub/EpubExport.h"

#include "services/folders/AppFolders.h"
#include "services/settings/ConfigMan.h"

#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace vel {

namespace {

std::filesystem::path FindConverter()
{
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    for (const std::filesystem::path& candidate :
        { ec ? std::filesystem::path() : self.parent_path() / "kindlegen", GetDataFilePath("kindlegen") }) {
        if (!candidate.empty() && std::filesystem::is_regular_file(candidate, ec)
            && access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

// Words of a command line: blanks separate them, double quotes group blanks into one word.
std::vector<std::string> SplitArguments(const std::string& line)
{
    std::vector<std::string> words;
    std::string word;
    bool quoted = false, any = false;
    for (char c : line) {
        if (c == '"') {
            quoted = !quoted;
            any = true;
        } else if ((c == ' ' || c == '\t') && !quoted) {
            if (any)
                words.push_back(word);
            word.clear();
            any = false;
        } else {
            word += c;
            any = true;
        }
    }
    if (any)
        words.push_back(word);
    return words;
}

} // namespace

bool ConvertToMobi(const std::filesystem::path& epub)
{
    const std::filesystem::path converter = FindConverter();
    if (converter.empty())
        return false;
    std::string line = GetConfigMan().LoadSave().kindlegenCmdline;
    if (line.empty())
        line = "\"%1\"";
    std::vector<std::string> args { converter.string() };
    for (std::string word : SplitArguments(line)) {
        for (size_t at = word.find("%1"); at != std::string::npos;
             at = word.find("%1", at + epub.string().size())) {
            word.replace(at, 2, epub.string());
        }
        args.push_back(word);
    }
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, converter.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    // The program does not wait for the converter; a watcher collects it when it ends.
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return true;
}

} // namespace vel
