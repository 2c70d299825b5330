// The working state of one Word binary write, shared by the files of the writer: the byte buffers of
// the streams (DocWriter.cpp), the property encoders (DocPropEncoding.cpp), the formatting-run pages
// (DocRunPages.cpp), the style sheet and font table (DocStyleSheet.cpp), the text walk
// (DocBody.cpp) and the document settings and properties (DocDocumentProps.cpp).
#pragma once

#include "document/model/CharFormat.h"
#include "document/model/HandleRegistry.h"
#include "document/model/ParFormat.h"
#include "document/model/TextPos.h"

#include <array>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace vel {

class TDoc;
class TDocSaveState;
class TPar;
class TStyle;
class TTableRow;
class TField;
class TShape;
struct TBorderSide;
struct TListLevel;

namespace docwrite {

// A growing little-endian byte block: a stream or a table being written.
class TByteBuffer {
public:
    void Put8(uint32_t value) { bytes_.push_back(uint8_t(value)); }
    void Put16(uint32_t value)
    {
        Put8(value);
        Put8(value >> 8);
    }
    void Put32(uint32_t value)
    {
        Put16(value);
        Put16(value >> 16);
    }
    void PutBytes(std::span<const uint8_t> bytes) { bytes_.insert(bytes_.end(), bytes.begin(), bytes.end()); }
    void PutZeros(size_t count) { bytes_.resize(bytes_.size() + count); }
    // Zeros up to the next multiple of `unit`.
    void Align(size_t unit) { bytes_.resize((bytes_.size() + unit - 1) / unit * unit); }
    void Set16(size_t at, uint32_t value)
    {
        bytes_[at] = uint8_t(value);
        bytes_[at + 1] = uint8_t(value >> 8);
    }
    void Set32(size_t at, uint32_t value)
    {
        Set16(at, value);
        Set16(at + 2, value >> 16);
    }
    void Clear() { bytes_.clear(); }
    size_t Size() const { return bytes_.size(); }
    bool Empty() const { return bytes_.empty(); }
    const std::vector<uint8_t>& Bytes() const { return bytes_; }
    std::vector<uint8_t>& Bytes() { return bytes_; }
    std::span<const uint8_t> Span() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

// Operands take the nearest value their width can hold: an indent of 40,000 twips stays the widest
// positive indent instead of wrapping to a negative one.
int16_t ClampToInt16(int32_t value);
uint8_t ClampToByte(int32_t value);

// The index (1-16) of the standard colour nearest a colour, by the sum of the red, green and blue
// differences (the lowest index wins a tie); 0 for the automatic colour.
uint8_t NearestColorIndex(int32_t colour);
// Whether a colour differs from the standard colour at its nearest index.
bool ColorNeeds24Bits(int32_t colour);

inline constexpr uint32_t kAutoColorRef = 0xFF000000u;
// A colour as the file's 32-bit colour value (automatic: 0xFF000000).
uint32_t ColorRef(int32_t colour);
// A border side as the 32-bit border record: width in eighths of a point, style, nearest standard
// colour, spacing in points; 0xFFFFFFFF for no border.
uint32_t Border80(const TBorderSide& side);

// The pages of one kind of formatting run (characters or paragraphs), filled run by run. Runs follow
// one another without gaps; equal property blocks of one page are stored once.
class TFkpWriter {
public:
    explicit TFkpWriter(bool paragraphs);
    // A run of the stream's bytes [fcStart, fcEnd) with its property block: a CHPX's grpprl (empty:
    // no properties), or a paragraph's istd followed by its grpprl.
    void AddRun(uint32_t fcStart, uint32_t fcEnd, std::span<const uint8_t> props);
    // Closes the page being filled.
    void Finish();
    const std::vector<std::array<uint8_t, 512>>& Pages() const { return pages_; }
    // The first FC of every page and the end FC of the last.
    const std::vector<uint32_t>& PageFcs() const { return pageFcs_; }
    uint32_t RunCount() const { return runs_; }

private:
    struct TBlock {
        uint8_t Offset; // in words
        std::vector<uint8_t> Bytes;
    };
    bool TryPlace(uint32_t fcEnd, std::span<const uint8_t> props);
    void ClosePage();
    void WritePage();

