#pragma once

#include <cstdint>

namespace vel {

// Changes whenever any document drops its cached table structure (TDoc::ResetTableCaches): what was
// worked out from a table's paragraphs under one value still holds while the value stays the same.
uint64_t TableCacheStamp();

} // namespace vel
