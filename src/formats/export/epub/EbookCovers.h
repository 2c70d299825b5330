// The pictures a book can take as its cover, and the user's choice of one. The choice is kept in the
// document as the bookmark "_ebook_cover": over the picture that is the cover, or empty at the
// document's start when the book has none. A picture loaded from a file is put into a paragraph of
// its own at the document's start, where it is the cover without a bookmark. Choosing is one
// undoable step.
#pragma once

#include "formats/export/epub/EpubExport.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace vel {

class TDoc;
class TShape;

struct TAvailableCover {
    TShape* Shape = nullptr; // null for "(None)" and for a picture file
    int32_t Par = -1;
    int32_t Offset = 0;
    bool Current = false; // the document's cover now
    std::filesystem::path File; // a picture file the user chose, not yet in the document
};

// "(None)" first, then the inline pictures of the main text (outside tables) that are marked
// fit-to-page or at least 3 inches each way, at most 16. The entry the cover bookmark names is current
// (a picture it names that is no candidate is added); without the bookmark the first picture is; an
// empty bookmark makes "(None)" current.
std::vector<TAvailableCover> FindCoverCandidates(TDoc& doc);

// Records the choice in the document as one "format picture" step (nothing when the cover bookmark
// records it already; a picture only proposed as current, without the bookmark, is recorded). A picture file
// goes into a new centred Normal paragraph at the start, fit to the page and kept in its own format. True
// when the document changed; false also when the file cannot be read as a picture.
bool ApplyCoverChoice(TDoc& doc, const std::vector<TAvailableCover>& covers, size_t chosen);

// What the eBook dialog answers: the book's metadata and options, and the cover chosen among the
// candidates (FindCoverCandidates, with a picture file the user added).
struct TEbookChoice {
    TEbookMetadata Metadata;
    TEbookOptions Options;
    std::vector<TAvailableCover> Covers;
    size_t Cover = 0;
};

// The metadata proposed for a book of the document: what it was last exported with, else its
// properties, with the book's file name as the title when the document has none.
TEbookMetadata ProposedEbookMetadata(const TDoc& doc, const std::filesystem::path& book);

// The book as chosen written into a temporary file for the user to look at; the document stays as it
// was (a cover choice is taken back at once). The book's path, or empty with `error` set.
std::filesystem::path WriteEbookPreview(TDoc& doc, const TEbookChoice& choice, std::string& error);

// The book as chosen: the cover choice recorded in the document, the book written, its metadata kept
// for the document's next export and the user's MOBI converter started. False with `error` set.
bool WriteChosenEbook(
    TDoc& doc, const std::filesystem::path& book, const TEbookChoice& choice, std::string& error);

} // namespace vel
