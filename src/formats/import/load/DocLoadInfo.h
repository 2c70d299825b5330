// What a load leaves with a document beyond its content: the line-break style of a text file, the
// file size, whether tables were read, the note separators it asks for, and the open file that keeps other
// programs from changing the document's file while it is edited. One of the document's extensions, kept until
// the document's file is closed (ForgetDocLoadInfo), another load replaces it or the document is freed.
#pragma once

#include <cstdint>

namespace vel {

class TDoc;

struct TDocLoadInfo {
    // 0 CR LF, 1 CR, 2 LF, 3 LF CR; a document that was not read from a text file has this
    // platform's LF.
    int32_t LineBreakStyle = 2;
    int64_t FileSize = 0;
    bool HasTables = false;
    int FileHandle = -1; // open and locked while the document is edited; -1 when not kept
    // The note separator lines the file asks for: bit 0 above footnotes, bit 1 above endnotes.
    uint8_t NoteSeparators = 3;
};

// The record of a document (a fresh one when there is none yet).
TDocLoadInfo& DocLoadInfo(const TDoc& doc);
// Closes the kept file (its lock goes with it) and drops the record.
void ForgetDocLoadInfo(const TDoc& doc);
// Closes the kept file only (around a save, or when the document becomes read-only).
void CloseDocFileHandle(const TDoc& doc);

} // namespace vel
