// Sections of the Word binary reader: the section descriptors, their section SPRMs and what they
// give a section of the document.
#include "document/doc/Doc.h"
#include "document/model/ParContent.h"
#include "document/pages/Section.h"
#include "formats/import/doc/DocReaderCore.h"
#include "formats/import/load/DocLoadState.h"

#include <algorithm>

namespace vel::docread {

namespace {

// Reads the section table of a Word binary document and turns the properties of a section into
// page, column, numbering and note settings of the model. ReadSectionTable keeps the section
// bounds and the offsets of the property blocks. SectionPropsAt finds the block for a text
// position, has its SPRMs stored through ApplySectionSprm in a flat array of fields, and fills the
// gaps from the default table. ApplySectionProps copies that array into a section, and
// BreakSection joins these steps where one section ends and the next begins. ReadSectionTable has
// to run first, because the lookups work on the arrays it fills.
constexpr int32_t kSectionDefaults[sfFieldCount]
    = { 1, 12240, 15840, 1800, 1800, 1440, 1440, 720, 720, 0, 0, 0, 2, 1, 720, 0, 0, 1, 0, kUnset32, kUnset32,
          kUnset32, kUnset32, kUnset32, kUnset32, kUnset32, 1, 0, 0, 0, 0 };

// One table row: the opcode, the slot of TDocSectionProps::F it writes, and whether a two-byte
// operand is sign-extended. An operand of 0xFFFF is -1 for a left margin but 65535 for a page
// width.
struct TSprmField {
    uint16_t op;
    int8_t field;
    bool isSigned;
};

// The column count and the per-column widths and gaps have no rows, because ApplySectionSprm
// handles them before it searches the table.
constexpr TSprmField kWord97Fields[] = { { 0x301D, sfOrientation, false }, { 0xB01F, sfPageWidth, false },
    { 0xB020, sfPageHeight, false }, { 0xB021, sfLeft, true }, { 0xB022, sfRight, true },
    { 0x9023, sfTop, true }, { 0x9024, sfBottom, true }, { 0xB017, sfHeaderDistance, false },
    { 0xB018, sfFooterDistance, false }, { 0x300A, sfTitlePage, false }, { 0x3009, sfBreakKind, false },
    { 0x3005, sfEvenlySpaced, false }, { 0x900C, sfColumnSpacing, true }, { 0x3019, sfLineBetween, false },
    { 0x300E, sfPageNumberFormat, false }, { 0x501C, sfPageNumberStart, false },
    { 0x3011, sfPageNumberRestart, false }, { 0x303B, sfFootnotePosition, false },
    { 0x5040, sfFootnoteFormat, false }, { 0x503F, sfFootnoteStart, false },
    { 0x303C, sfFootnoteRestart, false }, { 0x5042, sfEndnoteFormat, false },
    { 0x5041, sfEndnoteStart, false }, { 0x303E, sfEndnoteRestart, false }, { 0x3012, sfEndnotesHere, false },
    { 0x3013, sfLineNumberRestart, false }, { 0x5015, sfLineNumberCountBy, false },
    { 0x9016, sfLineNumberDistance, true }, { 0x501B, sfLineNumberStart, false } };

// No row here writes the footnote or endnote format, start or restart fields, so for Word 6/95
// they keep whatever FillDefaults leaves in them.
constexpr TSprmField kWord6Fields[] = { { 138, sfEvenlySpaced, false }, { 142, sfBreakKind, false },
    { 143, sfTitlePage, false }, { 145, sfColumnSpacing, true }, { 147, sfPageNumberFormat, false },
    { 150, sfPageNumberRestart, false }, { 151, sfEndnotesHere, false }, { 152, sfLineNumberRestart, false },
    { 153, sfHeaderBits, false }, { 154, sfLineNumberCountBy, false }, { 155, sfLineNumberDistance, true },
    { 156, sfHeaderDistance, false }, { 157, sfFooterDistance, false }, { 158, sfLineBetween, false },
    { 160, sfLineNumberStart, false }, { 161, sfPageNumberStart, false }, { 162, sfOrientation, false },
    { 164, sfPageWidth, false }, { 165, sfPageHeight, false }, { 166, sfLeft, true }, { 167, sfRight, true },
    { 168, sfTop, true }, { 169, sfBottom, true } };

// The value of an operand as wide as the SPRM's operand (1, 2 or 4 bytes).
int32_t OperandValue(TBytes operand, bool isSigned)
{
    // A signed operand of four bytes or more falls through to the next test and is read from its
    // first two bytes. A one-byte operand is taken as unsigned whatever the flag says.
    if (operand.size() >= 4 && !isSigned)
        return int32_t(Word32At(operand, 0));
    if (operand.size() >= 2)
        return isSigned ? int32_t(int16_t(Word16At(operand, 0))) : int32_t(Word16At(operand, 0));
    return ByteAt(operand, 0);
}

} // namespace

// Runs after the section's own SPRMs, so values from the file are kept. A field whose default is
// itself kUnset32 stays unset, which lets ApplySectionProps tell a note option that was given from
// one that was not.
void TDocSectionProps::FillDefaults()
{
    for (int i = 0; i < sfFieldCount; ++i)
        if (F[size_t(i)] == kUnset32)
            F[size_t(i)] = kSectionDefaults[i];
}

// Returns true when the opcode is a known section SPRM, even if a short operand or a column index
// out of range meant that nothing was stored. False means the opcode is unknown and sec is
// untouched.
bool ApplySectionSprm(bool word97, uint16_t op, TBytes operand, TDocSectionProps& sec)
{
    const bool columnWidth = word97 ? op == 0xF203 : op == 136;
    const bool columnSpacing = word97 ? op == 0xF204 : op == 137;
    if (columnWidth || columnSpacing) {
        // A column index past the 64 columns a section has names no column.
        const uint8_t column = ByteAt(operand, 0);
        if (operand.size() >= 3 && column < kDocColumns)
            sec.Columns[column][columnWidth ? 0 : 1] = int16_t(Word16At(operand, 1));
        return true;
    }
    if (word97 ? op == 0x500B : op == 144) {
        // The operand holds one less than the number of columns: 0 gives one column, 2 gives
        // three.
        sec.F[sfColumns] = int32_t(Word16At(operand, 0)) + 1;
        return true;
    }
    for (const TSprmField& field :
        word97 ? std::span<const TSprmField>(kWord97Fields) : std::span<const TSprmField>(kWord6Fields)) {
        if (field.op == op) {
            // Word 97 operands are as wide as the opcode says; Word 6/95 ones as their table says.
            const size_t width = word97 ? ((op >> 13) == 0 || (op >> 13) == 1 ? 1
                                         : (op >> 13) == 3                    ? 4
                                                                              : 2)
                                        : operand.size();
            // The top three bits of the opcode choose the width: 0x301D gives 1 and reads one
            // byte, 0xB01F gives 5 and reads two. The std::min keeps first() within bounds when
            // the operand is shorter than that.
            sec.F[size_t(field.field)]
                = OperandValue(operand.first(std::min(width, operand.size())), field.isSigned);
            return true;
        }
    }
    return false;
}

void TDocReader::ReadSectionTable()
{
    const TBytes plc = TableBlock(fbPlcfSed);
    if (plc.size() < 4)
        return;
    // The table holds n + 1 positions of 4 bytes, then n descriptors of 12 bytes, hence (size - 4)
    // / 16. With 36 bytes n is 2: the positions fill bytes 0 to 11 and the block offsets, 2 bytes
    // into each descriptor, are read at 14 and 26.
    const size_t n = std::min((plc.size() - 4) / 16, kMaxDocSections);
    sedCps_.resize(n + 1);
    sedFcs_.resize(n);
    for (size_t i = 0; i <= n; ++i)
        sedCps_[i] = Word32(plc.data() + 4 * i);
    for (size_t i = 0; i < n; ++i)
        sedFcs_[i] = Word32(plc.data() + 4 * (n + 1) + 12 * i + 2);
}

bool TDocReader::SectionEndsAt(int64_t cp) const
{
    if (sedCps_.size() < 2)
        return false;
    // The first entry is the start of the first section, not an end, so it is skipped. The binary
    // search needs the positions in ascending order.
    return std::binary_search(sedCps_.begin() + 1, sedCps_.end(), cp);
}

// A negative cp asks for the last section. The result is rebuilt from scratch, so the same out can
// be reused for several calls.
void TDocReader::SectionPropsAt(int64_t cp, TDocSectionProps& out)
{
    out.Clear();
    out.Columns = {};
    const size_t n = sedFcs_.size();
    size_t index = n;
    if (n > 0) {
        if (cp < 0) {
            index = n - 1;
        } else {
            // Finds the first section end beyond cp, so a position equal to an end belongs to the
            // following section. With ends 100 and 250, cp 99 gives section 0, cp 100 gives 1, and
            // cp 250 gives 2, which is past the last section and leaves the defaults.
            const auto it = std::upper_bound(sedCps_.begin() + 1, sedCps_.end(), cp);
            index = size_t(it - (sedCps_.begin() + 1));
        }
    }
    // An offset of 0xFFFFFFFF marks a section without a property block, which then consists of
    // defaults.
    if (index < n && sedFcs_[index] != 0xFFFFFFFFu) {
        const uint32_t fc = sedFcs_[index];
        const TBytes size = Block(streams_.Main, fc, 2);
        if (size.size() == 2) {
            // The block starts with a two-byte length, and the SPRMs follow it.
            const TBytes sepx = Block(streams_.Main, uint64_t(fc) + 2, Word16(size.data()));
            if (SpendPropertyBytes(sepx.size()))
                ApplyGrpprl(sepx, nullptr, nullptr, &out, false);
        }
    }
    out.FillDefaults();
    // An odd Prm is an index into prcs_ shifted left by one, so 5 means entry 2. These SPRMs come
    // last and override both the section's block and the defaults.
    if (piece_ && piece_->Prm != 0 && (piece_->Prm & 1) && size_t(piece_->Prm >> 1) < prcs_.size())
        ApplyGrpprl(prcs_[piece_->Prm >> 1], nullptr, nullptr, &out, false);
}

void TDocReader::ApplySectionProps(TSection& section, const TDocSectionProps& props)
{
    const auto& f = props.F;
    TPageParams& page = section.PageSetup;
    page.PageFlag = f[sfOrientation] != 1 ? 1 : 0;
    page.PageWidth = f[sfPageWidth];
    page.PageHeight = f[sfPageHeight];
    page.LeftMargin = f[sfLeft];
    page.RightMargin = f[sfRight];
    page.TopMargin = f[sfTop];
    page.BottomMargin = f[sfBottom];
    page.HeaderDistance = f[sfHeaderDistance];
    page.FooterDistance = f[sfFooterDistance];
    page.PageFlag2 = f[sfTitlePage] ? 1 : 0;
    page.PageFlag3 = f[sfEndnotesHere] == 0 ? 1 : 0;
    TSectionFormat& columns = section.SectionFormat;
    // The count is limited to what the model can hold; a count of zero or less becomes one column.
    columns.ColumnCount = std::clamp(f[sfColumns], 1, kMaxColumns);
    columns.EvenlySpaced = f[sfEvenlySpaced];
    columns.Spacing = f[sfColumnSpacing];
    for (int i = 0; i < kDocColumns; ++i) {
        columns.Columns[i].Width = props.Columns[size_t(i)][0];
        columns.Columns[i].SpaceAfter = props.Columns[size_t(i)][1];
    }
    columns.LineBetween = f[sfLineBetween] ? 1 : 0;
    switch (f[sfPageNumberFormat]) {
    case 1:
        section.PageNumberFormat = pnUpperRoman;
        break;
    case 2:
        section.PageNumberFormat = pnLowerRoman;
        break;
    case 3:
        section.PageNumberFormat = pnUpperLetters;
        break;
    case 4:
        section.PageNumberFormat = pnLowerLetters;
        break;
    default:
        section.PageNumberFormat = pnDecimal;
        break;
    }
    // A start of -1 stands for numbering that does not restart here, so the stored start number
    // counts only together with the restart field.
    section.SetPageNumberStart(f[sfPageNumberRestart] ? f[sfPageNumberStart] : -1);
    // Later sections begin with the note options of the first one, and the fields given for this
    // section are then laid over them. The first section must therefore have its own options
    // before others are applied.
    if (!doc_.Sections.empty() && doc_.Sections.front().get() != &section) {
        section.FootnoteOptions = doc_.Sections.front()->FootnoteOptions;
        section.EndnoteOptions = doc_.Sections.front()->EndnoteOptions;
    }
    auto setIf = [](int32_t& target, int32_t value) {
        if (value != kUnset32)
            target = value;
    };
    setIf(section.FootnoteOptions.Position, f[sfFootnotePosition]);
    setIf(section.FootnoteOptions.NumberFormat, f[sfFootnoteFormat]);
    setIf(section.FootnoteOptions.StartNumber, f[sfFootnoteStart]);
    setIf(section.FootnoteOptions.Restart, f[sfFootnoteRestart]);
    setIf(section.EndnoteOptions.NumberFormat, f[sfEndnoteFormat]);
    setIf(section.EndnoteOptions.StartNumber, f[sfEndnoteStart]);
    setIf(section.EndnoteOptions.Restart, f[sfEndnoteRestart]);
    const int32_t countBy = f[sfLineNumberCountBy];
    page.LineNumberCountBy = countBy < 0 || countBy > 100 ? 0 : countBy;
    page.LineNumberRestart = uint8_t(std::clamp(f[sfLineNumberRestart], 0, 2));
    const int32_t distance = f[sfLineNumberDistance];
    page.LineNumberDistance = distance < 0 || distance > 31680 ? 0 : distance;
    // The file stores the first line number less one, so 0 becomes 1. Results outside 1 to 32767
    // also become 1.
    const int32_t start = f[sfLineNumberStart] + 1;
    page.LineNumberStart = start < 1 || start > 32767 ? 1 : start;
}

// Needs at least one section in the document and a current paragraph, which receives the break
// code with the handle of the ending section.
void TDocReader::BreakSection(int64_t cp)
{
    // The section list holds owning pointers, so this address stays valid when AddSection extends
    // the list.
    TSection* ending = doc_.Sections.back().get();
    state_.CurPar->AppendCode(pcSectionBreak, uint32_t(ending->Handle()));
    auto next = std::make_unique<TSection>(&doc_);
    next->Assign(*ending);
    next->Index = int32_t(doc_.Sections.size());
    TSection* added = doc_.AddSection(std::move(next));
    TDocSectionProps props;
    // The break kind is a property of the section that begins, while the model keeps it on the
    // section that ends. Hence the following position is looked up first and its kind goes into
    // ending; kinds without a case leave the copied or earlier value in place.
    SectionPropsAt(cp + 1, props);
    switch (props.F[sfBreakKind]) {
    case 0:
        ending->SectionFormat.BreakKind = sbContinuous;
        break;
    case 2:
        ending->SectionFormat.BreakKind = sbNewPage;
        break;
    case 3:
        ending->SectionFormat.BreakKind = sbEvenPage;
        break;
    case 4:
        ending->SectionFormat.BreakKind = sbOddPage;
        break;
    default:
        break;
    }
    ApplySectionProps(*added, props);
    // The ending section is applied again from its own position, cp. With a section end at 100 and
    // the break at 99, position 99 gives the ending section and 100 the new one.
    SectionPropsAt(cp, props);
    ApplySectionProps(*ending, props);
}

} // namespace vel::docread
