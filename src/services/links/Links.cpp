/*
 * Decides what kind of target a link's text is, splits and resolves URLs, and passes the target to
 * the desktop or to the program itself. OpenHyperlink drives the opening: it takes the scheme from
 * UrlSchemeOf, falls back on LooksLikeWebAddress when there is none, and then tries browser, mail
 * program, open document, new document and desktop in that order. Parsing is separate: ResolveURL
 * splits both its texts with ParseURLComponents and joins the parts again. The helpers compare
 * ASCII letters only and expect lower-case constants. The one lasting state is the launcher
 * pointer, which OpenHyperlink does not read, since its caller passes a launcher in.
 */
#include "services/links/Links.h"

#include "services/MessageBox.h"

#include <algorithm>
#include <array>
#include <span>

namespace vel {

namespace {

// Entries must be in lower case, because StartsWithNoCase lowers only the text it tests. Their
// order does not matter: each match also needs a ":" right after the name, so "https:" is not
// taken for "http".
constexpr std::array<std::string_view, 5> kSchemes = { "ftp", "http", "https", "mailto", "file" };

// The texts with a "%s" are each formatted with exactly one argument, so a changed wording must
// keep its single placeholder.
constexpr std::string_view kBrowserFailedText
    = "Error launching Web browser.\rYou might wish to visit this URL "
      "manually:\r\r%s\r\rVelmoria has placed this URL onto the clipboard.";
constexpr std::string_view kMailFailedText = "Error launching mail client.";
constexpr std::string_view kHarmfulFileText
    = "Opening %s\r\rSome files can contain viruses or otherwise be harmful to your computer.\rIt is "
      "important to "
      "be certain that this file is from a trustworthy source.\r\rWould you like to open this file?";
constexpr std::string_view kCannotOpenLinkText
    = "Unable to open \"%s\".\rHyperlink might be associated with an "
      "obsolete file.";
// The optional question before a file that may be harmful is opened.
constexpr int kHarmfulFileQuestion = 11;

// Lower case and with the dot, the form HasExtension compares against. Pictures have a list of
// their own because IsLinkOnlyFile does not report them.
constexpr std::array<std::string_view, 8> kPictureExtensions
    = { ".bmp", ".emf", ".wmf", ".jpg", ".jpeg", ".gif", ".png", ".svg" };
// An extension added here is opened by OpenHyperlink without the question about harmful files.
constexpr std::array<std::string_view, 10> kLinkOnlyExtensions
    = { ".htm", ".html", ".xml", ".php", ".wav", ".wmv", ".avi", ".mp3", ".mpg", ".mpeg" };

// Not owned and not locked: whoever sets it keeps the object alive while it is in use.
IDesktopLauncher* gLauncher = nullptr;

// Bytes outside A to Z pass unchanged, so UTF-8 sequences survive and the result does not depend
// on the locale.
char LowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c;
}

std::string Lower(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), LowerAscii);
    return out;
}

// The prefix must already be in lower case. The size test comes first, so a text shorter than the
// prefix is simply no match.
bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && Lower(text.substr(0, prefix.size())) == prefix;
}

