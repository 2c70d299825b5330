/*
 * Wraps POSIX and std::filesystem calls on files and paths, and turns sizes, times, paths and
 * errors into text for the user. The queries swallow their errors and answer with a fallback,
 * while WriteStringToFile throws. Both time queries end in ToFileDateTime, and SameFileContent
 * puts cheap checks before a byte comparison. The one shared state is the stack of saved folders,
 * which has its own mutex; callers have to pair pushes with pops.
 */
#include "services/files/FileRoutines.h"

#include "platform/Files.h"
#include "platform/TextConv.h"
#include "services/folders/FolderTree.h"
#include "services/folders/PathNames.h"
#include "services/numbers/NumberText.h"
#include "services/texts/UiTexts.h"

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace vel {

namespace {

// Interface texts.
constexpr std::string_view kBytesText = "%s bytes";
constexpr std::string_view kKilobytesText = "%s KB";
constexpr std::string_view kMegabytesText = "%s MB";

// Guards only the stack. The current folder belongs to the whole process, so a change made by
// PopCurrentFolder is seen by every thread.
std::mutex gFolderStackMutex;
std::vector<fs::path> gFolderStack;

// The template must contain "%s": without it find gives npos and replace throws std::out_of_range.
// Only the first "%s" is filled.
std::string Fill(std::string_view templ, const std::string& value)
{
    std::string out(templ);
    out.replace(out.find("%s"), 2, value);
    return out;
}

// Local time at the 2-second resolution in which the program shows and compares file times.
TDateTime ToFileDateTime(const struct timespec& time)
{
    const auto point = std::chrono::system_clock::time_point(std::chrono::seconds(time.tv_sec));
    TDateTimeParts parts = DecodeDateTime(ToLocalDateTime(point));
    // Rounds down to an even second, so 12:30:37 becomes 12:30:36.
    parts.second -= parts.second % 2;
    parts.millisecond = 0;
    TDateTime value = Now();
    EncodeDateTime(parts, value);
    return value;
}

const std::string kEllipsis = "...";

std::string Join(const std::vector<std::u16string>& parts)
{
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0)
            out += '/';
        out += Utf16ToUtf8(parts[i]);
    }
    return out;
}

bool IsLowSurrogate(char16_t c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}

} // namespace

fs::path GetCurrentFolder()
{
    std::error_code ec;
    const fs::path current = fs::current_path(ec);
    return ec ? fs::path("/") : WithTrailingSeparator(current);
}

void PushCurrentFolder()
{
    std::error_code ec;
    const fs::path current = fs::current_path(ec);
    std::lock_guard lock(gFolderStackMutex);
    // A failed query still pushes an entry, so the matching pop takes this one and not that of an
    // outer caller.
    gFolderStack.push_back(ec ? fs::path("/") : current);
}

void PopCurrentFolder()
{
    std::lock_guard lock(gFolderStackMutex);
    if (gFolderStack.empty())
        return;
    std::error_code ec;
    fs::current_path(gFolderStack.back(), ec);
    // The entry is dropped even when the folder could not be entered, for instance because it was
    // deleted; the current folder then stays as it is.
    gFolderStack.pop_back();
}

int64_t FileSizeOf(const fs::path& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    struct stat st { };
    // A folder can be opened with O_RDONLY too, so S_ISREG is what makes its size 0.
    const bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    ::close(fd);
    return ok ? int64_t(st.st_size) : 0;
}

bool CompareFileBytes(const fs::path& a, const fs::path& b)
{
    std::ifstream fa(a, std::ios::binary);
    std::ifstream fb(b, std::ios::binary);
    if (!fa || !fb)
        return false;
    std::array<char, 65536> bufA {};
    std::array<char, 65536> bufB {};
    // Reads a in chunks and asks b for just as many bytes: 70000 bytes go as 65536 and then 4464.
    // A shorter b fails on the count, a longer one is never read to its end, and an empty a
    // matches any b that opens.
    for (;;) {
        fa.read(bufA.data(), bufA.size());
        const std::streamsize n = fa.gcount();
        if (n == 0)
            return !fa.bad();
        fb.read(bufB.data(), n);
        if (fb.gcount() != n || !std::equal(bufA.begin(), bufA.begin() + n, bufB.begin()))
            return false;
    }
}

