/*
 * Reads the scheme off an address and decides from it whether the address is on the web, names a
 * local file or needs a base to be complete. The three other exported functions start from
 * AddressScheme and compare its lower-case result. All of this is done on the text alone, with no
 * file or network access, and percent escapes stay as written. A drive letter reads as a
 * one-letter scheme, so "c:\a.png" is never joined to a base.
 */
#include "formats/import/afterload/LinkAddresses.h"

#include "platform/TextConv.h"

#include <vector>

namespace vel {

namespace {

bool IsAsciiLetter(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

char16_t Lower(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
}

// Resolves "." and ".." segments of a path that starts with "/".
std::u16string RemoveDotSegments(std::u16string_view path)
{
    // The leading "/" becomes an empty first segment. "/a/b/../c" collects "", "a" and "b", drops
    // "b" at the "..", and joins to "/a/c".
    std::vector<std::u16string> segments;
    size_t at = 0;
    // The bound includes the size so that a path ending in "/" yields a last empty segment and
    // keeps that slash.
    while (at <= path.size()) {
        size_t slash = path.find(u'/', at);
        if (slash == std::u16string_view::npos)
            slash = path.size();
        const std::u16string segment(path.substr(at, slash - at));
        const bool last = slash == path.size();
        if (segment == u"..") {
            // The empty root segment is never popped, so surplus ".." segments stop at "/".
            if (segments.size() > 1)
                segments.pop_back();
            // A closing ".." names a directory: "/a/b/.." becomes "/a/".
            if (last)
                segments.emplace_back();
        } else if (segment == u".") {
            if (last)
                segments.emplace_back();
        } else {
            segments.push_back(segment);
        }
        at = slash + 1;
    }
    std::u16string out;
    for (size_t i = 0; i < segments.size(); ++i) {
        if (i > 0)
            out += u'/';
        out += segments[i];
    }
    return out;
}

} // namespace

std::u16string AddressScheme(std::u16string_view address)
{
    if (address.empty() || !IsAsciiLetter(address[0]))
        return {};
    for (size_t i = 1; i < address.size(); ++i) {
        const char16_t c = address[i];
        if (c == u':') {
            std::u16string scheme;
            for (size_t k = 0; k < i; ++k)
                scheme += Lower(address[k]);
            return scheme;
        }
        // A character not allowed in a scheme before the first colon means there is none, as in
        // "dir/a:b".
        if (!IsAsciiLetter(c) && !(c >= u'0' && c <= u'9') && c != u'+' && c != u'-' && c != u'.')
            return {};
    }
    return {};
}

bool IsWebAddress(std::u16string_view address)
{
    const std::u16string scheme = AddressScheme(address);
    return (scheme == u"http" || scheme == u"https") && address.substr(scheme.size(), 3) == u"://";
}

bool LocalFileOfAddress(std::u16string_view address, std::filesystem::path& file)
{
    const std::u16string scheme = AddressScheme(address);
    std::u16string path;
    if (scheme.empty() || scheme.size() == 1) {
        path = address;
    } else if (scheme == u"file") {
        path = address.substr(5);
        // "file:///x" and "file://host/x": the host (usually empty) and the path.
        if (path.substr(0, 2) == u"//")
            path = path.substr(2);
        // "file:x" also ends up as "/x".
        if (!path.empty() && path[0] != u'/')
            path = u"/" + path;
    } else {
        return false;
    }
    file = std::filesystem::path(Utf16ToUtf8(path));
    return true;
}

std::u16string ResolveRelativeAddress(std::u16string_view base, std::u16string_view address)
{
    if (!AddressScheme(address).empty() || base.empty())
        return std::u16string(address);
    const std::u16string scheme = AddressScheme(base);
    if (scheme.empty())
        return std::u16string(address);
    const size_t authorityAt = scheme.size() + 1;
    const bool hasAuthority = base.substr(authorityAt, 2) == u"//";
    size_t pathAt = authorityAt;
    if (hasAuthority) {
        pathAt = base.find_first_of(u"/?#", authorityAt + 2);
        if (pathAt == std::u16string_view::npos)
            pathAt = base.size();
    }
    const std::u16string_view prefix = base.substr(0, pathAt);
    if (address.substr(0, 2) == u"//")
        return std::u16string(base.substr(0, authorityAt)) + std::u16string(address);
    size_t pathEnd = base.find_first_of(u"?#", pathAt);
    if (pathEnd == std::u16string_view::npos)
        pathEnd = base.size();
    std::u16string_view basePath = base.substr(pathAt, pathEnd - pathAt);
    // This must come before the tests of address[0] below.
    if (address.empty())
        return std::u16string(base);
    // A fragment replaces only the base's fragment and keeps its query, while a query replaces
    // both. Without a "#" in the base, find returns npos and the whole base is kept.
    if (address[0] == u'#' || address[0] == u'?')
        return std::u16string(base.substr(0, address[0] == u'#' ? base.find(u'#') : pathEnd))
            + std::u16string(address);
    std::u16string merged;
    if (address[0] == u'/') {
        merged = address;
    } else {
        const size_t slash = basePath.rfind(u'/');
        merged = slash == std::u16string_view::npos ? u"/" : std::u16string(basePath.substr(0, slash + 1));
        merged += address;
    }
    // The query and fragment of the address are kept apart from the dot-segment clean-up.
    size_t tailAt = merged.find_first_of(u"?#");
    if (tailAt == std::u16string::npos)
        tailAt = merged.size();
    return std::u16string(prefix) + RemoveDotSegments(std::u16string_view(merged).substr(0, tailAt))
        + merged.substr(tailAt);
}

} // namespace vel
