// Adding cells sideways or downwards, converting between tables and text, and fitting rows to the
// table above them.
#pragma once

#include "document/model/CompoundFragment.h"
#include "editing/executor/TypedCommands.h"

#include <cstdint>

namespace vel {

class TDoc;

// Separators of the conversions: paragraph ends, tabs, commas, or any other character itself.
inline constexpr char16_t kSeparatorParagraphs = 2;
inline constexpr char16_t kSeparatorTabs = 9;
inline constexpr char16_t kSeparatorCommas = 44;

// Inserts columns left or right of the selected cells (of `ranges` when given, in their row only).
// False after refusing (a row would pass 63 cells: the message is shown unless `checkOnly`).
bool InsertColumns(TDoc& doc, bool left, const TCompoundFragment* ranges, bool checkOnly);
// Inserts empty cells before the selected cells, shifting the others right or down.
void InsertCells(TDoc& doc, bool shiftDown);
// Converts the selected rows, or the whole table, into paragraphs joined by the separator.
void TableToText(TDoc& doc, char16_t separator);
// Converts the selected paragraphs into a table of `columns` cells per row; `rows` 0 takes as many
// rows as the text needs.
void TextToTable(TDoc& doc, int32_t columns, int32_t rows, char16_t separator);
// Gives the rows from the one starting at `par` to the table's end the edges of the row above.
void MatchTableAbove(TDoc& doc, int32_t par);

// The records of the commands above. Separators are kSeparatorParagraphs, kSeparatorTabs,
// kSeparatorCommas or any other character; 0 takes the one last chosen.
template <> struct TCommandArgsOf<dcInsertColumnsLeft> : TTakesNoArgs {
};
template <> struct TCommandArgsOf<dcInsertColumnsRight> : TTakesNoArgs {
};
struct TInsertCellsArgs {
    bool ShiftDown = false;
};
template <> struct TCommandArgsOf<dcInsertCells> {
    using Type = TInsertCellsArgs;
};
struct TTableToTextArgs {
    char16_t Separator = 0;
};
template <> struct TCommandArgsOf<dcTableToText> {
    using Type = TTableToTextArgs;
};
// Rows 0: as many as the text needs.
struct TTextToTableArgs {
    int32_t Columns = 0;
    int32_t Rows = 0;
    char16_t Separator = 0;
};
template <> struct TCommandArgsOf<dcTextToTable> {
    using Type = TTextToTableArgs;
};
// The first paragraph of the rows to fit (0: the caret's paragraph).
struct TMatchTableAboveArgs {
    int32_t FirstPar = 0;
};
template <> struct TCommandArgsOf<dcMatchTableAbove> {
    using Type = TMatchTableAboveArgs;
};

} // namespace vel
