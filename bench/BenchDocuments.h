// Documents the benchmarks share, generated in code so that every run measures the same content.
#pragma once

#include "document/doc/Doc.h"

#include <memory>

namespace vel::bench {

// About 1,000 pages: 50,000 paragraphs with bold, italic, underlined, coloured and resized runs,
// Western and Cyrillic text, tabs, a heading-like spacing now and then and a bookmark every 100
// paragraphs. The same seed every time.
std::unique_ptr<TDoc> MakeThousandPageDocument(int paragraphs = 50000);

// The document above, made once (the engine set up first).
TDoc& ThousandPageDocument();

} // namespace vel::bench
