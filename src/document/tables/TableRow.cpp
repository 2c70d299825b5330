/*
 * Stores the cells of table rows, compares and initialises row formats, finds rows by handle and
 * fits rows to a width. Cells live in up to two heap blocks: index k is a_[k] below capA_,
 * otherwise b_[k - capA_]. Growing adds the second block instead of moving the first, so pointers
 * to cells survive until Compact or destruction. New rows start with unset right edges, which the
 * width fitting later replaces with real positions.
 */
#include "document/tables/TableRow.h"

#include "document/pages/PageParams.h"
#include "platform/Rounding.h"
#include "services/Engine.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace vel {

namespace {

// The local static is built on first use, so a row constructed early still finds a registry.
THandleRegistry<TTableRow>& Registry()
{
    static THandleRegistry<TTableRow> registry;
    return registry;
}

void ClearRegistry()
{
    Registry().Clear();
}

bool HasUnsetEdge(const TRowFormat& format)
{
    const int32_t count = UsableCellCount(format);
    for (int32_t i = 0; i < count; ++i) {
        if (format.Cells[i].Right == kUnset32)
            return true;
    }
    return false;
}

// Scales the distance from left by target / current. With left 1000, target 6000 and current 4000,
// an edge at 3000 moves to 1000 + 2000 * 6000 / 4000 = 4000. The subtraction is done in 64 bits
// and the result clamped, so extreme edges do not overflow.
int32_t ScaledEdge(int32_t value, int32_t left, int32_t target, int32_t current)
{
    const double scaled = double(int64_t(value) - left) * target / current;
    return int32_t(std::clamp<int64_t>(int64_t(left) + RoundHalfEven64(scaled), INT32_MIN, INT32_MAX));
}

} // namespace

const TCellFormat& TRowCells::ZeroCell()
{
    static const TCellFormat zero {};
    return zero;
}

namespace {

// The memory is uninitialised: callers must fill a cell before it is read, and release the block
// with std::free.
TCellFormat* AllocateCells(int32_t count)
{
    void* block = std::malloc(sizeof(TCellFormat) * size_t(count));
    if (!block)
        throw std::bad_alloc();
    return static_cast<TCellFormat*>(block);
}

bool IsZeroCell(const TCellFormat& cell)
{
    return std::memcmp(&cell, &TRowCells::ZeroCell(), sizeof(TCellFormat)) == 0;
}

} // namespace

TRowCells::TRowCells(const TRowCells& other)
{
    CopyFrom(other);
}

TRowCells::TRowCells(TRowCells&& other) noexcept
    : a_(other.a_)
    , b_(other.b_)
    , capA_(other.capA_)
    , size_(other.size_)
{
    other.a_ = nullptr;
    other.b_ = nullptr;
    other.capA_ = 0;
    other.size_ = 0;
}

TRowCells& TRowCells::operator=(const TRowCells& other)
{
    if (this != &other)
        CopyFrom(other);
    return *this;
}

TRowCells& TRowCells::operator=(TRowCells&& other) noexcept
{
    if (this == &other)
        return *this;
    if (a_) {
        // Cells of this row may be pointed to: they take the new values where they are.
        CopyFrom(other);
        return *this;
    }
    // Without a_ this row holds nothing, so the swap leaves the source empty.
    std::swap(a_, other.a_);
    std::swap(b_, other.b_);
    std::swap(capA_, other.capA_);
    std::swap(size_, other.size_);
    return *this;
}

TRowCells::~TRowCells()
{
    Free();
}

void TRowCells::Free()
{
    std::free(a_);
    std::free(b_);
    a_ = nullptr;
    b_ = nullptr;
    capA_ = 0;
    size_ = 0;
}

// Never frees or moves an existing block. Copying 5 cells into an empty row sets capA_ to 5; a
// later copy of 8 puts cells 5 to 7 into b_[0] to b_[2].
void TRowCells::CopyFrom(const TRowCells& other)
{
    const int32_t count = other.size_;
    if (!a_) {
        if (count == 0)
            return;
        a_ = AllocateCells(count);
        capA_ = uint8_t(count);
    }
    // The second block covers all remaining slots, so a third is never needed.
    if (count > capA_ && !b_)
        b_ = AllocateCells(kCellSlots - capA_);
    for (int32_t k = 0; k < count; ++k)
        (k < capA_ ? a_[k] : b_[k - capA_]) = other[k];
    // Cells no longer held read as zero, also through pointers kept to them.
    for (int32_t k = count; k < size_; ++k)
        (k < capA_ ? a_[k] : b_[k - capA_]) = ZeroCell();
    size_ = uint8_t(count);
}

