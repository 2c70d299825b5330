/*
 * Works out where the program keeps its data, settings and cache, from a setup that is either
 * given by SetFolderSetup or derived from the environment on first use. GetAppFolder and
 * GetCacheFolder compute a folder once, create it where that is their task, and then answer from a
 * cache. One mutex guards the setup and the cached paths. It is not recursive, so the helpers that
 * run under it must not call the public functions.
 */
#include "services/folders/AppFolders.h"

#include <array>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vel {

namespace {

std::mutex gMutex;
std::optional<TFolderSetup> gSetup;
std::array<fs::path, kAppFolderKinds> gFolders;
fs::path gCacheFolder;

fs::path HomeFolder()
{
    // A relative HOME is ignored, as it would change meaning with the current folder; the user
    // database is asked next.
    if (const char* home = std::getenv("HOME"); home && *home == '/')
        return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && *pw->pw_dir == '/')
        return pw->pw_dir;
    return "/tmp";
}

// An XDG base folder: the variable when it holds an absolute path, else the home-relative default.
fs::path XdgFolder(const char* variable, const char* homeRelative)
{
    if (const char* value = std::getenv(variable); value && *value == '/')
        return value;
    return HomeFolder() / homeRelative;
}

fs::path ExecutableFolder()
{
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::current_path(ec) : exe.parent_path();
}

// Creates the folder with its missing parents; the ones we create ourselves are private (0700), as
// the XDG rules ask for the program's own folders. Failures are left to the writers to report.
void ForcePrivateFolders(const fs::path& folder)
{
    std::error_code ec;
    if (folder.empty() || fs::is_directory(folder, ec))
        return;
    // Parents come first, since mkdir makes one level only: with .local missing, it is made before
    // .local/share. The root is its own parent, so it is replaced by an empty path to end the
    // recursion.
    ForcePrivateFolders(folder.parent_path() == folder ? fs::path() : folder.parent_path());
    ::mkdir(folder.c_str(), 0700);
}

// The caller holds gMutex.
const TFolderSetup& SetupLocked()
{
    if (!gSetup)
        gSetup = DefaultFolderSetup();
    return *gSetup;
}

fs::path ComputeFolder(int kind)
{
    const TFolderSetup& s = SetupLocked();
    switch (kind) {
    case afCommonData:
        return s.portable ? s.programFolder : s.installPrefix / "share" / kAppFolderName;
    case afCommonHidden:
        // Calls itself and not GetAppFolder, which would lock gMutex a second time.
        return ComputeFolder(afCommonData) / "Hidden";
    case afCommonPublic:
        return ComputeFolder(afCommonData) / "Public";
    case afUserAppData:
        return s.portable ? s.programFolder : s.configHome / kAppFolderName;
    case afSpellcheck:
        return ComputeFolder(afUserData) / "Spellcheck";
    case afUserData:
    default: {
        if (s.portable)
            return s.programFolder;
        std::error_code ec;
        // A recorded folder counts only while it exists; if it is gone, for example on an
        // unmounted disk, the default below is used.
        if (!s.recordedDataFolder.empty() && fs::is_directory(s.recordedDataFolder, ec))
            return s.recordedDataFolder;
        return s.dataHome / kAppFolderName;
    }
    }
}

} // namespace

TFolderSetup DefaultFolderSetup()
{
    TFolderSetup s;
    s.programFolder = ExecutableFolder();
    // "/usr/bin" gives the prefix "/usr", while a program in "/opt/vel" has that folder itself as
    // prefix.
    s.installPrefix = s.programFolder.filename() == "bin" ? s.programFolder.parent_path() : s.programFolder;
    s.configHome = XdgFolder("XDG_CONFIG_HOME", ".config");
    s.dataHome = XdgFolder("XDG_DATA_HOME", ".local/share");
    s.cacheHome = XdgFolder("XDG_CACHE_HOME", ".cache");
    return s;
}

void SetFolderSetup(const TFolderSetup& setup)
{
    std::lock_guard lock(gMutex);
    gSetup = setup;
    // The cached paths were derived from the old setup; an empty path means not computed yet.
    for (auto& folder : gFolders)
        folder.clear();
    gCacheFolder.clear();
}

const TFolderSetup& FolderSetup()
{
    std::lock_guard lock(gMutex);
    return SetupLocked();
}

bool IsPortableCopy()
{
    return FolderSetup().portable;
}

fs::path GetAppFolder(int kind)
{
    // An unknown kind is treated as user data, which also keeps the index into gFolders in range.
    if (kind < 0 || kind >= kAppFolderKinds)
        kind = afUserData;
    std::lock_guard lock(gMutex);
    fs::path& cached = gFolders[size_t(kind)];
    // Runs once per kind and setup, so a folder deleted later is not made again by this call.
    if (cached.empty()) {
        // Shared kinds are recognised by their order: each kind up to afCommonPublic counts as
        // shared. A portable copy has them in its own folder and creates them like the others.
        const fs::path folder = ComputeFolder(kind);
        // The shared data under the install prefix is put there by the installation, not by a run.
        const bool shared = kind <= afCommonPublic && !SetupLocked().portable;
        if (!shared)
            ForcePrivateFolders(folder);
        cached = WithTrailingSeparator(folder);
    }
    return cached;
}

fs::path GetDataFilePath(std::string_view name)
{
    return GetAppFolder(afUserData) / fs::path(name);
}

fs::path GetDefaultTableFileName()
{
    return GetDataFilePath("Default Table.rtf");
}

fs::path GetCacheFolder()
{
    std::lock_guard lock(gMutex);
    if (gCacheFolder.empty()) {
        const TFolderSetup& s = SetupLocked();
        // An empty cacheHome means that there is no cache folder, and callers get an empty path.
        // The default setup does not leave it empty.
        if (!s.portable && s.cacheHome.empty())
            return {};
        const fs::path folder = s.portable ? s.programFolder / "cache" : s.cacheHome / kAppFolderName;
        ForcePrivateFolders(folder);
        gCacheFolder = WithTrailingSeparator(folder);
    }
    return gCacheFolder;
}

fs::path GetDefaultDataFolder(const fs::path& given)
{
    if (!given.empty())
        return given;
    std::lock_guard lock(gMutex);
    // The standard place, whatever the portable flag or a recorded folder say; it is neither
    // created nor given a trailing "/".
    return SetupLocked().dataHome / kAppFolderName;
}

} // namespace vel
