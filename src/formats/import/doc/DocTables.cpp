// Tables of the Word binary reader: the row SPRMs of a row-end paragraph, collected in its property
// record, and the row each row end builds from them.
#include "document/doc/Doc.h"
#include "document/tables/TableRow.h"
#include "formats/import/doc/DocReaderCore.h"
#include "formats/import/load/DocLoadState.h"
#include "formats/import/load/ReaderRoutines.h"

#include <algorithm>

namespace vel::docread {

namespace {

// A TC's border sides, in the order the file gives them, as the model's sides.
constexpr int kTcSides[4] = { bsTop, bsLeft, bsBottom, bsRight };

int32_t S16(TBytes b, size_t at)
{
    return int16_t(Word16At(b, at));
}

// The share of the foreground, in tenths of a percent, that a shading pattern lays over the
// background: the plain percentages and their finer steps; the hatchings count as half. Clear (0),
// solid (1) and unknown patterns give -1.
int32_t PatternShare(uint16_t pattern)
{
    static constexpr int16_t kPercent[] = { 50, 100, 200, 250, 300, 400, 500, 600, 700, 750, 800, 900 };
    static constexpr int16_t kFine[] = { 25, 75, 125, 150, 175, 225, 275, 325, 350, 375, 425, 450, 475, 525,
        550, 575, 625, 650, 675, 725, 775, 825, 850, 875, 925, 950, 975, 970 };
    if (pattern >= 2 && pattern <= 13)
        return kPercent[pattern - 2];
    if (pattern >= 14 && pattern <= 25)
        return 500;
    if (pattern >= 35 && pattern <= 62)
        return kFine[pattern - 35];
    return -1;
}

// The colour a shading shows: clear shows the background, solid the foreground, and a percentage
// the two mixed as the eye sees the dots (an automatic foreground is black, an automatic background
// white), so grey shadings made of dots show grey.
int32_t ShadingColor(int32_t fore, int32_t back, uint16_t pattern)
{
    const int32_t share = PatternShare(pattern);
    if (share < 0)
        return pattern == 1 ? fore : back;
    const int32_t f = fore == kAutoColor ? 0x000000 : fore;
    const int32_t b = back == kAutoColor ? 0xFFFFFF : back;
    int32_t mixed = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const int32_t cf = (f >> shift) & 0xFF;
        const int32_t cb = (b >> shift) & 0xFF;
        mixed |= ((cf * share + cb * (1000 - share) + 500) / 1000) << shift;
    }
    return mixed;
}

int32_t ShadeOf(uint32_t fore, uint32_t back, uint16_t pattern)
{
    return ShadingColor(DocColorRef(fore), DocColorRef(back), pattern);
}

// The colour of a Word 97 shading word: foreground index, background index and pattern.
int32_t ShadeOf80(uint16_t shd)
{
    return ShadingColor(ColorOfIndex(shd & 0x1F), ColorOfIndex((shd >> 5) & 0x1F), uint16_t(shd >> 10));
}

// The Word 6/95 table SPRMs as the Word 97 ones that do the same.
uint16_t Word97TableSprm(uint8_t op)
{
    switch (op) {
    case 182:
        return 0x5400;
    case 183:
        return 0x9601;
    case 184:
        return 0x9602;
    case 185:
        return 0x3403;
    case 186:
        return 0x3404;
    case 189:
        return 0x9407;
    case 190:
        return 0xD608;
    case 191:
        return 0xD609;
    case 194:
        return 0x7621;
    case 195:
        return 0x5622;
    case 196:
        return 0x7623;
    default:
        return 0;
    }
}

} // namespace

TDocRowProps::TDocRowProps()
{
    Bounds.fill(kUnset32);
    for (TDocCellProps& cell : Cells)
        cell = TDocCellProps {};
    Shading.fill(kUnset32);
    for (auto& padding : Padding)
        padding.fill(kUnset32);
    DefaultPadding.fill(kUnset32);
}

TDocRowProps& TDocReader::RowOf(TDocParProps& par)
{
    // Records share their row state until one of them changes it.
    if (!par.Row)
        par.Row = std::make_shared<TDocRowProps>();
    else if (par.Row.use_count() > 1)
        par.Row = std::make_shared<TDocRowProps>(*par.Row);
    return *par.Row;
}