// Makes cell k exist and zeroes the cells between: with size_ 2 and k 5, cells 2 to 5 are cleared
// and size_ becomes 6. For a valid slot, k must not be below size_, or the row would be cut to k +
// 1 cells.
TCellFormat& TRowCells::Grow(int32_t k)
{
    if (k < 0 || k >= kCellSlots) {
        // Callers keep within the slots; a stray write lands here and is forgotten.
        thread_local TCellFormat discard;
        discard = ZeroCell();
        return discard;
    }
    if (!a_) {
        a_ = AllocateCells(kCellSlots);
        capA_ = uint8_t(kCellSlots);
    } else if (k >= capA_ && !b_) {
        b_ = AllocateCells(kCellSlots - capA_);
    }
    for (int32_t n = size_; n <= k; ++n)
        (n < capA_ ? a_[n] : b_[n - capA_]) = ZeroCell();
    size_ = uint8_t(k + 1);
    return k < capA_ ? a_[k] : b_[k - capA_];
}

// Keeps both blocks for reuse, so pointers to cells stay valid and read zero.
void TRowCells::Clear()
{
    for (int32_t k = 0; k < size_; ++k)
        (k < capA_ ? a_[k] : b_[k - capA_]) = ZeroCell();
    size_ = 0;
}

// Drops trailing zero cells beyond keep and packs the rest into one block of exact size. With 10
// cells, keep 3 and cells 6 to 9 zero, 6 remain. Unless the early return is taken, pointers to
// cells become invalid.
void TRowCells::Compact(int32_t keep)
{
    keep = std::clamp(keep, 0, kCellSlots);
    int32_t count = size_;
    while (count > keep && IsZeroCell((*this)[count - 1]))
        --count;
    count = std::max(count, keep);
    if (count == capA_ && !b_) {
        if (count > size_)
            (*this)[count - 1];
        size_ = uint8_t(count);
        return;
    }
    // Allocated before Free, so a failed allocation leaves the row as it was, and the old cells
    // can still be copied.
    TCellFormat* block = count > 0 ? AllocateCells(count) : nullptr;
    for (int32_t k = 0; k < count; ++k)
        block[k] = std::as_const(*this)[k];
    Free();
    a_ = block;
    capA_ = uint8_t(count);
    size_ = uint8_t(count);
}

size_t TRowCells::MemoryUse() const
{
    return (a_ ? size_t(capA_) : 0) * sizeof(TCellFormat)
        + (b_ ? size_t(kCellSlots - capA_) : 0) * sizeof(TCellFormat);
}

bool TRowCells::operator==(const TRowCells& other) const
{
    const int32_t count = std::max(size_, other.size_);
    for (int32_t k = 0; k < count; ++k)
        if (std::memcmp(&(*this)[k], &other[k], sizeof(TCellFormat)) != 0)
            return false;
    return true;
}

// Cells beyond CellCount are compared too, so leftover values there make two rows unequal.
bool RowFormatsEqual(const TRowFormat& a, const TRowFormat& b)
{
    return std::memcmp(
               static_cast<const TRowFields*>(&a), static_cast<const TRowFields*>(&b), sizeof(TRowFields))
        == 0
        && a.Cells == b.Cells;
}

int32_t UsableCellCount(const TRowFormat& format)
{
    return std::clamp(format.CellCount, 0, kMaxCellsPerRow);
}

// A cell stores only its right edge, so cell 3 starts at Cells[2].Right and cell 0 at the row's
// Left.
int32_t CellLeftEdge(const TRowFormat& format, int32_t cell)
{
    if (cell <= 0)
        return format.Left;
    return format.Cells[std::min(cell, kCellSlots) - 1].Right;
}

