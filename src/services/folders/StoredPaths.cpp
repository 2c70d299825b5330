/*
 * Turns full paths into the text that settings keep, and back again, against a context holding the
 * folders and flags of a run. Encoding tries the user data folder first and the program's mount
 * point second; decoding picks the base folder by the leading percent signs. The overloads without
 * a context build one from the current run. Remapping is separate: it repairs a plain full path
 * once a portable copy's medium is mounted elsewhere.
 */
#include "services/folders/StoredPaths.h"

#include "services/folders/AppFolders.h"
#include "services/folders/Mounts.h"

#include <atomic>
#include <iterator>

namespace vel {

namespace {

std::atomic<bool> gNoProgramRelative { false };

// The part of `path` after the components of `prefix` (which must be a prefix of it).
fs::path RestAfter(const fs::path& path, const fs::path& prefix)
{
    // Both sides are normalised as text, without touching the disk. A trailing slash leaves an
    // empty last component, which is skipped: /home/a/x/b.doc after /home/a/ gives x/b.doc.
    const fs::path p = path.lexically_normal();
    const fs::path q = prefix.lexically_normal();
    auto pi = p.begin();
    for (auto qi = q.begin(); qi != q.end(); ++qi) {
        if (qi->empty())
            continue;
        ++pi;
    }
    fs::path rest;
    for (; pi != p.end(); ++pi) {
        if (!pi->empty())
            rest /= *pi;
    }
    return rest;
}

// The root counts as a component: / gives 1 and /media/stick gives 3. The callers' tests against 1
// therefore tell a separate mount point from the root file system.
size_t ComponentCount(const fs::path& path)
{
    size_t n = 0;
    for (const auto& part : path.lexically_normal()) {
        if (!part.empty())
            ++n;
    }
    return n;
}

} // namespace

void SetNoProgramRelativeStoredPaths(bool on)
{
    gNoProgramRelative = on;
}

TStoredPathContext CurrentStoredPathContext()
{
    TStoredPathContext context;
    context.userDataFolder = GetAppFolder(afUserData);
    const fs::path programFolder = FolderSetup().programFolder;
    context.programMountRoot = MountRootOf(programFolder);
    context.programOnRemovable = IsRemovableDrive(programFolder);
    context.noProgramRelativeForm = gNoProgramRelative;
    context.portable = IsPortableCopy();
    return context;
}

std::string EncodeStoredPath(const fs::path& path, const TStoredPathContext& context)
{
    if (path.empty() || !path.is_absolute())
        return path.string();
    // The user data folder wins when it lies on the program's medium itself: with
    // /media/stick/data as that folder, /media/stick/data/a.ini becomes %a.ini, not %%/data/a.ini.
    if (!context.userDataFolder.empty() && PathHasPrefix(path, context.userDataFolder))
        return "%" + RestAfter(path, context.userDataFolder).string();
    if (context.programOnRemovable && !context.noProgramRelativeForm && !context.programMountRoot.empty()
        && ComponentCount(context.programMountRoot) > 1 && PathHasPrefix(path, context.programMountRoot))
        return "%%/" + RestAfter(path, context.programMountRoot).string();
    return path.string();
}

fs::path DecodeStoredPath(std::string_view text, const TStoredPathContext& context)
{
    // Tested before the single sign, which this form also starts with. The slashes must go because
    // joining with an absolute right-hand path would discard the mount point.
    if (text.substr(0, 2) == "%%") {
        std::string_view rest = text.substr(2);
        while (!rest.empty() && rest.front() == '/')
            rest.remove_prefix(1);
        return context.programMountRoot / fs::path(rest);
    }
    if (text.substr(0, 1) == "%") {
        std::string_view rest = text.substr(1);
        while (!rest.empty() && rest.front() == '/')
            rest.remove_prefix(1);
        return context.userDataFolder / fs::path(rest);
    }
    return fs::path(text);
}

std::string EncodeStoredPath(const fs::path& path)
{
    return EncodeStoredPath(path, CurrentStoredPathContext());
}

fs::path DecodeStoredPath(std::string_view text)
{
    if (text.substr(0, 1) != "%")
        return fs::path(text);
    return DecodeStoredPath(text, CurrentStoredPathContext());
}

bool RemapPortableDrive(fs::path& path, const TStoredPathContext& context)
{
    if (!context.portable || !path.is_absolute())
        return false;
    const size_t rootComponents = ComponentCount(context.programMountRoot);
    // A program on the root file system has no mount point of its own to move with.
    if (rootComponents <= 1 || PathHasPrefix(path, context.programMountRoot))
        return false;
    std::error_code ec;
    if (fs::exists(path, ec))
        return false;
    const fs::path normal = path.lexically_normal();
    auto it = normal.begin();
    size_t skipped = 0;
    // Assumes the old mount point was as deep as the present one. With the program on /media/usb2,
    // /media/usb1/docs/a.doc loses three components and becomes /media/usb2/docs/a.doc.
    while (it != normal.end() && skipped < rootComponents) {
        if (!it->empty())
            ++skipped;
        ++it;
    }
    if (skipped < rootComponents || it == normal.end())
        return false;
    fs::path candidate = context.programMountRoot;
    for (; it != normal.end(); ++it) {
        if (!it->empty())
            candidate /= *it;
    }
    if (!fs::exists(candidate, ec))
        return false;
    // Assigned only now, so a false return leaves the caller's path as it was.
    path = candidate;
    return true;
}

bool RemapPortableDrive(fs::path& path)
{
    if (!IsPortableCopy())
        return false;
    return RemapPortableDrive(path, CurrentStoredPathContext());
}

} // namespace vel
