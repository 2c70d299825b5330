// Tables of the HTML writer: one "table" laid out on the grid of all distinct cell edges, cells
// spanning grid columns with "colspan", vertically merged cells as "rowspan", and borderless filler
// cells where a row starts right of the table's left edge or ends before its right edge.
#include "document/borders/BorderSet.h"
#include "document/doc/Doc.h"
#include "document/tables/TableRow.h"
#include "formats/export/html/CssValues.h"
#include "formats/export/html/HtmlWriteState.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace vel {

namespace {

// Turns the table at the current paragraph into HTML in two passes over its rows. The first pass
// fills a TTableGrid with the rows, the distinct column edges and the choices that hold for the
// whole table; the second writes the rows and relies on those choices being final. Edge positions
// become column numbers through FindColumnEdge, and differences of these numbers give the spans.
// The shared cursor w.CurPar moves through the cells' paragraphs in step with the cell loop, so a
// cell that writes nothing must still move it.
struct TTableGrid {
    std::vector<TTableRow*> Rows;
    std::vector<int32_t> Edges;
    bool Percent = false;
    int32_t Width = 0;
    // The first row with one cell per grid column, the only one whose cells state widths; -1
    // leaves that to an extra row at the end.
    int32_t WidthRow = -1;
    bool HeightColumn = false;
};

int32_t FindColumnEdge(const std::vector<int32_t>& edges, int32_t x)
{
    // Compares with a tolerance, from the right, so the rightmost of several nearly equal edges
    // wins.
    for (size_t i = edges.size(); i-- > 0;)
        if (LengthsNearlyEqual(edges[i], x))
            return int32_t(i);
    return -1;
}

std::string HtmlWidthCss(const TTableGrid& grid, int32_t width)
{
    if (!grid.Percent)
        return "width:" + TwipsToCssPt(width) + ";";
    // Rounded to hundredths: 1000 of 3000 gives 3333 / 100 = 33.33. A grid without width gives 0
    // instead of a division by zero.
    const double percent = grid.Width > 0 ? std::round(width * 10000.0 / grid.Width) / 100 : 0;
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, percent, std::chars_format::fixed, 2);
    std::string value(text, result.ptr);
    // Drops trailing zeros and then a bare point: "12.50" becomes "12.5", "50.00" becomes "50".
    // Stopping at the point keeps the zeros of "100".
    while (value.find('.') != std::string::npos && (value.back() == '0' || value.back() == '.')) {
        const bool dot = value.back() == '.';
        value.pop_back();
        if (dot)
            break;
    }
    return "width:" + value + "%;";
}

bool ContinuesMerge(const TCellFormat& cell)
{
    return cell.Merged && !cell.MergeFirst;
}

// 1 plus the directly following rows that continue the merge at the same left edge.
int32_t RowSpan(const TTableGrid& grid, size_t rowIndex, int32_t leftEdge)
{
    int32_t span = 1;
    for (size_t r = rowIndex + 1; r < grid.Rows.size(); ++r) {
        const TRowFormat& f = grid.Rows[r]->Format;
        bool continues = false;
        const int32_t cells = UsableCellCount(f);
        // Matched by left edge, not by cell index, because rows may divide the grid differently.
        for (int32_t k = 0; k < cells; ++k)
            if (LengthsNearlyEqual(CellLeftEdge(f, k), leftEdge) && ContinuesMerge(f.Cells[k]))
                continues = true;
        if (!continues)
            break;
        ++span;
    }
    return span;
}

// Only an unset cell margin falls back to the row's; a cell margin of 0 stands.
int32_t Margin(int32_t own, int32_t row)
{
    return own == kUnset32 ? row : own;
}

} // namespace

