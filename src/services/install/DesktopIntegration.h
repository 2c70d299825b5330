// Registering a portable copy with the user's desktop, and removing that registration again.
//
// A portable copy lives in a folder of its own; to open documents from the file manager it installs,
// for the current user only, a desktop entry (with a Print action), the MIME types of the program's
// own documents, an icon, and itself as the default application of the seven document kinds it
// reads. Everything written is listed in a manifest beside the program, with a hash of each file,
// so that "-ui" removes exactly those entries: a file the user (or another program) has changed
// since, anything reached through a link and anything not in the manifest stay.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vel {

namespace fs = std::filesystem;

inline constexpr std::string_view kDesktopId = "velmoria.desktop";
inline constexpr std::string_view kPortableDesktopId = "velmoria-portable.desktop";
inline constexpr std::string_view kManifestName = "desktop-install.txt";
inline constexpr std::string_view kProjectMime = "application/x-velmoria-project";
inline constexpr std::string_view kEncryptedMime = "application/x-velmoria-encrypted";

// The seven extensions the program registers for, with their MIME types.
struct TFileKind {
    std::string_view extension;
    std::string_view mime;
};
const std::vector<TFileKind>& RegisteredFileKinds();

// The desktop entry that starts `exe` (quoted as the desktop-entry rules ask) with the files given
// ("%F") and offers a Print action ("-p").
std::string DesktopEntryText(const fs::path& exe, std::string_view name);
// The shared-MIME-info package of the program's own document types.
std::string MimePackageText();

// Where the registration goes: the XDG data and config folders of the user.
struct TDesktopFolders {
    fs::path dataHome; // $XDG_DATA_HOME or ~/.local/share
    fs::path configHome; // $XDG_CONFIG_HOME or ~/.config
};
TDesktopFolders DefaultDesktopFolders();

// A 64-bit FNV-1a hash of a file's bytes, as hexadecimal: enough to tell that a file is still the
// one we wrote.
std::string ContentHash(std::string_view bytes);

struct TDesktopInstallResult {
    bool ok = false;
    std::string error; // what failed, for the message box
    std::vector<fs::path> written;
};

// Writes the desktop entry, the MIME package, the icon (when `iconSvg` is not empty) and the
// defaults, and the manifest into `manifestFolder`. A file that exists and is not ours (not listed
// in an earlier manifest with its hash) is not overwritten: the install stops with an error.
TDesktopInstallResult InstallDesktopIntegration(const fs::path& exe, const fs::path& manifestFolder,
    const TDesktopFolders& folders, std::string_view iconSvg);

struct TDesktopUninstallResult {
    bool manifestFound = false;
    std::vector<fs::path> removed;
    std::vector<fs::path> kept; // changed since, a link, or not removable
};

// Removes what the manifest lists, newest first: files whose hash still matches (never through a
// symbolic link, never outside the data and config folders), the default-application lines that
// still name us, and the folders the install created when they are empty. The manifest goes last.
TDesktopUninstallResult UninstallDesktopIntegration(
    const fs::path& manifestFolder, const TDesktopFolders& folders);

// "-ui" in a portable copy: asks, removes what the copy's manifest (in the shared data folder, the
// program's own folder) lists, and says what it did.
void UninstallPortableDesktopIntegration();

// The lines of a mimeapps.list with our defaults added ([Default Applications] and
// [Added Associations]); an existing default for another program is replaced.
std::string AddMimeDefaults(
    std::string_view mimeapps, std::string_view desktopId, const std::vector<std::string>& mimes);
// The lines with `desktopId` taken out of the given MIME types' entries (an entry left empty goes).
std::string RemoveMimeDefaults(
    std::string_view mimeapps, std::string_view desktopId, const std::vector<std::string>& mimes);

} // namespace vel
