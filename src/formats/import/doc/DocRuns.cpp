// Property runs of the Word binary reader: the piece table, the FKP pages of the bin tables, the
// formats built from a run's properties, the piece modifiers and the codes written for them.
#include "document/doc/Doc.h"
#include "document/model/ParContent.h"
#include "document/styles/StyleList.h"
#include "formats/import/doc/DocReaderCore.h"
#include "formats/import/load/DocLoadState.h"

#include <algorithm>

namespace vel::docread {

namespace {

// In these slots the values 128 and 129 are not formatting values but references to the paragraph
// style, which MergeChar resolves. A toggle missing from this list would have 128 or 129 stored in
// the format as it stands.
constexpr int kToggleSlots[] = { csBold, csItalic, csStrike, csDoubleStrike, csSmallCaps, csAllCaps, csShadow,
    csOutline, csEmboss, csEngrave };

bool IsToggleSlot(int slot)
{
    return std::find(std::begin(kToggleSlots), std::end(kToggleSlots), slot) != std::end(kToggleSlots);
}

// Operand lengths of Word 6/95 SPRMs by opcode, as ranges of opcodes sharing a length.
struct TLengthRange {
    // Both ends are inclusive. A length of 255 is not a size: it marks an opcode whose operand
    // starts with its own byte count.
    uint8_t first, last, length;
};
// The ranges run from 0 to 255 without gap or overlap, so each opcode gets exactly one entry.
// Opcodes 23, 188 and 190 are marked 255 here too, but SprmLength handles them before it looks at
// the table.
constexpr TLengthRange kWord6Lengths[] = { { 0, 1, 0 }, { 2, 2, 2 }, { 3, 3, 255 }, { 4, 11, 1 },
    { 12, 12, 255 }, { 13, 14, 1 }, { 15, 15, 255 }, { 16, 19, 2 }, { 20, 20, 4 }, { 21, 22, 2 },
    { 23, 23, 255 }, { 24, 25, 1 }, { 26, 28, 2 }, { 29, 29, 1 }, { 30, 36, 2 }, { 37, 37, 1 }, { 38, 43, 2 },
    { 44, 44, 1 }, { 45, 49, 2 }, { 50, 51, 1 }, { 52, 64, 0 }, { 65, 67, 1 }, { 68, 68, 255 }, { 69, 69, 2 },
    { 70, 70, 4 }, { 71, 71, 1 }, { 72, 72, 2 }, { 73, 73, 3 }, { 74, 74, 255 }, { 75, 75, 1 }, { 76, 79, 0 },
    { 80, 80, 2 }, { 81, 82, 255 }, { 83, 84, 0 }, { 85, 92, 1 }, { 93, 93, 2 }, { 94, 94, 1 }, { 95, 95, 3 },
    { 96, 97, 2 }, { 98, 98, 1 }, { 99, 99, 2 }, { 100, 102, 1 }, { 103, 103, 255 }, { 104, 104, 1 },
    { 105, 106, 255 }, { 107, 107, 2 }, { 108, 108, 255 }, { 109, 110, 2 }, { 111, 116, 0 }, { 117, 119, 1 },
    { 120, 120, 255 }, { 121, 124, 2 }, { 125, 130, 0 }, { 131, 132, 2 }, { 133, 133, 255 }, { 134, 135, 0 },
    { 136, 137, 3 }, { 138, 139, 1 }, { 140, 141, 2 }, { 142, 143, 1 }, { 144, 145, 2 }, { 146, 147, 1 },
    { 148, 149, 2 }, { 150, 153, 1 }, { 154, 157, 2 }, { 158, 159, 1 }, { 160, 161, 2 }, { 162, 162, 1 },
    { 163, 163, 0 }, { 164, 171, 2 }, { 172, 181, 0 }, { 182, 184, 2 }, { 185, 186, 1 }, { 187, 187, 12 },
    { 188, 188, 255 }, { 189, 189, 2 }, { 190, 191, 255 }, { 192, 192, 4 }, { 193, 193, 5 }, { 194, 194, 4 },
    { 195, 195, 2 }, { 196, 196, 4 }, { 197, 198, 2 }, { 199, 199, 5 }, { 200, 200, 4 }, { 201, 255, 0 } };

// Spreads the ranges into one entry per opcode at compile time, so a lookup is a single index. The
// loop counter is an int because the last range ends at 255, where a uint8_t would wrap to 0 and
// never leave the loop.
constexpr std::array<uint8_t, 256> MakeWord6Lengths()
{
    std::array<uint8_t, 256> table {};
    for (const TLengthRange& range : kWord6Lengths)
        for (int op = range.first; op <= range.last; ++op)
            table[size_t(op)] = range.length;
    return table;
}
constexpr std::array<uint8_t, 256> kWord6LengthTable = MakeWord6Lengths();

// The SPRMs a single-byte piece modifier can name, by its index (the indexes not listed name none).
constexpr std::pair<uint8_t, uint16_t> kPrm0[]
    = { { 0x04, 0x2602 }, { 0x05, 0x2403 }, { 0x07, 0x2405 }, { 0x08, 0x2406 }, { 0x09, 0x2407 },
          { 0x0C, 0x260A }, { 0x0D, 0x2470 }, { 0x0E, 0x240C }, { 0x18, 0x2416 }, { 0x19, 0x2417 },
          { 0x1D, 0x261B }, { 0x25, 0x2423 }, { 0x2C, 0x242A }, { 0x32, 0x2430 }, { 0x33, 0x2431 },
          { 0x35, 0x2433 }, { 0x36, 0x2434 }, { 0x37, 0x2435 }, { 0x38, 0x2436 }, { 0x39, 0x2437 },
          { 0x3A, 0x2438 }, { 0x41, 0x0800 }, { 0x42, 0x0801 }, { 0x43, 0x0802 }, { 0x47, 0x0806 },
          { 0x4B, 0x080A }, { 0x4D, 0x2A0C }, { 0x4E, 0x0858 }, { 0x4F, 0x2859 }, { 0x50, 0x0811 },
          { 0x51, 0x0818 }, { 0x53, 0x2A33 }, { 0x55, 0x0835 }, { 0x56, 0x0836 }, { 0x57, 0x0837 },
          { 0x58, 0x0838 }, { 0x59, 0x0839 }, { 0x5A, 0x083A }, { 0x5B, 0x083B }, { 0x5C, 0x083C },
          { 0x5E, 0x2A3E }, { 0x62, 0x2A42 }, { 0x68, 0x2A48 }, { 0x73, 0x2A53 }, { 0x74, 0x0854 },
          { 0x75, 0x0855 }, { 0x76, 0x0856 }, { 0x77, 0x2E00 }, { 0x78, 0x2640 } };

} // namespace

// Returns 0 for an index that names no SPRM; no entry has that opcode, so callers can test for it.
// Each opcode listed has 0 or 1 in its top three bits, which SprmLength reads as a one-byte
// operand, just what a single-byte modifier carries. Index 0x55, for example, gives 0x0835.
uint16_t Prm0Sprm(uint8_t isprm)
{
    for (const auto& [index, sprm] : kPrm0)
        if (index == isprm)
            return sprm;
    return 0;
}

// The index counts from 1, with 0 and anything above 16 meaning the automatic colour. Index 2
// reads kColors[1], 0xFF0000, which is blue because the red byte is the lowest.
int32_t ColorOfIndex(uint32_t ico)
{
    // 0x00BBGGRR values of the 16 standard colours.
    static constexpr int32_t kColors[16] = { 0x000000, 0xFF0000, 0xFFFF00, 0x00FF00, 0xFF00FF, 0x0000FF,
        0x00FFFF, 0xFFFFFF, 0x800000, 0x808000, 0x008000, 0x800080, 0x000080, 0x008080, 0x808080, 0xC0C0C0 };
    if (ico == 0 || ico > 16)
        return kAutoColor;
    return kColors[ico - 1];
}

// Returns the whole size of the SPRM at the position, opcode included. The position must lie
// inside the grpprl. The result comes from the file's own counts and can exceed the bytes that are
// left, so the caller has to compare it with the remainder, as ApplyGrpprl does.
size_t TDocReader::SprmLength(TBytes g, size_t at) const
{
    const size_t left = g.size() - at;
    if (word97_) {
        if (left < 2)
            return left;
        const uint16_t op = Word16(g.data() + at);
        // The top three bits of a 2-byte opcode give the operand size. 0x4A30 shifted by 13 is 2,
        // so it takes 2 bytes of opcode and 2 of operand, 4 in all. The value 6 is the only one
        // left to the default branch and means a variable length.
        switch (op >> 13) {
        case 0:
        case 1:
            return 3;
        case 2:
        case 4:
        case 5:
            return 4;
        case 3:
            return 6;
        case 7:
            return 5;
        default:
            break;
        }
        // These two carry a 16-bit count that is one more than the number of bytes after it. A
        // count of 10 gives 13 bytes: 2 of opcode, 2 of count and 9 of data.
        if (op == 0xD608 || op == 0xD606)
            return size_t(Word16At(g, at + 2)) + 3;
        const uint8_t size = ByteAt(g, at + 2);
        // A size byte of 255 cannot hold the real length, so it is worked out from the two lists:
        // 4 bytes per deletion, 3 per addition, plus the size byte and the two counters. With 2
        // deletions and 1 addition that is 2 + (8 + 3 + 3) = 16 bytes.
        if (op == 0xC615 && size == 255) {
            const size_t deletions = ByteAt(g, at + 3);
            const size_t additions = ByteAt(g, at + 4 + 4 * deletions);
            return 2 + (4 * deletions + 3 * additions + 3);
        }
        return size_t(size) + 3;
    }
    const uint8_t op = g[at];
    // The same tab list as 0xC615 above, but behind a one-byte opcode, so each offset and the
    // total are one less.
    if (op == 23) {
        const uint8_t size = ByteAt(g, at + 1);
        if (size != 255)
            return size_t(size) + 2;
        const size_t deletions = ByteAt(g, at + 2);
        const size_t additions = ByteAt(g, at + 3 + 4 * deletions);
        return 1 + (4 * deletions + 3 * additions + 3);
    }
    // The count is 16 bits wide here and again includes one byte too many: 1 byte of opcode, 2 of
    // count and count - 1 of data add up to count + 2.
    if (op == 188 || op == 190)
        return size_t(Word16At(g, at + 1)) + 2;
    const uint8_t length = kWord6LengthTable[op];
    if (length == 255)
        return size_t(ByteAt(g, at + 1)) + 2;
    return size_t(length) + 1;
}

// Walks a list of SPRMs and hands each to ApplySprm with its operand alone. Callers pass null for
// the kinds of properties they do not collect. What was applied before a cut-off SPRM stays
// applied.
void TDocReader::ApplyGrpprl(
    TBytes g, TDocParProps* par, TDocCharProps* chr, TDocSectionProps* sec, bool style, int depth)
{
    const size_t opLength = word97_ ? 2 : 1;
    // A 2-byte opcode never starts at the last byte.
    const size_t limit = g.size() >= opLength ? g.size() - (opLength - 1) : 0;
    size_t at = 0;
    while (at < limit) {
        const size_t length = SprmLength(g, at);
        if (length < opLength || length > g.size() - at)
            break; // a SPRM cut off by the end of its grpprl
        const uint16_t op = word97_ ? Word16(g.data() + at) : g[at];
        // The opcode that sets a character style is singled out so that ApplyChpx can run the same
        // list twice. In the StyleOnly pass just this opcode gets through, in AllButStyle
        // everything else does, and under All nothing is held back.
        const bool charStyle = op == (word97_ ? 0x4A30 : 80);
        if (charStylePass_ == TCharStylePass::All
            || (charStylePass_ == TCharStylePass::StyleOnly) == charStyle)
            ApplySprm(op, g.subspan(at + opLength, length - opLength), par, chr, sec, style, depth);
        at += length;
    }
}

// Fills the target either for a style definition or for a paragraph of the text. A style starts
// from a cleared format and takes only the tabs of the style it is based on; a paragraph starts
// from the full effective format of its style, so its SPRMs are changes to that.
void TDocReader::ApplyPapx(TBytes papx, TDocParProps& target, bool style, const TParFormat* basedOnFormat)
{
    target.Clear();
    if (style) {
        ClearParFormat(target.Par);
        if (basedOnFormat)
            target.Par.Set(ppTabs, basedOnFormat->Get(ppTabs));
        else
            target.Par.Set(ppWidowControl, 1);
    } else {
        // Word 97 stores the style number in two bytes and Word 6 in one, yet in both the SPRMs
        // start at the third byte. The number is translated to an index of the document's style
        // list before it is used or stored in ppStyle.
        const int32_t istd = word97_ ? Word16At(papx, 0) : ByteAt(papx, 0);
        const int32_t index = StyleIndexOfIstd(istd);
        if (const TStyle* s = doc_.Styles ? doc_.Styles->At(index) : nullptr)
            s->GetEffectiveFormat(nullptr, &target.Par);
        else
            target.Par = DefaultParFormat();
        target.Par.Set(ppStyle, index);
    }
    // The borders and tabs are gathered in members while the SPRMs are applied, so both must be
    // reset first or they would carry over from the paragraph read before. The tabs start from the
    // stops the format already has instead of from none.
    InitBorderSet(borders_);
    bordersChanged_ = false;
    tabs_.Stops.clear();
    if (const TTabTable* table = TabManager().Table(target.Par.Get(ppTabs)))
        tabs_ = *table;
    if (papx.size() > 2)
        ApplyGrpprl(papx.subspan(2), &target, nullptr, nullptr, style);
    // A first-line indent set without a left indent gets an explicit left indent of 0, so the pair
    // is complete when the format is laid over another.
    if (!style && !target.Par.IsUnset(ppFirstIndent) && target.Par.IsUnset(ppLeftIndent))
        target.Par.Set(ppLeftIndent, 0);
    // The border set is written only if a SPRM touched it; otherwise the borders taken from the
    // style stand. A side counts when it has a real style and a width above 0, and with no such
    // side the property becomes 0.
    if (bordersChanged_) {
        // A paragraph keeps the sides it has even when it has no left border.
        bool any = false;
        for (const TBorderSide& side : borders_.Sides)
            any |= side.Style != kNoBorderStyle && side.Style != 0 && side.Width > 0;
        target.Par.Set(ppBorders, any ? InternBorderSet(borders_) : 0);
    }
}

void TDocReader::ApplyChpx(TBytes chpx, TDocCharProps& target)
{
    target.Clear();
    // A run's character style lies under its own formatting wherever the file writes it: the
    // style first, then the rest (a hyperlink keeps its own italic and size over its style's).
    charStylePass_ = TCharStylePass::StyleOnly;
    ApplyGrpprl(chpx, nullptr, &target, nullptr, false);
    charStylePass_ = TCharStylePass::AllButStyle;
    ApplyGrpprl(chpx, nullptr, &target, nullptr, false);
    // The pass has to go back to All, since ApplyPapx and the piece modifiers call ApplyGrpprl
    // without setting it and would otherwise lose SPRMs.
    charStylePass_ = TCharStylePass::All;
}

// Loads the two indexes that FindRun uses to get from a file position to an FKP page. A table
// shorter than 4 bytes leaves its cache without entries, which FindRun allows for.
void TDocReader::ReadBinTables()
{
    const size_t pageBytes = word97_ ? 4 : 2;
    for (const bool paragraph : { true, false }) {
        TDocRunCache& cache = paragraph ? parRuns_ : charRuns_;
        const TBytes plc = TableBlock(paragraph ? fbPlcfBtePapx : fbPlcfBteChpx);
        if (plc.size() < 4)
            continue;
        // The table holds n + 1 positions of 4 bytes and then n page numbers of 4 or 2 bytes. For
        // Word 97, 28 bytes give (28 - 4) / 8 = 3 pages: 16 bytes of positions and 12 of page
        // numbers.
        const size_t n = (plc.size() - 4) / (4 + pageBytes);
        cache.BinFcs.resize(n + 1);
        cache.BinPages.resize(n);
        for (size_t i = 0; i <= n; ++i)
            cache.BinFcs[i] = Word32(plc.data() + 4 * i);
        const uint8_t* pages = plc.data() + 4 * (n + 1);
        for (size_t i = 0; i < n; ++i)
            cache.BinPages[i] = word97_ ? Word32(pages + 4 * i) : Word16(pages + 2 * i);
    }
}

// Maps character positions to places in the file. Word 97 files and fast-saved ones go through the
// piece table; a plain Word 6 file has its text in one stretch and gets a single piece made up
// here.
void TDocReader::ReadPieceTable()
{
    pieces_.clear();
    prcs_.clear();
    const uint64_t textLength = uint64_t(storyLength_[0]) + uint64_t(storyLength_[1])
        + uint64_t(storyLength_[2]) + uint64_t(storyLength_[4]);
    if (!word97_ && !complex_) {
        // One 8-bit piece from the start of the text.
        TDocPiece piece;
        piece.Cp = 0;
        piece.CpEnd = int64_t(std::min<uint64_t>(textLength, INT64_MAX / 2));
        piece.Offset = FibLong(24);
        pieces_.push_back(piece);
        return;
    }
    clx_ = TableBlock(fbClx);
    size_t at = 0;
    // Blocks of type 1 come first, each a type byte, a 16-bit size and a grpprl. Their order must
    // be kept because a piece's Prm refers to them by index. The entries are views of the clx_
    // bytes, not copies, so those bytes must outlive them.
    while (at < clx_.size() && clx_[at] == 1) {
        const size_t size = Word16At(clx_, at + 1);
        if (at + 3 + size > clx_.size()) {
            MarkDamaged();
            return;
        }
        prcs_.push_back(clx_.subspan(at + 3, size));
        at += 3 + size;
    }
    // The piece table itself is the block of type 2. Its absence counts as damage only when the
    // file header gives this table a length.
    if (at >= clx_.size() || clx_[at] != 2) {
        if (Lcb(fbClx) != 0)
            MarkDamaged();
        return;
    }
    const uint64_t size
        = std::min<uint64_t>(Word32At(clx_, at + 1), clx_.size() - std::min(clx_.size(), at + 5));
    const TBytes plc = clx_.subspan(at + 5, size_t(size));
    if (plc.size() < 4)
        return;
    // A table of n pieces takes n + 1 positions of 4 bytes and n descriptors of 8 bytes. So 40
    // bytes hold (40 - 4) / 12 = 3 pieces.
    const size_t n = std::min((plc.size() - 4) / 12, kMaxDocPieces);
    pieces_.reserve(n);
    const uint8_t* descriptors = plc.data() + 4 * (n + 1);
    for (size_t i = 0; i < n; ++i) {
        TDocPiece piece;
        piece.Cp = Word32(plc.data() + 4 * i);
        piece.CpEnd = Word32(plc.data() + 4 * (i + 1));
        const uint8_t* pcd = descriptors + 8 * i;
        const uint32_t fc = Word32(pcd + 2);
        piece.Prm = Word16(pcd + 6);
        // Bit 30 marks text stored as one byte per character, and the rest is then twice the real
        // offset: 0x40000800 means 8-bit text at 0x400. Without the bit the offset is used as it
        // is, and the text is 16-bit only in Word 97.
        if (fc & 0x40000000u) {
            piece.Offset = (fc & ~0x40000000u) / 2;
        } else {
            piece.Offset = fc;
            piece.Unicode = word97_;
        }
        // Pieces that are empty or run backwards are dropped, so CpEnd is above Cp in each one
        // kept. An index into pieces_ can therefore differ from the piece's place in the file.
        if (piece.CpEnd > piece.Cp)
            pieces_.push_back(piece);
    }
}

// Makes the run holding the file position current and reads its properties into runPar_ or
// runChar_. True means they were read anew and the formats built from them are stale. False means
// either that the run is unchanged or that none was found, in which case the earlier properties
// stay.
bool TDocReader::FindRun(uint32_t fc, bool paragraph)
{
    TDocRunCache& cache = paragraph ? parRuns_ : charRuns_;
    if (fc >= cache.FirstFc && fc < cache.LimitFc)
        return false;
    const size_t bxSize = paragraph ? (word97_ ? 13 : 7) : 1;

    // Keeps one page per kind of run, so neighbouring runs do not reread it. When a page cannot be
    // read, the cached one and its number are left as they were.
    auto loadPage = [&](int64_t number) {
        if (number == cache.PageNumber)
            return true;
        if (number < 0)
            return false;
        const TBytes page = Block(streams_.Main, uint64_t(number) * 512, 512);
        if (page.size() != 512)
            return false;
        std::copy(page.begin(), page.end(), cache.Page.begin());
        cache.PageNumber = number;
        return true;
    };
    // The run of the cached page that holds the FC, or -1.
    auto findInPage = [&]() -> int {
        // The last byte of a page is its run count. In front stand count + 1 positions and then
        // one entry per run, which must all fit before that byte. With 13-byte entries 29 runs
        // need 120 + 377 = 497 bytes and pass, while 30 need 514 and the page is refused.
        const uint8_t* p = cache.Page.data();
        const size_t runs = p[511];
        if (runs == 0 || 4 * (runs + 1) + runs * bxSize > 511)
            return -1;
        for (size_t j = 0; j < runs; ++j) {
            if (Word32(p + 4 * j) <= fc && fc < Word32(p + 4 * (j + 1)))
                return int(j);
        }
        return -1;
    };

    int run = -1;
    if (!cache.Sequential) {
        // The search starts at the second position, so the result minus one is the page's index.
        // With positions 100, 200, 300, a file position of 250 finds 300 at index 2 and takes page
        // 1; 50 still tries page 0; 300 gives index 2, past the two pages, and loads nothing.
        const auto next
            = std::upper_bound(cache.BinFcs.begin() + (cache.BinFcs.empty() ? 0 : 1), cache.BinFcs.end(), fc);
        const size_t i = size_t(next - cache.BinFcs.begin()) - (cache.BinFcs.empty() ? 0 : 1);
        if (i < cache.BinPages.size() && loadPage(cache.BinPages[i]))
            run = findInPage();
        if (run < 0) {
            if (complex_)
                return false;
            cache.Sequential = true; // fast-saved Word 6 files list only their first pages
        }
    }
    if (run < 0 && cache.Sequential) {
        // Only the cached page and the one after it are tried, so this search moves forwards. If
        // neither has the run, the later page stays cached when it could be read, and the next
        // call goes on from there.
        const int64_t current = cache.PageNumber;
        for (const int64_t number : { current, current + 1 }) {
            if (loadPage(number) && (run = findInPage()) >= 0)
                break;
        }
        if (run < 0)
            return false;
    }

    const uint8_t* p = cache.Page.data();
    const size_t runs = p[511];
    const uint32_t first = Word32(p + 4 * size_t(run));
    const uint32_t limit = Word32(p + 4 * size_t(run + 1));
    // The first byte of a run's entry is the offset of its properties in the page, counted in
    // 2-byte units: 0xF0 means byte 480. An offset of 0 means there are none, and the run is then
    // built from empty properties.
    const int32_t offset = 2 * int32_t(p[4 * (runs + 1) + size_t(run) * bxSize]);
    // A run with the same start and the same property offset counts as the one already read. Its
    // limit is still updated above, but nothing is parsed again.
    const bool same = first == cache.FirstFc && offset == cache.PropOffset;
    cache.FirstFc = first;
    cache.LimitFc = limit;
    cache.PropOffset = offset;
    if (same)
        return false;
    if (paragraph) {
        TBytes papx;
        if (offset > 0 && offset < 511) {
            size_t count = p[offset];
            size_t start = size_t(offset) + 1;
            size_t length = 2 * count;
            if (word97_) {
                // Word 97 has two forms. A nonzero count gives 2 * count - 1 bytes right after it,
                // so 5 means 9 bytes. A zero count is followed by a second count and 2 * count
                // bytes, so 0 and 5 mean 10 bytes. Word 6 has only 2 * count.
                if (count == 0) {
                    count = p[offset + 1];
                    start = size_t(offset) + 2;
                    length = 2 * count;
                } else {
                    length = 2 * count - 1;
                }
            }
            if (start + length <= 511)
                papx = TBytes(p + start, length);
        }
        // This must come before the style lookup, which reads the ppStyle it sets. Since
        // styleChar_ changes here, the character format has to be rebuilt after a new paragraph
        // run even if the character run is the same.
        ApplyPapx(papx, runPar_, false, nullptr);
        // The paragraph style's character format, in which the runs' relative toggles are read.
        const int32_t index = runPar_.Par.Get(ppStyle);
        styleChar_ = DefaultCharFormat();
        if (const TStyle* s = doc_.Styles ? doc_.Styles->At(index) : nullptr)
            s->GetEffectiveFormat(&styleChar_, nullptr, efKeepLanguage);
        styleChar_[csVertPos] = 0;
    } else {
        TBytes chpx;
        if (offset > 0 && offset < 511) {
            const size_t size = p[offset];
            if (size_t(offset) + 1 + size <= 511)
                chpx = TBytes(p + offset + 1, size);
        }
        ApplyChpx(chpx, runChar_);
    }
    return true;
}

namespace {

// Lays the set slots of a property record over a format: toggles relative to the paragraph style
// become values.
void MergeChar(TCharFormat& target, const int32_t* source, const TCharFormat& styleChar)
{
    for (int slot = kCharSlotCount - 1; slot >= 0; --slot) {
        // An unset slot leaves the target alone, so formats can be laid over each other in order
        // of rising priority.
        const int32_t value = source[slot];
        if (value == kUnset32)
            continue;
        // 128 takes the style's value and 129 flips what the target holds now. For a run in a bold
        // style the target is already 1 from the style, so 128 keeps 1 and 129 gives 0. When a
        // piece modifier is merged, 129 flips the run's own result instead.
        if (IsToggleSlot(slot) && value == 128)
            target[slot] = styleChar[slot];
        else if (IsToggleSlot(slot) && value == 129)
            target[slot] = ((target[slot] & 0xFF) & 0x7F) ^ 1;
        else
            target[slot] = value;
    }
}

} // namespace

// Builds the effective formats from the current runs and piece: bit 1 of the argument asks for the
// paragraph format, bit 2 for the character format, and 3 for both. Later layers win: defaults,
// then the style and the run, then the piece modifier. FindRun must have read the runs first.
void TDocReader::BuildRunFormats(unsigned what)
{
    if (what & 1) {
        effPar_.Clear();
        effPar_.Par = DefaultParFormat();
        OverlayParFormat(effPar_.Par, runPar_.Par);
        effPar_.Dcs = runPar_.Dcs;
        effPar_.FromText = runPar_.FromText;
        effPar_.FrameLeft = runPar_.FrameLeft;
        // The model keeps no frames: a paragraph framed at the right margin or in the middle (a
        // footer's page number, most often) is aligned there instead, so it prints where it stood.
        if ((runPar_.FrameLeft == -8 || runPar_.FrameLeft == -4) && effPar_.Par.Get(ppAlignment) == 0)
            effPar_.Par.Set(ppAlignment, runPar_.FrameLeft == -8 ? 2 : 1);
        effPar_.InTable = runPar_.InTable;
        effPar_.RowEnd = runPar_.RowEnd;
        effPar_.Row = runPar_.Row;
    }
    if (what & 2) {
        effChar_ = DefaultCharFormat();
        effChar_[csSize] = 20;
        effChar_[csLanguage] = defaultLanguage_;
        // The style goes in before the run, because a run's 129 toggle is resolved against the
        // value already in the target.
        MergeChar(effChar_, styleChar_.Slot, styleChar_);
        MergeChar(effChar_, runChar_.F.data(), styleChar_);
        // Fields past the model's own slots live in effExtra_, shifted down by kCharSlotCount.
        // They start at 0, except the two for which -1 means none.
        effExtra_.fill(0);
        effExtra_[cfPicture - kCharSlotCount] = -1;
        effExtra_[cfEastAsianFont - kCharSlotCount] = -1;
        if (!word97_ && !fonts_.empty())
            effExtra_[cfCharset - kCharSlotCount] = fonts_[0].Charset;
        for (int f = kCharSlotCount; f < kDocCharFields; ++f)
            if (runChar_.F[size_t(f)] != kUnset32)
                effExtra_[size_t(f - kCharSlotCount)] = runChar_.F[size_t(f)];
    }
    if (piece_ && piece_->Prm != 0 && (what & 3)) {
        uint8_t single[3];
        TBytes grpprl;
        // With the low bit set, the other 15 bits are an index into prcs_: 0x0007 means entry 3,
        // and an index past the end changes nothing. Otherwise bits 1 to 7 name a SPRM and the
        // high byte is its operand.
        if (piece_->Prm & 1) {
            const size_t index = piece_->Prm >> 1;
            if (index < prcs_.size())
                grpprl = prcs_[index];
        } else {
            const uint8_t isprm = uint8_t((piece_->Prm >> 1) & 0x7F);
            const uint8_t value = uint8_t(piece_->Prm >> 8);
            if (word97_) {
                // The modifier is rewritten as an ordinary grpprl, opcode low byte first, so
                // ApplyGrpprl can read it. 0x01AA has index 0x55 and value 1, which becomes the
                // bytes 35 08 01. In Word 6 the index is the opcode itself.
                const uint16_t sprm = Prm0Sprm(isprm);
                if (sprm != 0) {
                    single[0] = uint8_t(sprm);
                    single[1] = uint8_t(sprm >> 8);
                    single[2] = value;
                    grpprl = TBytes(single, 3);
                }
            } else if (isprm != 0) {
                single[0] = isprm;
                single[1] = value;
                grpprl = TBytes(single, 2);
            }
        }
        if (!grpprl.empty()) {
            inModifier_ = true;
            if (what & 1) {
                // tabs_ may still hold the stops of the paragraph read last, so it is loaded again
                // from the effective format before the modifier changes it.
                tabs_.Stops.clear();
                if (const TTabTable* table = TabManager().Table(effPar_.Par.Get(ppTabs)))
                    tabs_ = *table;
                TDocParProps modified = effPar_;
                ApplyGrpprl(grpprl, &modified, nullptr, nullptr, false);
                effPar_ = modified;
            }
            if (what & 2) {
                // The modifier's character properties go into an empty record first and are then
                // merged, so that its toggles are resolved and the slots it does not name keep the
                // run's values.
                TDocCharProps fresh;
                fresh.Clear();
                ApplyGrpprl(grpprl, nullptr, &fresh, nullptr, false);
                MergeChar(effChar_, fresh.F.data(), styleChar_);
                for (int f = kCharSlotCount; f < kDocCharFields; ++f)
                    if (fresh.F[size_t(f)] != kUnset32)
                        effExtra_[size_t(f - kCharSlotCount)] = fresh.F[size_t(f)];
            }
            inModifier_ = false;
        }
    }
    // Paragraphs of a table are cells' paragraphs in the model too.
    if ((what & 1) && effPar_.InTable == 1)
        effPar_.Par.Set(ppInTable, 1);
    if ((what & 2) && effExtra_[cfFontHint - kCharSlotCount] == 1) {
        // Text marked as East Asian shows in an East Asian font.
        const int32_t eastAsian = effExtra_[cfEastAsianFont - kCharSlotCount];
        if (eastAsian != -1) {
            effChar_[csFont] = eastAsian;
        } else {
            const int32_t charset = effExtra_[cfCharset - kCharSlotCount];
            // A run whose charset is one of these three keeps its font. Otherwise the first font
            // in the table with such a charset is taken, and if there is none the font stays. Only
            // csFont changes: cfCharset keeps its value, and CodePageOfRun goes on reading that.
            if (charset != 128 && charset != 134 && charset != 136) {
                for (const TDocFont& font : fonts_) {
                    if (font.Charset == 128 || font.Charset == 134 || font.Charset == 136) {
                        effChar_[csFont] = int32_t(font.Handle);
                        break;
                    }
                }
            }
        }
    }
}

// Reads the charset left by the last BuildRunFormats call that included the character format. A
// charset without a known code page falls back to 1252.
int TDocReader::CodePageOfRun() const
{
    const int32_t charset = effExtra_[cfCharset - kCharSlotCount];
    if (charset == 2)
        return 1252; // symbol fonts keep their 8-bit codes
    const int page = CodePageOfCharset(charset);
    return page > 0 ? page : 1252;
}

// Writes a code for each slot that differs from what was last written, then remembers the new
// state. A slot going from 1 to 0 gets a code with 0, and an unchanged format writes nothing. The
// current paragraph must exist.
void TDocReader::EmitCharChanges()
{
    TPar& par = *state_.CurPar;
    for (int slot = 0; slot < kCharSlotCount; ++slot)
        if (effChar_[slot] != emitted_[slot])
            par.AppendCode(uint8_t(slot), uint32_t(effChar_[slot]));
    emitted_ = effChar_;
}

// Compares with the document's default format and not with emitted_, so a paragraph states its
// full difference from the defaults whatever the one before ended with. Setting emitted_ at the
// end lets EmitCharChanges continue from here.
void TDocReader::EmitParStartCodes()
{
    TPar& par = *state_.CurPar;
    for (int slot = 0; slot < kCharSlotCount; ++slot)
        if (effChar_[slot] != kUnset32 && effChar_[slot] != state_.DefaultChar[slot])
            par.AppendCode(uint8_t(slot), uint32_t(effChar_[slot]));
    emitted_ = effChar_;
}

} // namespace vel::docread
