// The DOCX reader's state and the routines its parts share. One TDocxReader reads one package; its
// methods are spread over files by topic: the package and its parts (DocxReader.cpp), settings and
// properties (DocxSettings.cpp), styles and numbering (DocxStyles.cpp), the property readers
// (DocxProps.cpp), the body walker (DocxBody.cpp), fields and bookmarks (DocxFields.cpp), notes,
// headers, sections and text boxes (DocxStories.cpp), tables (DocxTables.cpp) and pictures
// (DocxPictures.cpp).
#pragma once

#include "document/lists/AutoList.h"
#include "document/model/CharFormat.h"
#include "document/model/HandleRegistry.h"
#include "document/model/ParFormat.h"
#include "document/pages/Section.h"
#include "document/tables/TableRow.h"

#include <climits>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace vel {

class TDoc;
class TField;
class TPar;
class TShape;
class TStyleList;
class TUnpackedZip;
class TXML;
struct TDocLoadState;
struct TZipEntry;

// A parsed part of the package with its relationships.
struct TDocxPart {
    TXML* Root;
    TXML* Rels;
    std::string Name; // the part name inside the package, "word/document.xml"
    std::string Folder; // the folder its relationship targets resolve against, "word"
    bool Exists() const;
};

// How a formatting element is read: as direct formatting, or into a style (on/off values stored as
// 0x81, a list reference without a list id left unset).
enum class TDocxPropMode : uint8_t { Direct, Style };

// One open complex field.
struct TDocxFieldLevel {
    TField* Field = nullptr;
    std::u16string Instruction;
    bool Collecting = false;
    bool Created = false;
    // A field inside another field's instruction: its instruction and result go into the outer one.
    bool Nested = false;
    bool NestedResult = false; // past its separator, its text is its result
    std::u16string Result;
    // Where the field began and where its result began: the result is empty while nothing follows.
    const TPar* StartPar = nullptr;
    const TPar* ResultPar = nullptr;
    int32_t ResultStoryPars = 0;
    int32_t ResultChars = 0;
};

// What a list (w:num) takes from its abstract definition.
inline constexpr int32_t kNoAbstractList = INT32_MIN;
struct TDocxNumbering {
    int32_t Abstract = kNoAbstractList;
    bool Restarts = false; // a level override starts the count anew
    bool OwnLevels = false; // a level override gives levels of its own
    bool Started = false; // its first paragraph has been read
};

// The drop cap a paragraph's frame properties ask for.
struct TDocxDropCap {
    int32_t Kind = 0; // 1 dropped, 2 in the margin
    int32_t Lines = 0;
    int32_t Distance = 0;
};

// What the walker knows of the paragraph being read; saved around text boxes, notes and headers.
struct TDocxParContext {
    bool InParagraph = false;
    TCharFormat Base {}; // the style's character format over the default run format
    TCharFormat Emitted {}; // the last value coded of each slot in this paragraph
    TCharFormat Run {}; // the run format being built
    TDocxDropCap DropCap;
    // The alignment a frame at the right or in the middle of the text column gives its text (1 centre,
    // 2 right), -1 for none: the document holds no frames, so a page number framed at the right
    // margin becomes a right-aligned paragraph.
    int32_t FrameAlign = -1;
    const TXML* ParProps = nullptr; // the paragraph's own w:pPr
};

