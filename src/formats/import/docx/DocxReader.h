// Reading an Office Open XML WordprocessingML package (a DOCX file) into a document: the package's
// parts and relationships, settings, properties, styles and numbering, then the body with its
// paragraphs, runs, fields, notes, sections, headers, tables and pictures.
#pragma once

#include "containers/xml/Xml.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace vel {

struct TDocLoadState;

// The content types of a package's main part: documents and templates, plain and with macros (the
// macros are never read or run; the text is the same format).
inline constexpr std::string_view kDocxMainContentTypes[] = {
    "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml",
    "application/vnd.openxmlformats-officedocument.wordprocessingml.template.main+xml",
    "application/vnd.ms-word.document.macroEnabled.main+xml",
    "application/vnd.ms-word.template.macroEnabledTemplate.main+xml",
};

// Reads the package the load method has opened (state.Package). False when the package has no
// main document with content; `errorReported` is set when the user has been told why.
bool ReadDocx(TDocLoadState& state, bool& errorReported);

// What a package may make the reader do. A part or picture past these bounds is left out (the
// user is told once after loading); the main document past them cannot be read at all.
//
// An XML part is inflated whole before it is parsed: no part is inflated past this many bytes.
inline constexpr uint32_t kMaxDocxPartBytes = 256u << 20;
// What reading a package will really hold, known before a part is parsed from the part's inflated
// bytes (never from its compressed size: how well a part packs says nothing of what it costs once
// read): its text, as the nodes or the document keep it in UTF-16, and, for every element, a node
// (the parts parsed whole) or what the document keeps of it (the body, read as it streams: a
// paragraph at most, some 110 bytes for an empty one). The parts of one package may hold this much
// together; a part that would need more is left out, a main part that would cannot be read. As with
// RTF, whose reader holds under 20 bytes per byte of the file, the bound follows what is really
// there: a body of the smallest elements (6 bytes each) stands for about 21 bytes a byte.
inline constexpr uint64_t kMaxDocxReadBytes = 1ull << 30;
inline constexpr uint64_t kDocxNodeBytes = 176;
inline constexpr uint64_t kDocxBodyElementBytes = 128;
// A part parsed whole: twice its bytes (its text as UTF-16) and a node for every element.
uint64_t DocxPartMemory(uint64_t inflatedBytes, uint64_t elements);
// The main part, read as it streams, holds its bytes until they are read, the text of its character
// data as UTF-16, what the document keeps for every element that becomes a paragraph, a row, a cell
// or a mark of its own (kDocxBodyElementBytes), and the nodes of the largest block, the one subtree
// that stands whole at a time. The other elements (runs and their properties) leave nothing of
// their own behind once their block is read.
uint64_t DocxBodyMemory(const TXmlBlocksShape& shape, uint64_t inflatedBytes);
// The elements of a body that stand for something of their own in the document (by local name).
bool IsDocxBodyObjectElement(std::string_view localName);
// The main part is inflated whole too, and may be as large as the reader may hold: a long document
// the program saved reopens (its other parts stay within kMaxDocxPartBytes).
inline constexpr uint32_t kMaxDocxMainPartBytes = uint32_t(kMaxDocxReadBytes);
// Reading may visit an element more than once (a header part named by many sections, a note
// referenced many times); reading stops after this many visits, keeping what was read.
inline constexpr size_t kMaxDocxElementVisits = 32'000'000;
// One picture's bytes, and the pictures of one package together (each is copied to a data file).
inline constexpr uint32_t kMaxDocxPictureBytes = 256u << 20;
inline constexpr uint64_t kMaxDocxPictureTotal = 1ull << 30;
// Sections, table rows and pictures beyond these counts are left out (their text stays: a row's
// cells become plain paragraphs, a section's end an ordinary paragraph end).
inline constexpr size_t kMaxDocxSections = 65536;
inline constexpr size_t kMaxDocxRows = 65536;
inline constexpr size_t kMaxDocxPictures = 65536;
// Style sheets, list definitions and open complex fields beyond these counts are left out.
inline constexpr int kMaxDocxStyles = 4096;
inline constexpr int kMaxDocxLists = 32767;
inline constexpr size_t kMaxDocxFieldNesting = 64;
// A field instruction collected from instruction-text elements is cut at this many units.
inline constexpr size_t kMaxDocxInstructionUnits = 32767;

// Shortens a main part's text (word/document.xml) to its opening stretch: the whole blocks of the
// body that end within `length` bytes, followed by the body's closing section properties. False,
// leaving the text as it is, when the part is not at least four times that long or its body does
// not end in the usual way (section properties as its last element under the "w" prefix).
bool CutToOpeningStretch(std::vector<uint8_t>& part, size_t length);
// The same from the part's first and last bytes (as inflated without the rest): the stretch joined
// into `out`; false when the tail does not end as usual or the head holds no whole block.
bool JoinOpeningStretch(
    std::span<const uint8_t> head, std::span<const uint8_t> tail, std::vector<uint8_t>& out);
// How much of a long main part's end is kept to find its closing section properties.
inline constexpr size_t kDocxStretchTailBytes = size_t(64) << 10;
// A notes part (w:footnotes, w:endnotes) cut to the notes that end within its first bytes: `head`
// up to the end tag of its last whole `element` (w:footnote, w:endnote), closed with the end tag of
// its `root`, in `out`. False when the head does not open with that root or holds no whole note.
bool CutNotesPart(std::span<const uint8_t> head, std::string_view root, std::string_view element,
    std::vector<uint8_t>& out);
// An opening stretch parses no less of a long notes part than this.
inline constexpr size_t kDocxStretchNotesBytes = size_t(16) << 10;

} // namespace vel
