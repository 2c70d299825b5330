// The long RTF document the benchmarks read, generated as text. Kept apart from BenchDocuments.h's
// model documents so that the small program writing it to a file needs no part of the engine.
#pragma once

#include <string>

namespace vel::bench {

// A long RTF document as a word processor writes it, about 3.8 KB of RTF a page: a style sheet with
// headings, body, list and note styles; chapters and sections under headings; body paragraphs of
// styled runs (bold, italic, underlined, other fonts, colours, sizes, character styles, accented and
// Cyrillic letters as escapes); bulleted and numbered lists, some with a second level; a table of
// five rows and four bordered cells every fifth page; 734 notes in 1,000 pages, every tenth an
// endnote. 1,000 pages make about 3.8 MB. The output depends on the page count only.
std::string MakeLongRtf(int pages = 1000);

} // namespace vel::bench