// The table being read at nesting depth 1.
struct TDocxTableContext {
    int Depth = 0;
    // The w:style elements of the table styles that apply, base styles first.
    std::vector<const TXML*> Styles;
    std::vector<int32_t> Grid;
    size_t GridIndex = 0;
    std::unique_ptr<TRowFormat> Template;
    std::unique_ptr<TRowFormat> Row; // the row being read, null outside rows
    int32_t GridBefore = 0;
    // The six table borders: left, top, right, bottom, inside horizontal, inside vertical.
    TBorderSide Borders[6] {};
    TBorderSide RowBorders[6] {}; // the borders of the row being read (a row may set its own)
    // The cells of the last row that took the inside border as their bottom take the table's
    // bottom border instead once the table ends.
    TTableRow* LastRow = nullptr;
    uint64_t LastRowDefaultBottoms = 0;
    TBorderSide LastRowBorders[6] {};
    uint64_t RowDefaultBottoms = 0;
    bool RowDefaultRight = false; // the last cell read took the inside border as its right side
    bool FirstRow = true;
    int32_t StartStoryPar = 0; // the story paragraph that was current when the table began
    int32_t LastRowEnd = -1; // the story paragraph of the last row end
};

class TDocxReader {
public:
    explicit TDocxReader(TDocLoadState& state);
    ~TDocxReader();
    TDocxReader(const TDocxReader&) = delete;
    TDocxReader& operator=(const TDocxReader&) = delete;

    // Reads the package; false when it has no main document with content.
    bool Run();
    // Parts or pictures were left out because the package broke a limit or damaged them.
    bool LeftOut() const { return leftOut_; }
    // Content nested deeper than the XML reader goes was left out.
    bool NestedTooDeeply() const { return nestedTooDeeply_; }
    // The main document could not be read because it is too large.
    bool MainTooLarge() const { return mainTooLarge_; }

    // --- The package (DocxReader.cpp)
    TDocxPart LoadPartByName(const std::string& name, bool trim);
    TDocxPart LoadPartByContentType(std::string_view contentType, bool trim);
    TDocxPart LoadRelatedPart(std::u16string_view id, bool trim, const TDocxPart& from);
    // The relationship with the id in the part's relationships, or the XML placeholder.
    const TXML* FindRelationship(const TDocxPart& part, std::u16string_view id);
    // The entry of a part name (exactly, else ignoring case), or null.
    const TZipEntry* FindEntry(const std::string& name);
    // The child of `parent` with that element name whose attribute has the value, or the
    // placeholder. Children are indexed on the first search, so that a package that refers to
    // thousands of notes or relationships is read in time proportional to its size.
    const TXML* FindIndexedChild(
        const TXML* parent, std::string_view element, std::string_view attribute, std::u16string_view value);
    // The bytes of an entry, when it is no larger than the limit (else the part is left out).
    bool ReadEntryBytes(const TZipEntry& entry, uint32_t limit, std::vector<uint8_t>& bytes);
    // Counts one visit of an element; false once the package has used up its visits.
    bool Visit();

    // The note with that id in the footnotes or endnotes part, or the placeholder.
    const TXML* FindNote(bool endnote, std::u16string_view id);

private:
    TXML* ParsePart(const std::string& name, bool trim);
    TXML* ParsePartBytes(const std::string& name, std::vector<uint8_t>& bytes, bool trim);
    // The footnotes or endnotes part; for an opening stretch only its first notes (FindNote reads
    // the rest when a note beyond them is looked for).
    TDocxPart LoadNotesPart(bool endnote);
    TXML* ParseRelationships(const std::string& partName);
    std::string OverrideOf(std::string_view contentType) const;
    void ShowProgress(int64_t index, int64_t count);
    // Finds the main part's bytes within the limits and reads its relationships; false when the
    // part is missing, empty, holds no element inside its root or breaks a limit.
    bool PrepareMainPart(const std::string& name);
    // Reads the main part's bodies block by block as the part is parsed; false when it has none.
    bool StreamMainPart();

    // --- Settings and properties (DocxSettings.cpp)
    void ReadNoteSeparators();
    void ReadSettingsAndTheme();
    void ReadDocumentProperties();
    void ReadPropertyPart(const TDocxPart& part);

