// The reader's own state and steps, shared by the files of the Word binary reader: the FIB and the
// streams, the piece table, property runs and their formats, the SPRMs, the style sheet, the fonts
// and the sections.
#pragma once

#include "document/borders/BorderSet.h"
#include "document/model/CharFormat.h"
#include "document/model/ParFormat.h"
#include "document/model/TabStops.h"
#include "formats/import/doc/DocReader.h"
#include "formats/import/rtf/RtfCodePages.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vel {

struct TDocLoadState;
class TDoc;
class TPar;
class TSection;
class TStyleList;

namespace docread {

using TBytes = std::span<const uint8_t>;

inline uint16_t Word16(const uint8_t* p)
{
    return uint16_t(p[0] | p[1] << 8);
}
inline uint32_t Word32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
// The 16-bit word at an offset of a block, 0 past its end.
inline uint16_t Word16At(TBytes b, size_t at)
{
    return at + 2 <= b.size() ? Word16(b.data() + at) : 0;
}
inline uint32_t Word32At(TBytes b, size_t at)
{
    return at + 4 <= b.size() ? Word32(b.data() + at) : 0;
}
inline uint8_t ByteAt(TBytes b, size_t at)
{
    return at < b.size() ? b[at] : 0;
}

// FIB fields by what they are; their offsets differ between Word 97 and Word 6/95.
enum TFibField : int {
    fbCcpText,
    fbCcpFtn,
    fbCcpHdd,
    fbCcpAtn,
    fbCcpEdn,
    fbCcpTxbx,
    fbCcpHdrTxbx,
    fbStshf,
    fbPlcfSed,
    fbPlcfBteChpx,
    fbPlcfBtePapx,
    fbSttbfFfn,
    fbDop,
    fbSttbfAssoc,
    fbClx,
    fbFieldCount
};

// Fields 23-34 of the character property record, after the 23 character format slots.
enum TDocCharField : int {
    cfSpec = 23,
    cfSymbol = 24,
    cfObject = 25,
    cfData = 26,
    cfOle = 27,
    cfPicture = 28,
    cfObjectLocation = 29,
    cfDeleted = 31,
    cfEastAsianFont = 32,
    cfFontHint = 33,
    cfCharset = 34,
};
inline constexpr int kDocCharFields = 35;

struct TDocCharProps {
    std::array<int32_t, kDocCharFields> F;
    void Clear() { F.fill(kUnset32); }
};

// A paragraph's properties as the file gives them: the model's format, then what only this reader
// uses (the drop cap and the table flags, which the table reader will take up).
struct TDocParProps {
    TParFormat Par;
    int32_t Dcs = kUnset32;
    int32_t FromText = kUnset32;
    int32_t InTable = kUnset32;
    int32_t RowEnd = kUnset32;
    void Clear();
};

// Section properties: 31 fields and the width and spacing of up to 64 columns.
enum TDocSectionField : int {
    sfOrientation,
    sfPageWidth,
    sfPageHeight,
    sfLeft,
    sfRight,
    sfTop,
    sfBottom,
    sfHeaderDistance,
    sfFooterDistance,
    sfTitlePage,
    sfHeaderBits,
    sfColumns,
    sfBreakKind,
    sfEvenlySpaced,
    sfColumnSpacing,
    sfLineBetween,
    sfPageNumberFormat,
    sfPageNumberStart,
    sfPageNumberRestart,
    sfFootnotePosition,
    sfFootnoteFormat,
    sfFootnoteStart,
    sfFootnoteRestart,
    sfEndnoteFormat,
    sfEndnoteStart,
    sfEndnoteRestart,
    sfEndnotesHere,
    sfLineNumberRestart,
    sfLineNumberCountBy,
    sfLineNumberDistance,
    sfLineNumberStart,
    sfFieldCount
};
inline constexpr int kDocColumns = 64;
struct TDocSectionProps {
    std::array<int32_t, sfFieldCount> F;
    std::array<std::array<int32_t, 2>, kDocColumns> Columns {}; // width, spacing after
    void Clear() { F.fill(kUnset32); }
    void FillDefaults();
};

// One piece of the piece table: a run of character positions stored at one place of the main
// stream, 8-bit or UTF-16.
struct TDocPiece {
    int64_t Cp = 0;
    int64_t CpEnd = 0;
    uint64_t Offset = 0; // byte offset in the main stream
    bool Unicode = false;
    uint16_t Prm = 0;
};

// The FKP page and run last found for paragraphs or for characters.
struct TDocRunCache {
    std::vector<uint32_t> BinFcs; // the bin table: n+1 FCs
    std::vector<uint32_t> BinPages; // and n page numbers
    int64_t PageNumber = -1;
    std::array<uint8_t, 512> Page {};
    uint32_t FirstFc = 1;
    uint32_t LimitFc = 0; // empty until a run is found
    int32_t PropOffset = -2;
    bool Sequential = false;
};

struct TDocFont {
    uint32_t Handle = 0;
    int32_t Charset = 0;
};

class TDocReader {
public:
    TDocReader(TDocLoadState& state, TDocStreams& streams);
    // False when the file cannot be read at all.
    bool Run(bool& errorReported);

