// Tables of an OpenDocument package: a table at the outer level becomes the model's rows and cells,
// with its column widths, alignment, row heights, header rows, cells spanning columns and rows,
// borders, padding and shading. The model holds one depth of tables: a table inside a cell is read
// as the paragraphs of its cells, and the shading of such an inner cell goes to its paragraphs, so
// that text meant to stand on it (white on a dark cell) stays readable.
#include "containers/xml/Xml.h"
#include "document/doc/Doc.h"
#include "document/model/ParContent.h"
#include "document/pages/Section.h"
#include "formats/import/load/DocLoadState.h"
#include "formats/import/load/ReaderRoutines.h"
#include "formats/import/odt/OdtNames.h"
#include "formats/import/odt/OdtReader.h"
#include "formats/import/odt/OdtReaderCore.h"
#include "platform/Rounding.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>

namespace vel {

namespace {

constexpr int32_t kMaxTwips = 31680;
// A cell spans at most this many columns or rows.
constexpr int32_t kMaxSpan = 1024;
constexpr int32_t kMinColumn = 20;
// A relative width ("3*") past this is taken as this.
constexpr int32_t kMaxRelativeWidth = 1 << 24;

int32_t Twips(int32_t value)
{
    return std::clamp(value, -kMaxTwips, kMaxTwips);
}

// Border line styles by name, as the model's border types; a style not named draws as a single line.
constexpr std::pair<std::string_view, int32_t> kBorderStyles[] = { { "none", kNoBorderStyle },
    { "hidden", kNoBorderStyle }, { "double", 3 }, { "dotted", 6 }, { "dashed", 7 }, { "dash-dot", 8 },
    { "dash-dot-dot", 9 }, { "groove", 25 }, { "ridge", 24 }, { "inset", 27 }, { "outset", 26 } };
constexpr int32_t kSingleBorder = 1;
constexpr int32_t kDoubleBorder = 3;

int32_t BorderStyleOf(std::u16string_view word)
{
    for (const auto& [name, style] : kBorderStyles)
        if (OdtTextIs(word, name))
            return style;
    return kSingleBorder;
}

// A cell before its style: no borders, no shading, the row's margins.
void InitOdtCell(TCellFormat& cell)
{
    InitCellDefaults(cell);
    for (TBorderSide& side : cell.Borders)
        side.Style = kNoBorderStyle;
}

// Replaces the paragraph's last paragraph end with a cell end, or the reverse.
void ReplaceLastEnd(TPar& par, bool toCellEnd)
{
    uint8_t* data = par.Content.Data();
    size_t found = std::string::npos;
    TContentReader reader(par.Content);
    TContentItem item;
    while (reader.Next(item)) {
        if (!item.IsCode)
            continue;
        if (toCellEnd && item.Entry.Code == pcSpecialChar && (item.Entry.Value & 0xFF) == scParEnd)
            found = item.Offset;
        else if (!toCellEnd && item.Entry.Code == pcCellEnd)
            found = item.Offset;
    }
    if (found == std::string::npos)
        return;
    data[found + 2] = toCellEnd ? uint8_t(pcCellEnd) : uint8_t(pcSpecialChar);
    const uint32_t value = toCellEnd ? 0 : uint32_t(scParEnd);
    std::memcpy(data + found + 3, &value, 4);
    par.ContentChanged();
}

} // namespace

// The words of a border value ("0.5pt solid #000000") in any order: a width, a style, a colour.
TBorderSide OdtBorder(std::u16string_view value)
{
    TBorderSide side {};
    side.Style = kNoBorderStyle;
    side.Colour = kAutoColor;
    int32_t width = 0;
    int32_t style = -1;
    size_t at = 0;
    while (at < value.size()) {
        while (at < value.size() && value[at] == u' ')
            ++at;
        size_t end = at;
        while (end < value.size() && value[end] != u' ')
            ++end;
        const std::u16string_view word = value.substr(at, end - at);
        at = end;
        if (word.empty())
            continue;
        if (word[0] == u'#')
            side.Colour = OdtColour(word);
        else if ((word[0] >= u'0' && word[0] <= u'9') || word[0] == u'.')
            width = OdtLength(word);
        else
            style = BorderStyleOf(word);
    }
    if (style < 0 || style == kNoBorderStyle || width <= 0)
        return side;
    side.Style = style;
    // A double border's width is that of its two lines and the gap: each line is a third of it.
    side.Width = std::clamp(style == kDoubleBorder ? width / 3 : width, 1, kMaxTwips);
    return side;
}

bool TOdtReader::InModelTable() const
{
    return table_ && table_->Depth == 1;
}

const TXML* TOdtReader::TableStyleProperties(const TXML* node, std::string_view properties) const
{
    std::u16string name;
    if (!node->GetAttrW("table:style-name", name) || name.empty())
        return XmlPlaceholder();
    const TXML* style = XmlPlaceholder();
    // Tables in headers and footers take their styles from the styles part.
    if (story_ == osHeadersFooters)
        style = AutomaticStyleElement(styles_, "style:style", name);
    if (!style->Exists())
        style = AutomaticStyleElement(content_, "style:style", name);
    if (!style->Exists())
        style = StyleElement(styles_->FindChild("office:styles"), "style:style", name);
    return style->FindChild(properties);
}

void TOdtReader::ReadCellStyle(const TXML* node, TCellFormat& cell)
{
    // Documents give every cell a style of its own name: each is read once.
    std::u16string_view name;
    if (!node->FindAttr("table:style-name", name) || name.empty())
        return;
    auto& known = cellStyles_[story_ == osHeadersFooters ? 1 : 0];
    cellStyleKey_.assign(name);
    auto at = known.find(cellStyleKey_);
    if (at == known.end()) {
        at = known.emplace(cellStyleKey_, cell).first;
        ReadCellProperties(TableStyleProperties(node, "style:table-cell-properties"), at->second);
    }
    cell = at->second;
}

void TOdtReader::ReadCellProperties(const TXML* props, TCellFormat& cell) const
{
    if (!props->Exists())
        return;
    std::u16string_view value;
    if (props->FindAttr("fo:background-color", value) && !value.empty())
        cell.BackColor = OdtColour(value);
    if (props->FindAttr("style:vertical-align", value))
        cell.VAlign = OdtTextIs(value, "middle") ? 1 : OdtTextIs(value, "bottom") ? 2 : 0;
    static constexpr const char* kPadding[4]
        = { "fo:padding-left", "fo:padding-top", "fo:padding-right", "fo:padding-bottom" };
    static constexpr const char* kBorder[4]
        = { "fo:border-left", "fo:border-top", "fo:border-right", "fo:border-bottom" };
    if (props->FindAttr("fo:padding", value))
        for (int32_t& padding : cell.Padding)
            padding = std::clamp(OdtLength(value), 0, kMaxTwips);
    if (props->FindAttr("fo:border", value)) {
        const TBorderSide all = OdtBorder(value);
        for (TBorderSide& side : cell.Borders)
            side = all;
    }
    for (int i = 0; i < 4; ++i) {
        if (props->FindAttr(kPadding[i], value))
            cell.Padding[i] = std::clamp(OdtLength(value), 0, kMaxTwips);
        if (props->FindAttr(kBorder[i], value))
            cell.Borders[i] = OdtBorder(value);
    }
}

int32_t TOdtReader::TextWidth() const
{
    if (doc_.Sections.empty())
        return 9360;
    const TPageParams& page = doc_.Sections.back()->PageSetup;
    return std::max(page.PageWidth - page.LeftMargin - page.RightMargin, kMinColumn);
}

void TOdtReader::ReadTable(const TXML* node)
{
    if (inParagraph_) {
        Defer(node);
        return;
    }
    if (table_ || doc_.Flag(TModeFlag::TablesAsParagraphs)) {
        // A table inside a cell: its cells are read as paragraphs of the cell it stands in.
        TOdtTable* outer = table_.get();
        const int32_t savedDepth = outer ? outer->Depth : 0;
        if (outer)
            ++outer->Depth;
        Walk(node);
        if (outer)
            outer->Depth = savedDepth;
        return;
    }
    // Two tables one after the other stay apart: an empty paragraph goes between them.
    if (const TPar* previous = LoadPreviousPar(state_);
        previous && state_.CurPar->CharCount == 0 && previous->GetLastChar() == scRowEnd) {
        state_.CurPar->Format = state_.DefaultPar;
        AppendSpecial(scParEnd);
        StartNewParagraph();
    }
    // A page style the table's style starts takes effect before the table.
    StartTablePageStyle(node);
    const TXML* props = TableStyleProperties(node, "style:table-properties");

    auto table = std::make_unique<TOdtTable>();
    table->Depth = 1;
    table->StartStoryPar = LoadStoryParCount(state_) - 1;
    TRowFields& row = table->Template;
    row.BackColor = kAutoColor;
    std::u16string_view value;
    if (props->FindAttr("fo:background-color", value) && !value.empty())
        row.BackColor = OdtColour(value);
    if (props->FindAttr("table:align", value)) {
        if (OdtTextIs(value, "center"))
            row.Align = 1;
        else if (OdtTextIs(value, "right"))
            row.Align = 2;
    }
    if (row.Align == 0 && props->FindAttr("fo:margin-left", value))
        row.Left = Twips(OdtLength(value));
    table->Width = TextWidth() - std::max(row.Left, 0);
    // A table that fills the text width between its margins loses its right margin too.
    if (row.Align == 0 && props->FindAttr("fo:margin-right", value))
        table->Width -= std::clamp(OdtLength(value), 0, kMaxTwips);
    if (props->FindAttr("style:width", value))
        table->Width = std::clamp(OdtLength(value), kMinColumn, kMaxTwips);
    else if (props->FindAttr("style:rel-width", value))
        table->Width = MulDiv(TextWidth(), std::clamp(OdtLength(value), 1, 100), 100);

    table_ = std::move(table);
    Walk(node);
    std::unique_ptr<TOdtTable> done = std::move(table_);
    if (done->LastRowEnd >= 0)
        for (int32_t i = std::max(done->StartStoryPar, 0); i <= done->LastRowEnd; ++i)
            if (TPar* par = LoadStoryPar(state_, i))
                par->Format.Set(ppInTable, 1);
}

void TOdtReader::ReadTableColumn(const TXML* node)
{
    if (!InModelTable())
        return;
    TOdtTable& table = *table_;
    const int32_t repeated = std::clamp(OdtAttrInt(node, "table:number-columns-repeated", 1), 1, kMaxSpan);
    const TXML* props = TableStyleProperties(node, "style:table-column-properties");
    TOdtColumn column;
    std::u16string_view value;
    if (props->FindAttr("style:column-width", value))
        column.Width = std::clamp(OdtLength(value), 0, kMaxTwips);
    if (props->FindAttr("style:rel-column-width", value)) {
        double number = 0;
        OdtSplitLength(value, number);
        column.Relative = int32_t(std::clamp(number, 0.0, double(kMaxRelativeWidth)));
    }
    for (int32_t i = 0; i < repeated && table.Columns.size() < size_t(kMaxSpan); ++i)
        table.Columns.push_back(column);
}

// The right edges of the grid's columns, from the widths the columns give, or shares of the table's
// width by their relative widths, or equal shares when they give neither.
void TOdtReader::SettleTableGrid()
{
    TOdtTable& table = *table_;
    if (table.GridSettled)
        return;
    table.GridSettled = true;
    const size_t count = table.Columns.size();
    bool absolute = count > 0;
    int64_t relative = 0;
    for (const TOdtColumn& column : table.Columns) {
        absolute = absolute && column.Width > 0;
        relative += column.Relative;
    }
    int64_t edge = table.Template.Left;
    for (const TOdtColumn& column : table.Columns) {
        int64_t width;
        if (absolute)
            width = column.Width;
        else if (relative > 0)
            width = int64_t(table.Width) * column.Relative / relative;
        else
            width = table.Width / int64_t(count);
        edge += std::max<int64_t>(width, kMinColumn);
        table.Edges.push_back(int32_t(std::clamp<int64_t>(edge, -kMaxTwips, kMaxTwips)));
    }
}

int32_t TOdtReader::TableEdge(int32_t column)
{
    TOdtTable& table = *table_;
    SettleTableGrid();
    if (column < 0)
        return table.Template.Left;
    // Cells past the columns the table declares get the width of its last column, or a share.
    while (table.Edges.size() <= size_t(column)) {
        const int32_t last = table.Edges.empty() ? table.Template.Left : table.Edges.back();
        const int32_t before
            = table.Edges.size() < 2 ? table.Template.Left : table.Edges[table.Edges.size() - 2];
        const int32_t width = table.Edges.empty() ? std::max(table.Width / 2, kMinColumn)
                                                  : std::max(last - before, kMinColumn);
        table.Edges.push_back(std::clamp(last + width, -kMaxTwips, kMaxTwips));
    }
    return table.Edges[size_t(column)];
}

void TOdtReader::ReadTableRows(const TXML* node, bool header)
{
    const bool saved = table_ ? table_->InHeader : false;
    if (table_)
        table_->InHeader = header || saved;
    Walk(node);
    if (table_)
        table_->InHeader = saved;
}

void TOdtReader::ReadTableRow(const TXML* node)
{
    if (!InModelTable() || table_->RowOpen) {
        Walk(node);
        return;
    }
    TOdtTable& table = *table_;
    if (doc_.Rows.size() >= kMaxOdtRows || !Spend(sizeof(TRowFields))) {
        // Past the limit the rows' text stays, as plain paragraphs after the table.
        leftOut_ = true;
        table.Depth = 2;
        Walk(node);
        table.Depth = 1;
        return;
    }
    TRowFormat& row = table.Building;
    static_cast<TRowFields&>(row) = table.Template;
    row.Cells.Clear();
    table.RowOpen = true;
    row.HeaderRow = table.InHeader ? 1 : 0;
    const TXML* props = TableStyleProperties(node, "style:table-row-properties");
    std::u16string_view value;
    if (props->FindAttr("style:row-height", value))
        row.Height = -std::clamp(OdtLength(value), 0, kMaxTwips);
    else if (props->FindAttr("style:min-row-height", value))
        row.Height = std::clamp(OdtLength(value), 0, kMaxTwips);
    if (props->FindAttr("fo:background-color", value) && !value.empty())
        row.BackColor = OdtColour(value);
    if (OdtAttrIs(props, "fo:keep-together", "always"))
        row.CantSplit = 1;
    table.GridIndex = 0;

    Walk(node);

    table.RowOpen = false;
    if (stopped_ || row.CellCount == 0)
        return;
    // Text between the row's cells (not where a file puts it) joins its last cell: the row's end
    // stands alone in its paragraph.
    if (state_.CurPar->CharCount > 0) {
        AppendSpecial(scParEnd);
        StartNewParagraph();
        JoinLastCell();
    }
    // The row's end is a paragraph of its own that holds the row.
    state_.CurPar->Format = DefaultParFormat();
    auto owned = std::make_unique<TTableRow>();
    owned->Format = row;
    owned->Format.Cells.Compact(UsableCellCount(owned->Format));
    TTableRow* added = doc_.AddRow(std::move(owned));
    state_.CurPar->AppendCode(pcRowEnd, uint32_t(added->Handle()));
    table.LastRowEnd = LoadStoryParCount(state_) - 1;
    StartNewParagraph();
}

void TOdtReader::ReadTableCell(const TXML* node, bool covered)
{
    if (!InModelTable() || !table_->RowOpen) {
        ReadInnerCell(node);
        return;
    }
    TOdtTable& table = *table_;
    TRowFormat& row = table.Building;
    const int32_t column = table.GridIndex;
    const int32_t columns
        = covered ? 1 : std::clamp(OdtAttrInt(node, "table:number-columns-spanned", 1), 1, kMaxSpan);
    const int32_t rows
        = covered ? 1 : std::clamp(OdtAttrInt(node, "table:number-rows-spanned", 1), 1, kMaxSpan);
    // Each cell takes one column of the grid, whatever it spans: the columns it covers hold covered
    // cells of their own (which a file may write as one repeated element).
    const int32_t taken
        = covered ? std::clamp(OdtAttrInt(node, "table:number-columns-repeated", 1), 1, kMaxSpan) : 1;
    table.GridIndex = std::min(column + taken, kMaxSpan * 2);

    TCellFormat cell;
    int32_t spanned = columns;
    if (covered) {
        TOdtRowSpan* span = nullptr;
        if (auto found = table.Spans.find(column); found != table.Spans.end() && found->second.RowsLeft > 0)
            span = &found->second;
        if (!span && row.CellCount > 0) {
            // A cell covered by the one before it in the row: what it holds joins that cell.
            ReadIntoLastCell(node);
            return;
        }
        if (span) {
            // The next row of a cell spanning rows: a cell that continues it.
            cell = span->Cell;
            cell.MergeFirst = 0;
            cell.Merged = 1;
            spanned = span->Columns;
            --span->RowsLeft;
        } else {
            InitOdtCell(cell);
        }
    } else {
        InitOdtCell(cell);
        ReadCellStyle(node, cell);
        table.Spans.erase(column);
        if (rows > 1) {
            cell.MergeFirst = 1;
            cell.Merged = 1;
            table.Spans[column] = { rows - 1, columns, cell };
        }
    }
    if (row.CellCount >= kMaxCellsPerRow) {
        // A row holds at most 63 cells: the text of further ones joins its last cell.
        ReadIntoLastCell(node);
        return;
    }
    if (!Spend(sizeof(TCellFormat)))
        return;
    cell.Right = TableEdge(column + spanned - 1);
    if (row.CellCount > 0)
        cell.Right = std::max(cell.Right, row.Cells[row.CellCount - 1].Right + kMinColumn);

    const TPar* before = state_.CurPar;
    Walk(node);
    if (stopped_)
        return;
    if (state_.CurPar == before) {
        // A cell without a paragraph still stands in its row, empty.
        state_.CurPar->Format = state_.DefaultPar;
        state_.CurPar->AppendCode(pcCellEnd, 0);
        StartNewParagraph();
    } else if (TPar* last = LoadPreviousPar(state_)) {
        ReplaceLastEnd(*last, true);
    }
    row.Cells[row.CellCount++] = cell;
    table.LastCellEnd = LoadStoryParCount(state_) - 2;
}

void TOdtReader::ReadIntoLastCell(const TXML* node)
{
    const TPar* before = state_.CurPar;
    Walk(node);
    if (stopped_ || state_.CurPar == before || !table_)
        return;
    JoinLastCell();
}

void TOdtReader::JoinLastCell()
{
    // The cell end before the paragraphs just read becomes a paragraph end, and the last of them
    // ends the cell instead.
    if (TPar* cellEnd = LoadStoryPar(state_, table_->LastCellEnd))
        ReplaceLastEnd(*cellEnd, false);
    if (TPar* last = LoadPreviousPar(state_))
        ReplaceLastEnd(*last, true);
    table_->LastCellEnd = LoadStoryParCount(state_) - 2;
}

void TOdtReader::ReadInnerCell(const TXML* node)
{
    // The cell of a table read as paragraphs: its shading goes to its paragraphs.
    TCellFormat cell;
    InitOdtCell(cell);
    ReadCellStyle(node, cell);
    const int32_t saved = innerShading_;
    if (cell.BackColor != kAutoColor)
        innerShading_ = cell.BackColor;
    Walk(node);
    innerShading_ = saved;
}

} // namespace vel
