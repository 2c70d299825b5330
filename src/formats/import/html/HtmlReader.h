// The HTML import: the reader of format 0xF000, which the load method runs for HTML pasted from the
// clipboard (an "HTML Format" block in memory, see ClipboardHtml.h) and for HTML files the user opens.
// It builds an element tree from whatever it gets, applies the CSS it understands and writes
// paragraphs, character formats, lists, tables, pictures, rules, links and bookmarks.
#pragma once

#include <filesystem>

namespace vel {

struct TDocLoadState;

// Larger HTML files are not read.
inline constexpr int64_t kMaxHtmlFileBytes = int64_t(256) << 20;

// True when the document was read (an empty one too: a block without a valid "StartHTML" gives no
// text); false when an exception ended the read.
bool ReadClipboardHtml(TDocLoadState& state, bool& errorReported);

// Whether a file name has an extension of web pages (".htm", ".html", ".xhtml").
bool HasHtmlExtension(const std::filesystem::path& file);

} // namespace vel
