/*
 * Registers the program with one user's desktop and takes the registration back. Installing checks
 * that no foreign file is in the way, writes the desktop entry, the MIME package and an optional
 * icon, puts the program first in mimeapps.list, and then saves a manifest. Uninstalling works
 * from that manifest: it restores earlier defaults, deletes files whose hash still matches, and
 * then clears folders and caches. The manifest's tab-separated lines tie the two together, so a
 * change to their fields must be made in both the writing and the reading code.
 */
#include "services/install/DesktopIntegration.h"

#include "platform/Files.h"
#include "services/MessageBox.h"
#include "services/folders/AppFolders.h"

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>

// POSIX leaves this declaration to the program; RunTool passes it on so the tools inherit the
// environment.
extern char** environ;

namespace vel {

namespace {

constexpr std::string_view kDefaultsSection = "[Default Applications]";
constexpr std::string_view kAddedSection = "[Added Associations]";

// One value of a desktop entry's Exec key: quoted when it holds anything but plain characters,
// with the characters the quoting rules reserve escaped, then escaped once more as a string value.
std::string ExecArgument(const std::string& arg)
{
    // An empty argument counts as not plain and is written as a pair of quotes, so it still takes
    // its place on the command line.
    bool plain = !arg.empty();
    for (const char c : arg)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '/' || c == '.' || c == '-' || c == '_'))
            plain = false;
    std::string quoted;
    if (plain) {
        quoted = arg;
    } else {
        quoted = "\"";
        for (const char c : arg) {
            // First layer: a reserved character gets a backslash inside the quotes. The pass below
            // doubles that backslash, so a dollar sign ends up as \\$ in the file.
            if (c == '"' || c == '`' || c == '$' || c == '\\')
                quoted += '\\';
            quoted += c;
        }
        quoted += "\"";
    }
    std::string out;
    // A percent sign is doubled because Exec uses it for field codes such as %F, and a line break
    // becomes a blank because it would end the key's line.
    for (const char c : quoted) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '%')
            out += "%%";
        else if (c == '\n' || c == '\r')
            out += ' ';
        else
            out += c;
    }
    return out;
}

std::vector<std::string> Lines(std::string_view text)
{
    // Line ends are dropped, with a carriage return before them, so header and key comparisons
    // also work on files with CRLF. Joined writes a plain newline after each line, so a round trip
    // can change a text even when no entry was touched.
    std::vector<std::string> lines;
    std::string line;
    std::istringstream in { std::string(text) };
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

std::string Joined(const std::vector<std::string>& lines)
{
    std::string out;
    for (const std::string& line : lines)
        out += line + "\n";
    return out;
}

std::vector<std::string> SplitList(std::string_view value)
{
    std::vector<std::string> items;
    std::string item;
    // Empty items vanish and the last semicolon is optional: "a;;b" and "a;b;" both give a and b.
    for (const char c : value) {
        if (c == ';') {
            if (!item.empty())
                items.push_back(item);
            item.clear();
        } else {
            item += c;
        }
    }
    if (!item.empty())
        items.push_back(item);
    return items;
}

std::string JoinList(const std::vector<std::string>& items)
{
    std::string out;
    for (const std::string& item : items)
        out += item + ";";
    return out;
}

// The index of a section's header line, or -1.
long FindSection(const std::vector<std::string>& lines, std::string_view section)
{
    // The header must make up the whole line, and the first match wins.
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i] == section)
            return long(i);
    return -1;
}

// The line of a key in a section (up to the next header), or -1.
long FindKey(const std::vector<std::string>& lines, long section, std::string_view key)
{
    // Lets callers pass the result of FindSection straight in: a missing section simply means a
    // missing key.
    if (section < 0)
        return -1;
    // The length test keeps the look at the character after the key within the line. That
    // character must be the equals sign, so "text/plain" does not match a line for "text/plain-x".
    for (size_t i = size_t(section) + 1; i < lines.size() && !(lines[i].size() > 0 && lines[i][0] == '[');
         ++i)
        if (lines[i].size() > key.size() && lines[i].compare(0, key.size(), key) == 0
            && lines[i][key.size()] == '=')
            return long(i);
    return -1;
}

