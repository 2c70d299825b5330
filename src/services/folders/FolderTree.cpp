/*
 * Walks folder trees to list, measure, prune, copy, shred, trash and delete them. ListInto does
 * the recursive walk behind ListFilesRecursive, and both GetFolderSize and the recycling part of
 * DeleteFolderTree work from the list it fills. Both trash functions pass through MoveToTrash,
 * first with the trash under the data home and then with one at the top of the file's own mount.
 * Entries are examined with symlink_status where a link must be treated as itself, dangling ones
 * included. The portable flag and data home come from the installed folder setup, so that has to
 * be in place before a file is trashed.
 */
#include "services/folders/FolderTree.h"

#include "platform/TextConv.h"
#include "services/DateTime.h"
#include "services/MessageBox.h"
#include "services/folders/AppFolders.h"
#include "services/folders/Mounts.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace vel {

namespace {

// Interface text.
constexpr std::string_view kCannotCreateFileText = "Cannot create file \"%s\".";

bool IsHiddenName(const fs::path& name)
{
    // Only the last component counts, so "/home/ann/.cache/a.txt" is not hidden by this test; the
    // walk leaves such files out because it skips ".cache" itself.
    const std::string text = name.filename().string();
    return !text.empty() && text[0] == '.';
}

bool EndsWithMask(const std::string& name, std::string_view mask)
{
    // These four masks mean every name. Anything else is compared as a plain suffix, where "*" has
    // no special meaning: ".txt" accepts "NOTES.TXT".
    if (mask.empty() || mask == ".*" || mask == "*" || mask == "*.*")
        return true;
    // Without this test the iterator arithmetic below would step before the start of a name
    // shorter than the mask.
    if (name.size() < mask.size())
        return false;
    return std::equal(mask.begin(), mask.end(), name.end() - std::ptrdiff_t(mask.size()), [](char a, char b) {
        // Folding only A to Z by hand keeps the result independent of the locale and leaves the
        // bytes of UTF-8 letters untouched.
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        return lower(a) == lower(b);
    });
}

// Reads the whole folder before returning, so a caller may delete entries while it loops over the
// result. Sorting is needed because directory iteration has no defined order. An error ends the
// reading and the entries gathered so far are returned; a folder that cannot be opened gives an
// empty list.
std::vector<fs::directory_entry> SortedEntries(const fs::path& folder)
{
    std::vector<fs::directory_entry> entries;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        entries.push_back(*it);
    std::sort(entries.begin(), entries.end(),
        [](const fs::directory_entry& a, const fs::directory_entry& b) { return a.path() < b.path(); });
    return entries;
}

bool IsRealFolder(const fs::directory_entry& entry)
{
    std::error_code ec;
    // is_directory follows links, so the second test is what keeps a link to a folder from being
    // descended into.
    return entry.is_directory(ec) && !entry.is_symlink(ec);
}

bool ListInto(
    const fs::path& folder, std::string_view mask, std::vector<fs::path>& list, unsigned flags, int depth)
{
    const size_t before = list.size();
    const auto entries = SortedEntries(folder);
    std::vector<fs::path> files;
    for (const auto& entry : entries) {
        if (!(flags & lfHidden) && IsHiddenName(entry.path()))
            continue;
        if (IsRealFolder(entry)) {
            // The starting folder has depth 0. At depth 64 the files are still listed but the
            // subfolders are passed over.
            if (depth >= kMaxTreeDepth)
                continue;
            // The list length before and after the call shows whether the subfolder yielded
            // anything. With lfEmptySubfolders, an empty "a/b" adds "a/b/", which makes "a" count
            // as having yielded an entry, so only the innermost folder is listed.
            const size_t mark = list.size();
            ListInto(entry.path(), mask, list, flags, depth + 1);
            if (list.size() == mark && (flags & lfEmptySubfolders))
                list.push_back(WithTrailingSeparator(entry.path()));
        } else if (EndsWithMask(entry.path().filename().string(), mask)) {
            files.push_back(entry.path());
        }
    }
    // The folder's own files were held back until here so that they follow the entries of all its
    // subfolders.
    list.insert(list.end(), files.begin(), files.end());
    return list.size() > before;
}

// Reports whether the folder has nothing left in it but does not remove it; the caller one level
// up does that, which is why the folder given to RemoveEmptySubfolders itself stays. A subfolder
// beyond the depth limit counts as content and so keeps its parents.
bool RemoveEmptyInto(const fs::path& folder, int depth)
{
    bool empty = true;
    for (const auto& entry : SortedEntries(folder)) {
        if (IsRealFolder(entry) && depth < kMaxTreeDepth) {
            std::error_code ec;
            if (RemoveEmptyInto(entry.path(), depth + 1))
                fs::remove(entry.path(), ec);
            // Looking again covers both cases at once: a subfolder that still holds files and an
            // empty one whose removal failed.
            if (fs::exists(fs::symlink_status(entry.path(), ec)))
                empty = false;
        } else {
            empty = false;
        }
    }
    return empty;
}

// "%"-encodes a path for the trash information file, as the trash rules ask (RFC 2396 style,
// "/" kept).
std::string EscapeTrashPath(const std::string& path)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    // The byte must be unsigned, as a negative char would give a negative index into kHex. A blank
    // (0x20) becomes "%20", and the two bytes C3 A4 become "%C3%A4".
    for (unsigned char c : path) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' || c == '-'
            || c == '_' || c == '.' || c == '~')
            out += char(c);
        else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

