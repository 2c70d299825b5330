// The working state of one EPUB package run, shared by the package (EpubPackage.cpp), the chapters
// (EpubChapters.cpp) and the style sheet with its fonts (EpubStyles.cpp).
#pragma once

#include "document/model/CharFormat.h"
#include "document/model/ParFormat.h"
#include "formats/export/epub/EpubExport.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace vel {

// The size lengths of table cells, borders, padding and rules are measured against (11 pt).
inline constexpr int32_t kEpubBoxFontSize = 22;

class TDoc;
class TField;
class TPar;
class TShape;
struct TBorderSide;

// A paragraph or heading level's class tables: paragraph formats and character formats by use,
// the base character format (the element's own rule) and the classes that need no span.
struct TEpubLevel {
    std::vector<TParFormat> ParFormats;
    std::vector<TCharFormat> CharFormats;
    std::vector<int64_t> CharWeights;
    TCharFormat Base {};
    bool HasChars = false;
    std::vector<bool> NoSpan; // per character class
    std::string Prefix; // "" for paragraphs, "h1" ... "h9"
};

// A list paragraph written as an HTML list item: its format, its level's number format and the level.
struct TEpubListItem {
    TParFormat Format {};
    int32_t NumberFormat = 0;
    int32_t Level = 0;
};

// One chapter candidate: a file of its own or (Merged) a part of the file before it.
struct TEpubChapter {
    std::string Name; // "001.html", "notes.html"; a merged one: its file + "#ncx<par>"
    int32_t FirstPar = 0;
    std::u16string Label;
    int64_t Length = 0; // character positions
    bool Merged = false;
    bool PicturePage = false;
    bool Forced = false; // a forced boundary stands before it
    bool Notes = false;
};

struct TEpubWriteState {
    TEpubWriteState(TDoc& doc, const TEbookMetadata& metadata, const TEbookOptions& options);

    TDoc& Doc;
    const TEbookMetadata& Meta;
    const TEbookOptions& Options;
    std::filesystem::path Folder; // the package's temporary folder
    std::filesystem::path Ops; // Folder / "Ops"
    std::string Language = "en";
    int32_t MainLanguage = 0; // the language id most paragraphs start in
    std::string Identifier;
    int32_t SmallestHeading = 9;
    int64_t Limit = 0; // 0: no size limit

    std::vector<TEpubChapter> Chapters; // in order; the notes chapters at the end
    int32_t NotesFromMain = -1; // the last headings of the main text, written at the top of the notes
    std::map<int32_t, int32_t> MergedStarts; // first paragraph of a merged candidate -> its chapter
    std::map<const TField*, int32_t> MarkIndex; // the number of a mark's "a<n>" anchor
    std::map<const TField*, int32_t> MarkPar; // the paragraph a mark starts in
    std::map<std::u16string, const TField*> Bookmarks; // by name
    const TField* TocField = nullptr; // the first table of contents of the main text
    std::map<const TField*, int32_t> NoteLabels; // automatic note numbers by reference
    TShape* Cover = nullptr;
    int32_t CoverPar = -1;
    std::string CoverPage; // the chapter file that shows the cover

    TEpubLevel Levels[10];
    std::vector<TEpubListItem> ListItems; // the "li<n>" classes
    std::map<int32_t, int32_t> ListItemClass; // a paragraph written as a list item -> its class
    std::vector<std::string> CellClasses;
    std::vector<std::string> RuleClasses;
    // Paragraphs the preparation split off the one before them: no page break before, and an empty
    // one is no heading.
    std::set<int32_t> SplitOff;

    // Pictures: manifest items (id, href, media type) in the order they were written, and the
    // files already written by content, so each picture is stored once.
    struct TItem {
        std::string Id, Href, MediaType;
    };
    std::vector<TItem> PictureItems;
    std::map<std::string, std::string> PictureByContent; // bytes -> href
    std::map<std::string, std::string> GlyphFiles; // symbol glyph (format and character) -> href
    int32_t ImageCounter = 0;
    bool AllPicturesDescribed = true;
    bool HasPictures = false;

    std::vector<TItem> FontItems;
    std::vector<std::string> FontFaces; // @font-face rules

    // Chapter files written in this run, in order, and their sizes.
    TEpubRunFigures Figures;

    // Queries over the document.
    int HeadingLevel(int32_t par) const; // 1-9, 0 for other paragraphs
    int HeadingDepth(int32_t par) const; // level - smallest level; 9 for other paragraphs
    bool IsPicturePage(int32_t par) const;
    bool IsSkipped(int32_t par) const;
    bool ForcedBreakBefore(int32_t par) const;
    // The chapter file (not merged) that holds the paragraph.
    std::string ChapterFileOf(int32_t par) const;
};

// EpubPackage.cpp
// The language id most paragraphs of the main text start in; 0 when none is set.
int32_t MainLanguageId(const TDoc& doc);

// EpubStyles.cpp
TCharFormat NormalizedEpubCharFormat(const TEpubWriteState& w, const TCharFormat& format);
// The size (half-points) small capitals give lower-case letters: 80 % of the run's size.
int32_t EpubSmallCapsSize(const TCharFormat& format);
// The font size (half-points) lengths of a level's runs are measured against: its base format's.
int32_t EpubBaseSize(const TEpubWriteState& w, int level);
TParFormat EpubParFormat(const TEpubWriteState& w, int32_t par, bool picturePage);
void CollectEpubClasses(TEpubWriteState& w);
int32_t EpubParClass(TEpubWriteState& w, int level, const TParFormat& format);
// The span class of a run's format at the level, or -1 when the run needs no span.
int32_t EpubCharClass(TEpubWriteState& w, int level, const TCharFormat& normalized);
int32_t EpubCellClass(TEpubWriteState& w, std::string css);
int32_t EpubRuleClass(TEpubWriteState& w, std::string css);
void CopyEpubFonts(TEpubWriteState& w);
std::string EpubStyleSheet(const TEpubWriteState& w);
std::string EpubBordersCss(
    const TBorderSide& left, const TBorderSide& right, const TBorderSide& top, const TBorderSide& bottom);
std::string EpubPaddingCss(int32_t left, int32_t right, int32_t top, int32_t bottom);

// EpubChapters.cpp
// Writes one chapter file (not merged) and returns its size in bytes; throws std::runtime_error
// with the message to show when a file cannot be written.
int64_t WriteEpubChapterFile(TEpubWriteState& w, size_t chapter);

// Text for element content or attribute values: & < > (and " in attributes) escaped, characters XML
// forbids and the program's own markers dropped.
std::string EpubText(std::u16string_view text, bool attribute = false);

} // namespace vel