    // --- Styles and numbering (DocxStyles.cpp)
    void ReadNumbering();
    void ReadListLevel(const TXML* lvl, TAutoList& list, int32_t levelNumber);
    void ReadStyles();
    void ResolveStyleLinks();
    void ComputeEffectiveStyleFormats();
    void ApplyNumberingStyleLinks();
    void ReadPictureBullet(const TXML* numbering, std::u16string_view id, TListLevel& level);

public:
    // --- Property readers (DocxProps.cpp)
    void ReadParagraphProperties(
        const TXML* pPr, TParFormat& format, bool mergeListLevel, TDocxPropMode mode);
    void ReadRunProperties(const TXML* rPr, TCharFormat& format, TDocxPropMode mode);
    THandle FontHandle(std::u16string_view name, bool symbol = false);
    // The list of a numId, or null.
    TAutoList* ListOfId(int32_t id) const;
    int32_t ParagraphStyleIndex(std::u16string_view id) const;
    int32_t CharStyleIndex(std::u16string_view id) const;
    // Gives the format the list that counts for its list's abstract definition.
    void ShareListCount(TParFormat& format);
    // The paragraph format of a list level a format names; null when it names none.
    const TParFormat* ListLevelFormat(const TParFormat& format) const;

    // --- The body walker (DocxBody.cpp)
    void ReadChildren(const TXML* parent);
    // Ends a paragraph kept open for the paragraph after its deleted mark.
    void EndJoinedParagraph();
    void ReadBodyElement(const TXML* node);
    void ReadParagraph(const TXML* p);
    void ReadRun(const TXML* r);
    void ReadRunChild(const TXML* child);
    void ReadAlternateContent(const TXML* node);
    void ApplyRunFormat();
    void ResetRunFormat();
    void AppendText(std::u16string_view text);
    void AppendSpecial(uint8_t special);
    void AppendBreak(const TXML* br);
    void AppendSymbol(const TXML* sym);
    // A new paragraph at the end of the story being read; it becomes current.
    TPar* StartParagraph();
    bool BreaksAllowed() const;
    bool InMainPart() const;

    // --- Fields and bookmarks (DocxFields.cpp)
    void ReadSimpleField(const TXML* node);
    void ReadHyperlink(const TXML* node);
    void ReadFieldChar(const TXML* node);
    void ReadInstructionText(const TXML* node);
    TDocxFieldLevel* NestedFieldHost();
    bool TakeNestedResultText(std::u16string_view text);
    void ReadBookmarkStart(const TXML* node);
    void ReadBookmarkEnd(const TXML* node);
    // Appends a field's end code, with a space as its result when it has none.
    void EndField(TField* field, const TPar* startPar, const TPar* resultPar, int32_t resultStoryPars,
        int32_t resultChars, bool moveBack);
    void CloseOpenFields();
    bool InContentsField() const { return contentsFields_ > 0; }
    void ClosePendingNoteMark();

    // --- Notes, headers, sections and text boxes (DocxStories.cpp)
    void ReadNoteReference(const TXML* node, bool endnote);
    void ReadHeaderFooter(const TXML* reference, bool footer, TSection& section);
    void ReadSectionProperties(const TXML* sectPr, TSection& section);
    // Reads a text box's paragraphs where it is anchored, shaded with the box's fill (negative: none).
    void ReadTextBox(const TXML* content, int32_t fill);
    // Reads the text boxes under a drawing or a VML object, single or grouped; false when it holds
    // none.
    bool ReadTextBoxesIn(const TXML* node);
    // Reads children into a story list of their own, its first paragraph opened by the start code
    // of `mark` (when given); the walker's paragraph, table and field state waits meanwhile. The
    // trailing empty paragraph is dropped.
    void ReadIntoList(const TXML* parent, std::vector<std::unique_ptr<TPar>>& pars, const TDocxPart* part,
        TField* mark, bool flatten);
    void MakeDropCap();

