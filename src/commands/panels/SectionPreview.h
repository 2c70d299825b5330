// A header or footer that no page of its document shows, made visible as it would print: a copy of
// its section alone (saved and read back through the document's own road), set up so that its first
// page shows that header or footer. The Sections panel shows the copy in the document preview window.
#pragma once

#include <memory>

namespace vel {

class TDoc;
class TSection;

// The copy of `section` whose first page shows the section's own header or footer of `slot` (the
// slots of SectionSlotMark), laid out by nobody yet; null when the section has no such header or
// footer or the copy cannot be made.
std::unique_ptr<TDoc> MakeHeaderFooterPreviewDoc(TDoc& doc, TSection& section, int slot);

} // namespace vel
