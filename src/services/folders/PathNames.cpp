/*
 * Edits path names as text and answers a few questions about folders on disk. The name functions
 * never touch the file system, while the folder functions use error codes, so a missing folder or
 * refused access does not throw from those calls.
 */
#include "services/folders/PathNames.h"

#include <unistd.h>

namespace vel {

fs::path WithTrailingSeparator(const fs::path& path)
{
    if (path.empty())
        return path;
    std::string text = path.string();
    // Stopping at one character protects the root: "/a//" shrinks to "/a", but "//" only to "/".
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    if (text.back() != '/')
        text += '/';
    return text;
}

fs::path WithoutTrailingSeparator(const fs::path& path)
{
    std::string text = path.string();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

bool EndsWithSeparator(const fs::path& path)
{
    const std::string& text = path.native();
    return !text.empty() && text.back() == '/';
}

std::string MakeFileMask(const fs::path& folder, std::string_view extension)
{
    return WithTrailingSeparator(folder).string() + "*" + std::string(extension);
}

std::vector<std::string> SplitPathComponents(const fs::path& path)
{
    std::vector<std::string> parts;
    for (const auto& part : path) {
        // A trailing separator leaves an empty last component; dropping it makes "/a/b/" and
        // "/a/b" give the same parts.
        if (!part.empty())
            parts.push_back(part.string());
    }
    return parts;
}

bool FolderExists(const fs::path& path)
{
    std::error_code ec;
    // For a folder, X_OK asks for the right to enter it, which is_directory does not tell.
    return !path.empty() && fs::is_directory(path, ec) && ::access(path.c_str(), X_OK) == 0;
}

bool ForceFolders(const fs::path& path)
{
    if (path.empty())
        return false;
    std::error_code ec;
    fs::create_directories(path, ec);
    // Checking the outcome makes an already existing folder a success.
    return fs::is_directory(path, ec);
}

bool FolderHasNoFiles(const fs::path& path)
{
    std::error_code ec;
    for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec)) {
        // is_directory follows links, so a link to a folder does not count as a file.
        if (!it->is_directory(ec))
            return false;
    }
    return true;
}

std::string RemoveInvalidFileNameChars(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '"':
        case '*':
        case '/':
        case ':':
        case '<':
        case '>':
        case '?':
        case '\\':
        case '|':
            break;
        default:
            out += c;
        }
    }
    return out;
}

} // namespace vel
