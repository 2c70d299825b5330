// Tables of DOCX: the grid, rows and cells with their properties, table styles with their
// conditional formats, and the borders cells take from their table. Only a table at nesting depth 1
// becomes a model table; the rows and cells of a table inside a cell are read as plain paragraphs.
#include "containers/ooxml/OoxmlValues.h"
#include "containers/xml/Xml.h"
#include "document/doc/Doc.h"
#include "document/model/ParContent.h"
#include "formats/import/docx/DocxAttributes.h"
#include "formats/import/docx/DocxReader.h"
#include "formats/import/docx/DocxReaderCore.h"
#include "formats/import/load/DocLoadState.h"
#include "formats/import/load/ReaderRoutines.h"

#include <algorithm>
#include <cstring>

namespace vel {

namespace {

constexpr int32_t kDefaultGridColumn = 180;
constexpr int32_t kMaxTwips = 31680;
// A table's grid keeps at most this many columns; a cell spans at most this many.
constexpr size_t kMaxGridColumns = 1024;
constexpr int32_t kMaxSpan = 1024;
constexpr int kMaxStyleChain = 32;
// The first compatibility mode (Word 2013) in which a table's indent places its border.
constexpr int32_t kTableBorderAtIndentMode = 15;
// The table sides: left, top, right, bottom, inside horizontal, inside vertical.
enum { tbLeft, tbTop, tbRight, tbBottom, tbInsideH, tbInsideV };
// Table-style conditions by position (as the cnfStyle order names them) in the order they are laid
// over each other: bands, then columns, then rows, then corner cells.
constexpr int kConditionOrder[] = { 0, 2, 1, 3, 4, 6, 5, 7, 8, 9, 10, 11 };

// "dxa" lengths in twips, "nil" none; other units leave the value.
void ReadCellMargin(const TXML* node, int32_t& value)
{
    const std::string type = DocxAttrAscii(node, "w:type");
    if (type.empty() || type == "dxa")
        value = std::clamp(DocxAttrInt(node, "w:w", 0), 0, kMaxTwips);
    else if (type == "nil")
        value = 0;
}

// The four sides of a margin or border element: left (or start), top, right (or end), bottom.
int SideOf(const std::string& name)
{
    if (name == "w:left" || name == "w:start")
        return 0;
    if (name == "w:top")
        return 1;
    if (name == "w:right" || name == "w:end")
        return 2;
    if (name == "w:bottom")
        return 3;
    return -1;
}

// Replaces the paragraph's last paragraph end with a cell end (the same one-character entry).
void MakeCellEnd(TPar& par)
{
    uint8_t* data = par.Content.Data();
    size_t found = std::string::npos;
    TContentReader reader(par.Content);
    TContentItem item;
    while (reader.Next(item))
        if (item.IsCode && item.Entry.Code == pcSpecialChar && (item.Entry.Value & 0xFF) == scParEnd)
            found = item.Offset;
    if (found == std::string::npos)
        return;
    data[found + 2] = pcCellEnd;
    const uint32_t zero = 0;
    std::memcpy(data + found + 3, &zero, 4);
    par.ContentChanged();
}

} // namespace

TPar* TDocxReader::StoryPar(int32_t index) const
{
    if (state_.ReadingStory) {
        auto& pars = *state_.ReadingStory;
        return index >= 0 && size_t(index) < pars.size() ? pars[size_t(index)].get() : nullptr;
    }
    return index >= 0 && index < doc_.StoryCounts[stMain] ? doc_.Pars[size_t(index)].get() : nullptr;
}

int32_t TDocxReader::CurrentStoryIndex() const
{
    return LoadStoryParCount(state_) - 1;
}

const TXML* TDocxReader::TableStyleElement(std::u16string_view id) const
{
    const auto found = tableStyles_.find(std::u16string(id));
    return found == tableStyles_.end() ? nullptr : found->second;
}

void TDocxReader::ApplyTableStyle(std::u16string_view id, TRowFormat& row, TBorderSide* borders, int depth)
{
    const TXML* style = TableStyleElement(id);
    if (!style || depth > kMaxStyleChain)
        return;
    const std::u16string based = DocxAttrText(style->FindChild("w:basedOn"), "w:val");
    if (!based.empty() && based != id)
        ApplyTableStyle(based, row, borders, depth + 1);
    ReadTableProperties(style->FindChild("w:tblPr"), row, borders, false);
    ReadRowProperties(style->FindChild("w:trPr"), row);
    table_.Styles.push_back(style);
    tableFormatsValid_ = false;
}

void TDocxReader::AddCnfStyle(const TXML* cnfStyle)
{
    std::u16string_view bits;
    if (!FindDocxAttr(cnfStyle, "w:val", bits))
        return;
    if (cnf_.empty()) {
        for (const char16_t c : bits.substr(0, 12))
            cnf_.push_back(c == u'1' ? '1' : '0');
    } else {
        for (size_t i = 0; i < cnf_.size() && i < bits.size(); ++i)
            if (bits[i] == u'1')
                cnf_[i] = '1';
    }
    tableFormatsValid_ = false;
}

const std::vector<const TXML*>& TDocxReader::SelectedTableStyleFormats()
{
    if (tableFormatsValid_)
        return tableFormats_;
    tableFormatsValid_ = true;
    tableFormats_.clear();
    if (!ModelTableOpen() || table_.Styles.empty())
        return tableFormats_;
    tableFormats_.assign(table_.Styles.begin(), table_.Styles.end());
    for (const int position : kConditionOrder) {
        bool selected = false;
        for (size_t k = 0; k < cnf_.size() && k < OoxmlCnfStyleConditions.size(); ++k)
            if (cnf_[k] == '1' && OoxmlCnfStyleConditions[k] == position)
                selected = true;
        if (!selected)
            continue;
        const std::string_view condition = OoxmlTableStyleConditions[size_t(position)];
        for (const TXML* style : table_.Styles)
            for (const TXML* format : style->Children())
                if (format->name == "w:tblStylePr" && DocxAttrIs(format, "w:type", condition))
                    tableFormats_.push_back(format);
    }
    return tableFormats_;
}

void TDocxReader::ReadTableProperties(
    const TXML* tblPr, TRowFormat& row, TBorderSide* borders, bool applyStyle)
{
    int32_t alignment = row.Align;
    int32_t indent = kUnset32;
    for (const TXML* child : tblPr->Children()) {
        const std::string& name = child->name;
        if (name == "w:tblStyle") {
            if (applyStyle)
                ApplyTableStyle(DocxAttrText(child, "w:val"), row, borders, 0);
        } else if (name == "w:tblBorders") {
            for (const TXML* side : child->Children()) {
                int index = SideOf(side->name);
                if (side->name == "w:insideH")
                    index = tbInsideH;
                else if (side->name == "w:insideV")
                    index = tbInsideV;
                if (index >= 0)
                    borders[index] = ReadDocxBorder(side, borders[index]);
            }
        } else if (name == "w:tblCellMar") {
            for (const TXML* side : child->Children())
                if (const int index = SideOf(side->name); index >= 0)
                    ReadCellMargin(side, row.Margins[index]);
        } else if (name == "w:jc") {
            const std::string value = DocxAttrAscii(child, "w:val");
            if (value == "center")
                alignment = 1;
            else if (value == "right" || value == "end")
                alignment = 2;
            else if (value == "left" || value == "start")
                alignment = 0;
        } else if (name == "w:tblInd") {
            const std::string type = DocxAttrAscii(child, "w:type");
            if (type.empty() || type == "dxa")
                indent = std::clamp(DocxAttrInt(child, "w:w", 0), -kMaxTwips, kMaxTwips);
            else if (type == "nil")
                indent = 0;
        } else if (name == "w:tblW") {
            const std::u16string width = DocxAttrText(child, "w:w");
            if (DocxAttrIs(child, "w:type", "pct")) {
                const int32_t value = ParseDocxInt(width).value_or(0);
                // "50%" is a percentage; a bare number counts fiftieths of a percent.
                row.WidthPct
                    = std::clamp(width.find(u'%') != std::u16string::npos ? value * 50 : value, 0, 50000);
            } else {
                row.WidthPct = 0;
            }
        } else if (name == "w:shd") {
            row.BackColor = ReadDocxShading(child);
        }
    }
    // A floating table's horizontal position stands for its alignment.
    const std::string floating = DocxAttrAscii(tblPr->FindChild("w:tblpPr"), "w:tblpXSpec");
    if (floating == "center")
        alignment = 1;
    else if (floating == "right")
        alignment = 2;
    else if (floating == "left")
        alignment = 0;
    row.Align = alignment;
    if (alignment == 0 && indent != kUnset32)
        row.Left = indent;
}

void TDocxReader::ReadRowProperties(const TXML* trPr, TRowFormat& row)
{
    for (const TXML* child : trPr->Children()) {
        const std::string& name = child->name;
        if (name == "w:trHeight") {
            const int32_t height = std::clamp(DocxAttrInt(child, "w:val", 0), 0, kMaxTwips);
            row.Height = DocxAttrIs(child, "w:hRule", "exact") ? -height : height;
        } else if (name == "w:cantSplit") {
            row.CantSplit = ReadBoolVal(child) ? 1 : 0;
        } else if (name == "w:tblHeader") {
            row.HeaderRow = ReadBoolVal(child) ? 1 : 0;
        } else if (name == "w:gridBefore") {
            table_.GridBefore = std::clamp(DocxAttrInt(child, "w:val", 0), 0, int32_t(kMaxGridColumns));
        }
    }
}

void TDocxReader::ReadCellProperties(const TXML* tcPr, TCellFormat& cell, int32_t& span)
{
    for (const TXML* child : tcPr->Children()) {
        const std::string& name = child->name;
        if (name == "w:tcMar") {
            for (const TXML* side : child->Children())
                if (const int index = SideOf(side->name); index >= 0)
                    ReadCellMargin(side, cell.Padding[index]);
        } else if (name == "vlm:tcRelativeWidth") {
            cell.RelWidth = 1;
        } else if (name == "w:vMerge") {
            cell.Merged = 1;
            cell.MergeFirst = DocxAttrIs(child, "w:val", "restart") ? 1 : 0;
        } else if (name == "w:vAlign") {
            const std::string value = DocxAttrAscii(child, "w:val");
            cell.VAlign = value == "center" ? 1 : value == "bottom" ? 2 : 0;
        } else if (name == "w:tcBorders") {
            for (const TXML* side : child->Children())
                if (const int index = SideOf(side->name); index >= 0)
                    cell.Borders[index] = ReadDocxBorder(side, cell.Borders[index]);
        } else if (name == "w:shd") {
            cell.BackColor = ReadDocxShading(child);
        } else if (name == "w:gridSpan") {
            span = std::clamp(DocxAttrInt(child, "w:val", 1), 1, kMaxSpan);
        }
    }
}

void TDocxReader::ReadTable(const TXML* tbl)
{
    // A table does not go on in a paragraph whose mark is deleted: the paragraph keeps its mark.
    if (joined_.Pending)
        EndJoinedParagraph();
    if (flattenTables_ || table_.Depth >= 1) {
        // A table inside a cell (or in a text box): its rows and cells are plain content.
        const int32_t outerShading = flattenedTableShading_;
        const TXML* shd = tbl->FindChild("w:tblPr")->FindChild("w:shd");
        flattenedTableShading_ = shd->Exists() ? ReadDocxShading(shd) : kAutoColor;
        ++table_.Depth;
        ReadChildren(tbl);
        --table_.Depth;
        flattenedTableShading_ = outerShading;
        return;
    }
    table_ = TDocxTableContext {};
    table_.Depth = 1;
    table_.StartStoryPar = CurrentStoryIndex();
    tableFormatsValid_ = false;
    for (const TXML* column : tbl->FindChild("w:tblGrid")->Children()) {
        if (column->name != "w:gridCol" || table_.Grid.size() >= kMaxGridColumns)
            continue;
        table_.Grid.push_back(std::clamp(DocxAttrInt(column, "w:w", kDefaultGridColumn), 0, kMaxTwips));
    }
    table_.Template = std::make_unique<TRowFormat>();
    TRowFormat& row = *table_.Template;
    row.BackColor = kAutoColor;
    row.PatternColor = kUnset32;
    row.ShadingPct = kUnset32;
    for (TBorderSide& side : table_.Borders) {
        side = TBorderSide {};
        side.Width = 10;
        side.Colour = kAutoColor;
    }
    if (defaultTableStyle_) {
        const std::u16string id = DocxAttrText(defaultTableStyle_, "w:styleId");
        ApplyTableStyle(id, row, table_.Borders, 0);
    }
    ReadTableProperties(tbl->FindChild("w:tblPr"), row, table_.Borders, true);

    const std::string savedCnf = cnf_;
    ReadChildren(tbl);
    cnf_ = savedCnf;

    // The last row's cells that took the inside border as their bottom take the table's instead.
    if (table_.LastRow)
        for (int32_t c = 0; c < UsableCellCount(table_.LastRow->Format); ++c)
            if (c < 64 && (table_.LastRowDefaultBottoms >> c & 1))
                table_.LastRow->Format.Cells[c].Borders[bsBottom] = table_.LastRowBorders[tbBottom];
    if (table_.LastRowEnd >= 0)
        for (int32_t i = std::max(table_.StartStoryPar, 0); i <= table_.LastRowEnd; ++i)
            if (TPar* par = StoryPar(i))
                par->Format.Set(ppInTable, 1);
    table_ = TDocxTableContext {};
    tableFormatsValid_ = false;
}

void TDocxReader::ReadFlattenedCell(const TXML* tc)
{
    const int32_t first = CurrentStoryIndex();
    ReadChildren(tc);
    const TXML* shd = tc->FindChild("w:tcPr")->FindChild("w:shd");
    const int32_t shading = shd->Exists() ? ReadDocxShading(shd) : flattenedTableShading_;
    if (shading < 0)
        return; // automatic: no shading
    // The cell's paragraphs are those ended while it was read; the current one comes after it.
    for (int32_t i = std::max(first, 0); i < CurrentStoryIndex(); ++i)
        if (TPar* par = StoryPar(i); par && par->Format.Get(ppShading) < 0)
            par->Format.Set(ppShading, shading);
}

void TDocxReader::ReadRow(const TXML* tr)
{
    if (doc_.Rows.size() >= kMaxDocxRows) {
        leftOut_ = true;
        ReadChildren(tr);
        return;
    }
    table_.Row = std::make_unique<TRowFormat>(*table_.Template);
    TRowFormat& row = *table_.Row;
    row.CellCount = 0;
    std::copy(std::begin(table_.Borders), std::end(table_.Borders), table_.RowBorders);
    const size_t styles = table_.Styles.size();
    const std::string savedCnf = cnf_;
    table_.GridBefore = 0;
    ReadTableProperties(tr->FindChild("w:tblPrEx"), row, table_.RowBorders, true);
    const TXML* trPr = tr->FindChild("w:trPr");
    AddCnfStyle(trPr->FindChild("w:cnfStyle"));
    for (const TXML* format : SelectedTableStyleFormats())
        ReadRowProperties(format->FindChild("w:trPr"), row);
    ReadRowProperties(trPr, row);

    // Documents laid out as by Word before 2013 place a left-aligned table's text, not its border,
    // at the indent: the border stands one cell margin further left.
    int64_t left = row.Left;
    if (row.Align == 0 && compatibilityMode_ < kTableBorderAtIndentMode)
        left -= row.Margins[0];
    for (int32_t k = 0; k < table_.GridBefore && size_t(k) < table_.Grid.size(); ++k)
        left += table_.Grid[size_t(k)];
    row.Left = int32_t(std::clamp<int64_t>(left, -kMaxTwips, kMaxTwips));
    table_.GridIndex = size_t(table_.GridBefore);
    table_.RowDefaultBottoms = 0;
    table_.RowDefaultRight = false;

    ReadChildren(tr);
    table_.Styles.resize(styles);
    cnf_ = savedCnf;
    tableFormatsValid_ = false;

    if (row.CellCount > 0) {
        // The last cell's right side, when it took the inside border, is the table's right side.
        if (table_.RowDefaultRight)
            row.Cells[row.CellCount - 1].Borders[bsRight] = table_.RowBorders[tbRight];
        state_.CurPar->Format = DefaultParFormat();
        auto owned = std::make_unique<TTableRow>();
        owned->Format = row;
        owned->Format.Cells.Compact(UsableCellCount(owned->Format));
        TTableRow* added = doc_.AddRow(std::move(owned));
        state_.CurPar->AppendCode(pcRowEnd, uint32_t(added->Handle()));
        table_.LastRowEnd = CurrentStoryIndex();
        table_.LastRow = added;
        table_.LastRowDefaultBottoms = table_.RowDefaultBottoms;
        std::copy(std::begin(table_.RowBorders), std::end(table_.RowBorders), table_.LastRowBorders);
        table_.FirstRow = false;
        StartParagraph();
    }
    table_.Row.reset();
}

void TDocxReader::ReadCell(const TXML* tc)
{
    TRowFormat& row = *table_.Row;
    TCellFormat cell;
    InitCellDefaults(cell);
    int32_t span = 1;
    const std::string savedCnf = cnf_;
    const TXML* tcPr = tc->FindChild("w:tcPr");
    AddCnfStyle(tcPr->FindChild("w:cnfStyle"));
    for (const TXML* format : SelectedTableStyleFormats())
        ReadCellProperties(format->FindChild("w:tcPr"), cell, span);
    ReadCellProperties(tcPr, cell, span);

    const int32_t index = row.CellCount;
    int64_t right = index > 0 ? row.Cells[index - 1].Right : row.Left;
    for (int32_t k = 0; k < span; ++k) {
        right += table_.GridIndex < table_.Grid.size() ? table_.Grid[table_.GridIndex] : kDefaultGridColumn;
        ++table_.GridIndex;
    }
    if (table_.Grid.empty())
        row.WidthPct = kFullWidthPct;
    cell.Right = int32_t(std::clamp<int64_t>(right, -kMaxTwips, kMaxTwips));

    // Sides the cell does not set take the table's: its outer sides, or the inside ones.
    bool defaultRight = false;
    if (cell.Borders[bsLeft].Style == 0)
        cell.Borders[bsLeft] = table_.RowBorders[index == 0 ? tbLeft : tbInsideV];
    if (cell.Borders[bsTop].Style == 0)
        cell.Borders[bsTop] = table_.RowBorders[table_.FirstRow ? tbTop : tbInsideH];
    if (cell.Borders[bsRight].Style == 0) {
        cell.Borders[bsRight] = table_.RowBorders[tbInsideV];
        defaultRight = true;
    }
    bool defaultBottom = false;
    if (cell.Borders[bsBottom].Style == 0) {
        cell.Borders[bsBottom] = table_.RowBorders[tbInsideH];
        defaultBottom = true;
    }

    const TPar* parBefore = state_.CurPar;
    ReadChildren(tc);
    cnf_ = savedCnf;
    tableFormatsValid_ = false;
    if (state_.CurPar == parBefore)
        return; // no paragraph: no cell
    TPar* last = LoadPreviousPar(state_);
    if (!last || row.CellCount >= kMaxCellsPerRow)
        return; // a row holds at most 63 cells: the text of further ones stays plain paragraphs
    MakeCellEnd(*last);
    row.Cells[row.CellCount++] = cell;
    if (defaultBottom && index < 64)
        table_.RowDefaultBottoms |= uint64_t(1) << index;
    table_.RowDefaultRight = defaultRight;
}

} // namespace vel
