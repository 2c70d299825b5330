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
#include "platform/graphics/Geometry.h"

#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace vel {

struct TDocLoadState;
class TAutoList;
class TDocGraphic;
class TDoc;
class TPar;
struct TListLevel;
class TSection;
class TShape;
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
    fbPlcffndRef,
    fbPlcffndTxt,
    fbPlcfHdd,
    fbPlcfendRef,
    fbPlcfendTxt,
    fbFieldCount
};

// Word 97 FIB pairs read only by the later structures: the byte offset of their fc.
inline constexpr size_t kFibPlcfLst = 738;
inline constexpr size_t kFibPlfLfo = 746;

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

// A cell of a row definition; borders in the model's order (left, top, right, bottom).
struct TDocCellProps {
    int32_t Merged = 0;
    int32_t MergeFirst = 0;
    int32_t VAlign = 0;
    int32_t Flag = 0;
    int32_t HMerge = 0; // 1 first of cells merged across, 2 merged into the cell before
    std::array<TBorderSide, 4> Borders {};
};

// The row a row-end paragraph describes: 64 boundaries (boundary 0 the row's left edge, boundary
// i+1 the right edge of cell i), so at most 63 cells.
struct TDocRowProps {
    TDocRowProps();
    int32_t Align = kUnset32;
    int32_t GapHalf = kUnset32;
    int32_t Height = kUnset32;
    int32_t CantSplit = kUnset32;
    int32_t HeaderRow = kUnset32;
    int32_t BackColor = kUnset32;
    int32_t CellCount = kUnset32;
    int32_t WidthPct = kUnset32;
    std::array<int32_t, 64> Bounds;
    std::array<TDocCellProps, 64> Cells;
    std::array<int32_t, 64> Shading;
    std::array<TBorderSide, 6> TableBorders {}; // top, left, bottom, right, inside across, inside down
    std::array<std::array<int32_t, 4>, 64> Padding; // left, top, right, bottom
    std::array<int32_t, 4> DefaultPadding;
};

// A paragraph's properties as the file gives them: the model's format, then what only this reader
// uses (the drop cap, the table flags and, for a row end, its row).
struct TDocParProps {
    TParFormat Par;
    int32_t Dcs = kUnset32;
    int32_t FromText = kUnset32;
    int32_t FrameLeft = kUnset32; // the frame's horizontal position; -4 centred, -8 at the right
    int32_t InTable = kUnset32;
    int32_t RowEnd = kUnset32;
    std::shared_ptr<TDocRowProps> Row; // shared between copies until one changes it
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

    // DocLists.cpp
    void ReadLists();
    // Reads one level (its fixed part, properties and number text) at `at`, moving past it; false,
    // and the document marked as damaged, when it does not fit in the block.
    bool ReadListLevel(TBytes block, size_t& at, TListLevel& level, bool isOverride);
    void ApplyListOfLfo(int32_t ilfo, TDocParProps& par);
    void ApplyAnld(TBytes anld, TDocParProps& par);

    // DocBookmarks.cpp
    void ReadBookmarks();
    // Places the starts and ends of bookmarks up to a CP of the main text.
    void PlaceBookmarks(int64_t cp);
    // Passes bookmarks by (the header story keeps none).
    void SkipBookmarks(int64_t cp);
    int64_t NextBookmarkCp() const
    {
        return nextBookmark_ < bookmarkEvents_.size() ? bookmarkEvents_[nextBookmark_].Cp : INT64_MAX;
    }

    // DocPictures.cpp
    // Appends the inline picture the current run points to; false when there is none to show.
    bool InsertInlinePicture(TPar& par);
    bool PictureOfBlip(TBytes blip, TDocGraphic& graphic);
    // The anchors of the floating objects of the main text and of the header story, the text-box
    // stories and the drawing's blip store.
    void ReadDrawing();
    // What the drawing records say of the shape with this id; false when no shape has it.
    struct TDocShapeRecord {
        uint16_t Type = 0;
        uint32_t Blip = 0;
        int32_t TextBox = -1; // index of its text-box story
        std::vector<std::pair<int32_t, int32_t>> Props;
        std::u16string Description;
        std::vector<std::pair<int32_t, int32_t>> Polygon;
        // How a drawn shape's outline looks: colour (0x00BBGGRR), width in EMU, and the flips.
        int32_t LineColor = 0;
        int32_t LineWidth = 9525;
        bool FlipH = false;
        bool FlipV = false;
        // WordArt: its text, font and style.
        std::u16string WordArtText;
        std::u16string WordArtFont;
        bool WordArtBold = false;
        bool WordArtItalic = false;
        // The turn (degrees in 16.16) and the fill's opacity (16.16).
        int32_t Rotation = 0;
        int32_t FillOpacity = 65536;
    };
    bool ShapeOfSpid(uint32_t spid, TDocShapeRecord& out);
    // Reads the property tables of one shape's records (FOPT and its secondary tables).
    void ReadShapeProperties(uint16_t instance, TBytes table, TDocShapeRecord& out);
    // Appends the floating picture anchored at a CP (of the main text, or relative to the header
    // story); false when there is none.
    bool InsertFloatingPicture(TPar& par, int64_t cp, bool header);
    // The fill colour of the text box anchored at a CP, when the box is filled with a plain colour;
    // kAutoColor otherwise. Its text, read at the anchor, is shaded with it so that light text stays
    // readable.
    int32_t TextBoxFill(int64_t cp, bool header);
    // A line, rectangle or ellipse without text: drawn as a picture of itself.
    static bool IsDrawn(const TDocShapeRecord& record);
    // Gives the shape the picture of its drawing and widens `place` (twips) to hold a line's
    // thickness; false when it cannot be drawn.
    bool DrawShapePicture(const TDocShapeRecord& record, TShape& shape, TRect& place);
    // The CPs (in the whole sequence) of the text of the text box anchored at a CP; false when the
    // object there is no text box.
    bool TextBoxAt(int64_t cp, bool header, int64_t& from, int64_t& to);

