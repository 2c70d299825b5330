/*
 * Works out which package part a relationship points to. RelationshipSourceFolder gives the folder
 * of the part that owns a relationships part, and ResolvePackageTarget decodes a target, joins it
 * to that folder and walks its steps to a plain path without a leading slash. With the folder
 * "word", "../media/a.png" gives "media/a.png"; a target with a scheme, a bad escape or a path
 * above the root gives nothing.
 */
#include "containers/ooxml/PackagePath.h"

#include <vector>

namespace vel {

namespace {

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

// Decodes %XX escapes; false for a malformed escape or an encoded zero.
bool PercentDecode(std::string_view text, std::string& out)
{
    out.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out.push_back(text[i]);
            continue;
        }
        // Both hex digits must be there: a text ending in "%4" is refused.
        if (i + 2 >= text.size())
            return false;
        const int high = HexValue(text[i + 1]);
        const int low = HexValue(text[i + 2]);
        if (high < 0 || low < 0 || (high == 0 && low == 0))
            return false;
        out.push_back(char(high * 16 + low));
        i += 2;
    }
    return true;
}

bool HasScheme(std::string_view target)
{
    const size_t colon = target.find(':');
    if (colon == std::string_view::npos || colon == 0)
        return false;
    // "mailto:x" has a scheme; in "a/b:c" the colon comes after a slash and belongs to the path.
    const size_t slash = target.find_first_of("/?#");
    return slash == std::string_view::npos || colon < slash;
}

} // namespace

std::string RelationshipSourceFolder(std::string_view relationshipsPartName)
{
    std::string name(relationshipsPartName);
    if (!name.empty() && name.front() == '/')
        name.erase(0, 1);
    // "word/_rels/document.xml.rels" gives "word"; "_rels/.rels" gives an empty string, the
    // package root.
    const size_t rels = name.rfind("_rels/");
    if (rels == std::string::npos)
        return {};
    name.erase(rels);
    while (!name.empty() && name.back() == '/')
        name.pop_back();
    return name;
}

std::optional<std::string> ResolvePackageTarget(std::string_view sourceFolder, std::string_view target)
{
    if (target.empty() || HasScheme(target))
        return std::nullopt;
    // A fragment or query names no part.
    target = target.substr(0, target.find_first_of("?#"));
    std::string decoded;
    if (!PercentDecode(target, decoded))
        return std::nullopt;
    // This comes after decoding, so an encoded slash or backslash also separates steps, and an
    // encoded ".." counts as a step up.
    for (char& c : decoded)
        if (c == '\\')
            c = '/';
    std::string path;
    if (!decoded.empty() && decoded.front() == '/')
        path = decoded;
    else
        path = std::string(sourceFolder) + "/" + decoded;
    std::vector<std::string> steps;
    size_t start = 0;
    // Empty steps are dropped, so doubled slashes and the leading slash that an empty source
    // folder brings leave no trace in the result.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        const std::string_view step = std::string_view(path).substr(start, end - start);
        if (step == "..") {
            if (steps.empty())
                return std::nullopt; // above the package root
            steps.pop_back();
        } else if (!step.empty() && step != ".") {
            steps.emplace_back(step);
        }
        start = end + 1;
    }
    if (steps.empty())
        return std::nullopt;
    std::string resolved;
    for (const std::string& step : steps) {
        if (!resolved.empty())
            resolved.push_back('/');
        resolved += step;
    }
    return resolved;
}

} // namespace vel
