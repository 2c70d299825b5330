#include "support/TestHome.h"

#include <cstdlib>
#include <ctime>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace vel::test {

namespace fs = std::filesystem;

namespace {

// The folder that holds the private homes: beside the test program, or, when that is itself in a
// temp folder (a checkout under /tmp), under the user's cache folder.
fs::path HomesFolder()
{
    std::error_code ec;
    const fs::path program = fs::read_symlink("/proc/self/exe", ec);
    if (!ec && !program.empty() && !InTempFolder(program))
        return program.parent_path() / "test-homes";
    const char* home = std::getenv("HOME");
    return fs::path(home && *home ? home : "/root") / ".cache" / "velmoria-tests";
}

// The system's temp folder.
fs::path SystemTemp()
{
    const char* env = std::getenv("TMPDIR");
    return env && *env == '/' ? fs::path(env) : fs::path("/tmp");
}

// Homes (and temp folders) of test programs that ended without removing theirs (killed, crashed).
void RemoveAbandonedHomes(const fs::path& homes, const std::string& prefix)
{
    std::error_code ec;
    for (fs::directory_iterator it(homes, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!name.starts_with(prefix))
            continue;
        const std::string pid = name.substr(prefix.size(), name.find('-', prefix.size()) - prefix.size());
        std::error_code gone;
        if (!pid.empty() && !fs::exists(fs::path("/proc") / pid, gone))
            fs::remove_all(it->path(), gone);
    }
}

void SetFolder(const char* variable, const fs::path& folder)
{
    std::error_code ec;
    fs::create_directories(folder, ec);
    ::chmod(folder.c_str(), 0700);
    ::setenv(variable, folder.c_str(), 1);
}

} // namespace

bool InTempFolder(const fs::path& path)
{
    std::error_code ec;
    const std::string text = fs::weakly_canonical(path, ec).string() + "/";
    const char* env = std::getenv("TMPDIR");
    for (const std::string folder :
        { std::string(env && *env ? env : ""), std::string("/tmp"), std::string("/var/tmp") }) {
        if (folder.empty())
            continue;
        std::error_code ignored;
        if (text.starts_with(fs::weakly_canonical(folder, ignored).string() + "/"))
            return true;
    }
    return false;
}

TTestHome::TTestHome()
{
    const fs::path homes = HomesFolder();
    const fs::path systemTemp = SystemTemp();
    RemoveAbandonedHomes(homes, "run-");
    RemoveAbandonedHomes(systemTemp, "velmoria-tests-");
    const std::string run = std::to_string(::getpid()) + "-" + std::to_string(::time(nullptr));
    root_ = homes / ("run-" + run);
    // Temporary files stay in the system's temp folder, in a folder of this run's, so that the paths
    // below it stay short enough for a local socket's name.
    temp_ = systemTemp / ("velmoria-tests-" + run);
    SetFolder("HOME", root_ / "home");
    SetFolder("XDG_CONFIG_HOME", root_ / "home" / ".config");
    SetFolder("XDG_DATA_HOME", root_ / "home" / ".local" / "share");
    SetFolder("XDG_STATE_HOME", root_ / "home" / ".local" / "state");
    SetFolder("XDG_CACHE_HOME", root_ / "home" / ".cache");
    SetFolder("XDG_RUNTIME_DIR", temp_ / "run");
    SetFolder("TMPDIR", temp_);
}

TTestHome::~TTestHome()
{
    std::error_code ec;
    fs::remove_all(root_, ec);
    fs::remove_all(temp_, ec);
}

void KeepForLooking(const fs::path& file, const std::string& name)
{
    const char* folder = std::getenv("VEL_LOOK_DIR");
    if (!folder || !*folder)
        return;
    std::error_code ec;
    fs::create_directories(folder, ec);
    fs::copy_file(file, fs::path(folder) / name, fs::copy_options::overwrite_existing, ec);
}

} // namespace vel::test
