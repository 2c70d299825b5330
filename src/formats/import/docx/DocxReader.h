// Reading an Office Open XML WordprocessingML package (a DOCX file) into a document: the package's
// parts and relationships, settings, properties, styles and numbering, then the body with its
// paragraphs, runs, fields, notes, sections, headers, tables and pictures.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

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
// Every element of every parsed part becomes a node in memory: the parts of one package may hold
// this many elements together.
inline constexpr size_t kMaxDocxElements = 4'000'000;
// ... and one part as many as its compressed size can stand for: real documents hold about one
// element per compressed byte, at most; a part packing far more is a bomb of empty elements.
inline constexpr size_t kDocxElementsFloor = 100'000;
inline constexpr size_t kDocxElementsPerPackedByte = 16;
size_t DocxElementAllowance(uint32_t compressedSize);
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

} // namespace vel