// Climbs to the nearest existing ancestor, then creates the missing folders on the way back down,
// each open to the user only.
bool MakePrivateFolders(const fs::path& folder)
{
    std::error_code ec;
    if (fs::is_directory(folder, ec))
        return true;
    if (!MakePrivateFolders(folder.parent_path()))
        return false;
    // EEXIST is accepted because another process may create the folder between the test above and
    // this call.
    return ::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

// Moves the file into a trash folder: the information file is made first (with a name no other
// file of the trash has), then the file is renamed beside it. False, with nothing left behind,
// when the rename is not possible (another file system).
bool MoveToTrash(const fs::path& file, const fs::path& trash, const std::string& recordedPath)
{
    const fs::path filesFolder = trash / "files";
    const fs::path infoFolder = trash / "info";
    if (!MakePrivateFolders(filesFolder) || !MakePrivateFolders(infoFolder))
        return false;
    const std::string stem = file.filename().string();
    for (int n = 1; n < 1000; ++n) {
        // The names tried for "a.txt" are "a.txt", "a.txt.2", "a.txt.3" and so on up to
        // "a.txt.999".
        const std::string name = n == 1 ? stem : stem + "." + std::to_string(n);
        const fs::path info = infoFolder / (name + ".trashinfo");
        // O_EXCL makes creating the information file the reservation of the name: of two processes
        // trashing the same name, one gets it and the other sees EEXIST and tries the next number.
        const int fd = ::open(info.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return false;
        }
        std::string text = "[Trash Info]\nPath=" + EscapeTrashPath(recordedPath) + "\nDeletionDate=";
        std::string when = FormatIsoDateTime(Now());
        when.pop_back(); // local time: no "Z"
        text += when + "\n";
        const bool written = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
        ::close(fd);
        std::error_code ec;
        // rename would silently replace a file already stored under this name, hence the check
        // before it. On any failure the information file is unlinked, so no entry remains that
        // describes a file the trash does not hold.
        if (written && !fs::exists(fs::symlink_status(filesFolder / name, ec))
            && ::rename(file.c_str(), (filesFolder / name).c_str()) == 0)
            return true;
        ::unlink(info.c_str());
        return false;
    }
    return false;
}

bool DeleteOutright(const fs::path& path)
{
    std::error_code ec;
    fs::remove(path, ec);
    // The answer comes from looking again, not from the result of remove, so a path that was
    // already gone counts as deleted.
    return !fs::exists(fs::symlink_status(path, ec));
}

} // namespace

int64_t GetClusterSize(const fs::path& folder)
{
    struct statvfs st { };
    // A zero size must not get through, since GetFolderSize divides by the returned value.
    if (::statvfs(folder.c_str(), &st) != 0 || st.f_frsize == 0)
        return 4096;
    return int64_t(st.f_frsize);
}

int64_t GetFolderSize(const fs::path& folder)
{
    const int64_t cluster = GetClusterSize(folder);
    std::vector<fs::path> files;
    // Hidden files take up space too, so they are asked for explicitly.
    ListFilesRecursive(folder, ".*", files, lfHidden);
    int64_t total = 0;
    for (const auto& file : files) {
        std::error_code ec;
        if (!fs::is_regular_file(fs::symlink_status(file, ec)))
            continue;
        const auto size = fs::file_size(file, ec);
        // With 4096-byte clusters a file of 5000 bytes counts as 8192, one of 1 byte as 4096 and
        // an empty one as 0.
        if (!ec)
            total += (int64_t(size) + cluster - 1) / cluster * cluster;
    }
    return total;
}

void ListFilesRecursive(
    const fs::path& folder, std::string_view mask, std::vector<fs::path>& list, unsigned flags)
{
    ListInto(folder, mask, list, flags, 0);
}

void RemoveEmptySubfolders(const fs::path& folder)
{
    RemoveEmptyInto(folder, 0);
}

bool ShredFile(const fs::path& path)
{
    // O_NOFOLLOW makes the open fail on a symbolic link, so the file it points to keeps its
    // contents and only the link is deleted. O_TRUNC is left out on purpose of the loop below,
    // which needs the old size and writes over the existing contents.
    const int fd = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
        struct stat st { };
        // Asking the descriptor rather than the path makes sure the file checked is the one
        // written to. Devices and pipes are not overwritten.
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
            static const std::array<char, 65536> kZeros {};
            off_t left = st.st_size;
            while (left > 0) {
                // A file of 150000 bytes is written as 65536, 65536 and 18928 bytes. A short write
                // only lowers `left` by what was written, and the loop carries on from there.
                const size_t piece = size_t(std::min<off_t>(left, off_t(kZeros.size())));
                const ssize_t n = ::write(fd, kZeros.data(), piece);
                if (n <= 0 && errno != EINTR)
                    break;
                if (n > 0)
                    left -= n;
            }
            ::fsync(fd);
        }
        ::close(fd);
    }
    return DeleteOutright(path);
}