long EnsureSection(std::vector<std::string>& lines, std::string_view section)
{
    // The index returned holds only until lines are inserted or removed above it, so callers ask
    // again after such a change.
    long at = FindSection(lines, section);
    if (at < 0) {
        if (!lines.empty() && !lines.back().empty())
            lines.push_back("");
        lines.push_back(std::string(section));
        at = long(lines.size() - 1);
    }
    return at;
}

std::string ValueOf(const std::string& line)
{
    // Callers pass lines that FindKey matched, so the equals sign is there; without one the whole
    // line would come back.
    return line.substr(line.find('=') + 1);
}

void RunTool(const std::vector<std::string>& args)
{
    // The desktop's cache builders, run with an argument list; a missing tool only means the
    // desktop picks the change up later.
    std::vector<char*> argv;
    // The pointers borrow the strings in args, which outlive the call. The cast only meets the
    // parameter type of posix_spawnp.
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // Their advice on the search path is for a person at a terminal, not for the program's users.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // These redirections take effect in the child; the program's own output stays as it is.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // Waiting reaps the child and also makes the caches final before returning: the uninstaller
    // looks into the cache folders right after this.
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
    }
    posix_spawn_file_actions_destroy(&actions);
}

void RefreshDesktopCaches(const TDesktopFolders& folders)
{
    std::error_code ec;
    // Each tool runs only when the folder it reads exists. The uninstaller therefore calls this
    // before it removes folders, while the packages folder is still there to be scanned.
    if (fs::is_directory(folders.dataHome / "mime" / "packages", ec))
        RunTool({ "update-mime-database", (folders.dataHome / "mime").string() });
    if (fs::is_directory(folders.dataHome / "applications", ec))
        RunTool({ "update-desktop-database", "-q", (folders.dataHome / "applications").string() });
}

bool IsInside(const fs::path& path, const fs::path& folder)
{
    // Normalising first resolves ".." parts, so /home/a/../b is judged as /home/b. The comparison
    // goes by whole components: /home/a2 is not inside /home/a.
    const fs::path p = path.lexically_normal();
    const fs::path f = folder.lexically_normal();
    auto pi = p.begin();
    for (auto fi = f.begin(); fi != f.end(); ++fi, ++pi) {
        if (fi->empty())
            continue;
        if (pi == p.end() || *pi != *fi)
            return false;
    }
    return pi != p.end();
}

// The path names the file itself: no link on the way to it or at its end.
bool ReachedWithoutLinks(const fs::path& path)
{
    std::error_code ec;
    // Links in the existing part of the path are resolved here, so a link that leads elsewhere
    // makes the result differ from the path as written.
    const fs::path real = fs::weakly_canonical(path, ec);
    return !ec && real == path.lexically_normal();
}

bool OnlyEntryIs(const fs::path& dir, std::string_view name)
{
    std::error_code ec;
    int count = 0;
    bool found = false;
    // A folder that cannot be opened yields no entries, so the count stays 0 and the answer is
    // false.
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        ++count;
        found = found || entry.path().filename() == name;
    }
    return count == 1 && found;
}

struct TManifestLine {
    // Installing also writes lines of kind "cache", with the path of the desktop-file cache as
    // their one field.
    std::string kind; // "file", "dir", "default"
    std::vector<std::string> fields;
};

