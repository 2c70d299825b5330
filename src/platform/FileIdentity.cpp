/*
 * Reduces a stat result to device, inode, size and modification time, so two results compare equal
 * only while all four match. Both lookups share one conversion.
 */
#include "platform/FileIdentity.h"

#include <sys/stat.h>

namespace vel {

namespace {

TFileIdentity IdentityOf(const struct stat& st)
{
    TFileIdentity id;
    id.device = uint64_t(st.st_dev);
    id.inode = uint64_t(st.st_ino);
    id.size = int64_t(st.st_size);
    // Seconds and nanoseconds become one number: 2 s and 5 ns give 2000000005.
    id.modifiedNs = int64_t(st.st_mtim.tv_sec) * 1000000000 + int64_t(st.st_mtim.tv_nsec);
    return id;
}

} // namespace

std::optional<TFileIdentity> FileIdentityOf(const std::filesystem::path& file)
{
    struct stat st { };
    if (::stat(file.c_str(), &st) != 0)
        return std::nullopt;
    return IdentityOf(st);
}

std::optional<TFileIdentity> FileIdentityOf(int fd)
{
    struct stat st { };
    if (fd < 0 || ::fstat(fd, &st) != 0)
        return std::nullopt;
    return IdentityOf(st);
}

} // namespace vel
