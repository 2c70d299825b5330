// The OpenDocument reader's state and the routines its parts share. One TOdtReader reads one package;
// its methods are spread over files by topic: the package, settings, meta data and the end of the
// read (OdtReader.cpp), styles and formatting properties (OdtStyles.cpp), lists and the outline
// numbering (OdtLists.cpp), master pages, headers, footers and columns (OdtPages.cpp), the body
// walker with paragraphs, spans and sections (OdtBody.cpp), fields, links, bookmarks and notes
// (OdtFields.cpp) and pictures (OdtPictures.cpp).
#pragma once

#include "document/model/CharFormat.h"
#include "document/model/ParFormat.h"
#include "document/tables/TableRow.h"
#include "formats/import/odt/OdtReader.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace vel {

class TAutoList;
class TDoc;
class TField;
class TPar;
class TSection;
class TShape;
class TStyle;
class TStyleList;
class TUnpackedZip;
class TXML;
class TXmlPullReader;
struct TDocLoadState;
struct TListLevel;

// Stories of the walker.
enum TOdtStory : uint8_t { osMain = 0, osFootnotes = 1, osEndnotes = 2, osHeadersFooters = 3 };

// A style list with its names: the last style of a name is the one found.
struct TOdtStyleList {
    TStyleList* List = nullptr;
    std::unordered_map<std::string, int32_t> Names;
};

// The three character formats of the paragraph being read.
struct TOdtFormats {
    TCharFormat Explicit {}; // the run's own format (spans, links); slot 8 the run's text style
    TCharFormat Base {}; // the paragraph style's resolved character format
    TCharFormat Emitted {}; // what the paragraph's codes have set so far
};

// A column of a table's grid: its width, or its share of the table's width ("3*"), or neither.
struct TOdtColumn {
    int32_t Width = 0;
    int32_t Relative = 0;
};

// A cell spanning rows: the rows still to come below it, the columns it spans and its format, which
// the cells continuing it take.
struct TOdtRowSpan {
    int32_t RowsLeft = 0;
    int32_t Columns = 1;
    TCellFormat Cell {};
};

// The table being read into the model's rows. Depth counts the tables open from it inward: only at
// depth 1 do rows and cells become the model's.
struct TOdtTable {
    int32_t Depth = 0;
    TRowFields Template {}; // what every row starts from: the table's alignment, indent, shading
    TRowFormat Building; // the row being read, its cells' room kept from one row to the next
    bool RowOpen = false;
    std::vector<TOdtColumn> Columns;
    std::vector<int32_t> Edges; // the right edge of each column of the grid
    bool GridSettled = false;
    int32_t Width = 0; // the width relative column widths share
    int32_t GridIndex = 0; // the grid column the next cell of the row begins at
    std::map<int32_t, TOdtRowSpan> Spans; // by the grid column they begin at
    bool InHeader = false;
    int32_t StartStoryPar = -1;
    int32_t LastRowEnd = -1;
    int32_t LastCellEnd = -1; // the paragraph that ends the row's last cell so far
};

class TOdtReader {
public:
    explicit TOdtReader(TDocLoadState& state);
    ~TOdtReader();
    TOdtReader(const TOdtReader&) = delete;
    TOdtReader& operator=(const TOdtReader&) = delete;

    // Reads the parts and the body; may throw, leaving what was read in the document.
    void Read();
    // Runs after Read, however it ended: the fix-ups of the end of the text.
    void Finish();
    // The package is encrypted: nothing of it can be read.
    bool Encrypted() const { return encrypted_; }
    bool HasContent() const { return hasContent_; }
    bool LeftOut() const { return leftOut_; }
    // The content was larger than the reader takes: nothing of it was read.
    bool ContentTooLarge() const { return contentTooLarge_; }
    // The content is there but could not be inflated (damaged, or not what its record says).
    bool ContentUnreadable() const { return contentUnreadable_; }
    // Elements nested past the depth the reader follows were read as if they stood one level up.
    bool NestingFlattened() const { return flattened_; }

