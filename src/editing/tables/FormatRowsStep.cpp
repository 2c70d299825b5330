#include "editing/tables/FormatRowsStep.h"

#include "document/doc/Doc.h"
#include "document/doc/ModeFlags.h"
#include "editing/executor/CommandTable.h"
#include "editing/undo/PostEdit.h"
#include "editing/undo/UndoStack.h"
#include "platform/Rounding.h"

#include <algorithm>
#include <cstring>

namespace vel {

namespace {

constexpr size_t kRowWords = sizeof(TRowFormat) / sizeof(uint32_t);
static_assert(sizeof(TRowFormat) % sizeof(uint32_t) == 0);

uint32_t WordAt(const TRowFormat& format, size_t index)
{
    uint32_t word;
    std::memcpy(&word, reinterpret_cast<const uint8_t*>(&format) + index * 4, 4);
    return word;
}

void SetWordAt(TRowFormat& format, size_t offset, uint32_t word)
{
    std::memcpy(reinterpret_cast<uint8_t*>(&format) + offset, &word, 4);
}

int32_t RightEdgeOfLastCell(const TRowFormat& format)
{
    const int32_t count = UsableCellCount(format);
    return count > 0 ? format.Cells[count - 1].Right : format.Left;
}

} // namespace

TFormatRowsOperation::TFormatRowsOperation(TDoc& doc, const TFormatRows_Request& request)
    : TSubOperation(doc)
    , Rows(request.Rows)
    , TablePar(
          doc.IsInMergedCell(request.TablePar) ? doc.MergedCellStartPar(request.TablePar) : request.TablePar)
    , UndoScrollPoint(request.UndoScrollPoint)
    , RedoScrollPoint(request.RedoScrollPoint)
    , ScrollPos(request.ScrollPos)
{
    const size_t count = std::min(request.Rows.size(), request.Formats.size());
    for (size_t r = count; r-- > 0;) {
        const TRowFormat& now = request.Rows[r]->Format;
        const TRowFormat& wanted = request.Formats[r];
        uint32_t pairs = 0;
        for (size_t w = kRowWords; w-- > 0;) {
            const uint32_t next = WordAt(wanted, w);
            if (next == WordAt(now, w))
                continue;
            Record.push_back(next);
            Record.push_back(uint32_t(w * 4));
            ++pairs;
        }
        if (pairs > 0) {
            Record.push_back(pairs);
            Record.push_back(uint32_t(r));
        }
    }
}

TFormatRowsOperation::TWidths TFormatRowsOperation::TableWidths() const
{
    TWidths widths;
    std::vector<TTableRow*> rows;
    TTextRange table;
    if (Doc.IsParInTable(TablePar))
        Doc.GetTableRows(TablePar, rows, table);
    for (TTableRow* row : rows)
        widths.emplace_back(row, row->Format.WidthPct);
    return widths;
}

void TFormatRowsOperation::SetWidths(const TWidths& widths)
{
    for (const auto& [row, pct] : widths)
        row->Format.WidthPct = pct;
}

void TFormatRowsOperation::Undo()
{
    MarkRelayoutFrom(Doc, TablePar);
    if (applications_ == 0)
        widthsBefore_ = TableWidths();
    size_t at = Record.size();
    while (at >= 2) {
        const uint32_t row = Record[at - 1];
        const uint32_t pairs = Record[at - 2];
        at -= 2;
        TRowFormat* format = row < Rows.size() ? &Rows[row]->Format : nullptr;
        for (uint32_t k = 0; k < pairs && at >= 2; ++k) {
            const uint32_t offset = Record[at - 1];
            uint32_t& value = Record[at - 2];
            at -= 2;
            if (!format || offset + 4 > sizeof(TRowFormat))
                continue;
            const uint32_t old = WordAt(*format, offset / 4);
            SetWordAt(*format, offset, value);
            value = old;
        }
    }
    if (applications_ == 0) {
        // The relative widths follow the new edges: the widest row's span over the width that 100 %
        // stood for at the last layout.
        const TWidths rows = TableWidths();
        if (!rows.empty()) {
            int32_t minLeft = rows.front().first->Format.Left;
            for (const auto& [row, pct] : rows)
                minLeft = std::min(minLeft, row->Format.Left);
            int32_t width = 0;
            for (const auto& [row, pct] : rows)
                width = std::max(width, RightEdgeOfLastCell(row->Format) - minLeft);
            const int32_t layoutWidth = rows.front().first->Format.LayoutWidth;
            if (layoutWidth != 0)
                for (const auto& [row, pct] : rows)
                    if (row->Format.WidthPct != 0)
                        row->Format.WidthPct = MulDiv(width, kFullWidthPct, layoutWidth);
        }
        widthsAfter_ = TableWidths();
    } else {
        SetWidths(applications_ % 2 == 1 ? widthsBefore_ : widthsAfter_);
    }
    ++applications_;
    for (TTableRow* row : Rows)
        row->Format.GeometryDirty = 1;
    TPostActions& actions = CurrentPostActions(Doc);
    const TPoint& point = Doc.Flag(TModeFlag::UndoRunning) ? UndoScrollPoint : RedoScrollPoint;
    actions.CaretX = point.x;
    actions.CaretY = point.y;
    actions.CaretAnchor = ScrollPos;
    Doc.ResetTableCaches();
    Doc.SetFlag(TModeFlag::ListsStale, true);
}

void FormatRows(TDoc& doc, const TFormatRows_Request& request)
{
    auto step = std::make_unique<TFormatRowsOperation>(doc, request);
    if (step->Changes())
        ExecuteStep(std::move(step));
}

void RegisterTableCommands()
{
    RegisterCommandWorker(dcFormatRows, [](TDoc& doc, TCommandCall& call) {
        if (const TFormatRows_Request* request = ArgPtr<const TFormatRows_Request>(call.Args.Data))
            FormatRows(doc, *request);
        return true;
    });
}

} // namespace vel