bool IsAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The result is a view into the caller's text and is valid only as long as that text is.
std::string_view Trim(std::string_view text)
{
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

// The search goes on behind the inserted text, so a replacement is not scanned again: with "///"
// to "//", "////" becomes "///". The searched text must not be empty, as it would match at every
// position and the loop would not end.
void ReplaceAll(std::string& text, std::string_view from, std::string_view to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// Only the last extension counts: "a.png.exe" is tested as ".exe". A name such as ".png" has no
// extension for std::filesystem and matches nothing.
bool HasExtension(const fs::path& path, std::span<const std::string_view> extensions)
{
    const std::string ext = Lower(path.extension().string());
    return std::find(extensions.begin(), extensions.end(), ext) != extensions.end();
}

// Removes the "." and ".." segments of a resolved path (no leading "/"): "." goes, ".." takes the
// segment before it along, and a ".." with nothing before it is dropped. A path that ends in a
// dot segment keeps its trailing "/".
std::string RemoveDotSegments(std::string_view path, bool hasHost)
{
    // The kept segments are views into the path. "a/b/../c" keeps a and b, drops b at the "..",
    // then adds c and gives "a/c".
    std::vector<std::string_view> kept;
    bool trailingSlash = false;
    size_t start = 0;
    while (true) {
        const size_t end = path.find('/', start);
        const std::string_view segment
            = path.substr(start, end == std::string_view::npos ? end : end - start);
        const bool last = end == std::string_view::npos;
        if (segment == "." || segment == "..") {
            if (segment == ".." && !kept.empty())
                kept.pop_back();
            // Each dot segment sets this anew, so it ends up true only when the final segment was
            // one: "a/b/.." gives "a/".
            trailingSlash = last;
        } else {
            // Empty segments are kept as well, so "a//b" and the closing slash of "a/b/" come out
            // unchanged.
            kept.push_back(segment);
        }
        if (last)
            break;
        // For a path ending in "/" this is the path's size, where substr still gives a valid empty
        // segment.
        start = end + 1;
    }
    std::string out;
    for (size_t i = 0; i < kept.size(); ++i) {
        if (i > 0)
            out += '/';
        out += kept[i];
    }
    if (trailingSlash && !kept.empty())
        out += '/';
    if (out.empty() && hasHost)
        out = "/";
    return out;
}

} // namespace

bool HasUrlScheme(std::string_view text)
{
    for (std::string_view scheme : kSchemes) {
        if (text.size() > scheme.size() && StartsWithNoCase(text, scheme) && text[scheme.size()] == ':')
            return true;
    }
    return StartsWithNoCase(text, "www");
}

bool HasDotDomain(std::string_view text)
{
    // Comparing i + 1 keeps an empty text from wrapping below zero and leaves out a dot at the
    // very end.
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '.')
            continue;
        if (IsDigit(text[i + 1]))
            return true;
        if (i + 2 < text.size() && IsAsciiLetter(text[i + 1]) && IsAsciiLetter(text[i + 2]))
            return true;
    }
    return false;
}

// The domains are compared without a dot, so the list must hold "com" and not ".com".
bool HasKnownTopLevelDomain(std::string_view text, const std::vector<std::string>& domains)
{
    const size_t dot = text.rfind('.');
    if (dot == std::string_view::npos || dot + 1 >= text.size())
        return false;
    const std::string_view ending = text.substr(dot + 1);
    if (std::all_of(ending.begin(), ending.end(), IsDigit))
        return false;
    const std::string lower = Lower(ending);
    return std::any_of(
        domains.begin(), domains.end(), [&](const std::string& d) { return Lower(d) == lower; });
}

// A dot alone is too weak a sign, as file names have one too: "notes.txt" passes HasDotDomain but
// needs a scheme, an "@" or a listed ending to count as an address.
bool LooksLikeWebAddress(std::string_view text, const std::vector<std::string>& domains)
{
    if (text.empty() || !HasDotDomain(text))
        return false;
    return HasUrlScheme(text) || text.find('@') != std::string_view::npos
        || HasKnownTopLevelDomain(text, domains);
}

std::string EnsureUrlScheme(std::string_view text)
{
    return HasUrlScheme(text) && !StartsWithNoCase(text, "www") ? std::string(text)
                                                                : "http://" + std::string(text);
}

std::string StripFileScheme(std::string_view text)
{
    return std::string(StartsWithNoCase(text, "file://") ? text.substr(7) : text);
}

std::string PercentEncodeURL(std::string_view text)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char ch : text) {
        // Where char is signed, bytes from 128 up are negative; without the cast they would fail
        // the test below. The byte 0xC3 becomes "%C3". A "%" is copied as it stands, so text
        // already encoded is not encoded twice.
        const auto byte = static_cast<unsigned char>(ch);
        if (byte == ' ' || byte >= 128) {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        } else {
            out += ch;
        }
    }
    return out;
}