std::vector<TManifestLine> ReadManifest(const fs::path& file)
{
    std::vector<TManifestLine> out;
    std::string text;
    std::error_code ec;
    // A missing or unreadable manifest gives no entries, which the installer treats as a first
    // install.
    if (!ReadFileBytes(file, text, ec))
        return out;
    for (const std::string& line : Lines(text)) {
        if (line.empty() || line[0] == '#')
            continue;
        TManifestLine entry;
        size_t start = 0;
        bool first = true;
        // Splits at each tab and keeps empty fields. A "default" line that ends in a tab, because
        // no program was the default before, has four fields with the last one empty.
        while (true) {
            const size_t tab = line.find('\t', start);
            const std::string field
                = line.substr(start, tab == std::string::npos ? std::string::npos : tab - start);
            if (first)
                entry.kind = field;
            else
                entry.fields.push_back(field);
            first = false;
            if (tab == std::string::npos)
                break;
            start = tab + 1;
        }
        out.push_back(std::move(entry));
    }
    return out;
}

} // namespace

const std::vector<TFileKind>& RegisteredFileKinds()
{
    // The list feeds both the MimeType key and the defaults in mimeapps.list, so a kind added here
    // gets both at the next install. A type the system does not know also needs an entry in
    // MimePackageText, which is written by hand.
    static const std::vector<TFileKind> kinds {
        { "vdpr", kProjectMime },
        { "cod", kEncryptedMime },
        { "doc", "application/msword" },
        { "docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document" },
        { "rtf", "application/rtf" },
        { "txt", "text/plain" },
        { "wri", "application/x-mswrite" },
    };
    return kinds;
}

std::string DesktopEntryText(const fs::path& exe, std::string_view name)
{
    std::string mimes;
    for (const TFileKind& kind : RegisteredFileKinds())
        mimes += std::string(kind.mime) + ";";
    // Escaped on its own, before %F is added, so the field code keeps its single percent sign and
    // the desktop replaces it with the chosen files.
    const std::string program = ExecArgument(exe.string());
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name="
        + std::string(name)
        + "\n"
          "GenericName=Word Processor\n"
          "Comment=Compact, fast-loading, but still powerful and efficient word processor\n"
          "Exec="
        + program
        + " %F\n"
          "Icon=velmoria\n"
          "Terminal=false\n"
          "Categories=Office;WordProcessor;\n"
          "MimeType="
        + mimes
        + "\n"
          "Actions=Print;\n"
          "\n"
          "[Desktop Action Print]\n"
          "Name=Print\n"
          "Exec="
        + program + " -p %F\n";
}

std::string MimePackageText()
{
    // Only the program's own two types are described here; the glob patterns tie them to their
    // file name extensions.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
           "  <mime-type type=\""
        + std::string(kProjectMime)
        + "\">\n"
          "    <comment>Velmoria Document Project</comment>\n"
          "    <glob pattern=\"*.vdpr\"/>\n"
          "  </mime-type>\n"
          "  <mime-type type=\""
        + std::string(kEncryptedMime)
        + "\">\n"
          "    <comment>Velmoria Encrypted Document</comment>\n"
          "    <glob pattern=\"*.cod\"/>\n"
          "  </mime-type>\n"
          "</mime-info>\n";
}

TDesktopFolders DefaultDesktopFolders()
{
    TDesktopFolders folders;
    const char* home = std::getenv("HOME");
    // Without HOME the folders fall back to paths below the root, such as /.local/share.
    const fs::path homePath = home ? fs::path(home) : fs::path("/");
    const char* data = std::getenv("XDG_DATA_HOME");
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // Relative values are ignored, as the XDG rules say.
    folders.dataHome = data && fs::path(data).is_absolute() ? fs::path(data) : homePath / ".local" / "share";
    // An empty variable is not an absolute path either, so it leads to the default as well.
    folders.configHome = config && fs::path(config).is_absolute() ? fs::path(config) : homePath / ".config";
    return folders;
}

