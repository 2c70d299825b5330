// Web and mail addresses in text, URLs, and opening links safely.
//
// A link opens directly only when it is a web address (http or https, or an address without a
// scheme, which becomes http) or a mail address (mailto). Anything else (a file, another scheme, a
// program) asks first, and nothing ever runs through a shell: the desktop is handed one URL or one
// path as a single argument.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vel {

namespace fs = std::filesystem;

// A URL in its parts. For a local path with a drive letter the letter stands in `scheme`.
struct TURLComponents {
    std::string scheme;
    std::string host;
    std::string path; // without its leading "/"
    std::string params; // after ";"
    std::string query; // after "?"
    std::string fragment; // after "#"
    bool absolutePath = false; // the path began with "/"
    bool isFile = false; // the scheme is "file"
};

// The text starts with "ftp:", "http:", "https:", "mailto:", "file:" or "www" (any case).
bool HasUrlScheme(std::string_view text);
// Some "." that is not the last character is followed by a digit or by two letters.
bool HasDotDomain(std::string_view text);
// The ending after the last dot, when it is not a number, is one of `domains` (any case).
bool HasKnownTopLevelDomain(std::string_view text, const std::vector<std::string>& domains);
// Not empty, HasDotDomain, and a scheme, an "@" or a known top-level domain.
bool LooksLikeWebAddress(std::string_view text, const std::vector<std::string>& domains);
// "http://" in front unless the text has a scheme.
std::string EnsureUrlScheme(std::string_view text);
// Without a leading "file://".
std::string StripFileScheme(std::string_view text);
// Every space and every byte from 128 up as "%" and two upper-case hexadecimal digits.
std::string PercentEncodeURL(std::string_view text);
TURLComponents ParseURLComponents(std::string_view text);
// A relative URL resolved against a base (".", ".." and empty parts as browsers resolve them).
std::string ResolveURL(std::string_view base, std::string_view relative);
// The URL of an Internet shortcut's text: what follows "URL=" on the first line longer than four
// characters that begins with it; "" when none.
std::string GetInternetShortcutURL(std::string_view text);

// The scheme of an address as the opener sees it, in lower case: "http", "https", "mailto", "file",
// another scheme ("ftp", "javascript", ...) or "" for none.
std::string UrlSchemeOf(std::string_view text);

// What the desktop does for us: the Qt program hands the URL or path to the desktop's handler
// (QDesktopServices, xdg-open, the file manager) as one argument.
class IDesktopLauncher {
public:
    virtual ~IDesktopLauncher() = default;
    // Opens a web or mail address in the user's browser or mail program.
    virtual bool OpenUrl(const std::string& url) = 0;
    // Opens a file or folder with the application the desktop associates with it.
    virtual bool OpenPath(const fs::path& path) = 0;
    // Shows the folder of a file in the file manager, with the file selected where it can.
    virtual bool ShowInFolder(const fs::path& path) = 0;
};

// What the rest of the program offers a link: documents it has open, documents it can open, and
// the clipboard for an address that could not be opened.
class ILinkTargets {
public:
    virtual ~ILinkTargets() = default;
    // Brings the window of an open document of that file to the front; false when none is open.
    virtual bool ActivateOpenDocument(const fs::path& path) = 0;
    // Opens the file as a document of the program when the user's option says so and the program
    // reads its format; false otherwise.
    virtual bool OpenAsDocument(const fs::path& path) = 0;
    virtual void CopyText(const std::string& text) = 0;
};

// What OpenHyperlink did, for callers and tests.
enum class TLinkOutcome {
    Nothing, // an empty target
    OpenedWeb,
    OpenedMail,
    ActivatedDocument,
    OpenedDocument,
    OpenedFile, // a file or another scheme, opened by the desktop (after the question where it asks)
    Declined, // the user said no
    Failed, // the desktop could not open it; the user has been told
};

// Opens a link's target (see the top of this file).
TLinkOutcome OpenHyperlink(std::string_view target, const std::vector<std::string>& domains,
    IDesktopLauncher& desktop, ILinkTargets& targets);

// Shows a file in the file manager; a path that does not exist opens its folder instead.
bool ShowInFolder(const fs::path& path, IDesktopLauncher& desktop);

// Files a link opens without asking: pictures and web and media files that do not run anything.
bool IsLinkOnlyFile(const fs::path& path);

// The launcher the program installed at start-up (nullptr before).
IDesktopLauncher* DesktopLauncher();
void SetDesktopLauncher(IDesktopLauncher* launcher);

} // namespace vel
