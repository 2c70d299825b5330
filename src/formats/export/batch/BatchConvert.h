// Batch conversion: every document of the chosen types in a folder (and, when asked, its
// subfolders) opened without a window and written in one target format into a target folder that
// mirrors the source's folders. Files that cannot be opened or written are passed over and listed at
// the end; a target folder inside the source (or the source itself) is refused, so a run never feeds
// on its own output, and links to folders are not followed.
#pragma once

#include "formats/export/pdf/PdfOptions.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vel {

struct TBatchTarget {
    std::string_view Name; // as the dialog lists it
    int32_t Code; // the save method's format code; -1 EPUB, -2 PDF
    std::string_view Extension; // without the dot
};

inline constexpr int32_t kBatchEpub = -1;
inline constexpr int32_t kBatchPdf = -2;
inline constexpr std::array<TBatchTarget, 7> kBatchTargets
    = { { { "RTF", 0, "rtf" }, { "DOC", 1, "doc" }, { "DOCX", 2, "docx" }, { "COD", 4, "cod" },
        { "TXT", 6, "txt" }, { "EPUB", kBatchEpub, "epub" }, { "PDF", kBatchPdf, "pdf" } } };
// The source types and their extensions, in the dialog's order.
inline constexpr std::array<std::string_view, 6> kBatchSourceTypes
    = { "rtf", "doc", "docx", "odt", "cod", "txt" };

// The target of a name ("PDF" or "pdf"); null when none.
const TBatchTarget* FindBatchTarget(std::string_view name);

// The files of the folder with one of the extensions (compared without regard to case), with those of
// its subfolders when asked, sorted without regard to case. Hidden entries and links to folders are
// left out.
std::vector<std::filesystem::path> CollectBatchFiles(
    const std::filesystem::path& folder, const std::vector<std::string>& extensions, bool subfolders);

// Why the two folders cannot be used, or nothing: the source must be a folder, and the target may be
// neither the source nor a folder inside it.
std::optional<std::string> CheckBatchFolders(
    const std::filesystem::path& source, const std::filesystem::path& target);

struct TBatchFailure {
    std::filesystem::path File;
    std::string Reason;
};

struct TBatchResult {
    int Converted = 0;
    std::vector<TBatchFailure> Failures;
    bool Stopped = false; // a password question was cancelled
};

struct TBatchRequest {
    std::filesystem::path Source;
    std::filesystem::path Target;
    const TBatchTarget* Format = nullptr;
    std::vector<std::filesystem::path> Files; // from CollectBatchFiles
    TPDFDoc_Options Pdf; // PDF targets: the options asked once (title and the like per document)
    // Called before each file with its number from 1, the count and the file.
    std::function<void(int number, int count, const std::filesystem::path& file)> Progress;
};

// Converts the files; a COD target asks for its password once, before the first file.
TBatchResult RunBatchConversion(const TBatchRequest& request);

// The list of failures as a message: "The following documents could not be converted:" and one line
// per file with its reason; empty when there were none.
std::string BatchFailureReport(const TBatchResult& result);
// The status bar's text while a document is converted: its number from 1, the count and its name.
std::string BatchStatusText(int number, int count, const std::filesystem::path& file);

} // namespace vel