bool TDocReader::ApplyWord6TableSprm(uint8_t op, TBytes operand, TDocParProps& par)
{
    if (op == 187) {
        // Six Word 6/95 borders.
        TDocRowProps& row = RowOf(par);
        for (size_t i = 0; i < 6; ++i)
            row.TableBorders[i] = DocBorder16(Word16At(operand, 2 * i));
        return true;
    }
    const uint16_t sprm = Word97TableSprm(op);
    if (sprm == 0)
        return false;
    ApplyTableSprm(sprm, operand, par);
    return true;
}

void TDocReader::ApplyTableSprm(uint16_t op, TBytes operand, TDocParProps& par)
{
    // The variable-length operands start with their size.
    const TBytes data = operand.subspan(std::min<size_t>(1, operand.size()));
    const uint8_t u8 = ByteAt(operand, 0);
    switch (op) {
    case 0x5400:
        RowOf(par).Align = std::min<int32_t>(u8, 2);
        return;
    case 0x3403:
        RowOf(par).CantSplit = u8 != 0;
        return;
    case 0x3404:
        RowOf(par).HeaderRow = u8 != 0;
        return;
    case 0x9407:
        RowOf(par).Height = S16(operand, 0);
        return;
    case 0x9601: {
        TDocRowProps& row = RowOf(par);
        if (row.CellCount == kUnset32 || row.Bounds[0] == kUnset32)
            return;
        const int32_t gap = row.GapHalf == kUnset32 ? 0 : row.GapHalf;
        const int32_t shift = S16(operand, 0) - gap - row.Bounds[0];
        for (int32_t i = 0; i <= row.CellCount; ++i)
            row.Bounds[size_t(i)] += shift;
        return;
    }
    case 0x9602: {
        TDocRowProps& row = RowOf(par);
        const int32_t old = row.GapHalf == kUnset32 ? 0 : row.GapHalf;
        row.GapHalf = S16(operand, 0);
        if (row.Bounds[0] != kUnset32)
            row.Bounds[0] += old - row.GapHalf;
        return;
    }
    case 0xD605:
    case 0xD613: {
        TDocRowProps& row = RowOf(par);
        const size_t size = op == 0xD605 ? 4 : 8;
        for (size_t i = 0; i < 6 && (i + 1) * size <= data.size(); ++i)
            row.TableBorders[i]
                = op == 0xD605 ? DocBorder80(Word32At(data, i * 4)) : DocBorder(data.subspan(i * 8, 8));
        return;
    }
    case 0xD608:
        DefineRow(operand.subspan(std::min<size_t>(2, operand.size())), par);
        return;
    case 0xD609: {
        // Cell shadings stand before or after the row definition: they are kept by cell number.
        TDocRowProps& row = RowOf(par);
        for (size_t i = 0; i < size_t(kMaxCellsPerRow) && 2 * i + 2 <= data.size(); ++i)
            row.Shading[i] = ShadeOf80(Word16At(data, 2 * i));
        return;
    }
    case 0xD612:
    case 0xD616:
    case 0xD60C:
    case 0xD670:
    case 0xD671:
    case 0xD672: {
        // Up to 22 cells each: from cell 0, 22 or 44.
        TDocRowProps& row = RowOf(par);
        const size_t first = (op == 0xD616 || op == 0xD671) ? 22 : (op == 0xD60C || op == 0xD672) ? 44 : 0;
        for (size_t i = 0; first + i < size_t(kMaxCellsPerRow) && 10 * i + 10 <= data.size(); ++i)
            row.Shading[first + i]
                = ShadeOf(Word32At(data, 10 * i), Word32At(data, 10 * i + 4), Word16At(data, 10 * i + 8));
        return;
    }
    case 0xD62B: {
        // A vertical merge may stand before the row definition, which keeps it.
        const size_t cell = ByteAt(data, 0);
        const uint8_t value = ByteAt(data, 1);
        if (cell >= size_t(kMaxCellsPerRow) || data.size() < 2)
            return;
        TDocRowProps& row = RowOf(par);
        if (value == 0)
            row.Cells[cell].Merged = row.Cells[cell].MergeFirst = 0;
        else if (value == 1)
            row.Cells[cell].Merged = 1, row.Cells[cell].MergeFirst = 0;
        else if (value == 3)
            row.Cells[cell].Merged = row.Cells[cell].MergeFirst = 1;
        return;
    }
    case 0xD62D: {
        // One shading for the cells itcFirst..itcLim-1.
        if (data.size() < 12)
            return;
        TDocRowProps& row = RowOf(par);
        const int32_t color = ShadeOf(Word32At(data, 2), Word32At(data, 6), Word16At(data, 10));
        for (size_t i = data[0]; i < std::min<size_t>(data[1], size_t(kMaxCellsPerRow)); ++i)
            row.Shading[i] = color;
        return;
    }
    default:
        break;
    }

    // The rest act on cells: without a row definition there are none.
    if (!par.Row || par.Row->CellCount == kUnset32)
        return;
    TDocRowProps& row = RowOf(par);
    const size_t cells = size_t(row.CellCount);
    switch (op) {
    case 0xD660:
        row.BackColor = ShadeOf(Word32At(data, 0), Word32At(data, 4), Word16At(data, 8));
        return;
    case 0xD61A:
    case 0xD61B:
    case 0xD61C:
    case 0xD61D: {
        const int side = kTcSides[op - 0xD61A];
        for (size_t i = 0; i < cells && 4 * i + 4 <= data.size(); ++i)
            row.Cells[i].Borders[side].Colour = DocColorRef(Word32At(data, 4 * i));
        return;
    }
    case 0xD662:
        for (size_t i = 0; i < cells && 4 * i + 4 <= data.size(); ++i)
            for (size_t s = 0; s < 4; ++s) {
                const uint8_t style = data[4 * i + s];
                row.Cells[i].Borders[kTcSides[s]].Style = style > 27 ? 1 : style;
            }
        return;
    case 0xD62C: {
        if (data.size() < 3)
            return;
        const size_t first = data[0];
        const size_t limit = std::min<size_t>(data[1], cells);
        const uint8_t align = std::min<uint8_t>(data[data.size() - 1], 2);
        for (size_t i = first; i < limit; ++i)
            row.Cells[i].VAlign = align;
        return;
    }
    case 0xD632:
    case 0xD634: {
        if (data.size() < 6)
            return;
        const uint8_t sides = data[2];
        const int32_t width = Word16At(data, 4);
        // Sides by their bits: top, left, bottom, right; stored left, top, right, bottom.
        static constexpr int kPaddingOfBit[4] = { 1, 0, 3, 2 };
        auto apply = [&](std::array<int32_t, 4>& padding) {
            for (int bit = 0; bit < 4; ++bit)
                if (sides & (1 << bit))
                    padding[size_t(kPaddingOfBit[bit])] = width;
        };
        if (op == 0xD634) {
            apply(row.DefaultPadding);
            return;
        }
        const size_t limit = std::min<size_t>(data[1], cells);
        for (size_t i = data[0]; i < limit; ++i)
            apply(row.Padding[i]);
        return;
    }
    case 0xF614:
        row.WidthPct = ByteAt(operand, 0) == 2 ? int32_t(Word16At(operand, 1)) : 0;
        return;
    case 0x7621: {
        // Insert cells: the cells from the insertion point move up, the new ones are `width` wide.
        const size_t at = ByteAt(operand, 0);
        const size_t count = ByteAt(operand, 1);
        const int32_t width = S16(operand, 2);
        if (at > cells || count == 0)
            return;
        const size_t kept = std::min(count, size_t(kMaxCellsPerRow) - cells);
        if (kept == 0) {
            MarkDamaged();
            return;
        }
        for (size_t i = cells + 1; i-- > at;) {
            row.Bounds[i + kept] = row.Bounds[i] + int32_t(kept) * width;
            if (i < cells) {
                row.Cells[i + kept] = row.Cells[i];
                row.Padding[i + kept] = row.Padding[i];
                row.Shading[i + kept] = row.Shading[i];
            }
        }
        for (size_t k = 0; k < kept; ++k) {
            row.Bounds[at + k + 1] = row.Bounds[at + k] + width;
            row.Cells[at + k] = TDocCellProps {};
            row.Padding[at + k].fill(kUnset32);
            row.Shading[at + k] = kUnset32;
        }
        row.CellCount += int32_t(kept);
        return;
    }
    case 0x5622: {
        const size_t first = ByteAt(operand, 0);
        const size_t limit = std::min<size_t>(ByteAt(operand, 1), cells);
        if (first >= limit)
            return;
        const int32_t removed = row.Bounds[limit] - row.Bounds[first];
        const size_t gone = limit - first;
        for (size_t i = limit; i <= cells; ++i) {
            row.Bounds[i - gone] = row.Bounds[i] - removed;
            if (i < cells) {
                row.Cells[i - gone] = row.Cells[i];
                row.Padding[i - gone] = row.Padding[i];
                row.Shading[i - gone] = row.Shading[i];
            }
        }
        row.CellCount -= int32_t(gone);
        return;
    }
    case 0x7623: {
        const size_t first = ByteAt(operand, 0);
        const size_t limit = std::min<size_t>(ByteAt(operand, 1), cells);
        const int32_t width = S16(operand, 2);
        if (first >= limit)
            return;
        const int32_t oldLimit = row.Bounds[limit];
        for (size_t k = first + 1; k <= limit; ++k)
            row.Bounds[k] = row.Bounds[k - 1] + width;
        const int32_t change = row.Bounds[limit] - oldLimit;
        for (size_t k = limit + 1; k <= cells; ++k)
            row.Bounds[k] += change;
        return;
    }
    default:
        return;
    }
}

