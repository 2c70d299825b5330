// The structure of an RTF document beyond its text and formats: fields and their results, bookmarks,
// index entries, footnotes and endnotes, headers and footers, note separators and table rows.
//
// The reader core owns one TRtfStructure for the whole read. It hands it the destinations and the
// control words of these parts; the structure reads them back through IRtfReaderCore, so that the
// text of a field result, a note or a header is read by the core's own loop.
#pragma once

#include "formats/import/rtf/RtfReaderCore.h"

#include "document/borders/BorderSet.h"
#include "document/tables/TableRow.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace vel {

class TField;
class TPar;
class TLoadInput;
struct TDocLoadState;
struct TRtfProps;
struct TRtfToken;

// True for the keywords that open a destination when they stand first in a group.
bool RtfIsDestination(int keyword);

// Clears a row record: every field and cell zero, the cells' memory kept for the next row.
void ClearRowRecord(TRowFormat& row);

class TRtfStructure {
public:
    TRtfStructure(TDocLoadState& state, TRtfProps& props, IRtfReaderCore& core);
    ~TRtfStructure();
    TRtfStructure(const TRtfStructure&) = delete;
    TRtfStructure& operator=(const TRtfStructure&) = delete;

    // Destinations; the input stands just past the destination's control word, and the group's
    // closing brace is consumed.
    void Field();
    void FieldInstruction();
    void FieldResult();
    // "chpgn": a PAGE field at the read position.
    void PageNumber();
    void BookmarkStart();
    void BookmarkEnd();
    void IndexEntry();
    void Note();
    // slot: 0 even header, 1 header, 2 even footer, 3 footer, 4 first-page header, 5 first-page footer.
    void HeaderFooter(int slot);
    void NoteSeparator(bool endnote);

    // Table-row and cell definition words; false for any other word.
    bool ApplyTableWord(int keyword, const TRtfToken& token);
    void Cell();
    void Row();

    // Tables nested in a cell stay their paragraphs in the outer cell. So that text coloured for a
    // shaded nested cell stays readable, each nested cell's shading goes to its paragraphs: the
    // reader reports the paragraphs it ends at nesting level 2 and deeper ("itap") and the nested
    // cell ends, and the nested row's definition, which follows its cells, gives the shadings.
    void NestedParagraphEnded(TPar& par, int32_t level);
    void NestedCellEnded(int32_t level);
    // "nesttableprops": the input stands past the control word; the group's brace is consumed.
    void NestedRowProperties(int32_t level);
    // A "nestrow" outside the row's definition: the row stays without shadings.
    void NestedRowEnded(int32_t level);

private:
    // The row being defined and the cell definition being built; notes and headers read their own.
    // Of the row record's cells only the first CellsWritten may hold anything, the others are zero.
    struct TRowState {
        TRowFormat Row {};
        TCellFormat Cell {};
        int32_t CellsSeen = 0;
        int32_t CellsWritten = 0;
        int32_t WidthUnit = 0;
    };
    // The row state put aside while a note or a header reads its own tables: the record's fields
    // without the cell slots, and the cells written.
    struct TSavedRow {
        TRowFields Head {};
        std::vector<TCellFormat> Cells;
        TCellFormat Cell {};
        int32_t CellsSeen = 0;
        int32_t WidthUnit = 0;
        TBorderSide RowBorders[6] {};
    };

    std::u16string ReadDestinationText(bool fieldInstruction);
    void ResetRow();
    void SaveRowState(TSavedRow& saved);
    void RestoreRowState(const TSavedRow& saved);
    void EndField(TField* field, int32_t parsBefore, const TPar* parBefore, int32_t charsBefore);
    void AppendSymbolResult(TField& field);
    void AppendPicturePlaceholder();
    bool TakePictureIntoLink();
    void RemoveField(TField* field);
    void CloseMarkAtParEnd(TField& mark, bool mayMoveBack);
    void AddMissingCells();

    // The paragraphs of the cells of a nested row not yet defined, by nesting level from 2.
    struct TNestedRow {
        std::vector<std::vector<TPar*>> Cells;
        std::vector<TPar*> Open;
    };
    TNestedRow* NestedRowAt(int32_t level);

    TDocLoadState& state_;
    TRtfProps& props_;
    IRtfReaderCore& core_;
    TRowState row_;
    std::vector<TNestedRow> nestedRows_;
    TField* pendingField_ = nullptr;
    int fieldDepth_ = 0;
    // Bookmark names already in the document, folded to ASCII capitals (names are not case-sensitive).
    std::unordered_set<std::u16string> bookmarkNames_;
};

} // namespace vel
