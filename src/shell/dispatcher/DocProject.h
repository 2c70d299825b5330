// TDocProject: a document project, a small text file (".vdpr") that lists documents to be opened
// together, one stored path a line: "*" in front marks the document that was active, "!r" behind one
// opened read-only. At most one project is open; the main window's caption names it and its list is
// written again when the program closes.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vel {

namespace fs = std::filesystem;

// One member line of a project.
struct TProjectMember {
    fs::path path; // full path (expanded, relative paths taken from the project's folder)
    bool active = false; // "*": the document that was active
    bool readOnly = false; // "!r": opened read-only
};

// Only this many lines of a project are used.
inline constexpr size_t kMaxProjectLines = 100;

// A file holding a control byte other than CR and LF is no project file.
bool HasProjectControlBytes(std::string_view bytes);
// The text of a project's bytes: UTF-8 after a byte-order mark, else the Windows-1252 of older
// files; split at CR LF, lone CR or lone LF; at most kMaxProjectLines lines.
std::vector<std::u16string> DecodeProjectLines(std::string_view bytes);
// A line's member; `projectFolder` resolves a name without a folder.
TProjectMember ParseProjectLine(std::u16string_view line, const fs::path& projectFolder);
// The bytes of a member list: lines joined with CR LF (none after the last), UTF-8, with a
// byte-order mark only when a character outside ASCII occurs.
std::string EncodeProjectLines(const std::vector<std::string>& utf8Lines);
// The line of a member: "*" when active, the stored path, "!r" when read-only.
std::string ProjectLine(const fs::path& path, bool active, bool readOnly);

// Where members of a moved project are looked for: the part of `path` that named its medium (the
// mount point it lay below, or as many leading folders as the project's own mount point has) is
// replaced by the mount point the project file lies on now.
fs::path RelocateToProjectMount(const fs::path& path, const fs::path& projectFile);

class TDocProject {
public:
    explicit TDocProject(fs::path path);
    const fs::path& Path() const { return path_; }
    // The project's name: its file name without folder and extension.
    std::string Name() const;

    // Reads the whole file; on failure an error box names it ("Cannot open file" or "Error reading
    // file") and the answer is false.
    bool ReadFile(std::string& bytes) const;
    // Writes the member lines to `path` unless the file already holds exactly these bytes (then its
    // time stamp stays); a failure offers Retry and Cancel. False when cancelled.
    static bool WriteMembers(const fs::path& path, const std::vector<std::string>& utf8Lines);

private:
    fs::path path_;
};

} // namespace vel