void InitNewRowFormat(TRowFormat& format, int32_t columns)
{
    // Assigning through the base resets the plain fields but leaves the cell blocks in place.
    static_cast<TRowFields&>(format) = TRowFields {};
    format.Cells.Clear();
    format.WidthPct = kFullWidthPct;
    format.Margins[0] = 108;
    format.Margins[2] = 108;
    format.BackColor = kAutoColor;
    format.CellCount = std::clamp(columns, 1, kMaxCellsPerRow);
    for (int32_t i = 0; i < format.CellCount; ++i) {
        TCellFormat& cell = format.Cells[i];
        cell.Right = kUnset32;
        for (int32_t& padding : cell.Padding)
            padding = kUnset32;
        cell.BackColor = kAutoColor;
        cell.Borders[0].Width = 10;
        cell.Borders[0].Style = 1;
        cell.Borders[0].Colour = kAutoColor;
        // Must follow the setting of border 0, which it copies to the other three sides.
        SpreadFirstCellBorder(cell);
    }
}

void CopyCellBorders(const TCellFormat& source, TCellFormat& target)
{
    std::memcpy(target.Borders, source.Borders, sizeof(source.Borders));
    std::memcpy(target.EdgeWidth, source.EdgeWidth, sizeof(source.EdgeWidth));
}

void SpreadFirstCellBorder(TCellFormat& cell)
{
    for (int side = 1; side < 4; ++side) {
        cell.Borders[side] = cell.Borders[0];
        cell.EdgeWidth[side] = cell.EdgeWidth[0];
    }
}

TTableRow::TTableRow()
    : handle_(Registry().Register(this))
{
}

TTableRow::~TTableRow()
{
    Registry().Unregister(handle_);
}

TTableRow* TableRowOfHandle(TTableRowHandle handle)
{
    return Registry().Get(handle);
}

// Works in two stages: rows with an unset edge first get equal columns, then all rows are scaled
// together to the first row's percentage unless keepAsTheyAre is set.
void FitTableRowsToWidth(const std::vector<TTableRow*>& rows, int32_t width, bool keepAsTheyAre)
{
    for (TTableRow* row : rows) {
        TRowFormat& format = row->Format;
        if (!HasUnsetEdge(format))
            continue;
        const int32_t count = UsableCellCount(format);
        // Each edge is computed from the full width, so rounding does not add up. With Left 100,
        // width 9000 and 3 cells, the edges are 3100, 6100 and 9100.
        for (int32_t j = 0; j < count; ++j)
            format.Cells[j].Right = format.Left + MulDiv(width, j + 1, count);
        format.LayoutWidth = width;
        format.ScaledWidth = width;
    }
    if (!keepAsTheyAre && !rows.empty() && rows.front()->Format.WidthPct > 0) {
        const int32_t target = MulDiv(width, rows.front()->Format.WidthPct, kFullWidthPct);
        // The smallest Left and the widest extent are taken over all rows before any changes, so
        // one common scale keeps columns aligned between rows.
        int32_t left = INT32_MAX;
        int64_t current = 0;
        for (const TTableRow* row : rows)
            left = std::min(left, row->Format.Left);
        for (const TTableRow* row : rows) {
            const int32_t count = UsableCellCount(row->Format);
            if (count > 0)
                current = std::max<int64_t>(current, int64_t(row->Format.Cells[count - 1].Right) - left);
        }
        // Rows without extent (all edges at the left) cannot be scaled; they keep their edges.
        if (current > 0 && current <= INT32_MAX) {
            for (TTableRow* row : rows) {
                TRowFormat& format = row->Format;
                const int32_t count = UsableCellCount(format);
                // A row already scaled to this target is skipped, so repeated calls do not scale
                // it twice.
                if (count == 0 || format.ScaledWidth == target)
                    continue;
                const int32_t newLeft = ScaledEdge(format.Left, left, target, int32_t(current));
                // Nearly equal lengths keep the old value, so rounding does not nudge edges.
                if (!LengthsNearlyEqual(newLeft, format.Left))
                    format.Left = newLeft;
                for (int32_t j = 0; j < count; ++j) {
                    const int32_t edge = ScaledEdge(format.Cells[j].Right, left, target, int32_t(current));
                    if (!LengthsNearlyEqual(edge, format.Cells[j].Right))
                        format.Cells[j].Right = edge;
                }
                format.ScaledWidth = target;
            }
        }
    }
    for (TTableRow* row : rows) {
        row->Format.LayoutWidth = width;
        row->Format.GeometryDirty = 0;
    }
}

VEL_ENGINE_UNIT(TEngineUnitOrder::DocumentRegistries, "table row registry", nullptr, ClearRegistry);

} // namespace vel
