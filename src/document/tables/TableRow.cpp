#include "document/tables/TableRow.h"

#include "document/pages/PageParams.h"
#include "platform/Rounding.h"
#include "services/Engine.h"

#include <algorithm>
#include <cstring>

namespace vel {

namespace {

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

int32_t ScaledEdge(int32_t value, int32_t left, int32_t target, int32_t current)
{
    const double scaled = double(int64_t(value) - left) * target / current;
    return int32_t(std::clamp<int64_t>(int64_t(left) + RoundHalfEven64(scaled), INT32_MIN, INT32_MAX));
}

} // namespace

bool RowFormatsEqual(const TRowFormat& a, const TRowFormat& b)
{
    return std::memcmp(&a, &b, sizeof(TRowFormat)) == 0;
}

int32_t UsableCellCount(const TRowFormat& format)
{
    return std::clamp(format.CellCount, 0, kMaxCellsPerRow);
}

int32_t CellLeftEdge(const TRowFormat& format, int32_t cell)
{
    if (cell <= 0)
        return format.Left;
    return format.Cells[std::min(cell, kCellSlots) - 1].Right;
}

void InitNewRowFormat(TRowFormat& format, int32_t columns)
{
    std::memset(&format, 0, sizeof(format));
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
        SpreadFirstCellBorder(cell);
    }
}

void CopyCellBorders(const TCellFormat& source, TCellFormat& target)
{
    std::memcpy(target.Borders, source.Borders, sizeof(source.Borders));
}

void SpreadFirstCellBorder(TCellFormat& cell)
{
    for (int side = 1; side < 4; ++side)
        cell.Borders[side] = cell.Borders[0];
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

void FitTableRowsToWidth(const std::vector<TTableRow*>& rows, int32_t width, bool keepAsTheyAre)
{
    for (TTableRow* row : rows) {
        TRowFormat& format = row->Format;
        if (!HasUnsetEdge(format))
            continue;
        const int32_t count = UsableCellCount(format);
        for (int32_t j = 0; j < count; ++j)
            format.Cells[j].Right = format.Left + MulDiv(width, j + 1, count);
        format.LayoutWidth = width;
        format.ScaledWidth = width;
    }
    if (!keepAsTheyAre && !rows.empty() && rows.front()->Format.WidthPct > 0) {
        const int32_t target = MulDiv(width, rows.front()->Format.WidthPct, kFullWidthPct);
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
                if (count == 0 || format.ScaledWidth == target)
                    continue;
                const int32_t newLeft = ScaledEdge(format.Left, left, target, int32_t(current));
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
