// Tables of a DOCX write: the grid made of every row's cell edges, rows placed on it with
// gridBefore and gridAfter, cells spanning grid columns, vertical merges, borders, margins and
// shading.
#include "containers/xml/Xml.h"
#include "document/borders/BorderSet.h"
#include "document/doc/Doc.h"
#include "document/tables/TableRow.h"
#include "formats/export/docx/DocxWriterState.h"

#include <algorithm>

namespace vel {

namespace {

// The position of the grid edge nearest to an edge (edges that are nearly one were merged into one).
int32_t EdgeIndex(const std::vector<int32_t>& edges, int32_t edge)
{
    // lower_bound yields the first edge not below the value, so only it and its predecessor can be
    // nearest. With edges 0, 100, 200 the value 140 lies 40 past 100 and 60 short of 200 and gives
    // 1; 150 is a tie and gives the upper edge, 2. An empty list gives -1, so callers test for
    // that first.
    const auto it = std::lower_bound(edges.begin(), edges.end(), edge);
    if (it == edges.end())
        return int32_t(edges.size()) - 1;
    if (it != edges.begin() && edge - *std::prev(it) < *it - edge)
        return int32_t(it - edges.begin()) - 1;
    return int32_t(it - edges.begin());
}

// Ranges that do not overlap come back with Start after End, not as an empty range, so the caller
// has to compare the two ends before writing anything.
TTextRange Intersect(const TTextRange& a, const TTextRange& b)
{
    TTextRange out;
    out.Start = ComparePositions(a.Start, b.Start) >= 0 ? a.Start : b.Start;
    out.End = ComparePositions(a.End, b.End) <= 0 ? a.End : b.End;
    return out;
}

// Cell margins: left, top, right, bottom in the model; top, left, bottom, right in the file.
void AddMargins(TXML* parent, std::string_view element, const int32_t (&margins)[4], bool onlySet)
{
    TXML* node = NewDocxNode(element);
    // The numbers index the model's array, while the order of the pairs is the element order the
    // WordprocessingML schema asks for. The tables below for cell borders use the same mapping.
    const std::pair<int, std::string_view> sides[]
        = { { 1, "w:top" }, { 0, "w:left" }, { 3, "w:bottom" }, { 2, "w:right" } };
    for (const auto& [side, name] : sides) {
        if (onlySet && margins[side] == kUnset32)
            continue;
        TXML* margin = node->AddChild(name);
        AddIntAttr(margin, "w:w", margins[side]);
        margin->AddAttr("w:type", "dxa");
    }
    AppendIfNotEmpty(parent, node);
}

void AddTableShading(TXML* parent, int32_t colour)
{
    TXML* shd = parent->AddChild("w:shd");
    shd->AddAttr("w:val", "clear");
    shd->AddAttr("w:color", "auto");
    shd->AddAttr("w:fill", FormatOoxmlColor(colour));
}

void AddTableAlignment(TXML* parent, int32_t align)
{
    static constexpr std::string_view kAlignments[] = { "left", "center", "right" };
    // The clamp keeps the index inside the array: a value below 0 is written as left, one above 2
    // as right.
    AddVal(parent, "w:jc", kAlignments[std::clamp(align, 0, 2)]);
}

void AddRelativeWidth(TXML* parent, int32_t widthPct)
{
    TXML* width = parent->AddChild("w:tblW");
    AddIntAttr(width, "w:w", widthPct);
    width->AddAttr("w:type", "pct");
}

bool SameMargins(const TRowFormat& a, const TRowFormat& b)
{
    return std::equal(std::begin(a.Margins), std::end(a.Margins), std::begin(b.Margins));
}

} // namespace

// Writes the whole table that starts at `par` and returns the paragraph at which the caller goes
// on. The paragraph after the last row is returned even when the range ended inside that row,
// because rows are stepped over whole and only the cells' text is cut to the range.
int32_t TDocxWriter::WriteTable(TXML* container, int32_t par, const TTextRange& range)
{
    // The rows that hold the range's paragraphs from this one on, each cut to the range.
    std::vector<TTableRow*> rows;
    std::vector<TTextRange> rowRanges;
    int32_t p = par;
    while (p <= range.End.Par && doc_.ParAt(p)->Format.Get(ppInTable) == 1 && doc_.InSameTable(par, p)) {
        TTableRow* row = doc_.GetRowOfPar(p);
        TTextRange rowRange;
        doc_.GetRowRange(p, rowRange);
        // A row that ends before `p` would not move `p` forward and the loop would never end, so
        // the walk stops there.
        if (!row || rowRange.End.Par < p)
            break;
        rows.push_back(row);
        rowRanges.push_back(rowRange);
        p = rowRange.End.Par + 1;
    }
    if (rows.empty()) {
        // An in-table paragraph outside any row is written as it stands.
        const TPar& lone = *doc_.ParAt(par);
        // The range's offsets count only in its own first and last paragraphs; a paragraph between
        // them is written from 0 to its full length.
        WriteParagraph(container, par, par == range.Start.Par ? range.Start.Offset : 0,
            par == range.End.Par ? range.End.Offset : lone.CharCount);
        return par + 1;
    }

    // The depth stays raised while the cells are written, and the decrement before the final
    // return has to match it. The early return above comes before the increment.
    ++tableDepth_;
    const std::vector<int32_t> edges = doc_.GetTableColumnEdges(rows, true);
    const TRowFormat& first = rows.front()->Format;
    // The table is indented by its leftmost row. With rows starting at 0 and 720 the indent is 0,
    // and the second row gets a w:wBefore of 720.
    int32_t indent = first.Left;
    for (const TTableRow* row : rows)
        indent = std::min(indent, row->Format.Left);

    TXML* table = container->AddChild("w:tbl");
    TXML* tblPr = table->AddChild("w:tblPr");
    // The first row's format stands for the table's. The children of w:tblPr follow the order the
    // schema fixes (width, alignment, indent, shading, layout, margins), so a new property has to
    // go in at its own place.
    if (first.WidthPct != 0)
        AddRelativeWidth(tblPr, first.WidthPct);
    AddTableAlignment(tblPr, first.Align);
    TXML* tblInd = tblPr->AddChild("w:tblInd");
    AddIntAttr(tblInd, "w:w", indent);
    tblInd->AddAttr("w:type", "dxa");
    if (first.BackColor != kAutoColor)
        AddTableShading(tblPr, first.BackColor);
    tblPr->AddChild("w:tblLayout")->AddAttr("w:type", "fixed");
    AddMargins(tblPr, "w:tblCellMar", first.Margins, false);

    TXML* grid = table->AddChild("w:tblGrid");
    // One column fewer than there are edges: 0, 1000, 3000 gives widths of 1000 and 2000.
    for (size_t i = 1; i < edges.size(); ++i)
        AddIntAttr(grid->AddChild("w:gridCol"), "w:w", edges[i] - edges[i - 1]);

    for (size_t r = 0; r < rows.size(); ++r) {
        const TRowFormat& f = rows[r]->Format;
        const int32_t cells = UsableCellCount(f);
        TXML* tr = table->AddChild("w:tr");
        // Later rows state where they differ from the first row, whose values are already in
        // w:tblPr. A relative width is the exception: it is repeated for every later row that has
        // one, even when it is the same.
        if (r > 0) {
            TXML* exceptions = NewDocxNode("w:tblPrEx");
            if (f.WidthPct != 0)
                AddRelativeWidth(exceptions, f.WidthPct);
            if (f.Align != first.Align)
                AddTableAlignment(exceptions, f.Align);
            if (f.BackColor != first.BackColor)
                AddTableShading(exceptions, f.BackColor);
            if (!SameMargins(f, first))
                AddMargins(exceptions, "w:tblCellMar", f.Margins, false);
            AppendIfNotEmpty(tr, exceptions);
        }
        TXML* trPr = tr->AddChild("w:trPr");
        // The index of the row's left edge is also the number of grid columns left free before it.
        const int32_t before = edges.empty() ? 0 : EdgeIndex(edges, f.Left);
        const int32_t lastEdge = cells > 0 && !edges.empty() ? EdgeIndex(edges, f.Cells[cells - 1].Right) : 0;
        if (before > 0)
            AddValInt(trPr, "w:gridBefore", before);
        // The last edge's index minus the edge where the row ends gives the free columns after it:
        // with 5 edges and a last cell ending on edge 3, 4 - 3 = 1. A row without usable cells
        // counts as ending on edge 0.
        if (!edges.empty() && int32_t(edges.size()) - 1 - lastEdge > 0)
            AddValInt(trPr, "w:gridAfter", int32_t(edges.size()) - 1 - lastEdge);
        if (f.Left != indent) {
            TXML* width = trPr->AddChild("w:wBefore");
            AddIntAttr(width, "w:w", f.Left - indent);
            width->AddAttr("w:type", "dxa");
        }
        TXML* height = AddValInt(trPr, "w:trHeight", std::abs(f.Height));
        // The sign of the height carries the rule: 0 is automatic, -400 is exactly 400, and 400 is
        // at least 400.
        height->AddAttr("w:hRule", f.Height == 0 ? "auto" : f.Height < 0 ? "exact" : "atLeast");
        if (f.CantSplit)
            trPr->AddChild("w:cantSplit");
        if (f.HeaderRow)
            trPr->AddChild("w:tblHeader");

        // The cells as the text holds them, each with its record.
        int32_t cellPar = rowRanges[r].Start.Par;
        for (int32_t c = 0; cellPar <= rowRanges[r].End.Par && !doc_.IsRowEndPar(cellPar); ++c) {
            TTextRange cellRange;
            doc_.GetCellRange(cellPar, cellRange);
            // The text may hold more cells than the row has records. The extra ones borrow the
            // last record, but get no w:gridSpan below, since they have no edges of their own.
            const TCellFormat& cell = f.Cells[std::clamp(c, 0, std::max(cells - 1, 0))];
            TXML* tc = tr->AddChild("w:tc");
            TXML* tcPr = NewDocxNode("w:tcPr");
            if (!edges.empty() && c < cells) {
                // A cell from edge 1 to edge 3 spans 2 columns. A span of 1 is the default and is
                // not written.
                const int32_t span = EdgeIndex(edges, cell.Right) - EdgeIndex(edges, CellLeftEdge(f, c));
                if (span > 1)
                    AddValInt(tcPr, "w:gridSpan", span);
            }
            // MergeFirst is tested first, so a cell carrying both flags starts a new merge instead
            // of continuing the one above.
            if (cell.MergeFirst)
                AddVal(tcPr, "w:vMerge", "restart");
            else if (cell.Merged)
                AddVal(tcPr, "w:vMerge", "continue");
            TXML* borders = tcPr->AddChild("w:tcBorders");
            const std::pair<int, std::string_view> sides[]
                = { { 1, "w:top" }, { 0, "w:left" }, { 3, "w:bottom" }, { 2, "w:right" } };
            for (const auto& [side, name] : sides)
                WriteBorder(borders, name, cell.Borders[side], false);
            if (cell.BackColor != kAutoColor)
                AddTableShading(tcPr, cell.BackColor);
            AddMargins(tcPr, "w:tcMar", cell.Padding, true);
            if (cell.RelWidth)
                AddDataComment(tcPr, "vlm:tcRelativeWidth", "");
            static constexpr std::string_view kAlignments[] = { "top", "center", "bottom" };
            AddVal(tcPr, "w:vAlign", kAlignments[std::min<uint8_t>(cell.VAlign, 2)]);
            AppendIfNotEmpty(tc, tcPr);

            const TTextRange part = Intersect(cellRange, range);
            // A cell wholly outside the range has its start after its end here and its text is
            // skipped, but the cell itself stays, so the row keeps its place on the grid.
            if (ComparePositions(part.Start, part.End) <= 0 && part.Start.Par <= part.End.Par)
                WriteRange(tc, part);
            if (!tc->FindChild("w:p")->Exists())
                tc->AddChild("w:p"); // a cell holds at least one paragraph
            cellPar = cellRange.End.Par + 1;
        }
        // The cell loop stops at the row-end paragraph without writing it, so that paragraph is
        // handed on here.
        if (doc_.IsRowEndPar(rowRanges[r].End.Par))
            DeferRowEndMarks(rowRanges[r].End.Par);
    }
    --tableDepth_;
    return p;
}

} // namespace vel
