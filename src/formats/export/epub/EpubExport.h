// Save As eBook: the document written as an EPUB 2 book (OCF container, OPF 2.0 package document,
// NCX table of contents, XHTML 1.1 chapters and one style sheet). The chapters follow the headings,
// page breaks and section breaks of the main text; notes go to note files after the last chapter;
// each picture is stored once; fonts are named, and embedded when the user asks for it and the font
// allows it. The document itself is never changed by an export.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace vel {

class TDoc;

// The book's metadata fields, in the order of the dialog's edits and of the stored records.
enum TEbookField : int {
    efTitle = 0,
    efAuthor,
    efSubject,
    efDescription,
    efPublisher,
    efIdentifier,
    efCoverage,
    efRights,
    efPrice,
    efDate,
    efCustom,
    kEbookFieldCount
};

struct TEbookMetadata {
    std::array<std::u16string, kEbookFieldCount> Fields;
    std::u16string& operator[](int field) { return Fields[size_t(field)]; }
    const std::u16string& operator[](int field) const { return Fields[size_t(field)]; }
};

// Units of the page margins written into the style sheet.
inline constexpr std::array<std::string_view, 6> kEbookMarginUnits = { "%", "in", "cm", "em", "pt", "px" };

// The export's options; EbookOptionsFromSettings reads those the settings keep.
struct TEbookOptions {
    bool SaveMargins = false;
    bool NumberNotesContinuously = false;
    bool EncloseNoteRefs = false;
    bool Limit300 = false;
    bool ManualLists = false; // list labels written as text instead of HTML lists
    int32_t MarginUnit = 2;
    std::array<std::string, 4> Margins { "0.5", "0.5", "0.5", "0.5" }; // left, right, top, bottom
    int32_t FontSave = 1; // 0 don't save, 1 save but don't embed, 2 save and embed
    std::u16string EmbedExceptions; // font names never embedded, one per line
};

// "Flags" bits of the LoadSave settings that the eBook dialog sets: all its switches are kept with the
// program's other options.
inline constexpr int32_t kEbookFlagMargins = 0x400;
inline constexpr int32_t kEbookFlagNoteContinuous = 0x800;
inline constexpr int32_t kEbookFlagNoteBrackets = 0x1000;
inline constexpr int32_t kEbookFlagManualLists = 0x2000;
inline constexpr int32_t kEbookFlagLimit300 = 0x8000;

TEbookOptions EbookOptionsFromSettings();
void StoreEbookOptions(const TEbookOptions& options);

// The figures of one package run: the optional chapter boundaries, the largest chapter file and the
// sum of the chapter files, in bytes.
struct TEpubRunFigures {
    int32_t OptionalBoundaries = 0;
    int64_t LargestChapter = 0;
    int64_t TotalChapters = 0;
};

// Writes `file` as an EPUB book. The caller has laid the document out. False with `error` set (the
// message to show) when the book could not be written; a file already at that path is then left
// as it was and no temporary files stay behind.
bool ExportEbook(TDoc& doc, const std::filesystem::path& file, const TEbookMetadata& metadata,
    const TEbookOptions& options, std::string& error);
bool ExportEbook(
    TDoc& doc, const std::filesystem::path& file, const TEbookMetadata& metadata, std::string& error);

// The metadata batch conversion and the command line give a book: the document's title (else the
// file name without extension), author (else the user name), subject and description, and today's
// date.
TEbookMetadata DocumentEbookMetadata(const TDoc& doc, const std::filesystem::path& source);

// The stored metadata of books made before, kept per document: records of a three-letter tag, a 32-bit
// length and the field's UTF-16LE text, one per field that is not empty. Unknown tags are skipped; a
// record running past the end ends the list.
std::string EncodeEbookMetadata(const TEbookMetadata& metadata);
TEbookMetadata DecodeEbookMetadata(std::string_view records);
// The metadata to propose for a document: what it was last exported with when that is stored (true);
// otherwise `proposed` with the publisher and rights of the book exported last (false).
bool RecallEbookMetadata(const TDoc& doc, TEbookMetadata& proposed);
// Keeps the metadata a book was written with for the document's next export, and the document as the
// one exported last.
void RememberEbookMetadata(const TDoc& doc, const TEbookMetadata& metadata);

// Whether a publication date is empty or a real date as YYYY, YYYY-MM or YYYY-MM-DD.
bool IsValidEbookDate(std::u16string_view date);
// Whether custom metadata (elements that go into the OPF's metadata) reads as well-formed XML.
bool IsWellFormedCustomMetadata(std::u16string_view custom);
// The sort form of an author's name ("Berg, Anna Maria Rosa").
std::u16string MakeFileAsName(std::u16string_view author);
// The two-letter code of the document's main language (the most frequent at paragraph starts).
std::string EpubLanguageCode(const TDoc& doc);
// A length in em of a font size in half-points, three decimals at most: "0", ".417em", "-.75em".
std::string TwipsToEm(int32_t twips, int32_t halfPoints);

// Starts the MOBI converter the user installed ("kindlegen" in the program's folder or the user
// data folder) on the book, without waiting for it. Nothing is downloaded; without a converter
// nothing happens. The converter gets an argument list in which the book's name is one argument.
bool ConvertToMobi(const std::filesystem::path& epub);

} // namespace vel