    bool paragraphs_;
    std::vector<uint32_t> fcs_; // the page's run boundaries
    std::vector<uint8_t> offsets_; // each run's property offset in words
    std::vector<TBlock> blocks_; // the page's property blocks, newest last
    size_t low_ = 511; // the lowest byte used by a property block
    std::vector<std::array<uint8_t, 512>> pages_;
    std::vector<uint32_t> pageFcs_;
    uint32_t runs_ = 0;
};

// The bytes a paragraph's properties may take in its page; larger blocks go to the data stream.
inline constexpr size_t kMaxPapxInPage = 480;

// The most tab stops sprmPChgTabsPapx deletes and adds, and the bytes of its operand.
inline constexpr size_t kMaxTabChanges = 64;
inline constexpr size_t kMaxTabOperandBytes = 255;

// A style as the file numbers it: its istd and where its formats come from.
struct TDocStyleEntry {
    int32_t StyleIndex = -1; // index in the document's style list; -1 for the writer's own styles
    int32_t BuiltInId = -1;
    bool CharacterStyle = false;
    std::u16string Name;
    int32_t BasedOnIstd = 0xFFF;
    int32_t NextIstd = 0;
    TCharFormat OwnChars {}; // a character style's own properties
};

class TDocWriter {
public:
    explicit TDocWriter(TDocSaveState& state);

    // Builds the streams and the compound file and hands its bytes to the save state's output.
    int Run();
    // Numbers the fonts and the styles (the first steps of Run); the encoders need them.
    void Prepare();

    // --- property encoding (DocPropEncoding.cpp)
    // The character sprms of every set slot, in slot order.
    void EncodeCharProps(const TCharFormat& format, TByteBuffer& out) const;
    // The istd (when the style property is set) and the paragraph sprms of every set property.
    // Style mode encodes a style's own properties; it changes only the tab rule.
    void EncodeParProps(const TParFormat& format, TByteBuffer& out, bool styleMode) const;
    // The operand of sprmPChgTabsPapx.
    void EncodeTabs(const TParFormat& format, TByteBuffer& out, bool styleMode) const;
    // The properties a paragraph writes: its format less its style's, the list tab and its list
    // level's own values kept, its style set.
    TParFormat ParagraphProps(const TParFormat& format) const;
    // A run's format less what its paragraph's style gives.
    TCharFormat RunProps(const TCharFormat& format, const TCharFormat& styleChars) const;

    // --- styles and fonts (DocStyleSheet.cpp)
    void NumberFonts();
    void NumberStyles();
    int32_t FontIndex(int32_t fontSlot) const;
    int32_t IstdOfStyle(int32_t styleIndex) const;
    // The effective formats of a document style (style 0's for an index outside the sheet).
    const TCharFormat& StyleChars(int32_t styleIndex) const;
    const TParFormat& StylePar(int32_t styleIndex) const;
    void WriteStyleSheet();
    void WriteFontTable();

    // --- text (DocBody.cpp)
    // A paragraph's istd and properties as its page holds them: unchanged, or, when too large, the
    // istd and a pointer to the properties moved to the data stream (equal blocks share one place).
    std::vector<uint8_t> PlaceParagraphProps(std::span<const uint8_t> block);
    void DecideEncoding();
    void WriteBody();

    // --- lists (DocListTables.cpp): the list definitions, their overrides and names, written when
    // the document uses lists.
    void WriteListTables();
    void WriteListLevel(const TListLevel& level, TByteBuffer& out);

    // --- document settings and properties (DocDocumentProps.cpp)
    void WriteDop();
    void WriteAssociatedStrings();
    void BuildPropertySets();