std::string ContentHash(std::string_view bytes)
{
    // Existing manifests hold these hashes. A different calculation would make files from an
    // earlier install look changed, and the uninstaller would keep them.
    uint64_t hash = 0xcbf29ce484222325ull;
    for (const char c : bytes) {
        // The cast keeps bytes from 0x80 up from being sign-extended into the upper bits; the
        // multiplication wraps at 64 bits.
        hash ^= uint8_t(c);
        hash *= 0x100000001b3ull;
    }
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    // Shifts from 60 down to 0 give 16 digits, highest first, with leading zeros kept.
    for (int shift = 60; shift >= 0; shift -= 4)
        out += kHex[(hash >> shift) & 15];
    return out;
}

std::string AddMimeDefaults(
    std::string_view mimeapps, std::string_view desktopId, const std::vector<std::string>& mimes)
{
    std::vector<std::string> lines = Lines(mimeapps);
    for (const std::string& mime : mimes) {
        const long defaults = EnsureSection(lines, kDefaultsSection);
        const long key = FindKey(lines, defaults, mime);
        // In the defaults section our entry replaces the whole value, so the caller must have
        // saved the earlier one before calling.
        const std::string line = mime + "=" + std::string(desktopId) + ";";
        if (key >= 0)
            lines[size_t(key)] = line;
        else
            lines.insert(lines.begin() + defaults + 1, line);
        // Looked up only now, because the insertion above may have moved this section down a line.
        const long added = EnsureSection(lines, kAddedSection);
        const long addedKey = FindKey(lines, added, mime);
        if (addedKey < 0) {
            lines.insert(lines.begin() + added + 1, line);
        } else {
            // Other programs stay in the list and ours moves to the front: "a.desktop;b.desktop;"
            // becomes ours, then a, then b. Erasing first keeps a repeated install from listing it
            // twice.
            std::vector<std::string> items = SplitList(ValueOf(lines[size_t(addedKey)]));
            std::erase(items, std::string(desktopId));
            items.insert(items.begin(), std::string(desktopId));
            lines[size_t(addedKey)] = mime + "=" + JoinList(items);
        }
    }
    return Joined(lines);
}

std::string RemoveMimeDefaults(
    std::string_view mimeapps, std::string_view desktopId, const std::vector<std::string>& mimes)
{
    std::vector<std::string> lines = Lines(mimeapps);
    for (const std::string_view section : { kDefaultsSection, kAddedSection }) {
        for (const std::string& mime : mimes) {
            // Searched afresh for each type, since an erased line shifts the ones after it.
            const long key = FindKey(lines, FindSection(lines, section), mime);
            if (key < 0)
                continue;
            std::vector<std::string> items = SplitList(ValueOf(lines[size_t(key)]));
            std::erase(items, std::string(desktopId));
            // A key without a value would be left behind otherwise. The section header stays even
            // when its last key goes.
            if (items.empty())
                lines.erase(lines.begin() + key);
            else
                lines[size_t(key)] = mime + "=" + JoinList(items);
        }
    }
    return Joined(lines);
}