void TDocReader::DefineRow(TBytes def, TDocParProps& par)
{
    if (def.empty())
        return;
    TDocRowProps& row = RowOf(par);
    size_t count = def[0];
    if (count > size_t(kMaxCellsPerRow))
        count = size_t(kMaxCellsPerRow); // the first 63 cells are kept
    // The boundaries of the cells the operand holds.
    const size_t declared = def[0];
    if (1 + 2 * (count + 1) > def.size()) {
        MarkDamaged();
        count = def.size() >= 3 ? (def.size() - 1) / 2 - 1 : 0;
        if (count == 0)
            return;
    }
    row.CellCount = int32_t(count);
    for (size_t i = 0; i <= count; ++i)
        row.Bounds[i] = S16(def, 1 + 2 * i);
    // Vertical merges set before the definition stay; everything else of a cell comes from it.
    for (size_t i = 0; i < count; ++i) {
        const TDocCellProps earlier = row.Cells[i];
        row.Cells[i] = TDocCellProps {};
        row.Cells[i].Merged = earlier.Merged;
        row.Cells[i].MergeFirst = earlier.MergeFirst;
        row.Padding[i].fill(kUnset32);
    }
    const size_t tcSize = word97_ ? 20 : 10;
    size_t at = 1 + 2 * (std::min(declared, size_t(255)) + 1);
    for (size_t i = 0; i < count && at + tcSize <= def.size(); ++i, at += tcSize) {
        TDocCellProps& cell = row.Cells[i];
        const uint16_t flags = Word16(def.data() + at);
        // Across (both versions): 1 the first cell of a merged set, 2 and 3 a cell merged into the one
        // before.
        cell.HMerge = (flags & 3) == 1 ? 1 : (flags & 3) != 0 ? 2 : 0;
        if (word97_) {
            cell.Merged |= (flags >> 5) & 1;
            cell.MergeFirst |= (flags >> 6) & 1;
            cell.VAlign = std::min((flags >> 7) & 3, 2);
            cell.Flag = (flags >> 14) & 1;
            for (size_t s = 0; s < 4; ++s)
                cell.Borders[kTcSides[s]] = DocBorder80(Word32(def.data() + at + 4 + 4 * s));
        } else {
            for (size_t s = 0; s < 4; ++s)
                cell.Borders[kTcSides[s]] = DocBorder16(Word16(def.data() + at + 2 + 2 * s));
        }
    }
}

