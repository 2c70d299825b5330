// Printing envelopes: each envelope page of a document sent to a printer on the paper the printer
// names for it, placed on that paper where the feed method puts the envelope, as one job.
#pragma once

#include "platform/printing/PrintSpooler.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace vel {

class TDoc;

struct TEnvelopePrintRequest {
    std::string Printer;
    std::filesystem::path File; // set: the PDF goes into this file instead of to a printer
    int32_t FirstPage = 0;
    int32_t LastPage = -1; // -1: the document's last page
    int32_t Copies = 1;
    bool Collate = true;
    int FeedMethod = 5; // 0..5
    bool FaceUp = false;
};

// The document's pages (laid out as the PDF export lays them out) as one job, or into the request's
// file; false with the spooler's or the file's reason shown to the user when it fails. Feed methods
// 3 to 5 take the envelope short edge first, so their job asks for landscape.
bool PrintEnvelopePages(TDoc& doc, const TEnvelopePrintRequest& request, IPrintSpooler& spooler);

} // namespace vel