    // --- The package and the document-wide parts (OdtReader.cpp)
    bool IsEncrypted();
    TXML* ReadPart(std::string_view name);
    // Reads "content.xml" as it is parsed: the parts before the body stand as trees, and the body is
    // walked element by element (TXmlPullReader), so that a long document never stands as one tree.
    void StreamContent();
    void ReadStylesOnce();
    // Counts one visit of an element; false once the package has used up its visits.
    bool Visit();
    // Whether the document may still grow by that much memory (OdtDocumentAllowance); past the
    // allowance reading stops.
    bool Spend(uint64_t bytes);
    // Whether `count` more text units may still be produced.
    bool TakeTextUnits(size_t count);
    void ReadSettings(const TXML* settings);
    void ReadMetaElement(int name, const TXML* node);
    void FixLastSection();

    // --- Styles (OdtStyles.cpp)
    void ReadStyles();
    void ReadStyle(const TXML* node, bool automatic, bool prefix);
    void ReadParagraphBorders(const TXML* properties, TParFormat& par) const;
    void ApplyProperties(const TXML* properties, TParFormat* par, TCharFormat* chr);
    void ApplyParagraphAttribute(int name, std::u16string_view value, TParFormat& par, TCharFormat* chr);
    void ApplyTextAttribute(int name, std::u16string_view value, const TXML* properties, TCharFormat& chr);
    int32_t ReadTabStops(const TXML* tabStops);
    // The index of a style by name in one of the four lists; -1 when absent or when the name is empty.
    int32_t FindStyle(const TOdtStyleList& list, bool automatic, std::string_view name) const;
    const TStyle* FindParagraphStyle(std::string_view name, int32_t* index) const;
    const TStyle* FindTextStyle(std::string_view name, bool automaticFirst) const;
    void ShiftTabs(TParFormat& format) const;
    std::u16string DateTimeFormat(std::u16string_view styleName) const;
    int32_t FontOf(std::u16string_view name);
    void ResolveCommonStyles();
    void ResolveAutomaticStyles();
    void ReadNotesConfiguration(const TXML* officeStyles);
    const TXML* StyleElement(const TXML* container, std::string_view element, std::u16string_view name) const;
    const TXML* AutomaticStyleElement(
        const TXML* root, std::string_view element, std::u16string_view name) const;

    // --- Lists (OdtLists.cpp)
    void ReadList(const TXML* node);
    void ReadListItem(const TXML* node, bool header);
    TAutoList* ContinuedNumbering(const TXML* node);
    TAutoList* NewListOf(const TXML* node);
    void ReadListLevelStyle(const TXML* node, TAutoList& list);
    void ReadListLevelProperties(const TXML* properties, TListLevel& level, const TAutoList& list, int index);
    void ReadOutlineStyle();
    void ApplyListToParagraph(TParFormat& format, const TStyle* style);

    // --- Pages (OdtPages.cpp)
    void ReadMasterPage(const std::u16string& name, TSection& section);
    void ReadHeaderFooter(const TXML* node, int slot, TSection& section, const TSection* previous);
    void ReadColumns(const TXML* properties, TSection& section);
    // Ends the current paragraph with a section break and starts a new section; false past the
    // limit (the paragraph end stays ordinary).
    bool BreakSectionBefore(TPar& par, uint8_t newBreakKind);

