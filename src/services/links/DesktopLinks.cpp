/*
 * Reads and writes desktop entries that link to a document, and converts between local paths and
 * file URLs. Reading goes from the file through ParseDesktopLink, which collects the keys of the
 * entry group, resolves their escapes and finally derives the target path from the URL. Writing
 * goes the other way: DesktopLinkText escapes the name and percent-encodes the path. The two
 * pairs, EscapeDesktopValue with Unescape and FileUrlOf with LocalPathOfFileUrl, must stay inverse
 * to each other, or written links no longer lead back to their document.
 */
#include "services/links/DesktopLinks.h"

#include "platform/AsciiCase.h"
#include "services/links/Links.h"

#include <cstdint>
#include <fstream>
#include <iterator>

namespace vel {

namespace fs = std::filesystem;

namespace {

// A favourite is a few lines; anything much larger is not one.
constexpr std::uintmax_t kMaxEntrySize = 64 * 1024;

std::string_view TrimFront(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    return text;
}

// Used for group headers and keys; values go through TrimFront only, so that their trailing blanks
// survive.
std::string_view DesktopLinksTrim(std::string_view text)
{
    text = TrimFront(text);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// Works in one pass from left to right, so an escaped backslash followed by "n" gives a backslash
// and an "n", not a line break.
std::string Unescape(std::string_view value)
{
    std::string out;
    out.reserve(value.size());
    for (size_t i = 0; i < value.size(); ++i) {
        // A lone backslash at the very end has nothing to escape and is kept.
        if (value[i] != '\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        switch (value[++i]) {
        case 's':
            out += ' ';
            break;
        case 'n':
            out += '\n';
            break;
        case 't':
            out += '\t';
            break;
        case 'r':
            out += '\r';
            break;
        case '\\':
            out += '\\';
            break;
        default: // not an escape of the format: kept as written
            out += '\\';
            out += value[i];
            break;
        }
    }
    return out;
}

// Gives -1 for anything but a hex digit, which the URL decoder takes as "no escape here".
int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

TDesktopLink ParseDesktopLink(std::string_view text)
{
    TDesktopLink link;
    // A UTF-8 byte order mark would otherwise stand before the "[" of the first group header and
    // hide it.
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    bool inEntry = false;
    // Flags rather than tests for empty strings: an empty "Name=" still counts as the first and
    // blocks a later one.
    bool haveType = false, haveName = false, haveUrl = false;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = TrimFront(text.substr(0, end));
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        // A last line without a line break leaves the text empty, which ends the loop.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.empty() || line.front() == '#')
            continue;
        if (line.front() == '[') {
            // Any other group header switches reading off until the entry group appears again.
            inEntry = DesktopLinksTrim(line) == "[Desktop Entry]";
            link.hasGroup = link.hasGroup || inEntry;
            continue;
        }
        const size_t eq = line.find('=');
        if (!inEntry || eq == std::string_view::npos)
            continue;
        // The first of a repeated key counts; "Name[de]" and other localised keys are not "Name".
        const std::string_view key = DesktopLinksTrim(line.substr(0, eq));
        // Blanks around "=" do not count; a value keeps its trailing blanks.
        const std::string_view value = TrimFront(line.substr(eq + 1));
        if (key == "Type" && !haveType) {
            link.type = Unescape(value);
            haveType = true;
        } else if (key == "Name" && !haveName) {
            link.name = Unescape(value);
            haveName = true;
        } else if (key == "URL" && !haveUrl) {
            link.url = Unescape(value);
            haveUrl = true;
        }
    }
    // Done after the loop because the keys may come in any order, with URL ahead of Type.
    if (link.type == "Link")
        link.target = LocalPathOfFileUrl(link.url);
    return link;
}

TDesktopLink ReadDesktopLink(const fs::path& file)
{
    std::error_code ec;
    // The error_code form reports a missing file without throwing, and the size is checked before
    // anything is loaded.
    const std::uintmax_t size = fs::file_size(file, ec);
    if (ec || size > kMaxEntrySize)
        return {};
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return {};
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return ParseDesktopLink(text);
}

std::string FileUrlOf(const fs::path& path)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string url = "file://";
    for (const char ch : path.string()) {
        // Made unsigned so that bytes from 0x80 up give table indices from 0 to 15; 0xC3 becomes
        // "%C3".
        const auto c = static_cast<unsigned char>(ch);
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
            || c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
        if (plain) {
            url += char(c);
        } else {
            url += '%';
            url += kHex[c >> 4];
            url += kHex[c & 15];
        }
    }
    return url;
}

fs::path LocalPathOfFileUrl(std::string_view url)
{
    if (UrlSchemeOf(url) != "file")
        return {};
    // Skips "file:"; the "//" with a host is optional, so "file:/a" is accepted as well.
    std::string_view rest = url.substr(5);
    if (rest.starts_with("//")) {
        rest.remove_prefix(2);
        const size_t slash = rest.find('/');
        const std::string_view host = rest.substr(0, slash);
        if (!host.empty() && AsciiLowered(host) != "localhost")
            return {};
        if (slash == std::string_view::npos)
            return {};
        // The slash stays, as it is the root of the path.
        rest = rest.substr(slash);
    }
    // A query or fragment is no part of a file's name (a "#" or "?" in the name is encoded).
    rest = rest.substr(0, rest.find_first_of("?#"));
    if (!rest.starts_with('/'))
        return {};
    std::string path;
    path.reserve(rest.size());
    for (size_t i = 0; i < rest.size(); ++i) {
        // Both digits must be present; an incomplete or invalid escape such as "%2" or "%zz" is
        // kept literally.
        if (rest[i] == '%' && i + 2 < rest.size()) {
            const int hi = HexValue(rest[i + 1]);
            const int lo = HexValue(rest[i + 2]);
            if (hi >= 0 && lo >= 0) {
                const char c = char(hi * 16 + lo);
                // A NUL would end the path early wherever it is passed on as a C string.
                if (c == '\0')
                    return {};
                path += c;
                // Together with the loop's own step this passes all three characters of the
                // escape.
                i += 2;
                continue;
            }
        }
        path += rest[i];
    }
    return fs::path(path);
}

// Only the first of several leading spaces needs an escape, since a reader's trimming stops at the
// backslash.
std::string EscapeDesktopValue(std::string_view value)
{
    std::string out;
    out.reserve(value.size());
    for (const char c : value) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
            break;
        }
    }
    // Leading blanks would be trimmed by a reader.
    if (!out.empty() && out.front() == ' ')
        out.replace(0, 1, "\\s");
    return out;
}

// Escaping the name keeps a line break in it from starting a new key line; the URL needs no
// escaping, as percent-encoding leaves no backslash or control character.
std::string DesktopLinkText(const fs::path& document, std::string_view name)
{
    return "[Desktop Entry]\nType=Link\nName=" + EscapeDesktopValue(name) + "\nURL=" + FileUrlOf(document)
        + "\nIcon=x-office-document\n";
}

} // namespace vel
