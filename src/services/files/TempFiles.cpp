/*
 * Gives the running instance a locked folder of its own and creates its temporary files there.
 * GetTempFolder makes the folder on first use and keeps it in gInstance, and the functions that
 * name new files go through it. The lock tells other instances that the folder is in use; once it
 * is free, AbandonedInstanceFolders lists the folder and CleanUpTempFiles may remove it.
 */
#include "services/files/TempFiles.h"

#include "platform/Files.h"
#include "services/folders/AppFolders.h"
#include "services/folders/PathNames.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vel {

namespace {

// lstat describes a link itself, so a link to a folder fails S_ISDIR. The folder must also belong
// to the effective user.
bool PrivateFolderOk(const fs::path& folder)
{
    struct stat st { };
    return ::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
}

// The folders of running instances are "run-" + random characters; each holds a lock file that its
// instance keeps locked (flock) while it runs.
constexpr std::string_view kInstanceFolderPrefix = "run-";
constexpr std::string_view kLockFileName = ".lock";

struct TInstanceFolder {
    fs::path base;
    fs::path folder;
    int lockFd = -1;
};

std::mutex gInstanceMutex;
TInstanceFolder gInstance;

// The caller holds gInstanceMutex. Closing the descriptor is what gives up the flock, and the
// reset puts lockFd back to -1.
void ReleaseLocked()
{
    if (gInstance.lockFd >= 0)
        ::close(gInstance.lockFd);
    gInstance = {};
}

// Looks only at the folder's own entries, not into subfolders.
bool HoldsSafeCopies(const fs::path& folder)
{
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().extension() == TempKindExtension(tkSafeCopy))
            return true;
    }
    return false;
}

} // namespace

// HoldsSafeCopies compares with the extension given here, so changing the one for tkSafeCopy also
// changes which abandoned folders the clean-up keeps.
std::string_view TempKindExtension(int kind)
{
    switch (kind) {
    case tkSafeCopy:
        return ".vad";
    case tkRtf:
        return ".rtf";
    case tkBmp:
        return ".bmp";
    default:
        return ".tmp";
    }
}

fs::path TempBaseFolder()
{
    if (IsPortableCopy()) {
        const fs::path folder = FolderSetup().programFolder / "Temp";
        ::mkdir(folder.c_str(), 0700);
        // The result of mkdir is not needed: it also fails when the folder exists already, and
        // this check covers both cases.
        if (PrivateFolderOk(folder))
            return WithTrailingSeparator(folder);
    } else {
        try {
            return WithTrailingSeparator(PrivateTempFolder());
        } catch (const std::system_error&) {
        }
    }
    return GetAppFolder(afUserData);
}

fs::path GetTempFolder()
{
    std::lock_guard lock(gInstanceMutex);
    const fs::path base = TempBaseFolder();
    std::error_code ec;
    // The folder is reused only while it is locked, still exists and lies in the present base,
    // which moves when the folder setup changes.
    if (gInstance.lockFd >= 0 && gInstance.base == base && fs::is_directory(gInstance.folder, ec))
        return WithTrailingSeparator(gInstance.folder);
    ReleaseLocked();
    // mkdtemp writes the chosen name back into this string, so it has to be modifiable.
    std::string pattern = (base / (std::string(kInstanceFolderPrefix) + "XXXXXXXX")).string();
    if (!::mkdtemp(pattern.data()))
        return base; // the base folder still works; only the per-instance separation is lost
    const fs::path folder(pattern);
    const int fd
        = ::open((folder / kLockFileName).c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    // LOCK_NB keeps this from waiting when another instance is just probing the new lock file. On
    // failure gInstance stays empty and the next call tries again with a new folder.
    if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (fd >= 0)
            ::close(fd);
        return base;
    }
    gInstance = { base, folder, fd };
    return WithTrailingSeparator(folder);
}

void ReleaseInstanceTempFolder()
{
    std::lock_guard lock(gInstanceMutex);
    ReleaseLocked();
}

