// Documents the benchmarks share, generated in code so that every run measures the same content.
#pragma once

#include "document/doc/Doc.h"

#include "BenchDocumentsRtf.h"

#include <memory>

namespace vel::bench {

// About 1,000 pages: 50,000 paragraphs with bold, italic, underlined, coloured and resized runs,
// Western and Cyrillic text, tabs, a heading-like spacing now and then and a bookmark every 100
// paragraphs. The same seed every time. With a window (headless), edits are recorded for undo and
// followed by the caret's update as in the program.
std::unique_ptr<TDoc> MakeThousandPageDocument(int paragraphs = 50000, bool withWindow = false);

// About 1,000 pages for layout and editing measures: 7,780 paragraphs of seven lines in a face of fixed
// metrics (the program's default font is replaced by it), without or with a headless window. The
// engine is set up first when it is not.
std::unique_ptr<TDoc> MakeFixedFaceDocument(bool withWindow);

// The document above, made once (the engine set up first).
TDoc& ThousandPageDocument();

} // namespace vel::bench