TURLComponents ParseURLComponents(std::string_view input)
{
    TURLComponents url;
    std::string text(input);
    ReplaceAll(text, "///", "//");
    // Trim returns a view into this same string, so the copy is made before the assignment
    // overwrites it.
    text = std::string(Trim(text));
    // A drive path skips the scheme list: "C:/docs/a.txt" gives the scheme "C" and the path
    // "docs/a.txt".
    if (text.size() >= 2 && text[1] == ':') {
        url.scheme = text.substr(0, 1);
        text.erase(0, 2);
    } else {
        if (text.size() > 2 && text.starts_with("//"))
            text.insert(0, "http:");
        for (std::string_view scheme : kSchemes) {
            if (text.size() > scheme.size() && StartsWithNoCase(text, scheme) && text[scheme.size()] == ':') {
                // Taken from the text and not from the list, so the scheme keeps the case it was
                // written in.
                url.scheme = text.substr(0, scheme.size());
                text.erase(0, scheme.size() + 1);
                if (scheme == "file") {
                    url.isFile = true;
                    std::replace(text.begin(), text.end(), '\\', '/');
                }
                break;
            }
        }
    }
    const auto cutAfter = [&text](char mark, std::string& into) {
        const size_t at = text.find(mark);
        if (at != std::string::npos) {
            into = text.substr(at + 1);
            text.erase(at);
        }
    };
    // The order matters: a "?" after the "#" belongs to the fragment, and a ";" after the "?" to
    // the query. The host is looked for afterwards, so that a "//" inside a query is not mistaken
    // for its start.
    cutAfter('#', url.fragment);
    cutAfter('?', url.query);
    cutAfter(';', url.params);
    if (const size_t at = text.find("//"); at != std::string::npos) {
        const size_t end = text.find('/', at + 2);
        url.host = text.substr(at + 2, end == std::string::npos ? std::string::npos : end - at - 2);
        text.erase(at, end == std::string::npos ? std::string::npos : end - at);
    }
    if (text.starts_with("/")) {
        url.absolutePath = true;
        text.erase(0, 1);
    }
    url.path = text;
    return url;
}

std::string ResolveURL(std::string_view baseText, std::string_view relativeText)
{
    const std::string_view baseTrimmed = Trim(baseText);
    const std::string_view relTrimmed = Trim(relativeText);
    if (baseTrimmed.empty())
        return std::string(relTrimmed);
    if (relTrimmed.empty())
        return std::string(baseTrimmed);
    const TURLComponents base = ParseURLComponents(baseTrimmed);
    TURLComponents rel = ParseURLComponents(relTrimmed);
    // A text with its own scheme or drive letter is complete and ignores the base.
    if (!rel.scheme.empty())
        return std::string(relTrimmed);
    rel.scheme = base.scheme;
    if (rel.host.empty())
        rel.host = base.host;
    if (!rel.absolutePath) {
        if (!rel.path.empty()) {
            // Everything after the base's last slash is its file name and is replaced. A base path
            // without a slash has no folder.
            const size_t slash = base.path.rfind('/');
            const std::string folder
                = slash == std::string::npos ? std::string() : base.path.substr(0, slash + 1);
            rel.path = RemoveDotSegments(folder + rel.path, !rel.host.empty());
        } else {
            rel.path = base.path;
            // A lone "#top" stays on the base's page and keeps its query; "?q=2" replaces the
            // query and drops the base's parameters. The base's own fragment is not carried over.
            if (rel.params.empty() && rel.query.empty()) {
                rel.params = base.params;
                rel.query = base.query;
            }
        }
    }
    std::string out;
    if (!rel.scheme.empty())
        out += rel.scheme + ":";
    if (!rel.host.empty())
        out += "//" + rel.host;
    // Paths are stored without their leading slash, so it is put back here, except for the bare
    // "/" that RemoveDotSegments returns for a root.
    out += rel.path == "/" ? std::string("/") : "/" + rel.path;
    if (!rel.params.empty())
        out += ";" + rel.params;
    if (!rel.query.empty())
        out += "?" + rel.query;
    if (!rel.fragment.empty())
        out += "#" + rel.fragment;
    return out;
}

std::string GetInternetShortcutURL(std::string_view text)
{
    size_t start = 0;
    while (start <= text.size()) {
        // Either character ends a line, so "\r\n" yields an extra empty line, which is too short
        // to match.
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = text.substr(start, end - start);
        if (line.size() > 4 && line.starts_with("URL="))
            return std::string(line.substr(4));
        start = end + 1;
    }
    return {};
}

