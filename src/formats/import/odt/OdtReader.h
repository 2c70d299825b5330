// Reading an OpenDocument text package (an ODT file) into a document: its styles, lists and outline
// numbering, page layouts and master pages with their headers and footers, then the body with its
// paragraphs, spans, fields, notes, bookmarks, links, sections, tables and pictures, and last the
// meta data. The body is read as it is parsed, never as one tree.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace vel {

struct TDocLoadState;

// Reads the package the load method has opened (state.Package). False when nothing could be read:
// an encrypted package (the user has been told, `errorReported` is set). A package without its
// content, or whose reading stopped early, keeps what was read and is marked damaged.
bool ReadOpenDocument(TDocLoadState& state, bool& errorReported);

// What a content part asks of the memory, counted in one quick pass over its bytes before any of it
// is read: its elements, its paragraphs and headings, and its bytes of character data.
struct TOdtContentCount {
    size_t Elements = 0;
    size_t Paragraphs = 0;
    size_t TextBytes = 0;
};
TOdtContentCount CountOdtContent(std::span<const uint8_t> bytes);
// Whether the document the content becomes fits the memory allowed it (below): content that asks for
// more is refused before its reading begins.
bool OdtContentFits(const TOdtContentCount& count, uint64_t allowance);

// What a package may make the reader do. Past these bounds parts, pictures or text are left out and
// the user is told once after loading.
//
// An XML part is inflated whole before it is parsed: no part is inflated past this many bytes.
inline constexpr uint32_t kMaxOdtPartBytes = 256u << 20;
// The parts read as trees (styles, settings, meta data) become a node in memory for each element:
// they may hold this many elements together, and the content as many again.
inline constexpr size_t kMaxOdtElements = 4'000'000;
// The content is read as it is parsed, so what a package costs is the document it becomes, counted
// as it is read: about kOdtParagraphBytes for each paragraph, kOdtTextUnitBytes for each unit of text
// (characters, spaces, tabs), kOdtMarkBytes for each mark, and its own size for each table cell. A
// package may make a document of kOdtBytesPerXmlByte for each byte of its inflated content and styles
// (the reading of an RTF file takes about as much for each byte of its own), at least
// kOdtMinDocumentBytes and at most kMaxOdtDocumentBytes. Content that asks for more by its paragraphs
// and text alone is refused before its reading begins; a package that makes more of less (spaces
// repeated by the thousand, a header read again for every section) stops there, keeping what it read.
inline constexpr uint64_t kOdtParagraphBytes = 128;
inline constexpr uint64_t kOdtTextUnitBytes = 2;
inline constexpr uint64_t kOdtMarkBytes = 64;
inline constexpr uint64_t kOdtBytesPerXmlByte = 16;
inline constexpr uint64_t kOdtMinDocumentBytes = 16u << 20;
inline constexpr uint64_t kMaxOdtDocumentBytes = 1ull << 30;
// The memory a package of this many inflated bytes of content and styles may make its document take.
uint64_t OdtDocumentAllowance(uint64_t xmlBytes);
// Reading may visit an element more than once (a master page read for every section that names it,
// a list style for every list); reading stops after this many visits, keeping what was read.
inline constexpr size_t kMaxOdtElementVisits = 32'000'000;
// One element of repeated spaces gives at most this many.
inline constexpr int32_t kMaxOdtSpaces = 65535;
// One picture's bytes, and the pictures of one package together.
inline constexpr uint32_t kMaxOdtPictureBytes = 256u << 20;
inline constexpr uint64_t kMaxOdtPictureTotal = 1ull << 30;
inline constexpr size_t kMaxOdtPictures = 65536;
// Table rows beyond this count are left out (their cells' text stays, as plain paragraphs).
inline constexpr size_t kMaxOdtRows = 65536;
// Sections (from master pages and text sections), styles and lists beyond these counts are left out
// (a section's text stays, its break becomes an ordinary paragraph end).
inline constexpr size_t kMaxOdtSections = 65536;
inline constexpr int kMaxOdtStyles = 4096;
inline constexpr size_t kMaxOdtLists = 32767;
// Marks (fields, bookmarks, notes, links) one package may make.
inline constexpr size_t kMaxOdtMarks = 1'000'000;
// Elements met inside one open paragraph and read after it wait in a list of at most this many.
inline constexpr size_t kMaxOdtDeferred = 65536;

} // namespace vel
