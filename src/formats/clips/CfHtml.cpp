/*
 * Puts the offset header in front of a page for the clipboard: WrapHtmlFragment finds the fragment
 * between the two comments, and Header prints the four offsets, each shifted by the header's own
 * length.
 */
#include "formats/clips/CfHtml.h"

#include <cstdio>

namespace vel {

namespace {

constexpr std::string_view kStartMarker = "<!--StartFragment-->\r\n";
constexpr std::string_view kEndMarker = "<!--EndFragment-->\r\n";

std::string Header(size_t startHtml, size_t endHtml, size_t startFragment, size_t endFragment)
{
    // One extra byte for the terminating null, which the returned string leaves out.
    char header[kCfHtmlHeaderLength + 1];
    std::snprintf(header, sizeof header,
        "Version:0.9\r\nStartHTML:%.10zu\r\nEndHTML:%.10zu\r\nStartFragment:%.10zu\r\nEndFragment:%.10zu\r\n",
        startHtml, endHtml, startFragment, endFragment);
    return std::string(header, kCfHtmlHeaderLength);
}

} // namespace

std::string WrapHtmlFragment(std::string_view page)
{
    if (page.empty())
        return {};
    const size_t start = page.find(kStartMarker);
    const size_t end = page.find(kEndMarker);
    size_t fragmentStart = 0;
    size_t fragmentEnd = page.size();
    if (start != std::string_view::npos && end != std::string_view::npos
        && end >= start + kStartMarker.size()) {
        fragmentStart = start + kStartMarker.size();
        // The line break before the end comment belongs to the page, not to the fragment.
        fragmentEnd = end >= 2 && page.substr(end - 2, 2) == "\r\n" ? end - 2 : end;
        // With nothing between the comments, the line break found before the end comment is the
        // start marker's own: start 0 and end 22 give 20, raised to 22.
        if (fragmentEnd < fragmentStart)
            fragmentEnd = fragmentStart;
    }
    const size_t h = kCfHtmlHeaderLength;
    std::string result = Header(h, h + page.size(), h + fragmentStart, h + fragmentEnd);
    result.append(page);
    return result;
}

} // namespace vel