TDesktopInstallResult InstallDesktopIntegration(const fs::path& exe, const fs::path& manifestFolder,
    const TDesktopFolders& folders, std::string_view iconSvg)
{
    TDesktopInstallResult result;
    std::map<fs::path, std::string> ours; // what an earlier install wrote, with its hash
    const std::vector<TManifestLine> earlier = ReadManifest(manifestFolder / kManifestName);
    std::vector<std::string> dirs;
    // Folders from an earlier install are carried over. They exist by now, so makeFolder would not
    // list them again and the new manifest would lose them.
    for (const TManifestLine& line : earlier) {
        if (line.kind == "file" && line.fields.size() == 2)
            ours[fs::path(line.fields[1])] = line.fields[0];
        else if (line.kind == "dir" && line.fields.size() == 1)
            dirs.push_back(line.fields[0]);
    }

    std::vector<std::pair<fs::path, std::string>> files {
        { folders.dataHome / "applications" / std::string(kPortableDesktopId),
            DesktopEntryText(exe, "Velmoria") },
        { folders.dataHome / "mime" / "packages" / "velmoria.xml", MimePackageText() },
    };
    if (!iconSvg.empty())
        files.push_back({ folders.dataHome / "icons" / "hicolor" / "scalable" / "apps" / "velmoria.svg",
            std::string(iconSvg) });

    std::error_code ec;
    // Goes through the whole list before the first write, so a refusal leaves the desktop files as
    // they were.
    for (const auto& [path, text] : files) {
        // Looks at the link itself, so a dangling one also counts as present; not being a regular
        // file, it then leads to the refusal below.
        if (!fs::exists(fs::symlink_status(path, ec)))
            continue;
        std::string present;
        const bool readable
            = fs::is_regular_file(fs::symlink_status(path, ec)) && ReadFileBytes(path, present, ec);
        const auto earlierHash = ours.find(path);
        // Ours means either the text about to be written or the one the earlier manifest recorded.
        // After the program has moved, the old entry differs from the new text but still matches
        // its hash, so it is replaced.
        const bool mine = readable
            && (present == text
                || (earlierHash != ours.end() && earlierHash->second == ContentHash(present)));
        if (!mine) {
            result.error = "\"" + path.string()
                + "\" exists and was not written by Velmoria; it has been left as it is.";
            return result;
        }
    }

    std::string manifest
        = "# Written by Velmoria when it registered with the desktop; \"-ui\" removes these.\n";
    auto makeFolder = [&](const fs::path& folder) {
        // Collected before anything is created, since afterwards there is no telling which folders
        // were new. The walk goes upwards and stops at the first existing folder or at the root.
        std::vector<fs::path> missing;
        for (fs::path p = folder; !p.empty() && !fs::exists(p, ec) && p != p.parent_path();
             p = p.parent_path())
            missing.push_back(p);
        fs::create_directories(folder, ec);
        // Reversed so that parents come first. With mime and mime/packages both missing, the walk
        // finds packages and then mime, and the manifest lists mime and then mime/packages.
        for (auto it = missing.rbegin(); it != missing.rend(); ++it)
            dirs.push_back(it->string());
        return fs::is_directory(folder, ec);
    };
    for (const auto& [path, text] : files) {
        if (!makeFolder(path.parent_path()) || !WriteFileAtomic(path, text, ec)) {
            result.error = "\"" + path.string() + "\" could not be written.";
            return result;
        }
        result.written.push_back(path);
    }
    for (const std::string& dir : dirs)
        manifest += "dir\t" + dir + "\n";
    // The desktop-file cache did not exist before us: when it lists nothing after the removal it goes.
    const fs::path desktopCache = folders.dataHome / "applications" / "mimeinfo.cache";
    // After a first install the cache usually exists because of our own refresh, so only the
    // earlier manifest can still tell that it was not there before.
    bool cacheListed = false;
    for (const TManifestLine& line : earlier)
        cacheListed = cacheListed || line.kind == "cache";
    if (cacheListed || !fs::exists(desktopCache, ec))
        manifest += "cache\t" + desktopCache.string() + "\n";
    for (const auto& [path, text] : files)
        manifest += "file\t" + ContentHash(text) + "\t" + path.string() + "\n";

    // The defaults: the earlier default of each type is kept in the manifest and comes back on removal.
    const fs::path mimeapps = folders.configHome / "mimeapps.list";
    std::string list;
    ReadFileBytes(mimeapps, list, ec);
    const std::vector<std::string> lines = Lines(list);
    std::vector<std::string> mimes;
    for (const TFileKind& kind : RegisteredFileKinds()) {
        mimes.emplace_back(kind.mime);
        // Read from the list as it was before AddMimeDefaults. The whole value is kept, so several
        // programs in it come back in their order.
        const long key = FindKey(lines, FindSection(lines, kDefaultsSection), kind.mime);
        std::string previous = key >= 0 ? ValueOf(lines[size_t(key)]) : "";
        // Our own entry is no earlier default; recording it would bring it back on removal.
        if (previous == std::string(kPortableDesktopId) + ";")
            previous.clear();
        // The earlier manifest overrides the file. If the first install replaced other.desktop, a
        // second one finds only our entry in the list, and just the manifest still knows about
        // other.desktop.
        for (const TManifestLine& line : earlier)
            if (line.kind == "default" && line.fields.size() >= 3 && line.fields[1] == kind.mime)
                previous = line.fields.size() > 3 ? line.fields[3] : "";
        manifest += "default\t" + mimeapps.string() + "\t" + std::string(kind.mime) + "\t"
            + std::string(kPortableDesktopId) + "\t" + previous + "\n";
    }
    if (!makeFolder(folders.configHome)
        || !WriteFileAtomic(mimeapps, AddMimeDefaults(list, kPortableDesktopId, mimes), ec)) {
        result.error = "\"" + mimeapps.string() + "\" could not be written.";
        return result;
    }
    // Written after the files and the list, so a new manifest describes entries that are already
    // in place. It replaces the earlier one, whose folders, cache line and defaults were merged in
    // above.
    if (!WriteFileAtomic(manifestFolder / kManifestName, manifest, ec)) {
        result.error = "\"" + (manifestFolder / kManifestName).string() + "\" could not be written.";
        return result;
    }
    RefreshDesktopCaches(folders);
    result.ok = true;
    return result;
}

