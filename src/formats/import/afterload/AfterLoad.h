// The passes that run after a reader has filled a document: they turn what the file formats leave
// behind (picture bullets in a hidden bookmark, reserved bookmarks, style sheets in the order of the
// file, lists of the older paragraph-numbering kind, linked pictures, note-reference styles,
// incomplete shapes and tables) into the model's own conventions. Every pass works on the whole
// document, asks nothing of the user and skips what it does not understand.
#pragma once

#include "document/interfaces/ImportServices.h"
#include "document/model/CharFormat.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace vel {

class TDoc;
class TAutoList;
class TStyleList;

// How linked pictures (INCLUDEPICTURE fields) may be obtained. Loading a document never reads a
// file or an address the document names unless the user asked for linked pictures: the defaults
// fetch nothing.
struct TLinkedPictureOptions {
    // The user asked for pictures of pasted web pages to be fetched (only http and https).
    bool FetchWebPictures = false;
    // The user asked for linked pictures on this computer to be read.
    bool ReadLocalPictures = false;
    // Downloads an http(s) address into a file; true on success. Not set: nothing is downloaded.
    std::function<bool(const std::u16string& address, const std::filesystem::path& file)> Download;
    // Builds an inline picture shape from a file; answers its shape code value (0 when the file is
    // not a picture). Not set: no picture is loaded.
    std::function<uint32_t(TDoc& doc, const std::filesystem::path& file)> LoadPicture;
};

// The writing target kept in a reserved bookmark.
struct TStoredWritingTarget {
    bool Present = false;
    int32_t Unit = 0; // 0 characters without spaces, 1 characters with spaces, 2 words
    int32_t Amount = 0;
    int32_t Baseline = 0;
};

// What the passes need to know of the load and what they hand back to it.
struct TAfterLoadContext {
    explicit TAfterLoadContext(TDoc& doc)
        : Doc(doc)
    {
    }

    TDoc& Doc;
    int32_t Format = 0; // the document format code read
    bool ListsRead = false; // the reader read full list definitions
    bool StyleFormatsComplete = true; // cleared by readers whose styles hold complete formats
    // Set by readers that gave every paragraph the list its style names, unless the paragraph names
    // another (or none): the style sheet pass then leaves the paragraphs' lists alone.
    bool ParListsComplete = false;
    bool CompleteDocument = false; // the document must end with a paragraph mark
    bool KeepStyleLanguages = false; // the program's own saved searches keep their languages
    // The style sheet as the file had it, for the note-reference styles; null when the reader kept
    // none apart from the document's.
    const TStyleList* ImportedStyles = nullptr;
    // The list override numbers of the file and the list definition each one names (RTF).
    std::vector<std::pair<int32_t, TAutoList*>> ListAliases;
    // The bookmark names of the document this one is read to be inserted into; empty otherwise.
    std::vector<std::u16string> TargetBookmarks;
    // The address of the page pasted HTML came from. It is used only for pasted HTML: a document
    // opened from a file never resolves its links against an earlier paste.
    std::u16string PasteSourceAddress;
    TLinkedPictureOptions Pictures;

    // Out: the caret stored in the file, the writing target, whether collapsed headings were found.
    int32_t CaretPar = 0;
    int32_t CaretOffset = 0;
    bool CaretFromFile = false;
    TStoredWritingTarget WritingTarget;
    bool CollapsedRangesDirty = false;
    bool MarksChanged = false;
    // Bookmarks renamed by the passes: (old name, new name).
    std::vector<std::pair<std::u16string, std::u16string>> RenamedBookmarks;
};

// The passes, in the order the load method runs them.
void ApplyPictureBullets(TAfterLoadContext& ctx);
void RestoreReservedBookmarks(TAfterLoadContext& ctx); // DOC documents
void RenameImportedBookmarks(TAfterLoadContext& ctx);
void CompactStyleList(TAfterLoadContext& ctx);
void ConvertLegacyLists(TAfterLoadContext& ctx); // when lists were not read as definitions
void ZeroUnsetListIndents(TAfterLoadContext& ctx);
void ResolveLinkedPictures(TAfterLoadContext& ctx);
void ApplyNoteReferenceStyles(TAfterLoadContext& ctx);
void NormalizeShapes(TAfterLoadContext& ctx);
void NormalizeTables(TAfterLoadContext& ctx); // when the reader met a table

// A table-cell or row border made usable: an unset style takes the default (when given); none stays
// none; styles above 1 become single; widths are kept within 10..120 twips.
struct TBorderSide;
void NormalizeCellBorder(TBorderSide& border, const TBorderSide* defaultBorder);

// True when the picture, drawn as a bitmap, is pure white outside the middle third of its rows: the
// stand-in a web page shows for a picture it did not load.
class TShape;
bool IsBlankPlaceholderPicture(TShape& shape);

// The list level's picture-bullet index as a reader leaves it for ApplyPictureBullets: the index
// plus one in the level's reader work word (0 = no picture bullet).
inline constexpr int32_t kNoPendingPictureBullet = 0;

} // namespace vel
