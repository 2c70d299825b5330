// Table row formats as a step: the words of the rows' format blocks that a request changes are kept
// with their offsets and exchanged with the rows' words, so the same application undoes and redoes.
#pragma once

#include "document/model/TextPos.h"
#include "document/tables/TableRow.h"
#include "editing/executor/TypedCommands.h"
#include "editing/undo/SubOperation.h"
#include "platform/graphics/Geometry.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace vel {

class TDoc;

// New formats for table rows, as the table commands and dialogs request them.
struct TFormatRows_Request {
    std::vector<TTableRow*> Rows;
    std::vector<TRowFormat> Formats; // the new format of each row, in the order of Rows
    uint8_t ParAlign = 255; // an alignment (0-3) for the paragraphs of the rows; 255 leaves them
    int32_t TablePar = 0; // a paragraph of the table
    TPoint UndoScrollPoint {};
    TPoint RedoScrollPoint {};
    TTextPos ScrollPos {};
};

class TFormatRowsOperation final : public TSubOperation {
public:
    TFormatRowsOperation(TDoc& doc, const TFormatRows_Request& request);
    void Undo() override;
    size_t MemoryUse() const override { return kBaseMemoryUse + Record.size() * sizeof(uint32_t); }
    bool Changes() const { return !Record.empty(); }

    std::vector<TTableRow*> Rows;
    int32_t TablePar = 0;
    TPoint UndoScrollPoint {};
    TPoint RedoScrollPoint {};
    TTextPos ScrollPos {};
    // Per changed row, from the last: (value, byte offset) pairs, then (pair count, row index).
    std::vector<uint32_t> Record;

private:
    using TWidths = std::vector<std::pair<TTableRow*, int32_t>>;
    TWidths TableWidths() const;
    static void SetWidths(const TWidths& widths);

    // The preferred widths of the table's rows before the first application and after it: the
    // widths worked out from the new edges are put back as they were by Undo.
    int32_t applications_ = 0;
    TWidths widthsBefore_;
    TWidths widthsAfter_;
};

// The worker of dcFormatRows: the request's formats given to its rows as one step.
void FormatRows(TDoc& doc, const TFormatRows_Request& request);

// The record of dcFormatRows.
struct TFormatRowsArgs {
    const TFormatRows_Request* Request = nullptr;
};
template <> struct TCommandArgsOf<dcFormatRows> {
    using Type = TFormatRowsArgs;
};

void RegisterTableCommands();

} // namespace vel