    // DocTables.cpp
    TDocRowProps& RowOf(TDocParProps& par);
    void ApplyTableSprm(uint16_t op, TBytes operand, TDocParProps& par);
    bool ApplyWord6TableSprm(uint8_t op, TBytes operand, TDocParProps& par);
    void DefineRow(TBytes def, TDocParProps& par);
    // The cells merged into the cell before them (cells merged across the row), one flag a cell.
    std::vector<uint8_t> CellsMergedAcross(const TDocParProps& par) const;
    // The row of a row end; with `mergeAcross` the cells merged across become one wide cell.
    class TTableRow* BuildRow(const TDocParProps& par, bool mergeAcross = false);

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
    enum class TCharStylePass : uint8_t { All, StyleOnly, AllButStyle };
    TCharStylePass charStylePass_ = TCharStylePass::All;
    uint64_t propertyBudget_ = 256u << 20;

    // Shared border set and working tab list.
    TBorderSet borders_ {};
    bool bordersChanged_ = false;
    TTabTable tabs_;

    // Fonts and styles.
    std::vector<TDocFont> fonts_;
    bool haveCharStyles_ = false;
    std::vector<int32_t> charStyleIstds_; // istd of each character style of the load's list

    // Lists: the definitions (not the document's), the document's list of each override, and the
    // lists this read added.
    std::vector<std::unique_ptr<TAutoList>> listTemplates_;
    std::vector<TAutoList*> lfoLists_;
    std::vector<TAutoList*> ownLists_;
    bool skipNextAnld_ = false;

    // Bookmarks: starts and ends in text order, the names, and the bookmark of each end index.
    struct TBookmarkEvent {
        int64_t Cp;
        bool End;
        uint32_t Index;
        uint32_t EndIndex;
    };
    std::vector<TBookmarkEvent> bookmarkEvents_;
    size_t nextBookmark_ = 0;
    std::vector<std::u16string> bookmarkNames_;
    std::vector<class TField*> bookmarkMarks_;
    std::set<std::u16string> usedBookmarkNames_;
    // The open marks before this index belong to the story read before the current one.
    size_t storyMarksBase_ = 0;

    // Drawing: floating objects' anchors in CP order, the drawing records, the blip store entries.
    struct TDocAnchor {
        int64_t Cp = 0;
        uint32_t Spid = 0;
        std::array<int32_t, 4> Rect {};
        uint16_t Flags = 0;
    };
    std::vector<TDocAnchor> anchors_;
    std::vector<TDocAnchor> headerAnchors_;
    // Text-box stories of the main text and of the header story: their CP ranges in the whole
    // sequence and the shape id each names.
    struct TDocTextBox {
        int64_t From = 0;
        int64_t To = 0;
        uint32_t Spid = 0;
    };
    std::array<std::vector<TDocTextBox>, 2> textBoxes_;
    TBytes drawing_;
    std::vector<TBytes> bses_;

    // Sections.
    std::vector<int64_t> sedCps_;
    std::vector<uint32_t> sedFcs_;

    // Text.
    std::u16string pending_;
    TRtfTextConverter converter_;
    std::vector<uint8_t> scratch_;
};

// Borders of Word 6/95 (16 bits), Word 97 (32 bits) and Word 2000 and later (8 bytes), and a colour
// value with its automatic marker.
TBorderSide DocBorder16(uint16_t brc);
TBorderSide DocBorder80(uint32_t brc);
TBorderSide DocBorder(TBytes brc);
int32_t DocColorRef(uint32_t cv);

// The SPRM opcode of a single-byte piece modifier's index (0 when the index names none).
uint16_t Prm0Sprm(uint8_t isprm);
// The 16 standard colours of a colour index; 0 and indexes above 16 give the automatic colour.
int32_t ColorOfIndex(uint32_t ico);

} // namespace docread
} // namespace vel
