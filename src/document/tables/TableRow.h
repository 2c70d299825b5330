// The table row record. A table is a run of in-table paragraphs; everything that describes a row as
// a whole and each of its cells lives in one TTableRow, which the row's closing paragraph carries
// (as a handle) in its text. TRowFormat is the row's value: its own fields and the cells it has,
// copied, compared and undone as one value.
#pragma once

#include "document/borders/BorderSet.h"
#include "document/model/HandleRegistry.h"
#include "document/model/TextPos.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace vel {

// A row holds at most 63 cells; the 64th slot is scratch for readers.
inline constexpr int32_t kMaxCellsPerRow = 63;
inline constexpr int32_t kCellSlots = 64;
// 100 % of a preferred table width, in fiftieths of a percent.
inline constexpr int32_t kFullWidthPct = 5000;
inline constexpr int32_t kRowLengthLimit = 31680;

struct TCellFormat {
    int32_t Right; // right edge in twips; kUnset32 = not set yet (equal share at the next fitting)
    int32_t Padding[4]; // left, top, right, bottom; kUnset32 = the row's margins apply
    uint8_t RelWidth;
    uint8_t VAlign; // 0 top, 1 centred, 2 bottom
    uint8_t MergeFirst; // top cell of a vertically merged group
    uint8_t Merged; // belongs to a vertically merged group
    int32_t BackColor; // 0xFF000000 = none
    int32_t PatternColor;
    int16_t ShadingPct; // hundredths of a percent
    int16_t Reserved;
    TBorderSide Borders[4]; // left, top, right, bottom
    // The width of the table line each side lies on (left, top, right, bottom), filled by the table
    // layout from the borders meeting there.
    int32_t EdgeWidth[4];
    uint32_t Aux[2]; // working words; a row in a document never relies on them
};
static_assert(sizeof(TCellFormat) == 124);
static_assert(std::has_unique_object_representations_v<TCellFormat>);
static_assert(offsetof(TCellFormat, RelWidth) == 20);
static_assert(offsetof(TCellFormat, BackColor) == 24);
static_assert(offsetof(TCellFormat, ShadingPct) == 32);
static_assert(offsetof(TCellFormat, Borders) == 36);
static_assert(offsetof(TCellFormat, EdgeWidth) == 100);
static_assert(offsetof(TCellFormat, Aux) == 116);

// The fields of a row as a whole: a plain record, copied and compared as bytes.
struct TRowFields {
    int32_t Align; // 0 left, 1 centred, 2 right
    int32_t Left; // left edge of the first cell, from the text column's left edge
    int32_t BaseIndent;
    int32_t Height; // 0 automatic, > 0 at least, < 0 exactly
    int32_t WidthPct; // preferred width in fiftieths of a percent; 0 = none
    int32_t Margins[4]; // default cell margins: left, top, right, bottom
    int32_t BackColor;
    int32_t PatternColor;
    int32_t ShadingPct;
    int32_t CellCount;
    int32_t LayoutWidth; // the width that 100 % stood for at the last geometry update
    int32_t ScaledWidth; // the width the edges were last scaled to for the preferred width
    int32_t PrevRowLink;
    int32_t NextRowLink;
    uint8_t CantSplit;
    uint8_t HeaderRow;
    uint8_t GeometryDirty;
    uint8_t Reserved;
};
static_assert(sizeof(TRowFields) == 72);
static_assert(std::has_unique_object_representations_v<TRowFields>);
static_assert(offsetof(TRowFields, Margins) == 20);
static_assert(offsetof(TRowFields, CellCount) == 48);
static_assert(offsetof(TRowFields, CantSplit) == 68);

// The cells of a row: slots 0..63 of which only those up to the highest one written are held. A slot
// not held reads as a zero cell; writing to a slot holds it and every slot before it (zero). Cells
// never move while the row lives, so a reference or pointer to a cell stays good through later
// writes and assignments (the layout keeps pointers to its rows' cells); only Compact() moves them.
class TRowCells {
public:
    TRowCells() = default;
    TRowCells(const TRowCells& other);
    TRowCells(TRowCells&& other) noexcept;
    TRowCells& operator=(const TRowCells& other);
    TRowCells& operator=(TRowCells&& other) noexcept;
    ~TRowCells();