    TDocSaveState& out_;
    TDoc& doc_;

    // Streams.
    TByteBuffer main_;
    TByteBuffer table_;
    TByteBuffer data_;
    TByteBuffer summary_;
    TByteBuffer docSummary_;

    // FIB fields and pairs by their offset in the FIB.
    void SetFib16(size_t offset, uint32_t value) { main_.Set16(offset, value); }
    void SetFib32(size_t offset, uint32_t value) { main_.Set32(offset, value); }
    void SetFibPair(size_t offset, uint32_t fc, uint32_t lcb);
    // Appends a block to the table stream and records it in a FIB pair.
    void PutTableBlock(size_t fibOffset, std::span<const uint8_t> bytes);

    // What later parts of the writer switch on when they write the tables these depend on.
    bool listsWritten_ = false; // list numbers name entries of the list tables
    bool tablesSaved_ = false; // paragraphs in tables write sprmPFInTable
    bool HasPictures() const { return hasPictures_; }

private:
    // Body.
    void WriteRange(const TTextRange& range);
    void WriteParagraphPart(int32_t parIndex, int32_t start, int32_t end, bool lastOfRange);
    void PutChar(char16_t c);
    void CloseCharRun();
    void CloseParagraph(const TParFormat& props, const TByteBuffer* extra = nullptr);
    void WriteBinTable(TFkpWriter& pages, size_t fibOffset);
    void WriteLvcPage();
    // DocTableRows.cpp: whether the save writes table structure, and a row-end paragraph's row
    // sprms (appended to its paragraph properties).
    bool SavesTables() const;
    void EncodeRowProps(int32_t rowEndPar, TByteBuffer& out);
    int32_t TableWidthIndent(int32_t rowEndPar);
    // DocStories.cpp: the note and header stories after the main text, and their tables.
    void NoteReferenceAt(const TField& reference);
    void PutSpecialChar(char16_t c);
    // DocWriterPictures.cpp: an inline picture's character and its block in the data stream.
    void InlinePictureAt(TShape& shape, bool hidden = false);
    // The pictures the used lists' levels show as bullets, in level order, and a level's place
    // among them (-1: none).
    const std::vector<TShape*>& PictureBullets();
    int32_t PictureBulletIndex(const TListLevel& level);
    // Before the main text's last paragraph mark: the picture bullets, hidden, inside the bookmark
    // the loader takes them from.
    void WritePictureBullets();
    // A floating picture's character; its anchor, shape record and blip are written at the end.
    void FloatingPictureAt(TShape& shape);
    void WriteFloatingPictures();
    void WriteNoteStory(bool endnotes);
    void WriteNoteTables();
    void BookmarkAt(const TField& mark, bool starts);
    void FieldAt(const TField& mark, bool starts);
    // A run of its own: a field mark (special) or hidden field text.
    void PutMarkedChars(std::u16string_view chars, bool special, bool hidden);
    void PutFieldInstruction(std::u16string_view instruction, bool indexEntry, bool nested = false);
    void WriteFieldTables();
    void WriteBookmarkTables();
    void WriteHeaderStory();
    void WriteHeaderTable();
    void WriteStoryEndMark(const TParFormat& lastFormat);
    // DocWriterSections.cpp
    void WriteSectionTable();
    void WritePieceTable();
    uint32_t CpCount() const;