bool SameFileContent(const fs::path& a, const fs::path& b)
{
    std::error_code ec;
    // Needed because FileSizeOf gives 0 for folders and for files it cannot open, which would make
    // such paths look equally large.
    if (!fs::is_regular_file(a, ec) || !fs::is_regular_file(b, ec))
        return false;
    return FileSizeOf(a) == FileSizeOf(b) && CompareFileBytes(a, b);
}

std::string FormatFileSize(int64_t size, std::string_view decimalSeparator)
{
    constexpr int64_t kMegabyte = int64_t(1) << 20;
    if (size < 65535)
        return Fill(kBytesText, FormatNumberGrouped(double(size), 0, decimalSeparator));
    if (size < 16777215) {
        // 3145728 is exactly 3 * 1048576 and gives "3 MB"; one byte more is shown in KB.
        if (size % kMegabyte == 0)
            return Fill(kMegabytesText, FormatNumberGrouped(double(size / kMegabyte), 0, decimalSeparator));
        return Fill(kKilobytesText, FormatNumberGrouped(double(size) / 1024.0, 0, decimalSeparator));
    }
    return Fill(kMegabytesText, FormatNumberGrouped(double(size) / double(kMegabyte), 2, decimalSeparator));
}

std::string FormatFileSize(int64_t size)
{
    return FormatFileSize(size, LocaleDecimalSeparator());
}

std::string FileSizeText(const fs::path& path)
{
    return FormatFileSize(FileSizeOf(path));
}

fs::path ResolveShellPath(const fs::path& path)
{
    std::error_code ec;
    const fs::path absolute = fs::absolute(path, ec);
    // Purely textual, without following links: "/a/link/../b" becomes "/a/b" wherever link points.
    // An empty path is returned unchanged, as it would otherwise become the current folder.
    return ec || path.empty() ? path : absolute.lexically_normal();
}

TDateTime GetFileCreatedTime(const fs::path& path)
{
    struct statx sx { };
    if (::statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME | STATX_MTIME, &sx) != 0)
        return Now();
    struct timespec time { };
    // The kernel reports in stx_mask what it really filled in; asking for STATX_BTIME does not
    // mean that the file system has it.
    if (sx.stx_mask & STATX_BTIME)
        time = { sx.stx_btime.tv_sec, long(sx.stx_btime.tv_nsec) };
    else
        time = { sx.stx_mtime.tv_sec, long(sx.stx_mtime.tv_nsec) };
    return ToFileDateTime(time);
}

TDateTime GetFileModifiedTime(const fs::path& path)
{
    struct stat st { };
    if (::stat(path.c_str(), &st) != 0)
        return Now();
    return ToFileDateTime(st.st_mtim);
}

std::string EscapeAmpersands(std::string_view text)
{
    if (text == "-")
        return "- ";
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        out += c;
        if (c == '&')
            out += '&';
    }
    return out;
}

void WriteStringToFile(const fs::path& path, std::string_view bytes)
{
    std::error_code ec;
    if (!WriteFileAtomic(path, bytes, ec))
        throw std::system_error(ec, "cannot write " + path.string());
}

std::string FileErrorReason(const std::error_code& error)
{
    constexpr int kNoSpace = 2480, kQuota = 2481, kNoPermission = 2482, kReadOnly = 2475;
    int text = 0;
    // Error values are errno numbers only in these two categories; in another one the same number
    // could mean something else.
    if (error.category() == std::generic_category() || error.category() == std::system_category()) {
        switch (error.value()) {
        case ENOSPC:
            text = kNoSpace;
            break;
        case EDQUOT:
            text = kQuota;
            break;
        case EACCES:
        case EPERM:
            text = kNoPermission;
            break;
        case EROFS:
            text = kReadOnly;
            break;
        default:
            break;
        }
    }
    // A null or empty interface text falls back to the system's message, so the user still gets a
    // reason.
    const char* own = text ? UiText(text) : nullptr;
    return own && *own ? std::string(own) : error.message();
}

