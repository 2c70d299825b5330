// Links to documents as freedesktop.org desktop entries ("NAME.desktop", Type=Link, URL=file:///...),
// the form file managers and desktops show and open themselves. The [Desktop Entry] group is read
// here; only a link whose URL names an absolute local file leads anywhere.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace vel {

// What a desktop entry says.
struct TDesktopLink {
    bool hasGroup = false; // a [Desktop Entry] group was found
    std::string type; // the Type key
    std::string name; // the Name key (unlocalised), escapes resolved
    std::string url; // the URL key, escapes resolved
    // The local file the link leads to: set only for Type=Link with a file URL of an absolute path on
    // this machine (no host, or "localhost").
    std::filesystem::path target;
};

// The entry of a text; keys outside [Desktop Entry], comments and localised keys are skipped.
TDesktopLink ParseDesktopLink(std::string_view text);
// Reads and parses the file; an unreadable or oversized file gives an empty entry.
TDesktopLink ReadDesktopLink(const std::filesystem::path& file);

// The "file://" URL of an absolute path: every byte other than letters, digits, "-._~" and "/"
// percent-encoded.
std::string FileUrlOf(const std::filesystem::path& path);
// The local path of a file URL, "" unless it is "file:" with an absolute path and no host other
// than "localhost". Percent escapes are decoded; a decoded NUL refuses the URL.
std::filesystem::path LocalPathOfFileUrl(std::string_view url);

// A desktop entry's string value with the characters the format escapes written as escapes.
std::string EscapeDesktopValue(std::string_view value);
// The text of a link entry to the document, shown under the name.
std::string DesktopLinkText(const std::filesystem::path& document, std::string_view name);

} // namespace vel
