// The working copy behind the Table Properties dialog: every row's format of the caret's table,
// changed by the dialog's pages and handed to dcFormatRows as one step when the dialog closes with OK.
// Edges are compared with a 3-twip tolerance throughout, as rows read from files rarely agree exactly.
#pragma once

#include "document/borders/BorderSet.h"
#include "document/tables/TableRow.h"
#include "editing/tables/FormatRowsStep.h"
#include "editing/tables/TableEditing.h" // kEdgeTolerance

#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace vel {

class TDoc;

inline constexpr int32_t kMinCellWidth = 180;
inline constexpr int32_t kMaxTableLength = 31680;
// A cell margin that takes the row's default margin.
inline constexpr int32_t kRowMargin = int32_t(0x80000000u);
// A border side whose value differs among the cells it stands for.
inline constexpr int32_t kMixedBorderStyle = int32_t(0x80000000u);

// Border parts: the four outer sides, then the inside horizontal and inside vertical lines.
enum TBorderPart : uint8_t { bpLeft = 0, bpTop, bpRight, bpBottom, bpInsideH, bpInsideV };
inline constexpr uint8_t kOuterParts = 15;
inline constexpr uint8_t kInsideParts = 48;
inline constexpr uint8_t kAllParts = 63;

struct TCellRef {
    int32_t Row = 0;
    int32_t Cell = 0;
    bool operator==(const TCellRef&) const = default;
};

// The cells next to one cell of a list, by side (left, top, right, bottom), as indexes into the list.
struct TCellNeighbors {
    uint8_t Sides = 0;
    std::array<std::vector<int32_t>, 4> Lists;
    void Add(int side, int32_t index)
    {
        Lists[side].push_back(index);
        Sides |= uint8_t(1u << side);
    }
};

// Which of two sides is drawn where two cells meet: the side of `a` when it wins or ties.
const TBorderSide& WinningSide(const TBorderSide& a, const TBorderSide& b);

class TTablePropsModel {
public:
    // Reads the table that holds the caret (or the selection's start): false outside a table.
    bool Load(TDoc& doc);
    // The same on rows given directly, for a table whose selection is known (row and cell indexes).
    void Load(std::vector<TTableRow*> rows, int32_t availableWidth);

    std::vector<TTableRow*> Sources;
    std::vector<TRowFormat> Rows;
    int32_t AvailableWidth = 9360;
    int32_t FirstPar = 0;
    TTextPos Caret {}; // where the caret stood when the table was read
    std::vector<int32_t> SelectedRows; // ascending
    std::vector<TCellRef> SelectedCells; // the selection's cells, or the caret's; empty on a row end

    bool IsContinuation(const TCellRef& cell) const;
    int32_t Left(const TCellRef& cell) const;
    int32_t Right(const TCellRef& cell) const { return Rows[cell.Row].Cells[cell.Cell].Right; }
    TCellFormat& Cell(const TCellRef& cell) { return Rows[cell.Row].Cells[cell.Cell]; }
    const TCellFormat& Cell(const TCellRef& cell) const { return Rows[cell.Row].Cells[cell.Cell]; }

    // --- Table page ---
    int32_t MinLeft() const;
    int32_t TableWidth() const;
    bool PercentWidth() const { return !Rows.empty() && Rows[0].WidthPct > 0; }
    // The table width in tenths of a percent of the available width.
    int32_t WidthPermille() const;
    void SetPercentWidth(bool percent);
    void SetTableWidthPermille(int32_t permille);
    void SetTableWidthTwips(int32_t twips);
    void SetAlignment(int32_t align);
    void SetIndent(int32_t indent);
    void SetDefaultMargin(int side, int32_t value);

    // --- Row page ---
    // Whether the selected rows may repeat as header rows: consecutive, from the first row or after
    // a header row.
    bool HeaderRowAllowed() const;
    void SetHeight(int32_t height);
    void SetKeepTogether(std::optional<uint8_t> value); // none: each row as in the document
    void SetHeaderRow(std::optional<uint8_t> value);
    void RestoreHeights();

    // --- Column and Cell pages ---
    std::vector<std::pair<int32_t, int32_t>> Columns() const;
    std::vector<int32_t> SelectedColumns() const;
    std::vector<TCellRef> ColumnCells(const std::vector<int32_t>& columns) const;
    // The selected cells, or the whole table's; continuation cells dropped or the ones below a
    // first merged cell added.
    std::vector<TCellRef> TargetCells(bool wholeTable, bool withContinuation) const;
    // Unit mode: every cell gets `value` twips, its row growing or shrinking. Percent mode: `value` is
    // in tenths of a percent of the table width and every row keeps its width.
    void SetCellWidths(const std::vector<TCellRef>& cells, bool percent, int32_t value);
    void SetRelative(const std::vector<TCellRef>& cells, bool relative);
    void SetVAlign(const std::vector<TCellRef>& cells, uint8_t align);
    void SetCellMargin(const std::vector<TCellRef>& cells, int side, int32_t value);
    // Checked: the cells take the row's margins; unchecked: the first row's margins become their own.
    void SetSameAsTable(const std::vector<TCellRef>& cells, bool same);

    // --- Borders and Shading pages ---
    std::vector<TCellNeighbors> FindNeighbours(const std::vector<TCellRef>& cells) const;
    // The six parts as the target cells show them (style kMixedBorderStyle: mixed; Style -1: none
    // of the cells feeds that part).
    std::array<TBorderSide, 6> DisplayedParts(const std::vector<TCellRef>& cells) const;
    // Clears the parts of `clear` and gives `side` to the parts of `set`. Parts from `pasted` (per
    // part; Style < 0 skips it) replace `side` when given.
    void ApplyBorders(const std::vector<TCellRef>& cells, bool wholeTable, uint8_t clear, uint8_t set,
        const TBorderSide& side, const std::array<TBorderSide, 6>* pasted = nullptr);
    // The common shading of the cells; kUnset32 when mixed.
    int32_t CommonShading(const std::vector<TCellRef>& cells) const;
    void SetShading(const std::vector<TCellRef>& cells, int32_t colour);

    // The rows whose copy differs from the document, as one request.
    TFormatRows_Request Request() const;

private:
    void ScaleEdges(double factor);
    int32_t RowOfCellEdge(int32_t row, int32_t left, int32_t right) const;
    std::vector<std::vector<TCellRef>> CellsByRow(const std::vector<TCellRef>& cells) const;
};

// Near enough to count as the same edge.
inline bool SameEdge(int32_t a, int32_t b)
{
    return a - b <= kEdgeTolerance && b - a <= kEdgeTolerance;
}

} // namespace vel
