// What the model needs of document export: the save method and its options record, the document's
// open file handle, bringing a window forward, and the PDF writer a document holds while it exports.
#pragma once

#include "document/model/TextPos.h"
#include "platform/graphics/Geometry.h"

#include <cstdint>
#include <filesystem>

namespace vel {

class TDoc;
class TMemory;

struct TDocSavingOptions {
    int32_t Destination = 0; // 1 = the memory block given
    uint8_t Flags = 0;
    TTextRange Range {};
    int32_t Format = 0; // 0 RTF, 6 plain text
    int32_t TextEncoding = 0;
    TMemory* Output = nullptr;
    std::filesystem::path FileName;
};

// The PDF writer as the painters and TDoc::FillOutputRect use it during an export.
class IPdfOutput {
public:
    virtual ~IPdfOutput() = default;
    // Fills a rectangle (device pixels) of the current page.
    virtual void FillRect(const TRect& rect, int32_t colour) = 0;
};

class IDocSaver {
public:
    virtual ~IDocSaver() = default;
    // Writes the document (or a range of it) as the options say; 0 on success.
    virtual int Save(TDoc& doc, TDocSavingOptions& options) = 0;
    // Closes the handle by which the document keeps its file open, when it holds one.
    virtual void CloseFileHandle(TDoc& doc) = 0;
    // Brings the document's window to the front.
    virtual void ActivateWindow(TDoc& doc) = 0;
};

} // namespace vel