TDesktopUninstallResult UninstallDesktopIntegration(
    const fs::path& manifestFolder, const TDesktopFolders& folders)
{
    TDesktopUninstallResult result;
    const fs::path manifestFile = manifestFolder / kManifestName;
    std::error_code ec;
    // A link in place of the manifest counts as no manifest, and nothing is touched.
    if (!fs::is_regular_file(fs::symlink_status(manifestFile, ec)))
        return result;
    result.manifestFound = true;
    const std::vector<TManifestLine> lines = ReadManifest(manifestFile);
    // Paths read from the manifest are acted on only when they are absolute, lie below the data or
    // configuration folder, and are reached without links.
    const auto allowed = [&](const fs::path& p) {
        return p.is_absolute() && (IsInside(p, folders.dataHome) || IsInside(p, folders.configHome))
            && ReachedWithoutLinks(p);
    };
    // Backwards through the manifest: the defaults, written last, are undone first, then the
    // files. Folders wait for a second pass, when their contents are gone.
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        const TManifestLine& line = *it;
        if (line.kind == "default" && line.fields.size() >= 3) {
            const fs::path list = line.fields[0];
            std::string text;
            if (!allowed(list) || !ReadFileBytes(list, text, ec))
                continue;
            // The id comes from the manifest, so the entry removed is the one that install wrote.
            const std::string& id = line.fields[2];
            const std::string previous = line.fields.size() > 3 ? line.fields[3] : "";
            std::string changed = RemoveMimeDefaults(text, id, { line.fields[1] });
            // Our default goes; the program that was the default before comes back, unless the user
            // has chosen another meanwhile.
            std::vector<std::string> after = Lines(changed);
            const long defaults = FindSection(after, kDefaultsSection);
            // Three conditions bring the earlier default back: there was one, no default for the
            // type is left now, and the text read still had our entry first for that type. If the
            // user has picked x.desktop, its key is still there and stays.
            if (!previous.empty() && FindKey(after, defaults, line.fields[1]) < 0
                && text.find(line.fields[1] + "=" + id) != std::string::npos) {
                const long section = EnsureSection(after, kDefaultsSection);
                after.insert(after.begin() + section + 1, line.fields[1] + "=" + previous);
                changed = Joined(after);
            }
            // Spares the write when the round trip through lines changed nothing.
            if (changed != text)
                WriteFileAtomic(list, changed, ec);
        } else if (line.kind == "file" && line.fields.size() == 2) {
            const fs::path file = line.fields[1];
            std::string bytes;
            // A file that is already gone is reported neither as removed nor as kept.
            if (!fs::exists(fs::symlink_status(file, ec)))
                continue;
            // The tests run from left to right, so the removal happens only after place, file type
            // and hash have been checked. A file edited since the install fails the hash and is
            // kept.
            if (allowed(file) && fs::is_regular_file(fs::symlink_status(file, ec))
                && ReadFileBytes(file, bytes, ec) && ContentHash(bytes) == line.fields[0]
                && fs::remove(file, ec)) {
                result.removed.push_back(file);
            } else {
                result.kept.push_back(file);
            }
        }
    }
    // The desktop's caches forget our entries; then the folders the install created go when they are
    // empty or hold nothing but those caches (a "mime" folder without packages holds only what
    // update-mime-database generated from them, an "applications" folder only its mimeinfo.cache).
    RefreshDesktopCaches(folders);
    // Backwards again, because parents precede children in the manifest: mime/packages goes before
    // mime, which can then be judged without it.
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        if (it->kind != "dir" || it->fields.size() != 1)
            continue;
        const fs::path dir = it->fields[0];
        if (!allowed(dir) || !fs::is_directory(fs::symlink_status(dir, ec)))
            continue;
        // The plain removal below takes an empty folder. A filled one goes with all its contents
        // only in these two cases, which is why each names its exact path and what must be true of
        // it.
        const bool generatedOnly = (dir == folders.dataHome / "mime" && !fs::exists(dir / "packages", ec))
            || (dir == folders.dataHome / "applications" && OnlyEntryIs(dir, "mimeinfo.cache"));
        if (fs::is_empty(dir, ec) ? fs::remove(dir, ec) : generatedOnly && fs::remove_all(dir, ec) > 0)
            result.removed.push_back(dir);
    }
    // Covers the case where the applications folder stays because it holds other entries or was
    // there before the install. If the folder went above, its cache went with it and the file test
    // fails.
    for (const TManifestLine& line : lines) {
        if (line.kind != "cache" || line.fields.size() != 1)
            continue;
        const fs::path cache = line.fields[0];
        std::string text;
        if (cache == folders.dataHome / "applications" / "mimeinfo.cache" && allowed(cache)
            && fs::is_regular_file(fs::symlink_status(cache, ec)) && ReadFileBytes(cache, text, ec)) {
            const std::vector<std::string> cacheLines = Lines(text);
            // A cache with nothing but its header and blank lines lists no program; one other line
            // is enough to keep it.
            const bool empty = std::all_of(cacheLines.begin(), cacheLines.end(),
                [](const std::string& l) { return l.empty() || l == "[MIME Cache]"; });
            if (empty && fs::remove(cache, ec))
                result.removed.push_back(cache);
        }
    }
    // Goes last, since the passes above depend on it, and also when files were kept. A second
    // uninstall then reports that no manifest was found.
    fs::remove(manifestFile, ec);
    return result;
}

void UninstallPortableDesktopIntegration()
{
    if (!AskYesNo("Are you sure that you want to remove the desktop registration of this Velmoria copy?"))
        return;
    // The manifest is looked for in the common data folder, so an install must have been given the
    // same folder for its entries to be found here.
    const TDesktopUninstallResult result
        = UninstallDesktopIntegration(GetAppFolder(afCommonData), DefaultDesktopFolders());
    if (!result.manifestFound) {
        ShowInfoBox(
            "This copy of Velmoria has not registered itself with the desktop: there is nothing to remove.");
        return;
    }
    std::string text = "The desktop registration of Velmoria has been removed.";
    // Kept files are named one per line, so the user can decide about them.
    if (!result.kept.empty()) {
        text += "\n\nThese files were changed since Velmoria wrote them and have been left in place:";
        for (const fs::path& p : result.kept)
            text += "\n" + p.string();
    }
    ShowInfoBox(text);
}

} // namespace vel
