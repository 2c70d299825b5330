// The section table of the Word binary writer: where each section ends and its page setup,
// columns, start and page numbering, each as a SEPX in the main stream.
#include "document/doc/Doc.h"
#include "document/pages/Section.h"
#include "formats/export/doc/DocRecords.h"
#include "formats/export/doc/DocWriterCore.h"
#include "formats/export/save/SectionMap.h"

#include <algorithm>

namespace vel::docwrite {

namespace {

constexpr size_t kFibPlcfSed = 202;

constexpr uint16_t kSBkc = 0x3009;
constexpr uint16_t kSFTitlePage = 0x300A;
constexpr uint16_t kSCcolumns = 0x500B;
constexpr uint16_t kSDxaColumns = 0x900C;
constexpr uint16_t kSFEvenlySpaced = 0x3005;
constexpr uint16_t kSLBetween = 0x3019;
constexpr uint16_t kSNfcPgn = 0x300E;
constexpr uint16_t kSFPgnRestart = 0x3011;
constexpr uint16_t kSPgnStart = 0x501C;
constexpr uint16_t kSBOrientation = 0x301D;
constexpr uint16_t kSXaPage = 0xB01F;
constexpr uint16_t kSYaPage = 0xB020;
constexpr uint16_t kSDxaLeft = 0xB021;
constexpr uint16_t kSDxaRight = 0xB022;
constexpr uint16_t kSDyaTop = 0x9023;
constexpr uint16_t kSDyaBottom = 0x9024;
constexpr uint16_t kSDyaHdrTop = 0xB017;
constexpr uint16_t kSDyaHdrBottom = 0xB018;

constexpr uint32_t kNoSepx = 0xFFFFFFFFu;

// How a section starts, from the break that ends the section before it.
uint8_t BreakCode(const TSection* previous)
{
    // The first section has no break before it, so it gets the same new-page code as the default
    // case below.
    if (!previous)
        return 2;
    switch (previous->SectionFormat.BreakKind) {
    case sbContinuous:
        return 0;
    case sbEvenPage:
        return 3;
    case sbOddPage:
        return 4;
    default:
        return 2;
    }
}

// Appends one property: the opcode, then an operand whose size comes from the opcode's top three
// bits. 0x3009 >> 13 is 1, so one byte follows; 0xB01F >> 13 is 5, so two bytes follow. An opcode
// that needs a longer operand can't be written through here.
void Sprm(TByteBuffer& out, uint16_t op, int32_t value)
{
    out.Put16(op);
    if ((op >> 13) == 1)
        out.Put8(ClampToByte(value));
    else
        out.Put16(uint16_t(ClampToInt16(value)));
}

} // namespace

void TDocWriter::WriteSectionTable()
{
    std::vector<std::pair<uint32_t, const TSection*>> ends;
    for (const auto& [cp, handle] : sectionBreaks_)
        ends.emplace_back(cp, SectionOfHandle(handle));
    // No break closes the last section, so it is looked up from the paragraph where the saved
    // range ends, with the document's last section as the fallback.
    const TSectionMap map = MapSections(doc_);
    const TSection* last = map.SectionOfPar(range_.End.Par);
    if (!last && !doc_.Sections.empty())
        last = doc_.Sections.back().get();
    ends.emplace_back(ccpText_, last);

    // The table holds the start position 0 and the end positions first, then one 12-byte record
    // per section, which is why `ends` is walked twice. Two sections take 3 * 4 + 2 * 12 = 36
    // bytes.
    TByteBuffer plc;
    plc.Put32(0);
    for (const auto& end : ends)
        plc.Put32(end.first);
    const TSection* previous = nullptr;
    TByteBuffer sepx;
    for (const auto& [cp, section] : ends) {
        // A null section still gets its record, with this marker for an offset, so that positions
        // and records stay in step.
        uint32_t fcSepx = kNoSepx;
        if (section) {
            sepx.Clear();
            const TPageParams& p = section->PageSetup;
            Sprm(sepx, kSBkc, BreakCode(previous));
            if (p.PageFlag2)
                Sprm(sepx, kSFTitlePage, 1);
            Sprm(sepx, kSBOrientation, p.PageFlag == 1 ? 2 : 1);
            Sprm(sepx, kSXaPage, p.PageWidth);
            Sprm(sepx, kSYaPage, p.PageHeight);
            Sprm(sepx, kSDxaLeft, p.LeftMargin);
            Sprm(sepx, kSDxaRight, p.RightMargin);
            Sprm(sepx, kSDyaTop, p.TopMargin);
            Sprm(sepx, kSDyaBottom, p.BottomMargin);
            Sprm(sepx, kSDyaHdrTop, p.HeaderDistance);
            Sprm(sepx, kSDyaHdrBottom, p.FooterDistance);
            const TSectionFormat& f = section->SectionFormat;
            const int32_t columns = UsableColumnCount(f);
            if (columns > 1) {
                // The stored number is one less than the column count: three columns are written
                // as 2.
                Sprm(sepx, kSCcolumns, columns - 1);
                Sprm(sepx, kSDxaColumns, f.Spacing);
                Sprm(sepx, kSFEvenlySpaced, f.EvenlySpaced ? 1 : 0);
            }
            if (f.LineBetween)
                Sprm(sepx, kSLBetween, 1);
            if (const int32_t nfc = PageNumberFormatToNfc(section->PageNumberFormat); nfc != 0)
                Sprm(sepx, kSNfcPgn, nfc);
            // A negative start means the numbering runs on from the section before, so neither
            // property is written.
            if (section->PageNumberStart >= 0) {
                Sprm(sepx, kSFPgnRestart, 1);
                Sprm(sepx, kSPgnStart, section->UsablePageNumberStart());
            }
            // The offset is taken after the alignment and points at the length word, which counts
            // the property bytes and not itself.
            main_.Align(2);
            fcSepx = uint32_t(main_.Size());
            main_.Put16(uint32_t(sepx.Size()));
            main_.PutBytes(sepx.Span());
        }
        plc.Put16(0);
        plc.Put32(fcSepx);
        plc.Put16(0);
        plc.Put32(0);
        // The model keeps a break on the section it ends, while the file keeps it on the section
        // it starts, hence the look back.
        previous = section;
    }
    PutTableBlock(kFibPlcfSed, plc.Span());
}

} // namespace vel::docwrite
