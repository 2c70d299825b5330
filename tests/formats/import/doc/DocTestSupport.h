// Small Word 97 documents made in memory for the reader's tests: a FIB, one piece of 8-bit text,
// one character run and one paragraph run with the properties a test gives, and optionally a style
// sheet, a section table and a data stream.
#pragma once

#include "formats/import/doc/DocReader.h"

#include "document/doc/Doc.h"
#include "document/tables/TableRow.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vel::test {

struct TDocFixture {
    std::string text = "Hello\r"; // 8-bit text of the main story
    std::vector<uint8_t> chpx; // the character run's SPRMs
    std::vector<uint8_t> papx; // the paragraph run's SPRMs (after its style index)
    uint16_t istd = 0;
    std::vector<uint8_t> sepx; // the one section's SPRMs (none: no section table)
    std::vector<uint8_t> data; // the data stream
    uint16_t prm = 0; // the piece's modifier
    std::vector<uint8_t> prc; // a grpprl for an odd modifier (prm 1)
    uint16_t fibFlags = 0;
    // Table rows: with row properties given, every paragraph mark (13) and cell or row mark (7) ends
    // a paragraph run of its own; cell paragraphs take `papx`, and the paragraph of the k-th row end
    // (a 7 right after a 7, or a 7 after an empty cell at the row's start) takes rowPapx[k] (the last
    // one for rows past the list). Row ends are the positions listed in `rowEnds`.
    std::vector<std::vector<uint8_t>> rowPapx;
    std::vector<size_t> rowEnds;
};

// The streams of the document.
TDocStreams MakeDocStreams(const TDocFixture& fixture);

// A Word 6/95 document of one 8-bit piece from the start of its text, its tables in the main stream:
// one character run and one paragraph run (one-byte opcodes), and a font table of the given 8-bit
// names.
struct TWord6Fixture {
    std::string text = "Hello\r";
    std::vector<uint8_t> chpx;
    std::vector<uint8_t> papx;
    std::vector<std::string> fonts;
    // The endnote story's length at the end of `text` (the main text is the rest), and blocks put
    // after the text and named by the FIB pair at their offset.
    uint32_t endnoteChars = 0;
    std::vector<std::pair<size_t, std::vector<uint8_t>>> blocks;
};
TDocStreams MakeWord6Streams(const TWord6Fixture& fixture);

// The rows of the document's tables, in text order.
std::vector<const TTableRow*> RowsOf(const TDoc& doc);

// Appends a little-endian value.
void Put16(std::vector<uint8_t>& out, uint16_t value);
void Put32(std::vector<uint8_t>& out, uint32_t value);

} // namespace vel::test
