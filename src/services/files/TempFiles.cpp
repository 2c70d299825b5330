#include "services/files/TempFiles.h"

#include "platform/Files.h"
#include "services/folders/AppFolders.h"
#include "services/folders/PathNames.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vel {

namespace {

bool PrivateFolderOk(const fs::path& folder)
{
    struct stat st { };
    return ::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
}

bool OwnedByUs(const fs::path& path)
{
    struct stat st { };
    return ::lstat(path.c_str(), &st) == 0 && st.st_uid == ::geteuid();
}

} // namespace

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

fs::path GetTempFolder()
{
    if (IsPortableCopy()) {
        const fs::path folder = FolderSetup().programFolder / "Temp";
        ::mkdir(folder.c_str(), 0700);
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
    if (name.empty() || leaf.has_parent_path() || name == "." || name == "..")
        return false;
    const fs::path file = GetTempFolder() / leaf;
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd >= 0) {
        ::close(fd);
        return true;
    }
    fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    ::unlink(file.c_str());
    return true;
}

int CleanUpTempFiles(bool otherInstanceRunning)
{
    if (otherInstanceRunning)
        return 0;
    const fs::path folder = GetTempFolder();
    int removed = 0;
    std::error_code ec;
    std::vector<fs::path> doomed;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if ((name.rfind(kTempPrefix, 0) == 0 || name == kDownloadedSetupName) && OwnedByUs(it->path()))
            doomed.push_back(it->path());
    }
    for (const auto& path : doomed) {
        std::error_code removeError;
        // remove_all removes a link itself, never what it points to.
        if (fs::remove_all(path, removeError) > 0 && !removeError)
            ++removed;
    }
    return removed;
}

} // namespace vel