    TCellFormat& operator[](int32_t k)
    {
        if (uint32_t(k) < size_)
            return k < capA_ ? a_[k] : b_[k - capA_];
        return Grow(k);
    }
    const TCellFormat& operator[](int32_t k) const
    {
        if (uint32_t(k) < size_)
            return k < capA_ ? a_[k] : b_[k - capA_];
        return ZeroCell();
    }

    // The slots held: those past it read as zero cells.
    int32_t Held() const { return size_; }
    // Every held cell zero again and none held; the memory stays for the next cells.
    void Clear();
    // Drops trailing zero cells past the first `keep` and holds the rest in one block of their size.
    // For a row just built, before anything points into it.
    void Compact(int32_t keep);
    size_t MemoryUse() const;

    // Equal when every slot reads the same, held or not.
    bool operator==(const TRowCells& other) const;

    static const TCellFormat& ZeroCell();

private:
    TCellFormat& Grow(int32_t k);
    void CopyFrom(const TRowCells& other);
    void Free();

    // Slots 0..capA_-1 in a_, the rest (up to kCellSlots) in b_ once needed.
    TCellFormat* a_ = nullptr;
    TCellFormat* b_ = nullptr;
    uint8_t capA_ = 0;
    uint8_t size_ = 0;
};

struct TRowFormat : TRowFields {
    TRowFormat()
        : TRowFields {}
    {
    }
    TRowCells Cells;
};

// Row values compare field for field and slot for slot, spare slots included.
bool RowFormatsEqual(const TRowFormat& a, const TRowFormat& b);

// The number of cells a row really has: a count read from a file outside 0..63 is brought into that
// range so that no loop runs past the cell slots.
int32_t UsableCellCount(const TRowFormat& format);

// Whether `test` holds for every one, or for any one, of the row's first `count` cells.
template <class Test> bool AllCells(const TRowFormat& format, int32_t count, Test test)
{
    const TRowCells& cells = format.Cells;
    for (int32_t k = 0; k < count; ++k)
        if (!test(cells[k]))
            return false;
    return true;
}
template <class Test> bool AnyCell(const TRowFormat& format, int32_t count, Test test)
{
    return !AllCells(format, count, [&test](const TCellFormat& cell) { return !test(cell); });
}

// Left edge of cell k: the row's Left for cell 0, else the Right of the cell before.
int32_t CellLeftEdge(const TRowFormat& format, int32_t cell);

// The value of a new row when no default table format is at hand: every byte zero, 100 % preferred
// width, 108-twip left and right margins, no background, and `columns` cells (1..63) with unset edges
// and padding and a thin single border on all four sides.
void InitNewRowFormat(TRowFormat& format, int32_t columns);

// Copies the four border sides of a cell.
void CopyCellBorders(const TCellFormat& source, TCellFormat& target);
// Copies the first border side onto the other three.
void SpreadFirstCellBorder(TCellFormat& cell);

// A table row as the document holds it. The object is registered under a 32-bit handle for as long as
// it lives, because paragraph text refers to it by that handle.
class TTableRow {
public:
    TTableRow();
    ~TTableRow();
    TTableRow(const TTableRow&) = delete;
    TTableRow& operator=(const TTableRow&) = delete;

    TTableRowHandle Handle() const { return handle_; }

    int32_t RowNo = 0;
    TTextRange Range {};
    TTextRange WorkRange {};
    TRowFormat Format {};
    int32_t SortKey = 0;

private:
    TTableRowHandle handle_ = kNilHandle;
};

// The row of a handle; nullptr for nil, stale or unknown handles.
TTableRow* TableRowOfHandle(TTableRowHandle handle);

// Gives every row in which a cell has no right edge equal cells over `width`; then, unless the rows
// are to be kept as they are, scales the rows to the first row's preferred width; finally records
// the width as the rows' layout width and clears their geometry flags.
void FitTableRowsToWidth(const std::vector<TTableRow*>& rows, int32_t width, bool keepAsTheyAre);

} // namespace vel