bool RecycleFile(const fs::path& path, bool deleteOutright)
{
    std::error_code ec;
    const fs::path absolute = fs::absolute(path, ec);
    // A file that does not exist is already where the caller wants it, so this is a success. A
    // dangling link does exist here and is handled like a file.
    if (ec || !fs::exists(fs::symlink_status(absolute, ec)))
        return true;
    if (deleteOutright || IsPortableCopy())
        return DeleteOutright(absolute);
    const fs::path homeTrash = FolderSetup().dataHome / "Trash";
    if (MoveToTrash(absolute, homeTrash, absolute.string()))
        return true;
    // Another file system: the trash of that volume, where paths are kept relative to its top.
    const fs::path top = MountRootOf(absolute);
    if (top != "/") {
        const fs::path volumeTrash = top / (".Trash-" + std::to_string(::getuid()));
        // For "/media/stick/docs/a.txt" mounted at "/media/stick" and user id 1000, the trash is
        // "/media/stick/.Trash-1000" and the recorded path "docs/a.txt".
        const std::string relative = absolute.lexically_relative(top).string();
        if (MoveToTrash(absolute, volumeTrash, relative))
            return true;
    }
    return DeleteOutright(absolute);
}

bool MoveFileToTrash(const fs::path& path)
{
    std::error_code ec;
    const fs::path absolute = fs::absolute(path, ec);
    if (ec || !fs::exists(fs::symlink_status(absolute, ec)))
        return true;
    // RecycleFile deletes in this case; here the file must survive, so the caller gets false
    // instead.
    if (IsPortableCopy())
        return false;
    if (MoveToTrash(absolute, FolderSetup().dataHome / "Trash", absolute.string()))
        return true;
    const fs::path top = MountRootOf(absolute);
    return top != "/"
        && MoveToTrash(absolute, top / (".Trash-" + std::to_string(::getuid())),
            absolute.lexically_relative(top).string());
}

void DeleteFolderTree(const fs::path& folder, bool recycle)
{
    std::error_code ec;
    // A link to a folder is not a folder by this test, so neither the link nor its target is
    // touched.
    if (!fs::is_directory(fs::symlink_status(folder, ec)))
        return;
    if (recycle) {
        std::vector<fs::path> files;
        ListFilesRecursive(folder, ".*", files, lfHidden);
        for (const auto& file : files)
            RecycleFile(file);
    }
    // Takes the folders, and any files the listing did not reach or recycling left.
    fs::remove_all(folder, ec);
}

bool CopyFolderTree(const fs::path& from, const fs::path& to, bool overwrite, bool removeSource)
{
    std::error_code ec;
    std::vector<fs::path> entries; // relative to `from`
    for (fs::recursive_directory_iterator it(from, ec), end; !ec && it != end; it.increment(ec)) {
        if (it.depth() > kMaxTreeDepth) {
            it.disable_recursion_pending();
            continue;
        }
        entries.push_back(it->path().lexically_relative(from));
    }
    // A listing that broke off ends the copy before anything is created at the destination.
    if (ec)
        return false;
    // Sorted paths put a folder before its contents, so targets' parents exist when files are
    // copied, and the reverse order used for removal empties a folder before trying to remove it.
    std::sort(entries.begin(), entries.end());
    fs::create_directories(to, ec);
    for (const auto& relative : entries) {
        const fs::path source = from / relative;
        const fs::path target = to / relative;
        const auto status = fs::symlink_status(source, ec);
        if (fs::is_directory(status)) {
            fs::create_directories(target, ec);
            continue;
        }
        if (fs::exists(fs::symlink_status(target, ec)) && !overwrite)
            continue;
        for (;;) {
            std::error_code copyError;
            if (fs::is_symlink(status)) {
                // copy_symlink fails when the target exists, so the old entry has to go first;
                // copyError afterwards holds the outcome of copy_symlink alone.
                fs::remove(target, copyError);
                fs::copy_symlink(source, target, copyError);
            } else {
                fs::copy_file(source, target, fs::copy_options::overwrite_existing, copyError);
            }
            if (!copyError)
                break;
            if (ShowMessageBoxFmtW(
                    kCannotCreateFileText, Utf8ToUtf16(target.string()), TMessageKind::Error, mbCancelRetry)
                != mrRetry)
                return false;
        }
    }
    if (removeSource) {
        for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
            const fs::path source = from / *it;
            // A folder that gained entries after the listing is not empty and stays.
            fs::remove(source, ec);
        }
    }
    return true;
}

} // namespace vel