    // --- The body walker (OdtBody.cpp)
    void Walk(const TXML* node);
    // The content of a streamed element, read from the pull reader as it is parsed.
    void WalkStream(TXML* node);
    void ReadStreamedChild(TXML* child);
    // Whether the node is an element of the body whose content is still to be read from the stream.
    bool IsStreamed(const TXML* node) const;
    // Reads the rest of a streamed element into its node, so that it can be read later (a paragraph
    // or list met inside a paragraph); a node that is a tree already is left as it is.
    void MakeWhole(const TXML* node);
    // Marks an element just begun in the stream as one whose content Walk reads from the stream.
    static void MakeStreamed(TXML* node);
    void ReadChild(const TXML* child);
    void ReadParagraph(const TXML* node);
    void ReadDeferred();
    // Puts a paragraph or list met inside a paragraph aside, to be read after it.
    void Defer(const TXML* node);
    void FreeKeptTrees();
    void ReadSpan(const TXML* node);
    void ReadSpaces(const TXML* node);
    void ReadLineBreak();
    void ReadSection(const TXML* node);
    // Starts the page style a paragraph or a table asks for: the text before it ends with a section
    // break, and the new section reads its master page.
    void StartPageStyle(const TStyle* style, bool pageBreakBefore);
    TPar* CarrySectionBreak();
    void AppendText(std::u16string_view text);
    void AppendSpecial(uint8_t special);
    void FlushCharFormat();
    void StartNewParagraph();
    // Reads a note body or a header or footer into a paragraph list of its own (empty when it made
    // no paragraph); the first paragraph opens with `mark`, or receives `prefix` at its start.
    void ReadStory(const TXML* node, TOdtStory story, std::vector<std::unique_ptr<TPar>>& pars, TField* mark,
        const std::vector<uint8_t>* prefix);
    // The paragraph's end becomes a section break with the document's last section, and `next`
    // follows; false past the limit (the paragraph end stays).
    bool EndParWithSection(TPar& par, std::unique_ptr<TSection> next);
    void SetSectionMasterPage(const TSection& section, const std::u16string& name);

    // --- Tables (OdtTables.cpp)
    void ReadTable(const TXML* node);
    void ReadTableColumn(const TXML* node);
    void ReadTableRows(const TXML* node, bool header);
    void ReadTableRow(const TXML* node);
    void ReadTableCell(const TXML* node, bool covered);
    // A cell covered by the one before it, or past the 63 a row holds: its text joins the last cell.
    void ReadIntoLastCell(const TXML* node);
    void JoinLastCell();
    void ReadInnerCell(const TXML* node);
    // The cell format with the properties of the cell's style laid over it.
    void ReadCellStyle(const TXML* node, TCellFormat& cell);
    void ReadCellProperties(const TXML* props, TCellFormat& cell) const;
    // The properties element of the style an element of a table names, or the placeholder.
    const TXML* TableStyleProperties(const TXML* node, std::string_view properties) const;
    void SettleTableGrid();
    int32_t TableEdge(int32_t column);
    int32_t TextWidth() const;
    bool InModelTable() const;
    // A table's style may start a page style (a master page, or a page break): it takes effect
    // before the table, as a paragraph's does before the paragraph.
    void StartTablePageStyle(const TXML* node);

    // --- Fields, links, bookmarks and notes (OdtFields.cpp)
    bool ReadField(int name, const TXML* node);
    TField* BeginField(std::u16string instruction, int fieldType);
    void EndField(const TXML* node, TField* field);
    void ReadTableOfContents(const TXML* node);
    void ReadLink(const TXML* node);
    void ReadBookmark(int name, const TXML* node);
    void ReadNote(const TXML* node);
    void ReadCitation(const TXML* citation, bool automatic);
    void BindOutlineLinks();
    void FixChapterFields();
    bool MayAddMark();

    // --- Pictures (OdtPictures.cpp)
    void ReadFrame(const TXML* node);
    std::string_view EmbeddedObjectKind(const TXML* object);
    // The picture of a package entry named by an "xlink:href", added to the document; null when the
    // reference leaves the package, names no entry or holds no picture.
    TShape* LoadPackagePicture(std::u16string_view reference);

    // --- Shared state: the reader's files (and nothing else) work on it directly.
    TDocLoadState& state_;
    TDoc& doc_;
    TUnpackedZip& zip_;

    std::vector<TXML*> documents_; // parsed parts, owned
    // While the body streams: the pull reader, the trees the deferred list points into (freed once
    // it is read), and the inflated content, given back as it is read.
    TXmlPullReader* pull_ = nullptr;
    std::vector<TXML*> keptTrees_;
    std::vector<uint8_t>* contentBytes_ = nullptr;
    size_t releasedBytes_ = 0;
    bool stylesRead_ = false;
    bool contentTooLarge_ = false;
    bool contentUnreadable_ = false;
    bool flattened_ = false;
    TXML* content_;
    TXML* styles_;
    size_t elements_ = 0;
    size_t visits_ = 0;
    uint64_t allowance_ = kOdtMinDocumentBytes;
    uint64_t spent_ = 0;
    uint64_t stylesBytes_ = 0;
    uint64_t pictureBytes_ = 0;
    size_t pictures_ = 0;
    bool stopped_ = false;
    bool leftOut_ = false;
    bool encrypted_ = false;
    bool hasContent_ = false;

