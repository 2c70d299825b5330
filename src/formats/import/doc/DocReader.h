// Reading a Word binary document (Word 97-2003, and Word 6/95 of the same compound-file layout) into
// a document: text, character and paragraph formatting, styles, fonts, sections and the document's
// properties.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace vel {

struct TDocLoadState;

// Reads the compound file the load method has recognised. False when nothing could be read;
// `errorReported` is set when the user has been told why.
bool ReadWordBinary(TDocLoadState& state, bool& errorReported);

// The streams of a document, read whole. The data stream is read piecewise on demand.
struct TDocStreams {
    std::vector<uint8_t> Main; // "WordDocument"
    std::vector<uint8_t> Table; // "1Table" or "0Table" (Word 97), or the main stream
    std::function<bool(uint64_t offset, size_t count, std::vector<uint8_t>& out)> ReadData;
    std::vector<uint8_t> SummaryInfo; // the two property-set streams, empty when absent
    std::vector<uint8_t> DocSummaryInfo;
};

// Reads a document from its streams (the compound file's, or any the caller has made).
bool ReadWordBinaryStreams(TDocLoadState& state, TDocStreams& streams, bool& errorReported);

// What a file may make the reader do. A structure past these bounds, or one that points outside its
// stream, is left out and the user is told once that the document is damaged.
//
// A stream read whole (the main and table streams, the property sets).
inline constexpr size_t kMaxDocStreamBytes = 1u << 30;
inline constexpr size_t kMaxDocPropertySetBytes = 4u << 20;
// Pieces of the piece table, styles of the style sheet, fonts of the font table, sections.
inline constexpr size_t kMaxDocPieces = 1u << 20;
inline constexpr int kMaxDocStyles = 4096;
inline constexpr size_t kMaxDocFonts = 32767;
inline constexpr size_t kMaxDocSections = 65536;
// List definitions, list overrides, and the lists a Word 6/95 file's paragraphs may make.
inline constexpr size_t kMaxDocLists = 32767;
// Bookmarks a document may hold.
inline constexpr size_t kMaxDocBookmarks = 1u << 20;
// Footnotes and endnotes a document may hold, each kind.
inline constexpr size_t kMaxDocNotes = 1u << 20;
// The largest picture read or inflated.
inline constexpr uint32_t kMaxDocPictureBytes = 256u << 20;

// A Word date and time (minutes, hours, day, month and year since 1900 in bit fields) as days since
// 1899-12-30; 0 for no date and for a value that is no valid date.
double DttmToDateTime(uint32_t dttm);

} // namespace vel
