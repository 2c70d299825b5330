/*
 * Plans and carries out the copying of a program, its data and its help pages into one folder. The
 * destination text is first normalised, then checked against folders it must not lie in; both work
 * on the path as text and do not resolve links. PortableCopyList reads the source trees and
 * returns plain steps without writing anything, so the number of steps is known before RunCopyList
 * performs them in order. No state is kept between calls.
 */
#include "services/install/PortableCopy.h"

#include "services/folders/FolderTree.h"
#include "services/folders/Mounts.h"
#include "services/settings/ConfigMan.h"
#include "services/settings/SettingsLocation.h"

#include <array>
#include <cstdlib>

namespace vel {

namespace {

constexpr std::array<std::string_view, 5> kSystemProgramFolders
    = { "/usr", "/opt", "/bin", "/sbin", "/snap" };

std::string Trimmed(std::string_view text)
{
    const size_t first = text.find_first_not_of(" \t\r\n");
    // Text of nothing but white space counts as empty, so NormalizeInstallDestination takes its
    // fallback for it.
    if (first == std::string_view::npos)
        return {};
    const size_t last = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(first, last - first + 1));
}

bool IsSystemFolder(const fs::path& path)
{
    for (std::string_view system : kSystemProgramFolders)
        if (PathHasPrefix(path, fs::path(system)))
            return true;
    return false;
}

} // namespace

fs::path NormalizeInstallDestination(std::string_view text, const fs::path& base, const fs::path& fallback)
{
    std::string trimmed = Trimmed(text);
    fs::path dest = trimmed.empty() ? fallback : fs::path(trimmed);
    // With the base "/home/a", the text "vel" becomes "/home/a/vel". A relative fallback is joined
    // in the same way.
    if (dest.is_relative())
        dest = base / dest;
    dest = dest.lexically_normal();
    // lexically_normal keeps a trailing slash as an empty last element, so "/data/vel/" needs this
    // step to become "/data/vel". The has_relative_path test ends the loop at "/", which is its
    // own parent.
    while (dest.has_relative_path() && dest.filename().empty())
        dest = dest.parent_path();
    const char* home = std::getenv("HOME");
    const bool isHome = home && dest == fs::path(home).lexically_normal();
    // Of the system folders, only those directly under the root get the extra name: "/usr/local"
    // has the parent "/usr" and stays as typed.
    if (dest == dest.root_path() || isHome
        || (IsSystemFolder(dest) && dest.parent_path() == dest.root_path()))
        dest /= "Velmoria";
    return dest;
}

std::string PortableDestinationProblem(const fs::path& dest, const fs::path& userData)
{
    if (IsSystemFolder(dest))
        return "A portable copy cannot be installed to this folder.";
    // The data folder loses its trailing slash as a destination does, so both sides of the prefix
    // test have the same form.
    fs::path data = userData.lexically_normal();
    while (data.has_relative_path() && data.filename().empty())
        data = data.parent_path();
    if (PathHasPrefix(dest, data))
        return "A portable copy cannot be installed inside the data folder it copies (\"" + data.string()
            + "\").";
    return {};
}

std::vector<TCopyPair> PortableCopyList(
    const fs::path& exe, const fs::path& userData, const fs::path& helpRoot, const fs::path& dest)
{
    std::vector<TCopyPair> list;
    list.push_back({ exe, dest / exe.filename() });
    const auto addTree = [&list](const fs::path& from, const fs::path& to) {
        std::error_code ec;
        if (!fs::is_directory(from, ec))
            return;
        // The folder is a step of its own, ahead of its files, so an empty tree still gets its
        // folder.
        list.push_back({ {}, to });
        std::vector<fs::path> files;
        ListFilesRecursive(from, "", files, lfEmptySubfolders | lfHidden);
        for (const fs::path& file : files) {
            const fs::path relative = file.lexically_relative(from);
            // A trailing slash marks a folder in the listing; it becomes a step with an empty
            // source.
            if (file.string().ends_with('/'))
                list.push_back({ {}, to / relative });
            else
                list.push_back({ file, to / relative });
        }
    };
    addTree(userData, dest);
    // The help pages come second, so where the user data has its own "help" folder, files of the
    // same name end up as the program's pages.
    addTree(helpRoot, dest / "help");
    return list;
}

bool RunCopyList(const std::vector<TCopyPair>& list,
    const std::function<TCopyAnswer(const fs::path&)>& onError, const std::function<bool(size_t)>& progress)
{
    size_t done = 0;
    for (const TCopyPair& pair : list) {
        std::error_code ec;
        if (pair.source.empty()) {
            fs::create_directories(pair.dest, ec);
        } else if (fs::exists(pair.source, ec)) {
            fs::create_directories(pair.dest.parent_path(), ec);
            // Only Retry repeats the loop. Without an `onError` a failed copy aborts, and the
            // steps already done stay on disk.
            while (!fs::copy_file(pair.source, pair.dest, fs::copy_options::overwrite_existing, ec)) {
                const TCopyAnswer answer = onError ? onError(pair.dest) : TCopyAnswer::Abort;
                if (answer == TCopyAnswer::Abort)
                    return false;
                if (answer == TCopyAnswer::Ignore)
                    break;
            }
        }
        // Skipped and ignored files count too, so `done` reaches the list's size at the end of a
        // full run.
        ++done;
        if (progress && !progress(done))
            return false;
    }
    return true;
}

bool CreateInstallFolder(const fs::path& dest)
{
    std::error_code ec;
    fs::create_directories(dest, ec);
    // create_directories returns false for a folder that already exists, so the result comes from
    // looking at the folder itself.
    return fs::is_directory(dest, ec);
}

// Call this after RunCopyList: a file of this name in the copied data would overwrite one written
// earlier.
bool WritePortableSettings(const fs::path& dest)
{
    return GetConfigMan().SaveAll(GetConfigMan().Live(), dest / kSettingsFileName);
}

} // namespace vel
