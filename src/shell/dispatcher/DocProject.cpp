/*
 * Turns the bytes of a document project into members and back, and reads and writes the file with
 * error boxes for the user. On the way in, bytes are decoded to lines and each line is parsed to a
 * path with two flags; on the way out, ProjectLine builds the lines and EncodeProjectLines joins
 * them. Both directions must agree on the marks, the line ends and the byte-order mark. The object
 * itself holds just the project's path.
 */
#include "shell/dispatcher/DocProject.h"

#include "platform/Files.h"
#include "platform/TextConv.h"
#include "services/MessageBox.h"
#include "services/folders/Mounts.h"
#include "services/folders/StoredPaths.h"

#include <utility>

namespace vel {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kLineEnd = "\r\n";
// Used for writing; ParseProjectLine tests for the same character literally, so change both
// together.
constexpr std::string_view kActiveMark = "*";
constexpr std::u16string_view kReadOnlyMark = u"!r";
constexpr int kAnsiCodePage = 1252;
constexpr const char* kDocProjectCannotOpenText = "Cannot open file \"%s\".";
constexpr const char* kReadErrorText = "Error reading file \"%s\".";

} // namespace

bool HasProjectControlBytes(std::string_view bytes)
{
    for (const char c : bytes) {
        // As a signed char, bytes from 0x80 up would be negative and count as control bytes, the
        // byte-order mark included. A tab is refused too.
        const auto b = static_cast<unsigned char>(c);
        if (b < 32 && b != '\r' && b != '\n')
            return true;
    }
    return false;
}

std::vector<std::u16string> DecodeProjectLines(std::string_view bytes)
{
    std::u16string text;
    if (bytes.substr(0, kByteOrderMark.size()) == kByteOrderMark)
        text = Utf8ToUtf16(bytes.substr(kByteOrderMark.size()));
    else
        text = CodePageToUtf16(bytes, kAnsiCodePage);
    std::vector<std::u16string> lines;
    size_t start = 0;
    while (start <= text.size() && lines.size() < kMaxProjectLines) {
        size_t end = text.find_first_of(u"\r\n", start);
        if (end == std::u16string::npos) {
            // A line end at the very end of the text adds no empty line, but blank lines in
            // between are kept and count towards the limit: "a", CR LF, CR LF, "b" gives three
            // lines.
            if (start < text.size())
                lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + (text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n' ? 2 : 1);
    }
    return lines;
}

TProjectMember ParseProjectLine(std::u16string_view line, const fs::path& projectFolder)
{
    TProjectMember member;
    // The marks come off before the path is decoded: "*a.rtf!r" leaves "a.rtf", active and
    // read-only. A line with nothing but marks returns an empty path with its flags set.
    if (line.size() >= kReadOnlyMark.size()
        && line.substr(line.size() - kReadOnlyMark.size()) == kReadOnlyMark) {
        member.readOnly = true;
        line.remove_suffix(kReadOnlyMark.size());
    }
    if (!line.empty() && line.front() == u'*') {
        member.active = true;
        line.remove_prefix(1);
    }
    if (line.empty())
        return member;
    fs::path path = DecodeStoredPath(Utf16ToUtf8(line));
    if (!path.has_parent_path())
        path = projectFolder / path;
    member.path = path.lexically_normal();
    return member;
}

std::string EncodeProjectLines(const std::vector<std::string>& utf8Lines)
{
    std::string text;
    for (size_t i = 0; i < utf8Lines.size(); ++i) {
        if (i > 0)
            text += kLineEnd;
        text += utf8Lines[i];
    }
    // DecodeProjectLines takes text without the mark for Windows-1252, so UTF-8 beyond ASCII must
    // carry it. Pure ASCII reads the same either way.
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            return std::string(kByteOrderMark) + text;
    return text;
}

std::string ProjectLine(const fs::path& path, bool active, bool readOnly)
{
    std::string line = active ? std::string(kActiveMark) : std::string();
    line += EncodeStoredPath(path);
    if (readOnly)
        line += Utf16ToUtf8(kReadOnlyMark);
    return line;
}

fs::path RelocateToProjectMount(const fs::path& path, const fs::path& projectFile)
{
    const fs::path newRoot = MountRootOf(projectFile);
    size_t driveComponents = 0;
    const fs::path oldRoot = MountRootOf(path);
    // Counts the leading parts to drop, "/" being one of them. With mount roots "/media/old" and
    // "/mnt/usb", "/media/old/docs/a.rtf" loses three parts and becomes "/mnt/usb/docs/a.rtf". A
    // path lying on "/" itself loses as many parts as the project's own root has.
    if (oldRoot != "/" && PathHasPrefix(path, oldRoot))
        driveComponents = size_t(std::distance(oldRoot.begin(), oldRoot.end()));
    else
        driveComponents = size_t(std::distance(newRoot.begin(), newRoot.end()));
    fs::path relocated = newRoot;
    size_t index = 0;
    for (const fs::path& part : path) {
        if (index++ >= driveComponents)
            relocated /= part;
    }
    return relocated;
}

TDocProject::TDocProject(fs::path path)
    : path_(std::move(path))
{
}

std::string TDocProject::Name() const
{
    return path_.stem().string();
}

bool TDocProject::ReadFile(std::string& bytes) const
{
    std::error_code ec;
    if (!ReadFileBytes(path_, bytes, ec)) {
        // A file whose existence cannot be determined is reported as one that cannot be opened.
        const bool missing = !fs::exists(path_, ec) || ec;
        ShowErrorBox(FormatText(missing ? kDocProjectCannotOpenText : kReadErrorText, path_.string()));
        return false;
    }
    return true;
}

bool TDocProject::WriteMembers(const fs::path& path, const std::vector<std::string>& utf8Lines)
{
    const std::string bytes = EncodeProjectLines(utf8Lines);
    std::string current;
    std::error_code ec;
    // A failed read, as for a file not yet there, simply leads on to writing.
    if (ReadFileBytes(path, current, ec) && current == bytes)
        return true;
    // Written beside the file and renamed over it, so a failure leaves the old list whole.
    while (!WriteFileAtomic(path, bytes, ec)) {
        if (ShowFileErrorBox(path, fs::exists(path.parent_path()) ? fekWriteFile : fekCreateFile) != mrRetry)
            return false;
    }
    return true;
}

} // namespace vel