    // --- Tables (DocxTables.cpp)
    void ReadTable(const TXML* tbl);
    // A cell of a table read as plain paragraphs (nested in a cell, or in a text box): its shading
    // goes to its paragraphs, so that text coloured for it stays readable.
    void ReadFlattenedCell(const TXML* tc);
    void ReadRow(const TXML* tr);
    void ReadCell(const TXML* tc);
    void ReadTableProperties(const TXML* tblPr, TRowFormat& row, TBorderSide* borders, bool applyStyle);
    void ReadRowProperties(const TXML* trPr, TRowFormat& row);
    void ReadCellProperties(const TXML* tcPr, TCellFormat& cell, int32_t& span);
    void ApplyTableStyle(std::u16string_view id, TRowFormat& row, TBorderSide* borders, int depth);
    void AddCnfStyle(const TXML* cnfStyle);
    // The formats of the table styles that apply under the accumulated conditions, in the order
    // they are read: base styles first, then derived ones, then the conditional formats.
    const std::vector<const TXML*>& SelectedTableStyleFormats();
    const TXML* TableStyleElement(std::u16string_view id) const;
    bool InTable() const { return table_.Depth > 0; }
    // A table at depth 1 that becomes a model table (not one read as plain paragraphs).
    bool ModelTableOpen() const { return table_.Depth == 1 && table_.Template != nullptr; }
    // A paragraph of the story being read by its index in the story, and the current one's index.
    TPar* StoryPar(int32_t index) const;
    int32_t CurrentStoryIndex() const;

    // --- Pictures (DocxPictures.cpp)
    void ReadDrawing(const TXML* drawing);
    // Places a picture of a drawing: inline, or anchored as the drawing is, `x`, `y` EMU from the
    // drawing's top left and `cx` x `cy` EMU large (a picture of a group, or the drawing's whole).
    void PlaceDrawingPicture(const TXML* frame, bool inlineFrame, TShape& picture, int64_t x, int64_t y,
        int64_t cx, int64_t cy, bool wholeFrame);
    // A VML picture or horizontal rule is placed inline; a VML text box is read where it stands.
    void ReadVmlObject(const TXML* node);
    // The picture of an a:blip or v:imagedata, added to the document; null when there is none
    // (an external picture has become an INCLUDEPICTURE field).
    TShape* ReadBlipPicture(const TXML* blip, bool insertLinks);
    // The picture or horizontal rule of a w:pict or w:object, added to the document.
    TShape* ReadVmlPicture(const TXML* container, bool insertLinks);
    TShape* ReadVmlWordArt(const TXML* node, const TXML* textPath, int64_t width, int64_t height);
    std::unique_ptr<TShape> LoadPictureShape(const std::vector<uint8_t>& bytes);
    void InsertIncludePicture(std::u16string target);
    void AppendShapeAnchor(TShape& shape);

    // --- Shared state: the reader's files (and nothing else) work on it directly.
    TDocLoadState& state_;
    TDoc& doc_;
    TUnpackedZip& zip_;

    // Parsed parts (owned) and the parts read by name.
    std::vector<TXML*> documents_;
    std::vector<uint8_t> mainBytes_; // the main part's text, until it is read
    std::map<std::string, TDocxPart> parts_;
    TXML* contentTypes_;
    TDocxPart main_;
    TDocxPart footnotes_;
    TDocxPart endnotes_;
    TDocxPart styles_;
    TDocxPart numbering_;
    const TDocxPart* currentPart_ = nullptr;
    std::map<std::tuple<const TXML*, std::string, std::string>,
        std::unordered_map<std::u16string, const TXML*>>
        childIndexes_;
    std::unordered_map<std::string, const TZipEntry*> entriesByLowerName_;
    uint64_t readBytes_ = 0; // what the parts read so far will hold (DocxPartMemory)
    size_t visits_ = 0;
    uint64_t pictureBytes_ = 0;
    bool leftOut_ = false;
    bool nestedTooDeeply_ = false;
    bool mainTooLarge_ = false;
    bool stopped_ = false;
    // The opening stretch's share of the main part (0 when the whole part is read), and whether the
    // footnotes and the endnotes part hold only their first notes.
    double stretchShare_ = 0;
    bool footnotesCut_ = false;
    bool endnotesCut_ = false;