    // Styles: the document's paragraph styles, the text styles (handed to the load as its imported
    // styles), and the automatic styles of both parts, which live only during the read.
    TOdtStyleList parStyles_;
    TOdtStyleList textStyles_;
    TOdtStyleList autoParStyles_;
    TOdtStyleList autoTextStyles_;
    std::unique_ptr<TStyleList> textStyleList_;
    std::unique_ptr<TStyleList> autoParStyleList_;
    std::unique_ptr<TStyleList> autoTextStyleList_;
    // Styles whose font size is a percentage of the size in force (negative slot values).
    std::unordered_map<std::u16string, int32_t> fonts_;
    bool tabsRelative_ = true;
    // Style elements of each container by kind and name ("style:style\nP1"), built on first use.
    mutable std::unordered_map<const TXML*, std::unordered_map<std::string, const TXML*>> styleIndexes_;

    // The walker.
    TOdtStory story_ = osMain;
    bool inParagraph_ = false;
    std::vector<const TXML*> deferred_;
    bool readingDeferred_ = false;
    std::vector<uint8_t> notePrefix_;
    bool notePrefixWaiting_ = false;
    TAutoList* list_ = nullptr;
    int32_t listDepth_ = -1;
    bool firstOfItem_ = false;
    // The list of the outline numbering, which numbers headings outside lists by their level.
    TAutoList* outlineList_ = nullptr;
    bool inListHeader_ = false;
    // Levels whose indents came from the older positioning and add to the paragraph's own.
    std::unordered_set<const TListLevel*> relativeLevels_;
    // The list of the last numbered paragraph, of all and by list style.
    TAutoList* lastNumberedList_ = nullptr;
    std::unordered_map<std::string, TAutoList*> lastListOfStyle_;
    std::u16string pendingMasterPage_;
    int32_t walkDepth_ = 0;
    int32_t tocLevel_ = 9;
    bool inToc_ = false;
    bool chapterFieldSeen_ = false;
    bool inSection_ = false;
    std::unique_ptr<TOdtTable> table_;
    // The cell formats the cell styles give, read once for each style (by story: header and footer
    // tables take their styles from the styles part).
    std::unordered_map<std::u16string, TCellFormat> cellStyles_[2];
    // The shading of the innermost cell of a table read as paragraphs (kAutoColor: none).
    int32_t innerShading_ = kAutoColor;
    TOdtFormats formats_;
    // The table-of-contents level each hyperlink was read under.
    std::unordered_map<const TField*, int32_t> linkTocLevels_;
    std::vector<TField*> links_;
    std::unordered_map<std::u16string, std::vector<TField*>> openBookmarks_;
    std::unordered_set<std::u16string> bookmarkNames_; // folded as names are compared
    std::unordered_map<const TSection*, std::u16string> sectionMasterPages_;
    bool firstParagraphSeen_ = false;
    bool lastBlank_ = true; // the last unit appended was a blank (or the paragraph is new)
    std::u16string collapsed_;
    std::u16string cellStyleKey_;
    bool metaKeywordsStarted_ = false;
};

// The style-name rule of the reader: automatic styles of "styles.xml" (header and footer content)
// carry this prefix, so they do not collide with the body's automatic styles of the same name.
inline constexpr std::string_view kOdtAutoPrefix = "_vlm_";

// An attribute as UTF-8 (style names, references); empty when absent.
std::string OdtAttrUtf8(const TXML* node, std::string_view name);
std::u16string OdtAttr(const TXML* node, std::string_view name);
bool OdtAttrIs(const TXML* node, std::string_view name, std::string_view value);
int32_t OdtAttrInt(const TXML* node, std::string_view name, int32_t defaultValue);
// A border value ("0.5pt solid #000000": a width, a style and a colour in any order) as a border
// side; "none", or no width, is no border.
TBorderSide OdtBorder(std::u16string_view value);

} // namespace vel