// Not limited to kSchemes: "javascript:x" gives "javascript", which lets OpenHyperlink ask before
// passing it on. Any other character before the colon, such as a space, means there is no scheme.
std::string UrlSchemeOf(std::string_view text)
{
    const size_t colon = text.find(':');
    // One letter before the colon is a drive, not a scheme.
    if (colon == std::string_view::npos || colon < 2 || !IsAsciiLetter(text[0]))
        return {};
    for (size_t i = 1; i < colon; ++i) {
        const char c = text[i];
        if (!IsAsciiLetter(c) && !IsDigit(c) && c != '+' && c != '-' && c != '.')
            return {};
    }
    return Lower(text.substr(0, colon));
}

bool IsLinkOnlyFile(const fs::path& path)
{
    return HasExtension(path, kLinkOnlyExtensions);
}

// The order of the steps decides whether the user is asked: web and mail addresses and files the
// program itself shows return before the question is reached.
TLinkOutcome OpenHyperlink(std::string_view targetText, const std::vector<std::string>& domains,
    IDesktopLauncher& desktop, ILinkTargets& targets)
{
    const std::string target(Trim(targetText));
    if (target.empty())
        return TLinkOutcome::Nothing;
    std::string scheme = UrlSchemeOf(target);
    if (scheme.empty() && LooksLikeWebAddress(target, domains)) {
        const bool web = target.find('@') == std::string::npos || target.find("//") != std::string::npos;
        scheme = web ? "http" : "mailto";
    }
    if (scheme == "http" || scheme == "https") {
        const std::string url = EnsureUrlScheme(target);
        if (desktop.OpenUrl(url))
            return TLinkOutcome::OpenedWeb;
        // The message says that the address is on the clipboard, so it is copied before the box
        // appears.
        targets.CopyText(url);
        ShowErrorBox(FormatText(kBrowserFailedText, url));
        return TLinkOutcome::Failed;
    }
    if (scheme == "mailto") {
        const std::string url = StartsWithNoCase(target, "mailto:") ? target : "MAILTO:" + target;
        if (desktop.OpenUrl(url))
            return TLinkOutcome::OpenedMail;
        ShowErrorBox(kMailFailedText);
        return TLinkOutcome::Failed;
    }
    const bool otherScheme = !scheme.empty() && scheme != "file";
    const fs::path path = otherScheme ? fs::path() : fs::path(StripFileScheme(target));
    if (!otherScheme) {
        // An open document is tried first, so that its file is not opened a second time.
        if (targets.ActivateOpenDocument(path))
            return TLinkOutcome::ActivatedDocument;
        if (targets.OpenAsDocument(path))
            return TLinkOutcome::OpenedDocument;
    }
    // Pictures and web and media files run nothing; anything else may, so the user decides.
    const bool harmless = !otherScheme && (HasExtension(path, kPictureExtensions) || IsLinkOnlyFile(path));
    if (!harmless) {
        MessageBoxes().SetNextDefaultButton(mbiNo);
        // Any result other than mrYes declines.
        if (ShowOptionalMessageBox(
                FormatText(kHarmfulFileText, target), TMessageKind::Confirm, kHarmfulFileQuestion)
            != mrYes)
            return TLinkOutcome::Declined;
    }
    const bool opened = otherScheme ? desktop.OpenUrl(target) : desktop.OpenPath(path);
    if (opened)
        return TLinkOutcome::OpenedFile;
    ShowErrorBox(FormatText(kCannotOpenLinkText, target));
    return TLinkOutcome::Failed;
}

bool ShowInFolder(const fs::path& path, IDesktopLauncher& desktop)
{
    std::error_code ec;
    // With the error code exists() does not throw; a path that cannot be checked counts as
    // missing.
    if (!fs::exists(path, ec))
        return desktop.OpenPath(path.parent_path());
    return desktop.ShowInFolder(path);
}

IDesktopLauncher* DesktopLauncher()
{
    return gLauncher;
}

void SetDesktopLauncher(IDesktopLauncher* launcher)
{
    gLauncher = launcher;
}

} // namespace vel