fs::path InstanceTempFolder()
{
    std::lock_guard lock(gInstanceMutex);
    // Comes without a trailing "/", as RemoveInstanceTempFolder needs it: filename() of "run-x/"
    // is empty and would fail the prefix test there.
    return gInstance.lockFd >= 0 ? gInstance.folder : fs::path();
}

void RemoveInstanceTempFolder(const fs::path& folder)
{
    if (folder.empty() || folder.filename().string().rfind(kInstanceFolderPrefix, 0) != 0)
        return;
    {
        std::lock_guard lock(gInstanceMutex);
        // Lets go of the lock first if the folder is still the current one, so that gInstance does
        // not go on naming a removed folder.
        if (gInstance.folder == folder)
            ReleaseLocked();
    }
    std::error_code ec;
    // remove_all removes a link itself, never what it points to.
    if (PrivateFolderOk(folder))
        fs::remove_all(folder, ec);
}

std::vector<fs::path> AbandonedInstanceFolders()
{
    std::vector<fs::path> abandoned;
    const fs::path base = TempBaseFolder();
    std::error_code ec;
    for (fs::directory_iterator it(base, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path folder = it->path();
        if (folder.filename().string().rfind(kInstanceFolderPrefix, 0) != 0 || folder == gInstance.folder
            || !PrivateFolderOk(folder))
            continue;
        // A folder without its lock file is being made right now: not abandoned.
        const int fd = ::open((folder / kLockFileName).c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0)
            continue;
        // The system drops a flock when its holder ends, even after a crash, so getting the lock
        // shows that the instance is gone. Closing the descriptor frees it again.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            abandoned.push_back(folder);
        ::close(fd);
    }
    return abandoned;
}

fs::path MakeUniqueTempName(std::string_view prefix, std::string_view suffix)
{
    return CreateUniqueFile(prefix, suffix, GetTempFolder());
}

fs::path NewTempFileNameExt(std::string_view extension)
{
    return MakeUniqueTempName(kTempPrefix, extension);
}

fs::path NewTempFileName(int kind)
{
    return NewTempFileNameExt(TempKindExtension(kind));
}

fs::path NewTempFileNameNoTilde(std::string_view extension)
{
    return MakeUniqueTempName(kTempPrefixNoTilde, extension);
}

fs::path NewTempFolder()
{
    std::string pattern = (GetTempFolder() / (std::string(kTempPrefix) + "XXXXXXXXXX")).string();
    if (!::mkdtemp(pattern.data()))
        throw std::system_error(errno, std::generic_category(), "cannot create a temp folder");
    return WithTrailingSeparator(pattern);
}

bool TempFileUsable(std::string_view name)
{
    const fs::path leaf(name);
    // "." and ".." have no parent path, so they need their own test.
    if (name.empty() || leaf.has_parent_path() || name == "." || name == "..")
        return false;
    const fs::path file = GetTempFolder() / leaf;
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd >= 0) {
        ::close(fd);
        return true;
    }
    // O_EXCL fails if the name exists, so the unlink below can only hit the file made here. An
    // existing link is refused by both opens.
    fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    ::unlink(file.c_str());
    return true;
}

int CleanUpTempFiles()
{
    int removed = 0;
    fs::path own;
    {
        std::lock_guard lock(gInstanceMutex);
        // Copied before ReleaseLocked, which clears it.
        own = gInstance.folder;
        ReleaseLocked();
    }
    std::error_code ec;
    // remove_all removes a link itself, never what it points to.
    if (!own.empty() && PrivateFolderOk(own) && fs::remove_all(own, ec) > 0 && !ec)
        ++removed;
    for (const fs::path& folder : AbandonedInstanceFolders()) {
        if (HoldsSafeCopies(folder))
            continue;
        std::error_code removeError;
        // On failure remove_all returns the largest unsigned value, which is also above 0, so the
        // error code has to be checked as well.
        if (fs::remove_all(folder, removeError) > 0 && !removeError)
            ++removed;
    }
    return removed;
}

} // namespace vel
