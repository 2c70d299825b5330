// The one road by which document content reaches a TDoc: files of every format the program reads
// and memory blocks (the clipboard, templates held in memory). The load method opens the source,
// finds out its real format, runs the reader of that format and completes the document.
#pragma once

#include "document/interfaces/ImportServices.h"
#include "formats/import/load/DocLoadState.h"

namespace vel {

class TDoc;

// Loads into a freshly made document (one empty paragraph, one section). True when the document was
// read; every failure has been shown to the user (or was the user's own No or Cancel). On return
// the options hold the format read (-1 when nothing was loaded) and the paragraphs read.
bool LoadDocument(TDoc& doc, TDocOpeningOptions& options, const TLoadFlags& flags);
bool LoadDocument(TDoc& doc, TDocOpeningOptions& options);

// The load method as the document's loader service.
class TDocLoader final : public IDocLoader {
public:
    bool Load(TDoc& doc, TDocOpeningOptions& options) override { return LoadDocument(doc, options); }
    // The formats RunReader has a reader for; clipboard HTML goes through the HTML reader.
    bool ReadsFormat(int32_t format) const override { return format != dfWri; }
};

} // namespace vel