    // The version of Word whose layout the document asks for (w:compatSetting), 0 when not given.
    int32_t compatibilityMode_ = 0;
    // The settings ask for the document's background (w:background) to be shown.
    bool showsBackground_ = false;
    std::u16string minorFont_;
    std::u16string majorFont_;
    TNoteOptions footnoteFormat_ {};
    TNoteOptions endnoteFormat_ {};
    TParFormat defaultPar_ {};
    TCharFormat defaultRun_ {};
    std::unordered_map<std::u16string, THandle> fonts_;
    std::u16string eastAsianFont_;

    // Numbering: abstract definitions by id, documents lists by numId, the linked style names.
    std::unordered_map<int32_t, std::unique_ptr<TAutoList>> abstractLists_;
    std::unordered_map<const TAutoList*, std::u16string> styleLinks_;
    std::unordered_map<int32_t, TAutoList*> lists_;
    std::unordered_map<const TAutoList*, TDocxNumbering> numberings_;
    std::unordered_map<int32_t, TAutoList*> countingLists_; // by abstract id
    // Styles: paragraph styles by id (document style index), character styles (kept apart, their
    // index is what character-style codes hold), numbering styles.
    std::unordered_map<std::u16string, int32_t> paragraphStyleIds_;
    std::unique_ptr<TStyleList> charStyles_;
    std::unordered_map<std::u16string, int32_t> charStyleIds_;
    std::unique_ptr<TStyleList> numberingStyles_;
    std::unordered_map<std::u16string, int32_t> numberingStyleIds_;
    std::unordered_map<std::u16string, const TXML*> tableStyles_;
    const TXML* defaultTableStyle_ = nullptr;

    // The walker.
    TDocxParContext par_;
    // A paragraph whose mark is deleted (a tracked deletion joining it to the next) stays open for
    // the next paragraph of the same element to go on in it; anything else ends it with its mark.
    struct TJoinedParagraph {
        bool Pending = false;
        const TXML* Parent = nullptr; // the element whose children hold it; null for the body
    } joined_;
    const TXML* readingChildrenOf_ = nullptr;
    TDocxTableContext table_;
    int32_t flattenedTableShading_ = kAutoColor; // of the table read as plain paragraphs
    std::string cnf_; // the accumulated w:cnfStyle condition characters
    std::vector<TDocxFieldLevel> fields_;
    int droppedFieldLevels_ = 0; // begins past the nesting limit, read as plain result text
    int contentsFields_ = 0;
    std::vector<const TXML*> tableFormats_;
    bool tableFormatsValid_ = false;
    int32_t defaultParagraphStyle_ = 0;
    TField* pendingNoteMark_ = nullptr;
    bool inNote_ = false;
    bool inHeaderFooter_ = false;
    bool readingParProps_ = false;
    bool flattenTables_ = false;
    std::unordered_map<std::u16string, TField*> openBookmarks_; // by w:id
    std::unordered_set<std::u16string> bookmarkNames_; // folded to capitals
};

// Fills the unset properties of the target from the source; tab tables are merged: stops of the
// source at positions the target does not have join the target's.
void MergeParFormatWithTabs(TParFormat& target, const TParFormat& source);
// A tab table with stops that cancel inherited ones ("clear", alignment 5) is replaced by one
// without them.
void RemoveClearTabs(TParFormat& format);
// A border element (w:top ...) over a side: style, width from eighths of a point, colour, spacing.
TBorderSide ReadDocxBorder(const TXML* node, TBorderSide side);
// The colour of a w:shd: "w:color" for a solid pattern, else "w:fill".
int32_t ReadDocxShading(const TXML* shd);
// The numbering settings of a w:footnotePr or w:endnotePr.
void ReadDocxNoteFormat(const TXML* node, TNoteOptions& options);
inline constexpr uint8_t kClearTabAlignment = 5;

} // namespace vel