void WriteHtmlTable(THtmlWriteState& w)
{
    TDoc& doc = w.Doc;
    TTableGrid grid;
    TTextRange range;
    doc.GetTableRows(w.CurPar, grid.Rows, range);
    if (grid.Rows.empty()) {
        WriteHtmlParagraph(w);
        return;
    }
    grid.Edges = doc.GetTableColumnEdges(grid.Rows, false);
    // A single edge bounds no column, so the contents are written as plain paragraphs.
    if (grid.Edges.size() < 2) {
        WriteHtmlParagraphsUpTo(w, range.End.Par);
        return;
    }
    grid.Width = grid.Edges.back() - grid.Edges.front();
    const TRowFormat& first = grid.Rows.front()->Format;
    grid.Percent = first.WidthPct > 0;
    for (size_t r = 0; r < grid.Rows.size(); ++r) {
        const TRowFormat& f = grid.Rows[r]->Format;
        const int32_t cells = UsableCellCount(f);
        // n columns have n + 1 edges: with 4 edges, a row of 3 cells qualifies.
        if (grid.WidthRow < 0 && size_t(cells) + 1 == grid.Edges.size())
            grid.WidthRow = int32_t(r);
        for (int32_t k = 0; k < cells; ++k)
            if (f.Cells[k].MergeFirst && f.Height != 0)
                grid.HeightColumn = true;
    }

    std::string table = "<table style=\"border-spacing:0;border-collapse:collapse;";
    if (first.Align == 0 && grid.Edges.front() != 0)
        table += "margin-left:" + TwipsToCssPt(grid.Edges.front()) + ";";
    table += "width:";
    // WidthPct counts fiftieths of a percent: 2500 gives 50%.
    table += grid.Percent ? std::to_string(first.WidthPct / 50) + "%" : TwipsToCssPt(grid.Width);
    if (first.Align == 1)
        table += ";margin-left:auto;margin-right:auto";
    else if (first.Align == 2)
        table += ";margin-left:auto;margin-right:0";
    w.WriteLine(table + "\">");

    for (size_t r = 0; r < grid.Rows.size() && w.CurPar <= range.End.Par; ++r) {
        const TRowFormat& f = grid.Rows[r]->Format;
        const int32_t cells = UsableCellCount(f);
        w.WriteLine(f.Height != 0 ? "<tr style=\"height:" + TwipsToCssPt(std::abs(f.Height)) + "\">"
                                  : std::string("<tr>"));
        // The index equals the number of columns left of the row: 0 needs no filler, and -1 (no
        // such edge) gets none.
        const int32_t leftIndex = FindColumnEdge(grid.Edges, f.Left);
        if (leftIndex > 0)
            w.WriteLine("<td colspan=\"" + std::to_string(leftIndex) + "\" style=\""
                + HtmlWidthCss(grid, f.Left - grid.Edges.front()) + "border:none\"></td>");
        for (int32_t k = 0; k < cells; ++k) {
            const TCellFormat& cell = f.Cells[k];
            const int32_t cellLast = doc.LastParOfCell(w.CurPar);
            if (ContinuesMerge(cell)) {
                // The rowspan above already covers this cell, so no tag is written, but its
                // paragraphs are passed over; otherwise the next cell would receive them.
                w.CurPar = std::max(cellLast, w.CurPar) + 1;
                continue;
            }
            const int32_t left = CellLeftEdge(f, k);
            std::string tag = "<td valign=\"";
            tag += cell.VAlign == 0 ? "top" : cell.VAlign == 1 ? "middle" : "bottom";
            tag += "\"";
            if (cell.MergeFirst)
                tag += " rowspan=\"" + std::to_string(RowSpan(grid, r, left)) + "\"";
            // With edges 0, 1000, 2000 and 3000, a cell from 1000 to 3000 spans 3 - 1 = 2 columns.
            const int32_t span = FindColumnEdge(grid.Edges, cell.Right) - FindColumnEdge(grid.Edges, left);
            if (span > 1)
                tag += " colspan=\"" + std::to_string(span) + "\"";
            tag += " style=\"";
            if (int32_t(r) == grid.WidthRow)
                tag += HtmlWidthCss(grid, cell.Right - left);
            // Padding and margins are stored left, top, right, bottom, while HtmlPaddingCss takes
            // left, right, top, bottom; hence the index order 0, 2, 1, 3. The borders below follow
            // the same order.
            tag += HtmlPaddingCss(Margin(cell.Padding[0], f.Margins[0]),
                Margin(cell.Padding[2], f.Margins[2]), Margin(cell.Padding[1], f.Margins[1]),
                Margin(cell.Padding[3], f.Margins[3]));
            if (cell.BackColor != kAutoColor && cell.BackColor >= 0)
                tag += "background:" + ColorToCss(cell.BackColor) + ";";
            tag += HtmlBordersCss(cell.Borders[0], cell.Borders[2], cell.Borders[1], cell.Borders[3]);
            w.WriteLine(tag + "\">");
            WriteHtmlParagraphsUpTo(w, std::max(cellLast, w.CurPar));
            w.WriteLine("</td>");
        }
        // A row without cells ends where it starts, so the filler covers the rest of the grid.
        const int32_t right = cells > 0 ? f.Cells[cells - 1].Right : f.Left;
        const int32_t rightIndex = FindColumnEdge(grid.Edges, right);
        if (rightIndex >= 0 && size_t(rightIndex) + 1 < grid.Edges.size())
            w.WriteLine("<td colspan=\"" + std::to_string(int32_t(grid.Edges.size()) - 1 - rightIndex)
                + "\" style=\"" + HtmlWidthCss(grid, grid.Edges.back() - right) + "border:none\"></td>");
        // Decided for the whole table, so rows without a merge get this extra column too; the
        // colspans don't count it.
        if (grid.HeightColumn)
            w.WriteLine(
                "<td style=\"width:0;height:" + TwipsToCssPt(std::abs(f.Height)) + ";border:none\"></td>");
        w.WriteLine("</tr>");
        // The row-end paragraph holds nothing to write.
        if (w.CurPar <= range.End.Par && doc.IsRowEndPar(w.CurPar))
            ++w.CurPar;
    }
    // No row showed all columns singly, so a row of height 0 states their widths: edges 0, 1000
    // and 3000 give cells of 1000 and 2000 twips.
    if (grid.WidthRow < 0) {
        w.WriteLine("<tr style=\"height:0;border:none\">");
        for (size_t e = 0; e + 1 < grid.Edges.size(); ++e)
            w.WriteLine("<td style=\"" + HtmlWidthCss(grid, grid.Edges[e + 1] - grid.Edges[e])
                + "border:none\"></td>");
        if (grid.HeightColumn)
            w.WriteLine("<td style=\"width:0;border:none\"></td>");
        w.WriteLine("</tr>");
    }
    w.WriteLine("</table>");
    // Leaves the cursor behind the table even if the row loop ended early, so the caller doesn't
    // enter the same table again; the maximum keeps it from moving back.
    w.CurPar = std::max(w.CurPar, range.End.Par + 1);
}

} // namespace vel