    // --- shared with the other files of the reader

    // FIB.
    bool Word97() const { return word97_; }
    uint32_t FibLong(size_t offset) const;
    uint32_t Fc(TFibField field) const;
    uint32_t Lcb(TFibField field) const;
    // The block a FIB fc/lcb pair names in the table stream, limited to `maxBytes`; empty (and the
    // document marked as damaged) when it lies outside the stream.
    TBytes TableBlock(TFibField field, size_t maxBytes = SIZE_MAX);
    TBytes Block(const std::vector<uint8_t>& stream, uint64_t offset, uint64_t length);
    void MarkDamaged();
    // Takes bytes of properties read from elsewhere (section properties, properties in the data
    // stream) from the budget of one read; false, and the document marked damaged, past it.
    bool SpendPropertyBytes(size_t bytes);

    // DocProperties.cpp
    void ReadDop();
    void ReadAssociatedStrings();
    void ReadPropertySets();

    // DocStyles.cpp
    void ReadFonts();
    void ReadStyleSheet();
    int32_t StyleIndexOfIstd(int32_t istd) const;
    const TDocFont* FontAt(int32_t index) const;

    // DocRuns.cpp
    void ReadBinTables();
    void ReadPieceTable();
    bool FindRun(uint32_t fc, bool paragraph);
    void BuildRunFormats(unsigned what);
    void EmitCharChanges();
    void EmitParStartCodes();
    void ApplyPapx(TBytes papx, TDocParProps& target, bool style, const TParFormat* basedOnFormat);
    void ApplyChpx(TBytes chpx, TDocCharProps& target);
    size_t SprmLength(TBytes grpprl, size_t at) const;
    int CodePageOfRun() const;

    // DocSprms.cpp
    enum class TSprmTarget : uint8_t { Paragraph, StyleParagraph, Character, Modifier };
    void ApplyGrpprl(TBytes grpprl, TDocParProps* par, TDocCharProps* chr, TDocSectionProps* sec, bool style,
        int depth = 0);
    void ApplySprm(uint16_t op, TBytes operand, TDocParProps* par, TDocCharProps* chr, TDocSectionProps* sec,
        bool style, int depth);
    void ApplyCharStyle(int32_t istd, TDocCharProps& chr);

    // DocSections.cpp
    void SectionPropsAt(int64_t cp, TDocSectionProps& out);
    void ApplySectionProps(TSection& section, const TDocSectionProps& props);
    bool SectionEndsAt(int64_t cp) const;
    void BreakSection(int64_t cp);
    void ReadSectionTable();

    TDocLoadState& state_;
    TDoc& doc_;
    TDocStreams& streams_;
    bool word97_ = true;
    bool complex_ = false;
    TBytes fib_;
    size_t fibLimit_ = 0; // FIB offsets below this hold fc/lcb pairs the file has

    // Stories.
    std::array<int64_t, 7> storyLength_ {};

    // The piece table, the grpprls of its Prc entries and the piece being read.
    std::vector<TDocPiece> pieces_;
    std::vector<TBytes> prcs_;
    const TDocPiece* piece_ = nullptr;
    TBytes clx_;

    // Runs and formats.
    TDocRunCache parRuns_;
    TDocRunCache charRuns_;
    TDocParProps runPar_;
    TDocCharProps runChar_;
    TDocParProps effPar_;
    TCharFormat effChar_ {};
    std::array<int32_t, kDocCharFields - kCharSlotCount> effExtra_ {};
    TCharFormat styleChar_ {};
    TCharFormat emitted_ {};
    int32_t defaultLanguage_ = 0;
    bool inModifier_ = false;
    uint64_t propertyBudget_ = 256u << 20;

    // Shared border set and working tab list.
    TBorderSet borders_ {};
    bool bordersChanged_ = false;
    TTabTable tabs_;

    // Fonts and styles.
    std::vector<TDocFont> fonts_;
    bool haveCharStyles_ = false;
    std::vector<int32_t> charStyleIstds_; // istd of each character style of the load's list

    // Sections.
    std::vector<int64_t> sedCps_;
    std::vector<uint32_t> sedFcs_;

    // Text.
    std::u16string pending_;
    TRtfTextConverter converter_;
    std::vector<uint8_t> scratch_;
};

// The SPRM opcode of a single-byte piece modifier's index (0 when the index names none).
uint16_t Prm0Sprm(uint8_t isprm);
// Operand length of a Word 6/95 SPRM opcode (255: a size byte follows).
uint8_t Word6SprmOperandLength(uint8_t op);
// The 16 standard colours of a colour index; 0 and indexes above 16 give the automatic colour.
int32_t ColorOfIndex(uint32_t ico);

} // namespace docread
} // namespace vel
