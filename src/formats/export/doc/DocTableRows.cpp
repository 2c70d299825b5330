// Table rows of the Word binary writer. A row is its cells' paragraphs, each cell closed by a 0x07,
// and a row-end paragraph of its own 0x07; the row's geometry, borders, shading and margins are table
// sprms appended to that row-end paragraph's properties.
#include "document/borders/BorderSet.h"
#include "document/doc/Doc.h"
#include "document/model/CharFormat.h"
#include "document/tables/TableRow.h"
#include "formats/export/doc/DocSprmCodes.h"
#include "formats/export/doc/DocWriterCore.h"
#include "formats/export/save/DocSaveState.h"

#include <algorithm>

namespace vel::docwrite {

using namespace docsprm;

namespace {

// The side bits of a cell-padding operand.
constexpr uint8_t kSideTop = 1;
constexpr uint8_t kSideLeft = 2;
constexpr uint8_t kSideBottom = 4;
constexpr uint8_t kSideRight = 8;
constexpr uint8_t kWidthInTwips = 3;
constexpr uint8_t kWidthInFiftiethsPct = 2;
// The border styles the 32-bit border record has no room for.
constexpr int32_t kWideDoubleWave = 26;
constexpr int32_t kWideDashDotStroked = 27;
constexpr uint8_t kWhiteIndex = 8;
// An SHD's operand holds at most this many cells; the next cells go to the second and third sprm.
constexpr size_t kShdCellsPerSprm = 22;

void PutShd(TByteBuffer& out, int32_t background)
{
    out.Put32(kAutoColorRef);
    out.Put32(ColorRef(background));
    out.Put16(0);
}

void PutPadding(TByteBuffer& out, uint16_t op, uint32_t first, uint8_t side, int32_t width)
{
    out.Put16(op);
    out.Put8(6);
    out.Put8(first);
    out.Put8(first + 1);
    out.Put8(side);
    out.Put8(kWidthInTwips);
    out.Put16(uint16_t(ClampToInt16(width)));
}

} // namespace

bool TDocWriter::SavesTables() const
{
    // Part of one cell is saved as plain paragraphs: a table of no row would make no sense.
    const TTextRange& range = out_.Options.Range;
    if (range.Start.Par < 0 || range.End.Par >= doc_.ParCount())
        return false;
    return !(doc_.IsParInTable(range.Start.Par) && doc_.InSameCell(range.Start.Par, range.End.Par)
        && !doc_.IsRowEndPar(range.End.Par));
}

int32_t TDocWriter::TableWidthIndent(int32_t rowEndPar)
{
    // The table's indent is the smallest text start of its saved rows: the left edge and the first
    // cell's left margin.
    const int32_t first = std::max(doc_.FirstParOfTable(rowEndPar), range_.Start.Par);
    if (tableIndent_.first == first)
        return tableIndent_.second;
    const int32_t last = std::min(doc_.LastParOfTable(rowEndPar), range_.End.Par);
    int32_t indent = INT32_MAX;
    for (int32_t p = first; p <= last; ++p) {
        if (!doc_.IsRowEndPar(p))
            continue;
        const TTableRow* row = doc_.GetRowOfPar(p);
        if (!row)
            continue;
        const TRowFormat& f = row->Format;
        const int32_t padding = f.Cells[0].Padding[0];
        indent = std::min(indent, f.Left + (padding == kUnset32 ? f.Margins[0] : padding));
    }
    if (indent == INT32_MAX)
        indent = 0;
    tableIndent_ = { first, indent };
    return indent;
}

void TDocWriter::EncodeRowProps(int32_t rowEndPar, TByteBuffer& out)
{
    out.Clear();
    TTableRow* row = doc_.GetRowOfPar(rowEndPar);
    if (!row)
        return;
    const TRowFormat& f = row->Format;
    const int32_t cells = UsableCellCount(f);

    // The cells the saved range holds: a range that starts or ends inside the row leaves the cells
    // before or after it out, and the first written cell moves to the row's left edge.
    TTextRange rowRange;
    doc_.GetRowRange(rowEndPar, rowRange);
    int32_t firstCell = 0;
    int32_t lastCell = cells - 1;
    if (cells > 0) {
        if (range_.Start.Par > rowRange.Start.Par)
            firstCell = std::clamp(doc_.CellIndexOfPar(range_.Start.Par), 0, cells - 1);
        if (range_.End.Par < rowEndPar)
            lastCell = std::clamp(doc_.CellIndexOfPar(range_.End.Par), firstCell, cells - 1);
    }
    const int32_t n = cells > 0 ? lastCell - firstCell + 1 : 0;
    auto rightOf = [&](int32_t c) {
        const int32_t right = f.Cells[c].Right;
        return right == kUnset32 ? f.Left + 1440 * (c + 1) : right;
    };
    const int32_t shift = firstCell > 0 ? rightOf(firstCell - 1) - f.Left : 0;
    auto cell = [&](int32_t i) -> const TCellFormat& { return f.Cells[firstCell + i]; };

    out.Put16(kPFTtp);
    out.Put8(1);
    out.Put16(kTDxaGapHalf);
    out.Put16(uint16_t(ClampToInt16(f.Margins[0])));

    // The row definition: the edges, then per cell its flags and four borders.
    out.Put16(kTDefTable);
    out.Put16(uint32_t(22 * n + 4));
    out.Put8(uint32_t(n));
    out.Put16(uint16_t(ClampToInt16(f.Left)));
    for (int32_t i = 0; i < n; ++i)
        out.Put16(uint16_t(ClampToInt16(rightOf(firstCell + i) - shift)));
    // The file's border order: top, left, bottom, right.
    static constexpr int kSides[4] = { bsTop, bsLeft, bsBottom, bsRight };
    for (int32_t i = 0; i < n; ++i) {
        const TCellFormat& c = cell(i);
        uint32_t flags = 0;
        flags |= uint32_t(c.Merged ? 1 : 0) << 5;
        flags |= uint32_t(c.MergeFirst ? 1 : 0) << 6;
        flags |= uint32_t(std::min<uint8_t>(c.VAlign, 2)) << 7;
        flags |= uint32_t(c.RelWidth ? 1 : 0) << 14;
        out.Put16(flags);
        out.Put16(0);
        for (const int side : kSides)
            out.Put32(Border80(c.Borders[side]));
    }

    out.Put16(kTDyaRowHeight);
    out.Put16(uint16_t(ClampToInt16(f.Height)));
    const bool rowEndSaved = range_.End.Par >= rowEndPar;
    const bool tableCut = range_.Start.Par > doc_.FirstParOfTable(rowEndPar)
        || range_.End.Par < doc_.LastParOfTable(rowEndPar);
    if (f.WidthPct != 0 && (!rowEndSaved || !tableCut)) {
        out.Put16(kTTableWidth);
        out.Put8(kWidthInFiftiethsPct);
        out.Put16(uint16_t(ClampToInt16(f.WidthPct)));
    }
    if (f.CantSplit) {
        out.Put16(kTFCantSplit90);
        out.Put8(1);
    }
    if (f.HeaderRow) {
        out.Put16(kTTableHeader);
        out.Put8(1);
    }
    out.Put16(kTJc90);
    out.Put16(uint32_t(std::clamp(f.Align, 0, 2)));
    out.Put16(kTJc);
    out.Put16(uint32_t(std::clamp(f.Align, 0, 2)));

    // Cell shading: the 16-colour form for older readers, then the exact colours further on.
    int32_t shaded = 0;
    for (int32_t i = 0; i < n; ++i)
        if (cell(i).BackColor != kAutoColor)
            shaded = i + 1;
    if (shaded > 0) {
        out.Put16(kTDefTableShd80);
        out.Put8(uint32_t(2 * shaded));
        for (int32_t i = 0; i < shaded; ++i) {
            uint32_t index = NearestColorIndex(cell(i).BackColor);
            if (index == kWhiteIndex)
                index = 0;
            out.Put16(index << 5);
        }
    }
    if (f.BackColor != kAutoColor) {
        out.Put16(kTSetShdTable);
        out.Put8(10);
        PutShd(out, f.BackColor);
    }

    // Margins: each cell's own, then the row's defaults.
    static constexpr std::pair<int, uint8_t> kPaddings[4]
        = { { 1, kSideTop }, { 0, kSideLeft }, { 3, kSideBottom }, { 2, kSideRight } };
    for (int32_t i = 0; i < n; ++i)
        for (const auto& [side, bit] : kPaddings)
            if (cell(i).Padding[side] != kUnset32)
                PutPadding(out, kTCellPadding, uint32_t(i), bit, cell(i).Padding[side]);
    for (const auto& [side, bit] : kPaddings)
        if (f.Margins[side] != 0)
            PutPadding(out, kTCellPaddingDefault, 0, bit, f.Margins[side]);

    out.Put16(kTWidthIndent);
    out.Put8(kWidthInTwips);
    out.Put16(uint16_t(ClampToInt16(TableWidthIndent(rowEndPar))));

    // Border styles and colours the 32-bit border records cannot hold.
    bool wideStyles = false;
    bool fullColours = false;
    for (int32_t i = 0; i < n; ++i)
        for (const TBorderSide& side : cell(i).Borders) {
            wideStyles = wideStyles || side.Style == kWideDoubleWave || side.Style == kWideDashDotStroked;
            fullColours = fullColours || (side.Style != kNoBorderStyle && ColorNeeds24Bits(side.Colour));
        }
    if (wideStyles) {
        out.Put16(kTCellBrcType);
        out.Put8(uint32_t(4 * n));
        for (int32_t i = 0; i < n; ++i)
            for (const int side : kSides)
                out.Put8(ClampToByte(cell(i).Borders[side].Style));
    }
    if (fullColours)
        for (size_t s = 0; s < 4; ++s) {
            out.Put16(uint32_t(kTBrcTopCv + s));
            out.Put8(uint32_t(4 * n));
            for (int32_t i = 0; i < n; ++i)
                out.Put32(ColorRef(cell(i).Borders[kSides[s]].Colour));
        }
    if (shaded > 0) {
        static constexpr uint16_t kShd[3] = { kTDefTableShd, kTDefTableShd2nd, kTDefTableShd3rd };
        static constexpr uint16_t kRaw[3] = { kTDefTableShdRaw, kTDefTableShdRaw2nd, kTDefTableShdRaw3rd };
        for (const auto* ops : { kShd, kRaw })
            for (size_t part = 0; part * kShdCellsPerSprm < size_t(shaded); ++part) {
                const size_t from = part * kShdCellsPerSprm;
                const size_t to = std::min(size_t(shaded), from + kShdCellsPerSprm);
                out.Put16(ops[part]);
                out.Put8(uint32_t(10 * (to - from)));
                for (size_t i = from; i < to; ++i)
                    PutShd(out, cell(int32_t(i)).BackColor);
            }
    }
    // The row's properties end with this byte, counted in their length.
    out.Put8(0x06);
}

} // namespace vel::docwrite