std::vector<uint8_t> TDocReader::CellsMergedAcross(const TDocParProps& par) const
{
    std::vector<uint8_t> merged;
    if (!par.Row)
        return merged;
    const TDocRowProps& row = *par.Row;
    const int32_t cells = std::clamp(row.CellCount, 0, kMaxCellsPerRow);
    merged.assign(size_t(cells), 0);
    bool open = false;
    for (int32_t i = 0; i < cells; ++i) {
        const int32_t kind = row.Cells[size_t(i)].HMerge;
        merged[size_t(i)] = kind == 2 && open ? 1 : 0;
        open = kind == 1 || (kind == 2 && open);
    }
    return merged;
}

TTableRow* TDocReader::BuildRow(const TDocParProps& par, bool mergeAcross)
{
    const TDocRowProps& row = *par.Row;
    const std::vector<uint8_t> mergedAway = mergeAcross ? CellsMergedAcross(par) : std::vector<uint8_t>();
    const int32_t fileCells = std::clamp(row.CellCount, 0, kMaxCellsPerRow);
    const int32_t cells = fileCells - int32_t(std::count(mergedAway.begin(), mergedAway.end(), uint8_t(1)));
    auto owned = std::make_unique<TTableRow>();
    TRowFormat& f = owned->Format;
    f.Align = row.Align == kUnset32 ? 0 : row.Align;
    f.Left = row.Bounds[0] == kUnset32 ? 0 : row.Bounds[0];
    f.Height = row.Height == kUnset32 ? 0 : row.Height;
    f.WidthPct = row.WidthPct == kUnset32 ? 0 : row.WidthPct;
    const int32_t gap = row.GapHalf == kUnset32 ? 0 : row.GapHalf;
    f.Margins[0] = f.Margins[2] = gap;
    for (int side = 0; side < 4; ++side)
        if (row.DefaultPadding[size_t(side)] != kUnset32)
            f.Margins[side] = row.DefaultPadding[size_t(side)];
    f.BackColor = row.BackColor == kUnset32 ? kAutoColor : row.BackColor;
    f.PatternColor = kUnset32;
    f.ShadingPct = -1;
    f.CantSplit = row.CantSplit == 1;
    f.HeaderRow = row.HeaderRow == 1;
    f.CellCount = cells;
    f.GeometryDirty = 1;
    // The table's own borders stand where a cell has none of its own.
    auto tableBorder = [&](int32_t cell, int side) -> const TBorderSide& {
        switch (side) {
        case bsLeft:
            return row.TableBorders[cell == 0 ? 1 : 5];
        case bsRight:
            return row.TableBorders[cell == cells - 1 ? 3 : 5];
        case bsTop:
            return row.TableBorders[0];
        default:
            return row.TableBorders[2];
        }
    };
    int32_t previous = f.Left;
    for (int32_t i = 0, source = 0; i < cells; ++i, ++source) {
        TCellFormat& cell = f.Cells[i];
        InitCellDefaults(cell);
        const TDocCellProps& props = row.Cells[size_t(source)];
        const int32_t shading = row.Shading[size_t(source)];
        // A cell merged across takes in the cells merged into it: it ends where the last of them ends.
        while (size_t(source + 1) < mergedAway.size() && mergedAway[size_t(source + 1)])
            ++source;
        // Edges never run backwards: a cell is at least one twip wide.
        int32_t right
            = row.Bounds[size_t(source) + 1] == kUnset32 ? previous + 1 : row.Bounds[size_t(source) + 1];
        right = std::max(right, previous + 1);
        cell.Right = right;
        previous = right;
        for (int side = 0; side < 4; ++side)
            cell.Padding[side] = row.Padding[size_t(i)][size_t(side)];
        cell.Aux[0] = props.Flag;
        cell.VAlign = uint8_t(props.VAlign);
        cell.Merged = uint8_t(props.Merged);
        cell.MergeFirst = uint8_t(props.MergeFirst);
        for (int side = 0; side < 4; ++side) {
            const TBorderSide& own = props.Borders[side];
            const bool none = own.Style == 0 && own.Width == 0;
            cell.Borders[side] = none ? tableBorder(i, side) : own;
            if (cell.Borders[side].Style == kNoBorderStyle) {
                cell.Borders[side] = TBorderSide {};
                cell.Borders[side].Colour = kAutoColor;
            }
        }
        cell.BackColor = shading == kUnset32 ? kAutoColor : shading;
    }
    f.Cells.Compact(cells);
    return doc_.AddRow(std::move(owned));
}

} // namespace vel::docread
