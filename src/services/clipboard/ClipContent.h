// What a clipboard offer holds, seen the way the paste and the clipboard history need it: its kind
// (text, rich text, HTML, a picture, files), the one format that stands for it, and reading a format
// with the fallback order when the owner cannot give the one asked for.
#pragma once

#include "services/clipboard/ClipFormats.h"
#include "services/clipboard/Clipboard.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vel {

enum class TClipContentKind : uint8_t {
    Nothing = 0, // nothing the program can paste
    Text = 1,
    RichText = 2,
    Html = 3,
    Picture = 4,
    Files = 5,
};

// RTF wins, then HTML; otherwise the first picture or file list in the owner's order, so a picture
// listed after its text still counts as a picture; text alone is text.
TClipContentKind ClassifyClipFormats(const std::vector<std::string>& formats);
// The format that stands for the content (empty when there is none): the text, RTF or HTML format
// offered, the file list, or the first picture format in the owner's order.
std::string PreferredClipFormat(const std::vector<std::string>& formats);

// The formats tried, in order, when the one asked for cannot be read.
const std::vector<std::string_view>& ClipFallbackOrder();

// Reads a format; when it yields nothing, the fallback formats that the offer lists, in order.
// `mime` receives the format actually read.
std::optional<TClipBytes> ReadClipWithFallback(
    IClipOffer& offer, std::string& mime, std::chrono::milliseconds wait = kClipboardReadWait);

} // namespace vel
