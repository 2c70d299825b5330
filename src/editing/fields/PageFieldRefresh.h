// Keeping the page-dependent fields of headers and footers current after edits that change the
// pagination: the page, word and character counts that those fields show are recorded once per
// refresh, the sections' page counts recomputed, and every page's header and footer laid out again.
// In documents of 1,000 pages or more this waits until the user has left the keyboard alone for 30
// seconds, because the refresh walks every page.
#pragma once

#include <cstdint>

namespace vel {

class TDoc;

// The counts recorded by the last refresh.
struct TPageFieldCounts {
    int32_t Pages = 0;
    int32_t Words = 0;
    int32_t Chars = 0;
};

inline constexpr int32_t kLongDocumentPages = 1000;
inline constexpr uint64_t kLongDocumentIdleMs = 30000;

// The counts of the last refresh, or null when the document was never refreshed.
const TPageFieldCounts* RecordedPageFieldCounts(const TDoc& doc);

// The page fields need a refresh (an edit changed the layout, or a reference found its target not
// yet laid out).
void MarkPageFieldsStale(TDoc& doc);
bool PageFieldsStale(const TDoc& doc);

// Refreshes the page fields when they are stale and the document is laid out. A long document is
// refreshed only when forced or when the user has left it alone for kLongDocumentIdleMs (`userIdle`,
// the caller's idle test); otherwise the fields stay stale for a later try. Answers whether it
// refreshed.
bool RefreshPageFields(TDoc& doc, bool force, bool userIdle = false);

} // namespace vel
