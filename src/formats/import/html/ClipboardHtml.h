// HTML as the program takes it in: the "HTML Format" block (a header of "Key:value" lines naming the
// byte offsets of the document and of the copied fragment, then the page in UTF-8) that the HTML
// import reads, made from the "text/html" data of the system clipboard or from an HTML file, whose
// bytes may be in any encoding.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vel {

// The page as UTF-8: a byte order mark decides first (UTF-8, UTF-16 either way), then UTF-16 without
// one (as some programs put HTML on the clipboard), then the character set a "meta" element names,
// then valid UTF-8; anything else is read as Windows-1252.
std::string HtmlBytesToUtf8(std::span<const uint8_t> bytes);

// The "HTML Format" block of a page: "Version", "StartHTML", "EndHTML", "StartFragment" and
// "EndFragment" with ten-digit byte offsets, and "SourceURL" when the address is known. The fragment
// is what lies between the page's "<!--StartFragment-->" and "<!--EndFragment-->" comments, else the
// body's content, else the whole page.
std::string WrapHtmlForClipboard(std::span<const uint8_t> html, std::string_view sourceUrl = {});

// Reads a header value ("StartHTML", "SourceURL" ...) of an "HTML Format" block; false when the key is
// not in the header.
bool ClipboardHtmlHeaderValue(std::string_view block, std::string_view key, std::string& value);

} // namespace vel
