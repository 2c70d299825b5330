// Small text and mark operations the after-load passes share. They work on paragraph content
// directly: the passes run before the document is shown, so nothing needs to be undoable.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vel {

class TDoc;
class TPar;
class TField;

// Where a mark's start or end code stands: paragraph index and byte offset of the code entry.
struct TCodeSpot {
    int32_t Par = -1;
    size_t Offset = 0;
    bool Found() const { return Par >= 0; }
};

// Finds the start and end codes of a mark anywhere in the document.
void FindMarkCodes(const TDoc& doc, const TField& mark, TCodeSpot& start, TCodeSpot& end);
// The same for a mark whose codes usually stand in one known paragraph: that paragraph is read first,
// and the whole document only when it does not hold both codes. Passes that meet a mark in a
// paragraph use it, so that a document of many notes is not read once per note.
void FindMarkCodesNear(const TDoc& doc, const TField& mark, int32_t par, TCodeSpot& start, TCodeSpot& end);
// The character position of a byte offset of a paragraph (the positions before it).
int32_t PositionOfOffset(const TPar& par, size_t offset);
// Removes one code entry at a byte offset and recounts the paragraph.
void EraseCodeAt(TPar& par, size_t offset);
// Inserts one code entry at a byte offset.
void InsertCodeAt(TPar& par, size_t offset, uint8_t code, uint32_t value);
// Removes the mark's codes and frees the mark; the text stays.
void DeleteMark(TDoc& doc, TField* mark);
// Deletes the characters between the mark's codes (formatting codes and other marks' codes stay,
// paragraphs between are joined), then deletes the mark.
void DeleteMarkWithText(TDoc& doc, TField* mark);
// The bookmarks of the document in the order of the mark list.
std::vector<TField*> DocBookmarks(const TDoc& doc);
// Inserts a paragraph at an index, in the story of the paragraph before it; the story grows by one.
void InsertParagraphAfter(TDoc& doc, int32_t after, std::unique_ptr<TPar> par);
// Removes a paragraph; its story shrinks by one.
void RemoveParagraph(TDoc& doc, int32_t index);
// Renumbers the paragraph index hints from an index on.
void ReindexParagraphs(TDoc& doc, int32_t from);

} // namespace vel