    // Text state.
    bool eightBit_ = true;
    bool formatDirty_ = false; // a format code came since the last character
    TCharFormat runStartFormat_ {}; // the format of the open character run
    uint32_t ccpText_ = 0;
    uint32_t subDocumentCps_ = 0; // notes and headers after the main text
    std::vector<uint8_t> headerPlc_; // where the header story's parts start; empty: no header story
    // Footnotes [0] and endnotes [1]: each reference's CP, whether it is numbered automatically,
    // its note text, and where each note's text starts in its story.
    struct TNotes {
        std::vector<uint32_t> RefCps;
        std::vector<uint16_t> Frds;
        std::vector<const TField*> Texts;
        std::vector<uint32_t> TextCps;
        uint32_t StoryCps = 0;
    };
    std::array<TNotes, 2> notes_;
    uint32_t ccpHdd_ = 0;
    // Bookmarks of the main text in start order, with the index of their end among the ends.
    struct TBookmark {
        const TField* Mark; // null for a reserved bookmark that carries state, named by Name
        uint32_t StartCp;
        int32_t EndIndex;
        std::u16string Name;
    };
    std::vector<TBookmark> bookmarks_;
    std::vector<TShape*> pictureBullets_;
    bool pictureBulletsFound_ = false;
    bool pictureBulletsWritten_ = false;
    int32_t collapsedCounter_ = 0; // the last number of a collapsed heading's bookmark
    std::vector<uint32_t> bookmarkEnds_; // in text order
    // Fields per story kind (main, headers, footnotes, endnotes): each mark's CP in its story and
    // its two FLD bytes.
    struct TFieldTable {
        std::vector<uint32_t> Cps;
        std::vector<std::pair<uint8_t, uint8_t>> Flds;
    };
    std::array<TFieldTable, 4> fieldTables_;
    int storyKind_ = 0;
    // Whether bookmarks of the story being written go to the bookmark tables: the main text's and the
    // notes' do (footnotes 2, endnotes 3), the header story's do not.
    bool WritesBookmarks() const { return !inSubStory_ || storyKind_ >= 2; }
    uint32_t storyStartCp_ = 0;
    std::vector<const TField*> openFields_;
    bool inSubStory_ = false; // writing a note or header story
    bool hasPictures_ = false;
    // Floating pictures of the main text and of the header story: the shape and its anchor's CP (in
    // its story), in text order.
    struct TFloatingPicture {
        TShape* Shape;
        uint32_t Cp;
        bool Header = false;
    };
    std::vector<TFloatingPicture> floating_;
    // Section breaks written: the CP after each break and its section.
    std::vector<std::pair<uint32_t, uint32_t>> sectionBreaks_;
    uint32_t fcMac_ = 0;
    uint32_t charStartFc_ = 0; // where the open character run starts
    uint32_t parStartFc_ = 0; // where the open paragraph starts
    TCharFormat runFormat_ {}; // the format in force
    const TCharFormat* groupChars_ = nullptr; // the style's effective character format
    TFkpWriter chpx_ { false };
    TFkpWriter papx_ { true };
    std::vector<std::pair<std::vector<uint8_t>, uint32_t>> hugePapx_; // grpprl and its data offset
    TByteBuffer grpprl_;
    int32_t lastParIndex_ = -1;
    // The width indent of the table being written: its first paragraph and the value.
    std::pair<int32_t, int32_t> tableIndent_ { -1, 0 };
    TTextRange range_ {};

    // Styles and fonts.
    std::vector<TDocStyleEntry> styles_; // by istd; StyleIndex -1 and no name: an empty slot
    std::vector<int32_t> istdOfStyle_;
    std::vector<TCharFormat> styleChars_;
    TCharFormat sheetlessChars_ {}; // runs of a document without styles are measured against it
    std::vector<TParFormat> stylePars_;
    std::map<TFontHandle, int32_t> fontIndex_;
    std::vector<std::pair<std::u16string, int32_t>> fonts_; // name and character set, by index
    int32_t defaultFontIndex_ = 0;
};

// Where a list level's text holds the number placeholders of levels 1 to 9: the 1-based position of
// each placeholder's first occurrence, in level order, then zeros.
std::array<uint8_t, 9> ListNumberPositions(const std::u16string& text);

// Whether every character of the document fits Windows-1252 (the 8-bit text of the format).
bool FitsWindows1252(char16_t c);
uint8_t ToWindows1252(char16_t c);

} // namespace docwrite
} // namespace vel
