// The document and picture formats as the shell meets them: which file names are documents,
// pictures or links, which formats can be saved, and the filters of the open and save dialogs.
// Formats are named by what they are ("Office Open XML Document"), never by a program that writes them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vel {

namespace fs = std::filesystem;

inline constexpr int kDocFormatCount = 7;
inline constexpr int32_t kUnknownFormat = int32_t(0x80000000);

// One document format: its code (0-6), short name, extension and the name its filter shows.
struct TDocFormatInfo {
    int32_t code;
    std::string_view name; // "RTF", "DOC", ...
    std::string_view extension; // ".rtf", ...
    std::string_view filterName; // "Rich Text Format", ...
    bool saveable;
};
const TDocFormatInfo& DocFormatInfo(int32_t code);

bool IsFormatInSaveList(int32_t code);
// The 1-based entry of the save filter (which lists only saveable formats) and back; 0 and
// kUnknownFormat when there is none.
int SaveFilterIndexOfFormat(int32_t code);
int32_t FormatOfSaveFilterIndex(int index);
// The format a file name's extension names (case-insensitive); kUnknownFormat for others.
int32_t FormatOfFileName(const fs::path& name);
bool IsDocumentFileName(const fs::path& name);

// Picture kinds by extension: ".bmp" 0, ".emf" 1, ".wmf" 2, ".jpg"/".jpeg" 3, ".gif" 4, ".png" 5,
// ".svg" 6; 255 for anything else.
inline constexpr uint8_t kNotAPicture = 255;
uint8_t PictureKindOfFile(const fs::path& name);
bool IsPictureFile(const fs::path& name);
// (Web and media files that a document links to rather than opens: IsLinkOnlyFile of
// services/links/Links.h.)
// The extension of a document project.
inline constexpr std::string_view kDocProjectExtension = ".vdpr";
bool IsDocProjectFile(const fs::path& name);

// One entry of a file dialog's filter: a name and its patterns ("*.rtf"); Qt writes it as
// "Rich Text Format (*.rtf)".
struct TFileFilter {
    std::string name;
    std::vector<std::string> patterns;
    bool operator==(const TFileFilter&) const = default;
};
using TFileFilters = std::vector<TFileFilter>;
// "Name (*.a *.b)".
std::string FilterText(const TFileFilter& filter);

// The open dialog: every format the program reads, then all document types and all files.
TFileFilters DocOpenFilters();
// The save dialog: only the formats the program writes, in the format table's order.
TFileFilters DocSaveFilters();
// The picture kinds in table order (SVG only when asked), then "All Picture Types" when asked.
TFileFilters PictureFilters(bool withSvg, bool withAll);
// The filters of the other save dialogs of the main window.
TFileFilters ZipFilters();
TFileFilters WebPageFilters();
TFileFilters EbookFilters();
TFileFilters PdfFilters();
TFileFilters DocProjectFilters();

// The file name with the extension of a newly chosen type: a save filter's format (1-based index)
// for documents, a picture kind (0-based, table order) for pictures. An empty name stays empty.
fs::path WithDocSaveExtension(const fs::path& name, int saveFilterIndex);
fs::path WithPictureExtension(const fs::path& name, int pictureKind);

} // namespace vel