bool RewindFile(int fd)
{
    return ::lseek(fd, 0, SEEK_SET) == 0;
}

std::string ShortenPathToWidth(
    const fs::path& path, const TTextWidthFn& textWidth, int width, bool full, bool showFullPaths)
{
    const std::string whole = path.string();
    // A folder is shown whole because filename() of a path ending with "/" is empty.
    const bool isFolder = EndsWithSeparator(path);
    std::string text = (full || showFullPaths || isFolder) ? whole : path.filename().string();
    if (textWidth(text) <= width)
        return text;

    // 1. The root: everything up to and including the first run of separators after the first
    //    character ("/home/" of "/home/ann/letter.rtf"), kept in front.
    std::string root;
    std::string rest = text;
    if (const size_t slash = text.find('/', 1); slash != std::string::npos) {
        size_t end = slash;
        while (end < text.size() && text[end] == '/')
            ++end;
        root = text.substr(0, end);
        rest = text.substr(end);
    }
    // The root is never shortened, so the rest has to fit into what it leaves; a root wider than
    // the width makes this negative.
    const int limit = width - textWidth(root);

    // 2. Folders in the middle give way to "...".
    std::vector<std::u16string> parts;
    for (size_t start = 0;;) {
        const size_t slash = rest.find('/', start);
        parts.push_back(
            Utf8ToUtf16(rest.substr(start, slash == std::string::npos ? std::string::npos : slash - start)));
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    // The "..." is put only into a copy for measuring, so parts holds real folders until the loop
    // below is done.
    auto withEllipsisAt = [&](size_t at) {
        auto copy = parts;
        copy.insert(copy.begin() + std::ptrdiff_t(at), Utf8ToUtf16(kEllipsis));
        return copy;
    };
    bool removed = false;
    size_t removedAt = 0;
    // From ann, docs, 2024, letter.rtf the loop tries "ann/.../2024/letter.rtf", then
    // "ann/.../letter.rtf", then ".../letter.rtf". The first folder goes last and the final part
    // is never removed.
    while (parts.size() > 1) {
        const size_t at = parts.size() > 2 ? 1 : 0;
        if (removed && textWidth(Join(withEllipsisAt(removedAt))) <= limit)
            break;
        if (!removed && textWidth(Join(parts)) <= limit)
            break;
        parts.erase(parts.begin() + std::ptrdiff_t(at));
        removed = true;
        removedAt = at;
    }
    if (removed)
        parts = withEllipsisAt(removedAt);

    // 3. An overlong file name loses characters from its middle.
    std::u16string& name = parts.back();
    // Kept to tell whether characters were removed, since only then does the name get its "...".
    const std::u16string original = name;
    auto current = [&]() {
        if (name == original)
            return Join(parts);
        auto copy = parts;
        std::u16string& shown = copy.back();
        shown.insert(shown.size() / 2, Utf8ToUtf16(kEllipsis));
        return Join(copy);
    };
    // Stops at 10 or fewer UTF-16 units, so the result can still be wider than the width. For a
    // folder the last part is empty and nothing is cut.
    while (name.size() > 10 && textWidth(current()) > limit) {
        size_t middle = name.size() / 2;
        // When the middle falls on the second half of a surrogate pair, both halves go, as half a
        // pair is not valid text.
        const size_t count = IsLowSurrogate(name[middle]) ? 2 : 1;
        if (count == 2)
            --middle;
        name.erase(middle, count);
    }
    if (name != original)
        name.insert(name.size() / 2, Utf8ToUtf16(kEllipsis));

    // 4. Joined behind the root.
    return root + Join(parts);
}

} // namespace vel
