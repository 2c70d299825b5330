/*
 * Works out from the selected paragraphs, or from the table cells under the selection, the values
 * and requests that table dialogs and menu items need. The text-to-table questions share one list
 * of paragraph spans and count separators span by span. The cell and header-row changes follow
 * another path: a properties model is loaded from the document, altered in memory, and turned into
 * a request that goes through the dcFormatRows command. A model that fails to load ends the
 * operation before anything is read from it, so the document stays as it was.
 */
#include "editing/tables/TableArgs.h"

#include "document/doc/Doc.h"
#include "document/model/ParContent.h"
#include "editing/executor/CommandTable.h"
#include "editing/executor/DocCommands.h"
#include "editing/selection/SelectionQueries.h"
#include "editing/tables/FormatRowsStep.h"
#include "editing/tables/TableProps.h"

#include <algorithm>
#include <map>

namespace vel {

namespace {

// From and To are character offsets inside the paragraph, From included and To excluded.
struct TParSpan {
    int32_t Par;
    int32_t From;
    int32_t To;
};

// The selected paragraphs: the first from the selection's start, the last up to its end.
std::vector<TParSpan> SelectedSpans(TDoc& doc)
{
    std::vector<TParSpan> spans;
    TTextPos start = doc.Caret;
    TTextPos end = doc.Caret;
    if (HasSelection(doc)) {
        start = (*doc.Selection)[0].Start;
        end = doc.Selection->Last().End;
    }
    // A selection that ends before the first character of a paragraph covers none of it, so the
    // paragraph before becomes the last one, and INT32_MAX is cut to its length below. From
    // paragraph 3 to offset 0 of paragraph 6 the spans are 3, 4 and 5.
    if (end.Par > start.Par && end.Offset == 0)
        --end.Par, end.Offset = INT32_MAX;
    for (int32_t p = start.Par; p <= end.Par && p < doc.ParCount(); ++p) {
        const TPar* par = doc.ParAt(p);
        const int32_t length = par ? par->CharCount : 0;
        spans.push_back(
            { p, p == start.Par ? start.Offset : 0, p == end.Par ? std::min(end.Offset, length) : length });
    }
    return spans;
}

bool IsHyphenLike(char16_t c)
{
    return c == u'-' || c == char16_t(scNoBreakHyphen) || c == u'\u2013' || c == u'\u2014';
}

int32_t CountIn(TDoc& doc, const TParSpan& span, char16_t separator)
{
    const TPar* par = doc.ParAt(span.Par);
    int32_t count = 0;
    for (int32_t i = span.From; par && i < span.To && i < par->CharCount; ++i) {
        const char16_t c = par->GetChar(i);
        if (separator == u'-' ? IsHyphenLike(c) : c == separator)
            ++count;
    }
    return count;
}

} // namespace

char16_t DetectTableSeparator(TDoc& doc)
{
    const std::vector<TParSpan> spans = SelectedSpans(doc);
    // The order settles ties: tab wins over comma, and comma over hyphen. Paragraphs reading a,b
    // and c,d,e hold one and two commas, so comma fails and hyphen is tried next.
    for (const char16_t candidate : { char16_t(kSepTab), char16_t(kSepComma), u'-' }) {
        int32_t first = -1;
        bool agree = !spans.empty();
        for (const TParSpan& span : spans) {
            const int32_t count = CountIn(doc, span, candidate);
            if (first < 0)
                first = count;
            if (count == 0 || count != first) {
                agree = false;
                break;
            }
        }
        if (agree)
            return candidate;
    }
    return kSepParagraphs;
}

int32_t SelectedParagraphCount(TDoc& doc)
{
    return int32_t(SelectedSpans(doc).size());
}

int32_t ConvertColumnCount(TDoc& doc, char16_t separator)
{
    // Control codes other than the tab, kSepParagraphs among them, stand for no character to
    // count.
    if (separator < 32 && separator != kSepTab)
        return 1;
    int32_t columns = kMaxCellsPerRow;
    for (const TParSpan& span : SelectedSpans(doc))
        columns = std::min(columns, CountIn(doc, span, separator) + 1);
    return std::max(columns, 1);
}

bool SplitExceedsRowLimit(TDoc& doc, int32_t columns)
{
    if (columns < 2)
        return false;
    // Selected cells of the same row add up: two cells split into 3 parts each add 4 cells, so a
    // row of 60 would reach 64 and is reported.
    std::map<TTableRow*, int32_t> added;
    for (const int32_t start : doc.SelectedCellStarts())
        if (TTableRow* row = doc.GetRowOfPar(start))
            added[row] += columns - 1;
    return std::any_of(added.begin(), added.end(),
        [](const auto& entry) { return UsableCellCount(entry.first->Format) + entry.second >= kCellSlots; });
}

int32_t SortColumnCount(TDoc& doc)
{
    int32_t columns = 0;
    for (const TTableRow* row : doc.GetSelectedRows())
        columns = std::max(columns, UsableCellCount(row->Format));
    return columns;
}

void NormalizeSortKeys(std::array<int32_t, 3>& keys, int level, int32_t columns)
{
    if (level == 1 && keys[1] == 0)
        keys[2] = 0;
    if (level == 2 && keys[2] != 0 && keys[1] == 0)
        keys[1] = 1;
    // Example with 3 columns: {1, 0, 2} after a change of the third key has just become {1, 1, 2}.
    // The first key repeats the second and moves to the free column 3, giving {3, 1, 2}. When no
    // column is free the repeat stays.
    for (int other = 0; other < 3; ++other) {
        if (other == level || keys[other] == 0)
            continue;
        bool repeated = false;
        for (int k = 0; k < 3; ++k)
            repeated = repeated || (k != other && keys[k] == keys[other]);
        if (!repeated)
            continue;
        for (int32_t column = 1; column <= columns; ++column) {
            if (std::find(keys.begin(), keys.end(), column) == keys.end()) {
                keys[other] = column;
                break;
            }
        }
    }
}

void ApplyCellAlignment(TDoc& doc, int n)
{
    TTablePropsModel model;
    if (!model.Load(doc))
        return;
    std::vector<TCellRef> cells = model.SelectedCells;
    if (cells.empty())
        return;
    // For n = 5 the vertical alignment is 1 and the paragraph alignment 2.
    model.SetVAlign(cells, uint8_t(n / 3));
    TFormatRows_Request request = model.Request();
    request.ParAlign = uint8_t(n % 3);
    ExecuteCommand<dcFormatRows>(doc, { .Request = &request });
}

bool ApplyCellShading(TDoc& doc, int32_t colour)
{
    TTablePropsModel model;
    if (!model.Load(doc))
        return false;
    // The selection's cells or the caret's; a caret on a row end has none (not the whole table).
    if (model.SelectedCells.empty())
        return false;
    model.SetShading(model.TargetCells(false, true), colour);
    const TFormatRows_Request request = model.Request();
    // With no rows in the request no command runs, yet the result is still true because there were
    // cells to shade.
    if (!request.Rows.empty())
        ExecuteCommand<dcFormatRows>(doc, { .Request = &request });
    return true;
}

bool ToggleHeaderRows(TDoc& doc)
{
    TTablePropsModel model;
    if (!model.Load(doc) || !model.HeaderRowAllowed())
        return false;
    const bool on = std::any_of(model.SelectedRows.begin(), model.SelectedRows.end(),
        [&model](int32_t r) { return model.Rows[r].HeaderRow == 0; });
    model.SetHeaderRow(uint8_t(on ? 1 : 0));
    TFormatRows_Request request = model.Request();
    if (!request.Rows.empty())
        ExecuteCommand<dcFormatRows>(doc, { .Request = &request });
    return true;
}

int32_t SelectedCellShading(TDoc& doc)
{
    TTablePropsModel model;
    if (!model.Load(doc) || model.SelectedCells.empty())
        return kUnset32;
    return model.CommonShading(model.SelectedCells);
}

} // namespace vel
